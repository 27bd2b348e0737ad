#include "Standins/Dongle/DongleEmulator.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace Standins {

namespace {

constexpr std::size_t readChunkBytes = 4096;
// After an unexpected error on the master, wait this long before polling it again.
constexpr std::chrono::milliseconds masterErrorBackoff{5};

bool startsWith(const Bytes& bytes, const std::string& prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

timespec toTimespec(std::chrono::nanoseconds wait) {
    if (wait.count() < 0) wait = std::chrono::nanoseconds(0);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>((wait - seconds).count())};
}

} // namespace

struct DongleEmulator::PendingWrite {
    Bytes bytes;
    std::size_t written = 0;
};

DongleEmulator::DongleEmulator(std::string productName) : productName_(std::move(productName)) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    try {
        openTerminal();
    } catch (...) {
        ::close(wakeFd_);
        throw;
    }
    start();
}

DongleEmulator::~DongleEmulator() {
    stop();
    closeTerminal();
    ::close(wakeFd_);
}

std::string DongleEmulator::devicePath() const {
    std::lock_guard<std::mutex> lock(terminalMutex_);
    return path_;
}

std::string DongleEmulator::friendlyName() const {
    const std::string path = devicePath();
    const std::string prefix = "/dev/";
    const std::string ttyName = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    return productName_ + " (" + ttyName + ")";
}

std::string DongleEmulator::virtualPortsEntry() const { return friendlyName() + "=" + devicePath(); }

std::optional<SlaveSettings> DongleEmulator::slaveSettings() const {
    std::lock_guard<std::mutex> lock(terminalMutex_);
    if (!terminal_) return std::nullopt;
    try {
        return terminal_->slaveSettings();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

DongleEmulator::RuleId DongleEmulator::onText(std::string command, Reply reply, int uses) {
    return onMatch([command = std::move(command)](
                       const Bytes& bytes) { return bytes.size() == command.size() && startsWith(bytes, command); },
                   std::move(reply), uses);
}

DongleEmulator::RuleId DongleEmulator::onPrefix(std::string prefix, Reply reply, int uses) {
    return onMatch([prefix = std::move(prefix)](const Bytes& bytes) { return startsWith(bytes, prefix); },
                   std::move(reply), uses);
}

DongleEmulator::RuleId DongleEmulator::onMatch(Matcher matcher, Reply reply, int uses) {
    return onCompute(
        std::move(matcher), [reply = std::move(reply)](const Bytes&) { return reply; }, uses);
}

DongleEmulator::RuleId DongleEmulator::onCompute(Matcher matcher, Responder responder, int uses) {
    std::lock_guard<std::mutex> lock(mutex_);
    const RuleId id = nextRuleId_++;
    rules_.push_back(Rule{id, std::move(matcher), std::move(responder), uses});
    return id;
}

void DongleEmulator::removeRule(RuleId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.erase(std::remove_if(rules_.begin(), rules_.end(), [id](const Rule& rule) { return rule.id == id; }),
                 rules_.end());
}

void DongleEmulator::clearRules() {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.clear();
}

void DongleEmulator::setFallback(Responder responder) {
    std::lock_guard<std::mutex> lock(mutex_);
    fallback_ = std::move(responder);
}

void DongleEmulator::addFramer(Framer framer) {
    std::lock_guard<std::mutex> lock(mutex_);
    framers_.push_back(std::move(framer));
}

void DongleEmulator::setQuietGap(std::chrono::milliseconds gap) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quietGap_ = gap;
    }
    wake();
}

std::size_t DongleEmulator::heldCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_.size();
}

bool DongleEmulator::waitForHeld(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return held_.size() >= count; });
}

std::size_t DongleEmulator::releaseHeld() {
    std::size_t released = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const Clock::time_point now = Clock::now();
        for (const Reply& reply : held_)
            scheduleLocked(reply, now);
        released = held_.size();
        held_.clear();
    }
    wake();
    return released;
}

void DongleEmulator::inject(Bytes record) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        scheduleLocked(Reply::now(std::move(record)), Clock::now());
    }
    wake();
}

void DongleEmulator::injectWithNextReply(Bytes record) {
    std::lock_guard<std::mutex> lock(mutex_);
    withNextReply_.insert(withNextReply_.end(), record.begin(), record.end());
}

std::vector<Burst> DongleEmulator::bursts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bursts_;
}

bool DongleEmulator::waitForBursts(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return bursts_.size() >= count; });
}

std::vector<Burst> DongleEmulator::sent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
}

bool DongleEmulator::waitForSent(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return sent_.size() >= count; });
}

