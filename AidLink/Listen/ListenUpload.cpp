#include "AidLink/Listen/ListenUpload.h"

#include "AidLink/BLE/BleFactory.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BusinessType.h"
#include "AidLink/Data/DataHelper.h"
#include "Platform/Clock.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseText.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

namespace SerialPort {

namespace {

// The wait is measured on the platform clock and rechecked this often, so that a stop ends
// it at once whichever clock is in use.
constexpr std::chrono::milliseconds kWaitSlice{20};
constexpr std::chrono::seconds kStopLimit{15};

bool anEarConnected() {
    BleFactoryChannel& channels = BleFactoryChannel::getInstance();
    return channels.getChannel(0) == 1 || channels.getChannel(1) == 1;
}

} // namespace

ListenUpload& ListenUpload::getInstance() {
    static ListenUpload instance;
    return instance;
}

std::atomic<bool>& ListenUpload::uploadRunning() {
    static std::atomic<bool> running{false};
    return running;
}

void ListenUpload::createThread() {
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (held_) return;
        held_ = true;
        generation = generation_;
        ++running_;
    }
    LOG_ERROR("ListenUpload Thread Starting");
    try {
        std::thread([this, generation] { run(generation); }).detach();
    } catch (const std::system_error&) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --running_;
            changed_.notify_all();
        }
        LOG_ERROR("Ble Upload listening failed");
        return;
    }
    LOG_ERROR("Ble Upload listening Success ");
}

void ListenUpload::release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
        ++generation_;
    }
    changed_.notify_all();
}

void ListenUpload::CloseListen() {
    try {
        LOG_DEBUG("ListenUpload CloseListen");
        bool expected = true;
        if (!uploadRunning().compare_exchange_strong(expected, false)) return;
        LOG_WARN("ListenUpload Thread Closing");
        getInstance().release();
        LOG_WARN("ListenUpload Thread Closed");
    } catch (...) {
    }
}

void ListenUpload::releaseFactory() { release(); }

void ListenUpload::stopAll() {
    uploadRunning().store(false);
    release();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, kStopLimit, [this] { return running_ == 0; });
}

int ListenUpload::runningThreads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

uint64_t ListenUpload::wakeUps() {
    std::lock_guard<std::mutex> lock(mutex_);
    return wakeUps_;
}

bool ListenUpload::isCurrent(uint64_t generation) {
    std::lock_guard<std::mutex> lock(mutex_);
    return generation == generation_;
}

bool ListenUpload::waitPeriod(uint64_t generation) {
    const uint32_t start = Platform::tickCount();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (generation != generation_) return false;
        const uint32_t elapsed = Platform::tickCount() - start;
        if (elapsed >= wakePeriodMs) {
            ++wakeUps_;
            return true;
        }
        const auto left = std::chrono::milliseconds(wakePeriodMs - elapsed);
        changed_.wait_for(lock, std::min<std::chrono::milliseconds>(left, kWaitSlice));
    }
}

void ListenUpload::run(uint64_t generation) {
    try {
        if (anEarConnected()) {
            uint32_t last = Platform::tickCount();
            while (waitPeriod(generation) && anEarConnected()) {
                const uint32_t period = static_cast<uint32_t>(DataHelper::getInstance().getATUploadTime());
                if (static_cast<uint32_t>(Platform::tickCount() - last) > period) {
                    // Fetched for every poll, and kept alive by it; a replaced factory is
                    // never polled, as its replacement released this poller.
                    const std::shared_ptr<BleFactory> factory = BleFactory::existing();
                    if (!factory || !isCurrent(generation)) break;
                    ResponseText scratch;
                    factory->businessHandle(enum_at_ble_upload, BleFactoryChannel::dongleChannel, scratch.text, nullptr,
                                            true);
                    last = Platform::tickCount();
                }
                if (!anEarConnected()) break;
            }
        }
        if (isCurrent(generation)) CloseListen();
    } catch (...) {
        LOG_ERROR("Ble Upload listening error");
    }
    // Notified under the lock: once it is released this thread touches the holder no more,
    // so a stopAll at exit may destroy it.
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    changed_.notify_all();
}

} // namespace SerialPort
