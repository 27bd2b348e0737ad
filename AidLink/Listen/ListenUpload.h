#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace SerialPort {

// The upload poller of the second dialect: one background thread, started by a successful
// connect, that wakes every 3 s while an ear is connected and runs the upload exchange
// (business 16) through the factory's queued path once more than max("ATUploadTime",
// 10000) ms have passed since the last one. It ends when no ear is connected, when it is
// released, and when the factory it polls is replaced; the factory is fetched afresh for
// every poll and kept alive by the poll. stopAll ends and waits for every poller, before
// the link's objects are torn down.
class ListenUpload {
public:
    static constexpr uint32_t wakePeriodMs = 3000;

    static ListenUpload& getInstance();
    // Set by the connect that starts the poller, cleared by CloseListen.
    static std::atomic<bool>& uploadRunning();

    // Starts the poller unless one is held.
    void createThread();
    // Releases the poller; it ends at its next wake-up.
    static void CloseListen();
    // Ends every poller (also one released meanwhile) and waits for them, up to a limit.
    // Takes no link lock: call it with none held.
    void stopAll();
    // Pollers of a replaced factory end at their next wake-up.
    void releaseFactory();
    int runningThreads();
    // Wake-ups of the pollers so far (tests follow the poller's steps with it).
    uint64_t wakeUps();

    ListenUpload(const ListenUpload&) = delete;
    ListenUpload& operator=(const ListenUpload&) = delete;

private:
    ListenUpload() = default;
    void run(uint64_t generation);
    // Waits one wake-up period; false when the poller was released or is stopping.
    bool waitPeriod(uint64_t generation);
    bool isCurrent(uint64_t generation);
    void release();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    uint64_t generation_ = 0;
    int running_ = 0;
    uint64_t wakeUps_ = 0;
};

} // namespace SerialPort