void DongleEmulator::clearRecords() {
    std::lock_guard<std::mutex> lock(mutex_);
    bursts_.clear();
    sent_.clear();
}

void DongleEmulator::setBurstListener(BurstListener listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(listener);
}

void DongleEmulator::hangUp() {
    if (std::this_thread::get_id() == loop_.get_id()) {
        // From a responder: the loop closes the terminal as it ends.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        return;
    }
    stop();
    closeTerminal();
}

bool DongleEmulator::isOpen() const {
    std::lock_guard<std::mutex> lock(terminalMutex_);
    return terminal_ != nullptr;
}

void DongleEmulator::reopen() {
    if (std::this_thread::get_id() == loop_.get_id())
        throw std::logic_error("DongleEmulator::reopen from its own thread");
    stop();
    closeTerminal();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.clear();
        scheduled_.clear();
    }
    openTerminal();
    start();
}

void DongleEmulator::start() {
    int masterFd = -1;
    {
        std::lock_guard<std::mutex> lock(terminalMutex_);
        masterFd = terminal_->masterFd();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
        loopIdle_ = false;
    }
    loop_ = std::thread(&DongleEmulator::run, this, masterFd);
}

void DongleEmulator::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake();
    if (loop_.joinable()) loop_.join();
}

void DongleEmulator::openTerminal() {
    auto terminal = std::make_unique<PseudoTerminal>();
    std::lock_guard<std::mutex> lock(terminalMutex_);
    path_ = terminal->slavePath();
    terminal_ = std::move(terminal);
}

void DongleEmulator::closeTerminal() {
    std::lock_guard<std::mutex> lock(terminalMutex_);
    terminal_.reset();
}

void DongleEmulator::wake() const {
    const std::uint64_t one = 1;
    // A full counter already wakes the loop; nothing else can fail here.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void DongleEmulator::run(int masterFd) {
    Bytes pending;
    Clock::time_point firstByte{};
    Clock::time_point lastByte{};
    std::deque<PendingWrite> output;
    for (;;) {
        std::chrono::milliseconds gap;
        std::optional<Clock::time_point> deadline;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
            gap = quietGap_;
            if (!scheduled_.empty()) deadline = scheduled_.begin()->first;
        }
        setLoopIdle(pending.empty() && output.empty());
        if (!pending.empty() && (!deadline || lastByte + gap < *deadline)) deadline = lastByte + gap;

        pollfd fds[2] = {{masterFd, static_cast<short>(POLLIN | (output.empty() ? 0 : POLLOUT)), 0},
                         {wakeFd_, POLLIN, 0}};
        const timespec wait = deadline ? toTimespec(*deadline - Clock::now()) : timespec{};
        if (ppoll(fds, 2, deadline ? &wait : nullptr, nullptr) < 0 && errno != EINTR)
            std::this_thread::sleep_for(masterErrorBackoff);
        // Before any byte is read, so that a waiter never takes the old state for the new.
        setLoopIdle(false);

        if ((fds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
        }
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint8_t chunk[readChunkBytes];
            const ssize_t got = ::read(masterFd, chunk, sizeof chunk);
            if (got > 0) {
                lastByte = Clock::now();
                if (pending.empty()) firstByte = lastByte;
                pending.insert(pending.end(), chunk, chunk + got);
                cutBursts(pending, firstByte, lastByte, false);
            } else if (got < 0 && errno != EAGAIN && errno != EINTR) {
                std::this_thread::sleep_for(masterErrorBackoff);
            }
        } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            std::this_thread::sleep_for(masterErrorBackoff);
        }
        if (!pending.empty() && Clock::now() >= lastByte + gap) cutBursts(pending, firstByte, lastByte, true);
        writeDue(masterFd, output);
    }
    if (!pending.empty()) record(Burst{firstByte, pending});
    closeTerminal();
    setLoopIdle(true); // nothing more happens
}

void DongleEmulator::cutBursts(Bytes& pending, Clock::time_point& firstByte, Clock::time_point lastByte, bool all) {
    std::vector<Framer> framers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        framers = framers_;
    }
    while (!pending.empty()) {
        std::size_t length = 0;
        for (const Framer& framer : framers) {
            const std::size_t found = framer(pending);
            if (found > 0 && found <= pending.size()) {
                length = found;
                break;
            }
        }
        if (length == 0 && !all) return;
        if (length == 0) length = pending.size();
        Burst burst{firstByte, Bytes(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length))};
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
        firstByte = lastByte;
        record(burst);
        answer(burst);
    }
}

