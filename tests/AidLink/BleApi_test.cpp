#include "AidLink/BleAPI.h"

#include "FactoryTestSupport.h"
#include "Standins/Dongle/DongleEmulator.h"
#include "Tools/Data/BaseDataHelper.h"

#include <cstdlib>

namespace {

using namespace LinkTest;
using SerialPort::BleFactory;

// One export called through the class member or through its plain C twin.
struct ExportCall {
    const char* name;
    std::function<std::string(bool member)> call;
};

std::string respond(const std::function<void(char*&)>& body) {
    char* response = reinterpret_cast<char*>(0x1); // whatever it holds is ignored
    body(response);
    return take(response);
}

std::vector<ExportCall> allExports() {
    BleAPI api;
    return {
        {"at", [api](bool m) mutable { return respond([&](char*& r) { m ? api.at(r) : at(r); }); }},
        {"version", [api](bool m) mutable { return respond([&](char*& r) { m ? api.version(r) : version(r); }); }},
        {"connStat",
         [api](bool m) mutable { return respond([&](char*& r) { m ? api.connStat(0, r) : connStat(0, r); }); }},
        {"setting",
         [api](bool m) mutable {
             return respond([&](char*& r) { m ? api.setting(4, "0A", r) : setting(4, "0A", r); });
         }},
        {"scan", [api](bool m) mutable { return respond([&](char*& r) { m ? api.scan(r) : scan(r); }); }},
        {"data",
         [api](bool m) mutable {
             return respond(
                 [&](char*& r) { m ? api.data(1, r, R"({"chipType":0})") : data(1, r, R"({"chipType":0})"); });
         }},
        {"conn",
         [api](bool m) mutable {
             return respond([&](char*& r) { m ? api.conn(0, "A1B2C3D4E5F6", r, 0) : conn(0, "A1B2C3D4E5F6", r, 0); });
         }},
        {"disc",
         [api](bool m) mutable { return respond([&](char*& r) { m ? api.disc(1, r, true) : disc(1, r, true); }); }},
        {"open", [api](bool m) mutable { return respond([&](char*& r) { m ? api.open(r) : bleOpen(r); }); }},
        {"close", [api](bool m) mutable { return respond([&](char*& r) { m ? api.close(r) : bleClose(r); }); }},
        {"cancel", [api](bool m) mutable { return std::to_string(m ? api.cancel() : cancel()); }},
        {"connType",
         [api](bool m) mutable { return respond([&](char*& r) { m ? api.connType(2, r) : connType(2, r); }); }},
    };
}

class BleApiTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        copyDictFixture();
    }

    static std::string call(const std::function<void(char*&)>& body) { return respond(body); }
};

TEST_F(BleApiTest, EveryExportAnswersWithoutADongle) {
    const std::map<std::string, std::string> expected = {
        {"at", kNotEnabled},   {"version", kNotEnabled}, {"connStat", kNotEnabled}, {"setting", kNotEnabled},
        {"scan", kNotEnabled}, {"data", kNotEnabled},    {"conn", kNotEnabled},     {"disc", kNotEnabled},
        {"open", kNoModule},   {"close", kCloseSuccess}, {"cancel", "0"},           {"connType", kEmptySuccess},
    };
    for (bool member : {true, false}) {
        for (const ExportCall& e : allExports())
            EXPECT_EQ(e.call(member), expected.at(e.name)) << e.name << member;
    }
    // The second dialect's scan sets the scan duration first, on the dongle's channel.
    EXPECT_EQ(countLog("BleCmd:[enum_at2_setting_scnt]-channel:[2]-Data:[7]", spdlog::level::info), 2u);
    EXPECT_EQ(countLog("BleCmd:[enum_at_scan]-channel:[2]-Data:[]", spdlog::level::info), 2u);
    for (const char* name : {"open", "close", "disc"}) {
        EXPECT_EQ(countLog(std::string("<<<<<<<<<SerialPort Start[") + name + "]<<<<<<<<<", spdlog::level::info), 2u);
    }
    EXPECT_EQ(countLog(">>>>>>>>>SerialPort End[close],Total Handle time:0ms>>>>>>>>>", spdlog::level::info), 2u);
}

