#pragma once
// The link against the emulated dongle on a pty, through the exports, in real time (the
// emulator answers on its own thread as a dongle would), or on a clock that skips the waits
// in which the emulator has nothing left to do.
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BleAPI.h"
#include "LinkTestSupport.h"
#include "SettledClock.h"
#include "Standins/Dongle/DongleEmulator.h"
#include "Standins/Dongle/DongleTables.h"

#include <memory>

namespace LinkTest {

using namespace std::chrono_literals;

constexpr const char* kFirstDialectName = "Dongle Emulator AT1";
constexpr const char* kWiredName = "Dongle Emulator Wired";
constexpr const char* kRightAddress = "A1B2C3D4E5F6";
constexpr const char* kLeftAddress = "A1B2C3D4E5F7";

inline const std::string kTimeOutAnswer = R"({"code":600,"msg":"Ble handle error!!!","body":"Time out!!!"})";
inline const std::string kPortError = R"({"code":700,"body":"","msg":"The SerialPort status error"})";
inline const std::string kNothingUploaded = R"({"code":201,"msg":"","body":""})";

class DongleFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        Platform::Clock::install(nullptr);
        writeSettings(1000);
    }

    // Short time-outs; connect and the other pauses keep their minimums.
    void writeSettings(int timeOutMs, int connTimeOutMs = 1500) {
        writeDict(R"([{"name":"SerialPortName","val":[{"bleType":0,"name":"Dongle Emulator Wired"},)"
                  R"({"bleType":1,"name":"Dongle Emulator AT1"}]},)"
                  R"({"name":"ATTimeOut","val":)" +
                  std::to_string(timeOutMs) +
                  "},"
                  R"({"name":"ATConnTimeOut","val":)" +
                  std::to_string(connTimeOutMs) +
                  "},"
                  R"({"groupName":"ATIntervalTime","name":"RequestIntervalTime","val":50},)"
                  R"({"groupName":"ATIntervalTime","name":"ReceiveIntervalTime","val":50},)"
                  R"({"groupName":"ATIntervalTime","name":"WriteReadIntervalTime","val":50}])");
    }

    // From now on the link's clock skips the waits in which the dongle has settled.
    void useSettledClock() {
        settledClock_ = std::make_unique<SettledClock>(*dongle_, kClockStart);
        Platform::Clock::install(settledClock_.get());
    }

    // The dongle with its built-in answers, found by its name and opened.
    void startDongle(const char* product, void (*load)(Standins::DongleEmulator&), bool settled = false) {
        dongle_ = std::make_unique<Standins::DongleEmulator>(product);
        load(*dongle_);
        if (settled) useSettledClock();
        setPorts({{dongle_->friendlyName(), dongle_->devicePath()}});
        ASSERT_EQ(call([&](char*& r) { api_.open(r); }), kOpenSuccess);
        dongle_->clearRecords();
    }

    static std::string call(const std::function<void(char*&)>& body) {
        char* response = reinterpret_cast<char*>(0x1); // whatever it holds is ignored
        body(response);
        return take(response);
    }

    // What the link wrote since the last call, one text per command.
    std::vector<std::string> written() {
        std::vector<std::string> texts;
        for (const Standins::Burst& burst : dongle_->bursts())
            texts.push_back(burst.text());
        dongle_->clearRecords();
        return texts;
    }

    static int state(int channel) { return SerialPort::BleFactoryChannel::getInstance().getChannel(channel); }

    // Unasked bytes, queued on the link's side before the call that reads them.
    void inject(const std::string& bytes) {
        const size_t before = dongle_->sent().size();
        dongle_->inject(Standins::bytesOf(bytes));
        ASSERT_TRUE(dongle_->waitForSent(before + 1, 5s));
    }

    static std::string success(const std::string& body) { return R"({"code":200,"msg":"","body":")" + body + "\"}"; }

    BleAPI api_;
    std::unique_ptr<Standins::DongleEmulator> dongle_;
    std::unique_ptr<SettledClock> settledClock_; // installed until the tear-down
};

} // namespace LinkTest
