#pragma once
// The second dialect against the emulated dongle: ears, scan listing and aids of the
// emulator's second dialect, settings with short time-outs and the scan tables.
#include "DongleTestSupport.h"
#include "Standins/Dongle/SecondDialectLinks.h"

namespace LinkTest {

constexpr const char* kSecondDialectName = "Dongle Emulator AT2";
inline const std::string kKestaRead = R"({"chipType":2,"protocolType":0,"DI0":0,"DI1":3})";
inline const std::string kNotConnected = R"({"code":700,"body":"","msg":"Channel not connected status"})";

class SecondDialectFixture : public DongleFixture {
protected:
    void SetUp() override {
        DongleFixture::SetUp();
        writeSecondDialectSettings(1000, 3000);
    }

    void writeSecondDialectSettings(int timeOutMs, int scanTimeOutMs) {
        writeDict(R"([{"name":"SerialPortName","val":[{"bleType":1,"name":"Dongle Emulator AT1"},)"
                  R"({"bleType":2,"name":"Dongle Emulator AT2"}]},)"
                  R"({"name":"ATTimeOut","val":)" +
                  std::to_string(timeOutMs) +
                  "},"
                  R"({"name":"ATConnTimeOut","val":1500},)"
                  R"({"name":"ATScanTimeOut","val":)" +
                  std::to_string(scanTimeOutMs) +
                  "},"
                  R"({"name":"ATScanTime","val":4},)"
                  R"({"name":"BluetoothSearchRange","val":"varnelo"},)"
                  R"({"name":"BluetoothSearchRange","val":"测试"},)"
                  R"({"name":"ChipTypeList","val":[{"chipType":"00","name":"Orvo"},{"chipType":"02","name":"Kesta"}]},)"
                  R"({"name":"AidTypeList","val":[{"aidType":"0a","name":"BTE"}]},)"
                  R"({"name":"BleTypeList","val":[{"bleType":"02","name":"AT2"}]},)"
                  R"({"name":"BluetoothSearchChip","val":["02"]},)"
                  R"({"groupName":"ATIntervalTime","name":"RequestIntervalTime","val":50},)"
                  R"({"groupName":"ATIntervalTime","name":"ReceiveIntervalTime","val":50},)"
                  R"({"groupName":"ATIntervalTime","name":"WriteReadIntervalTime","val":50}])");
    }

    void startSecondDialect() {
        dongle_ = std::make_unique<Standins::DongleEmulator>(kSecondDialectName);
        links_ = Standins::loadSecondDialectLinks(*dongle_);
        setPorts({{dongle_->friendlyName(), dongle_->devicePath()}});
        ASSERT_EQ(call([&](char*& r) { api_.open(r); }), kOpenSuccess);
        dongle_->clearRecords();
    }

    void connectBoth() {
        ASSERT_EQ(call([&](char*& r) { api_.conn(0, kRightAddress, r, 0); }), success("OK+CONN0S"));
        ASSERT_EQ(call([&](char*& r) { api_.conn(1, kLeftAddress, r, 0); }), success("OK+CONN1S"));
        dongle_->clearRecords();
    }

    std::string data(int channel, const std::string& request) {
        return call([&](char*& r) { api_.data(channel, r, request.c_str()); });
    }

    static int code(const std::string& response) {
        rapidjson::Document doc;
        doc.Parse(response.c_str());
        return doc.IsObject() && doc.HasMember("code") && doc["code"].IsInt() ? doc["code"].GetInt() : -1;
    }

    static std::string record(const std::string& prefix, int channel, const Standins::Bytes& payload) {
        return prefix + std::to_string(channel) + ":" + std::to_string(payload.size()) + ":" +
               std::string(payload.begin(), payload.end());
    }

    std::shared_ptr<Standins::SecondDialectLinks> links_;
};

} // namespace LinkTest