void DongleEmulator::record(const Burst& burst) {
    BurstListener listener;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listener = listener_;
    }
    // Before the burst shows, so that a test that saw it may drop what its listener uses.
    if (listener) listener(burst);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bursts_.push_back(burst);
    }
    changed_.notify_all();
}

void DongleEmulator::answer(const Burst& burst) {
    const Responder responder = findResponder(burst.bytes);
    if (!responder) return;
    const Reply reply = responder(burst.bytes);
    if (reply.isSilent()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (reply.isHeld())
            held_.push_back(reply);
        else
            scheduleLocked(reply, Clock::now());
    }
    changed_.notify_all();
}

DongleEmulator::Responder DongleEmulator::findResponder(const Bytes& command) {
    std::vector<Rule> rules;
    Responder fallback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rules = rules_;
        fallback = fallback_;
    }
    // Matchers run unlocked so that they may call back into the emulator.
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
        if (!rule->matcher || !rule->matcher(command)) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        auto stored = std::find_if(rules_.begin(), rules_.end(), [&](const Rule& r) { return r.id == rule->id; });
        if (stored != rules_.end() && stored->uses > 0 && --stored->uses == 0) rules_.erase(stored);
        return rule->responder;
    }
    return fallback;
}

void DongleEmulator::scheduleLocked(const Reply& reply, Clock::time_point from) {
    Reply sending = reply;
    if (!withNextReply_.empty()) {
        sending.prepend(withNextReply_);
        withNextReply_.clear();
    }
    Clock::time_point due = from;
    for (const ReplyPiece& piece : sending.pieces()) {
        due += piece.delay;
        if (!piece.bytes.empty()) scheduled_.emplace(due, piece.bytes);
    }
}

void DongleEmulator::setLoopIdle(bool idle) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (idle == loopIdle_) return;
        loopIdle_ = idle;
        if (idle) {
            ++idleRound_;
            idleFrom_ = Clock::now();
        }
    }
    changed_.notify_all();
}

bool DongleEmulator::quietLocked() const { return loopIdle_ && scheduled_.empty(); }

bool DongleEmulator::hasUnreadInput() const {
    std::lock_guard<std::mutex> lock(terminalMutex_);
    if (!terminal_) return false;
    int unread = 0;
    return ioctl(terminal_->masterFd(), FIONREAD, &unread) == 0 && unread > 0;
}

bool DongleEmulator::idleSince(Clock::time_point since) const {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!quietLocked() || idleFrom_ > since) return false;
    }
    return !hasUnreadInput();
}

bool DongleEmulator::waitIdle(std::chrono::milliseconds settle, std::chrono::milliseconds limit) const {
    const Clock::time_point end = Clock::now() + limit;
    // Bytes the loop has yet to wake for: looked at again after this pause.
    constexpr std::chrono::microseconds unreadPause{200};
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!quietLocked() && !changed_.wait_until(lock, end, [&] { return quietLocked(); })) return false;
        const std::uint64_t round = idleRound_;
        const auto unchanged = [&] { return quietLocked() && idleRound_ == round; };
        lock.unlock();
        bool unread = hasUnreadInput();
        lock.lock();
        if (unread) {
            changed_.wait_until(lock, std::min(end, Clock::now() + unreadPause), [&] { return !unchanged(); });
        } else {
            // Bytes just written reach the master a moment later: the quiet has to last.
            const Clock::time_point settled = Clock::now() + settle;
            if (!changed_.wait_until(lock, std::min(end, settled), [&] { return !unchanged(); }) &&
                Clock::now() >= settled) {
                lock.unlock();
                unread = hasUnreadInput();
                lock.lock();
                if (!unread && unchanged()) return true;
            }
        }
        if (Clock::now() >= end) return false;
    }
}

void DongleEmulator::writeDue(int masterFd, std::deque<PendingWrite>& output) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        const Clock::time_point now = Clock::now();
        while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
            output.push_back(PendingWrite{std::move(scheduled_.begin()->second)});
            scheduled_.erase(scheduled_.begin());
        }
    }
    // Each piece goes out in one write; a full pty keeps the rest for the next round.
    while (!output.empty()) {
        PendingWrite& piece = output.front();
        const ssize_t written =
            ::write(masterFd, piece.bytes.data() + piece.written, piece.bytes.size() - piece.written);
        if (written < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (written > 0) {
            piece.written += static_cast<std::size_t>(written);
            if (piece.written < piece.bytes.size()) return;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                sent_.push_back(Burst{Clock::now(), std::move(piece.bytes)});
            }
            changed_.notify_all();
        }
        output.pop_front();
    }
}

} // namespace Standins
