#pragma once
#include "Standins/Dongle/PseudoTerminal.h"
#include "Standins/Dongle/Reply.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Standins {

// Bytes that crossed the wire together, stamped with the time of their first byte.
struct Burst {
    std::chrono::steady_clock::time_point time;
    Bytes bytes;

    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

// The USB serial dongle on a pseudo-terminal. The program under test opens slavePath() like a
// serial port; every burst it writes is recorded and answered by the scripted rules, newest
// rule first. Input that no rule matches gets the fallback answer (silence by default).
class DongleEmulator {
public:
    using Matcher = std::function<bool(const Bytes& command)>;
    using Responder = std::function<Reply(const Bytes& command)>;
    // Length of a complete command at the start of the pending bytes, 0 while none is recognised.
    using Framer = std::function<std::size_t(const Bytes& pending)>;
    using BurstListener = std::function<void(const Burst& burst)>;
    using RuleId = std::uint64_t;

    static constexpr int unlimitedUses = -1;
    static constexpr std::chrono::milliseconds defaultQuietGap{15};

    // The friendly name is "<productName> (<tty name>)", as for a USB serial port.
    explicit DongleEmulator(std::string productName = "Dongle Emulator");
    ~DongleEmulator();
    DongleEmulator(const DongleEmulator&) = delete;
    DongleEmulator& operator=(const DongleEmulator&) = delete;

    std::string devicePath() const; // the last one after a hang-up
    std::string friendlyName() const;
    // "<friendly name>=<device path>", one entry of VIRTUAL_SERIAL_PORTS.
    std::string virtualPortsEntry() const;
    // What the program under test set on its side; empty after a hang-up.
    std::optional<SlaveSettings> slaveSettings() const;

    // Rules. `uses` counts the answers a rule gives before it is removed.
    RuleId onText(std::string command, Reply reply, int uses = unlimitedUses);
    RuleId onPrefix(std::string prefix, Reply reply, int uses = unlimitedUses);
    RuleId onMatch(Matcher matcher, Reply reply, int uses = unlimitedUses);
    // The responder runs on the emulator's thread and may call back into the emulator.
    RuleId onCompute(Matcher matcher, Responder responder, int uses = unlimitedUses);
    void removeRule(RuleId id);
    void clearRules();
    void setFallback(Responder responder); // nullptr restores silence

    // A burst ends after a quiet gap, or at once when a framer recognises a complete command.
    void addFramer(Framer framer);
    void setQuietGap(std::chrono::milliseconds gap);

    // Held replies, in the order they were held.
    std::size_t heldCount() const;
    bool waitForHeld(std::size_t count, std::chrono::milliseconds timeout) const;
    std::size_t releaseHeld();

    // Unsolicited bytes: written now, or in front of the next reply in the same write.
    void inject(Bytes record);
    void injectWithNextReply(Bytes record);

    // Everything received, one entry per burst, and everything written, one entry per write.
    std::vector<Burst> bursts() const;
    bool waitForBursts(std::size_t count, std::chrono::milliseconds timeout) const;
    std::vector<Burst> sent() const;
    bool waitForSent(std::size_t count, std::chrono::milliseconds timeout) const;
    void clearRecords();
    // Called on the emulator's thread for each burst, just before it shows in bursts().
    void setBurstListener(BurstListener listener);

    // True once the emulator has stayed idle for `settle`: its thread waits with no burst
    // unfinished, nothing to write or scheduled, and no unread byte from the program under
    // test. False when `limit` passes first. Held replies do not count as pending.
    bool waitIdle(std::chrono::milliseconds settle, std::chrono::milliseconds limit) const;
    // True when the emulator is idle now and has been since `since`, without a break.
    bool idleSince(std::chrono::steady_clock::time_point since) const;

    // Closes the master: the slave side sees the port fail. Safe from a responder.
    void hangUp();
    bool isOpen() const;
    // A fresh pty pair (a new device path) with the same rules; not from a responder.
    void reopen();

private:
    struct Rule {
        RuleId id;
        Matcher matcher;
        Responder responder;
        int uses;
    };
    using Clock = std::chrono::steady_clock;

    struct PendingWrite;

    void openTerminal();
    void start();
    void stop();
    void closeTerminal();
    void wake() const;
    void run(int masterFd);
    void cutBursts(Bytes& pending, Clock::time_point& firstByte, Clock::time_point lastByte, bool all);
    void record(const Burst& burst);
    void answer(const Burst& burst);
    Responder findResponder(const Bytes& command);
    void scheduleLocked(const Reply& reply, Clock::time_point from);
    void writeDue(int masterFd, std::deque<PendingWrite>& output);
    void setLoopIdle(bool idle);
    bool quietLocked() const;
    bool hasUnreadInput() const;

    const std::string productName_;

    mutable std::mutex terminalMutex_; // guards terminal_ against hang-up
    std::unique_ptr<PseudoTerminal> terminal_;
    std::string path_; // kept after a hang-up
    std::thread loop_;
    int wakeFd_ = -1;

    mutable std::mutex mutex_; // guards everything below
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<Rule> rules_;
    RuleId nextRuleId_ = 1;
    Responder fallback_;
    std::vector<Framer> framers_;
    std::chrono::milliseconds quietGap_ = defaultQuietGap;
    std::vector<Reply> held_;
    Bytes withNextReply_;
    std::multimap<Clock::time_point, Bytes> scheduled_;
    std::vector<Burst> bursts_;
    std::vector<Burst> sent_;
    BurstListener listener_;
    bool loopIdle_ = false;       // the loop waits with nothing of its own pending
    std::uint64_t idleRound_ = 0; // counts the loop's entries into that wait
    Clock::time_point idleFrom_;  // when it entered the last one
};

} // namespace Standins