TEST_F(BleApiTest, NumbersFromTheHostAreCheckedWhereTheyEnter) {
    BleAPI api;
    const std::string dict = dictText();
    for (int channel : {-1, 3, 256}) {
        EXPECT_EQ(call([&](char*& r) { api.data(channel, r, "{}"); }), kParamsError) << channel;
        EXPECT_EQ(call([&](char*& r) { api.connStat(channel, r); }), kParamsError) << channel;
        EXPECT_EQ(call([&](char*& r) { api.conn(channel, "A1", r, 0); }), kParamsError) << channel;
        EXPECT_EQ(call([&](char*& r) { api.disc(channel, r, false); }), kParamsError) << channel;
    }
    EXPECT_EQ(countLog("Incorrect parameter:channel 256", spdlog::level::err), 4u);
    for (int code : {-1, 20, 25}) {
        EXPECT_EQ(call([&](char*& r) { api.setting(code, "", r); }), kNoSuchBusiness) << code;
        EXPECT_EQ(countLog("No such business:" + std::to_string(code), spdlog::level::warn), 1u);
    }
    for (int type : {-1, 3, 7}) {
        EXPECT_EQ(call([&](char*& r) { api.connType(type, r); }),
                  R"({"code":9999,"body":"","msg":"No such connection type"})");
    }
    EXPECT_EQ(dictText(), dict); // nothing was kept
    EXPECT_EQ(countLog("ReCreateInstance Start", spdlog::level::warn), 0u);
}

TEST_F(BleApiTest, DataNeedsExactlyOneJsonValue) {
    BleAPI api;
    for (const char* request : {"", "   \t\r\n", "{} x", "{\"a\":1}{}", "[1", "nonsense"}) {
        EXPECT_EQ(call([&](char*& r) { api.data(0, r, request); }), kParamsError) << request;
    }
    EXPECT_EQ(call([&](char*& r) { api.data(0, r, nullptr); }), kParamsError);
    EXPECT_EQ(countLog("Incorrect parameter:request", spdlog::level::err), 7u);
    EXPECT_EQ(countLog("BleCmd:[enum_at_data]-channel:[0]-Data:[ {} ]", spdlog::level::info), 0u);
    // Any one value is dispatched as it stands; the command decides.
    for (const char* request : {" {} ", "[1,2]", "3"}) {
        EXPECT_EQ(call([&](char*& r) { api.data(0, r, request); }), kNotEnabled) << request;
    }
    EXPECT_EQ(countLog("BleCmd:[enum_at_data]-channel:[0]-Data:[ {} ]", spdlog::level::info), 1u);
}

TEST_F(BleApiTest, NoFactoryAndExceptionsAreAnsweredNotThrown) {
    SerialPort::BleFactoryMaker::install([](int) { return nullptr; });
    for (const ExportCall& e : allExports()) {
        EXPECT_EQ(e.call(true), std::string(e.name) == "cancel" ? "-1" : kNoFactory) << e.name;
    }
    SerialPort::BleFactoryMaker::install([](int) -> BleFactory* { throw std::runtime_error("maker failure"); });
    for (const ExportCall& e : allExports()) {
        EXPECT_EQ(e.call(false), std::string(e.name) == "cancel" ? "-1" : kServicesError) << e.name;
    }
    EXPECT_EQ(countLog("Link processing error:maker failure", spdlog::level::err), 12u);
}

class BleApiDongleTest : public FactoryFixture {
protected:
    void SetUp() override {
        FactoryFixture::SetUp();
        copyDictFixture();
    }
    static void usePorts(std::initializer_list<const Standins::DongleEmulator*> dongles) {
        std::vector<Platform::SerialPortInfo> ports;
        for (const auto* dongle : dongles)
            ports.push_back({dongle->friendlyName(), dongle->devicePath()});
        setPorts(ports);
    }
    static std::string call(const std::function<void(char*&)>& body) { return respond(body); }
    BleAPI api;
};

TEST_F(BleApiDongleTest, OpensTheSecondDialectAt115200Raw8N1) {
    Standins::DongleEmulator dongle("EMU-AT2 dongle");
    usePorts({&dongle});
    EXPECT_EQ(call([&](char*& r) { api.open(r); }), kOpenSuccess);
    const auto settings = dongle.slaveSettings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->baudRate, 115200);
    EXPECT_EQ(settings->dataBits, 8);
    EXPECT_EQ(settings->parity, 'N');
    EXPECT_EQ(settings->stopBits, 1);
    EXPECT_TRUE(settings->raw);
    EXPECT_FALSE(settings->hardwareFlowControl);
    EXPECT_FALSE(settings->softwareFlowControl);
    EXPECT_EQ(countLog(">>>>>>>>>SerialPort End[open],Total Handle time:100ms>>>>>>>>>", spdlog::level::info), 1u);

    // Open twice: refused, and the port stays open.
    EXPECT_EQ(call([&](char*& r) { api.open(r); }), kOpenFailed);
    EXPECT_TRUE(factory().isPortOpen());
    EXPECT_EQ(call([&](char*& r) { api.close(r); }), kCloseSuccess);
    EXPECT_FALSE(factory().isPortOpen());
    EXPECT_EQ(call([&](char*& r) { bleOpen(r); }), kOpenSuccess);
    EXPECT_EQ(call([&](char*& r) { bleClose(r); }), kCloseSuccess);
}

TEST_F(BleApiDongleTest, OpensTheFirstDialectAt9600FoundThroughTheEnvironment) {
    Standins::DongleEmulator dongle("EMU-AT1 dongle");
    Platform::PortEnumerator::install(nullptr);
    setenv("VIRTUAL_SERIAL_PORTS", dongle.virtualPortsEntry().c_str(), 1);
    const std::string opened = call([&](char*& r) { api.open(r); });
    unsetenv("VIRTUAL_SERIAL_PORTS");
    EXPECT_EQ(opened, kOpenSuccess);
    ASSERT_TRUE(dongle.slaveSettings().has_value());
    EXPECT_EQ(dongle.slaveSettings()->baudRate, 9600);
    EXPECT_EQ(SerialPort::BleConnType::getInstance().get(), 1);
    EXPECT_EQ(madeTypes_, std::vector<int>{1});
}

TEST_F(BleApiDongleTest, WiredModeRefusesTheDongleBusinesses) {
    Standins::DongleEmulator cable("EMU-WIRED cable");
    usePorts({&cable});
    answer(SerialPort::enum_at_data, "wired data");
    EXPECT_EQ(call([&](char*& r) { api.open(r); }), kOpenSuccess);
    EXPECT_EQ(cable.slaveSettings()->baudRate, 9600);
    for (const ExportCall& e : allExports()) {
        const std::string name = e.name;
        if (name == "open" || name == "close" || name == "cancel" || name == "connType") continue;
        const std::string answer = e.call(true);
        if (name == "data") {
            EXPECT_EQ(answer, success("wired data"));
        } else {
            EXPECT_EQ(answer, kNotSupported) << name;
        }
    }
    ASSERT_EQ(made().size(), 1u);
}

TEST_F(BleApiDongleTest, ScanSetsTheDurationFirstInTheSecondDialectOnly) {
    Standins::DongleEmulator at2("EMU-AT2 dongle");
    usePorts({&at2});
    answer(SerialPort::enum_at2_setting_scnt, "duration");
    answer(SerialPort::enum_at_scan, "listing");
    call([&](char*& r) { api.open(r); });
    EXPECT_EQ(call([&](char*& r) { api.scan(r); }), success("listing"));
    ASSERT_EQ(made().size(), 2u);
    EXPECT_EQ(made()[0].business, SerialPort::enum_at2_setting_scnt);
    EXPECT_EQ(made()[0].text, "7");
    EXPECT_EQ(made()[1].business, SerialPort::enum_at_scan);

    SerialPort::BleConnType::getInstance().set(1);
    EXPECT_EQ(call([&](char*& r) { api.scan(r); }), success("listing"));
    ASSERT_EQ(made().size(), 3u);
    EXPECT_EQ(made()[2].business, SerialPort::enum_at_scan);
}

TEST_F(BleApiDongleTest, ConnTypeSwitchesBetweenTwoDongles) {
    Standins::DongleEmulator at1("EMU-AT1 dongle");
    Standins::DongleEmulator at2("EMU-AT2 dongle");
    usePorts({&at1, &at2});
    EXPECT_EQ(call([&](char*& r) { api.open(r); }), kOpenSuccess);
    EXPECT_EQ(at2.slaveSettings()->baudRate, 115200);

    EXPECT_EQ(call([&](char*& r) { api.connType(2, r); }), kEmptySuccess);
    EXPECT_TRUE(factory().isPortOpen()); // the same type keeps the open port

    EXPECT_EQ(call([&](char*& r) { api.connType(1, r); }), kEmptySuccess);
    EXPECT_FALSE(factory().isPortOpen());
    EXPECT_EQ(factory().getConnType(), 1);
    EXPECT_EQ(BaseDataHelper::getIntValue(BaseDataHelper::getFieldValueFJson("dict.json"), "BleVersionInfo"), 1);
    EXPECT_EQ(call([&](char*& r) { api.open(r); }), kOpenSuccess);
    EXPECT_EQ(at1.slaveSettings()->baudRate, 9600);
    EXPECT_EQ(madeTypes_, (std::vector<int>{2, 1}));
    EXPECT_EQ(countLog("Ble Conn Type No Change:AT2", spdlog::level::warn), 1u);
    EXPECT_EQ(countLog("Ble Conn Type Change Before:AT2", spdlog::level::warn), 2u);
    EXPECT_EQ(countLog("Ble Conn Type Change After:AT1", spdlog::level::warn), 1u);
}

TEST_F(BleApiDongleTest, ConnTypeWithoutAFactoryAfterwardsSaysSo) {
    Standins::DongleEmulator at1("EMU-AT1 dongle");
    Standins::DongleEmulator at2("EMU-AT2 dongle");
    usePorts({&at1, &at2});
    SerialPort::BleFactoryMaker::install([](int type) { return type == 2 ? new ScriptedFactory(nullptr) : nullptr; });
    EXPECT_EQ(call([&](char*& r) { api.connType(1, r); }),
              R"({"code":9999,"body":"","msg":"Turn off the serial port before switching it"})");
    EXPECT_EQ(BleFactory::current(), nullptr);
}

TEST_F(BleApiDongleTest, ConnTypeThatCannotBeSavedIsAnErrorAndChangesNothing) {
    Standins::DongleEmulator at1("EMU-AT1 dongle");
    Standins::DongleEmulator at2("EMU-AT2 dongle");
    usePorts({&at1, &at2});
    EXPECT_EQ(call([&](char*& r) { api.open(r); }), kOpenSuccess);
    fs::remove(root_ / "conf" / "dict.json");
    fs::create_directory(root_ / "conf" / "dict.json"); // cannot be read or replaced
    EXPECT_EQ(call([&](char*& r) { api.connType(1, r); }),
              R"({"code":9999,"body":"","msg":"The connection type could not be saved"})");
    EXPECT_EQ(factory().getConnType(), 2);
    EXPECT_EQ(DataHelper::getInstance().getBleVersionInfo(), 2);
    EXPECT_EQ(madeTypes_, (std::vector<int>{2}));
    EXPECT_EQ(countLog("BleVersionInfo could not be written to dict.json", spdlog::level::err), 1u);
    // A later try saves it once the file can be written again.
    fs::remove(root_ / "conf" / "dict.json");
    copyDictFixture();
    EXPECT_EQ(call([&](char*& r) { api.connType(1, r); }), kEmptySuccess);
    EXPECT_EQ(factory().getConnType(), 1);
}

TEST_F(BleApiDongleTest, ADonglePluggedInLaterIsOpenedInItsOwnDialect) {
    EXPECT_EQ(call([&](char*& r) { api.at(r); }), kNotEnabled); // made without a port: wired
    EXPECT_EQ(call([&](char*& r) { api.open(r); }), kNoModule);
    Standins::DongleEmulator at2("EMU-AT2 dongle");
    usePorts({&at2});
    EXPECT_EQ(call([&](char*& r) { api.open(r); }), kOpenSuccess);
    EXPECT_EQ(at2.slaveSettings()->baudRate, 115200);
    EXPECT_EQ(madeTypes_, (std::vector<int>{0, 2}));
    EXPECT_TRUE(factory().isPortOpen());
}

} // namespace
