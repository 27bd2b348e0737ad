// The second dialect's commands on the wire and their answers, against the emulated dongle.
#include "SecondDialectTestSupport.h"

#include "AidLink/BLE/AT2/AT2Dialect.h"
#include "AidLink/BLE/BleAT1Factory.h"
#include "AidLink/BLE/BleAT2Factory.h"
#include "Standins/Dongle/aid/EmulatedAid.h"

namespace LinkTest {
namespace {

using SerialPort::AT2::AT2Dialect;

class SecondDialectTest : public SecondDialectFixture {};

struct WireStep {
    const char* what;
    std::function<void(BleAPI&, char*&)> call;
    std::vector<std::string> written;
    std::string answer;
    int right; // the right ear's state afterwards
};

// One session, step by step: what goes on the wire, what comes back, what the ear's state is.
TEST_F(SecondDialectTest, EachCommandOnTheWireAndItsAnswer) {
    startSecondDialect();
    const std::string down = R"({"code":202,"msg":"Channel not connected","body":"The channel is disconnected. "})";
    const std::vector<WireStep> steps = {
        {"version", [](BleAPI& a, char*& r) { a.version(r); }, {"AT+VER?"}, success("HA-AT2-V3.05"), 0},
        {"setting with a value",
         [](BleAPI& a, char*& r) { a.setting(4, "1", r); },
         {"AT+COMI1"},
         success("OK+Set:1"),
         0},
        {"setting read back", [](BleAPI& a, char*& r) { a.setting(4, "", r); }, {"AT+COMI"}, success("OK+Get:1"), 0},
        {"scan time", [](BleAPI& a, char*& r) { a.setting(8, "", r); }, {"AT+SCNT"}, success("OK+Get:9"), 0},
        {"state of a free ear", [](BleAPI& a, char*& r) { a.connStat(0, r); }, {"AT+CON?0"}, down, 0},
        {"data before the connect",
         [](BleAPI& a, char*& r) { a.data(0, r, kKestaRead.c_str()); },
         {},
         kNotConnected,
         0},
        {"connect",
         [](BleAPI& a, char*& r) { a.conn(0, kRightAddress, r, 0); },
         {"AT+CONN0:A1B2C3D4E5F6"},
         success("OK+CONN0S"),
         1},
        {"state of a linked ear",
         [](BleAPI& a, char*& r) { a.connStat(0, r); },
         {"AT+CON?0"},
         success("OK+CON0:1:A1B2C3D4E5F6"),
         1},
        {"connect refused",
         [](BleAPI& a, char*& r) { a.conn(1, "no address", r, 0); },
         {"AT+CONN1:no address"},
         R"({"code":600,"msg":"Ble handle error!!!","body":"OK+CONN1N"})",
         1},
        {"disconnect after a state query",
         [](BleAPI& a, char*& r) { a.disc(0, r, true); },
         {"AT+CON?0", "AT+DISC0"},
         success("OK+LOST0:A1B2C3D4E5F6"),
         0},
        {"disconnect of a free ear with a state query",
         [](BleAPI& a, char*& r) { a.disc(0, r, true); },
         {"AT+CON?0"},
         down,
         0},
        {"no such business in this dialect", [](BleAPI& a, char*& r) { a.setting(0, "", r); }, {}, kNoSuchBusiness, 0},
    };
    for (const WireStep& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(call([&](char*& r) { step.call(api_, r); }), step.answer);
        EXPECT_EQ(written(), step.written);
        EXPECT_EQ(state(0), step.right);
    }
}

TEST_F(SecondDialectTest, DataOnBothEarsInLengthFramedRecords) {
    startSecondDialect();
    connectBoth();
    for (int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        const std::string answer = data(channel, kKestaRead);
        EXPECT_EQ(code(answer), 200) << answer;
        const std::vector<std::string> sent = written();
        ASSERT_EQ(sent.size(), 1u);
        const std::string head = "AT+DATA" + std::to_string(channel) + ":";
        ASSERT_EQ(sent[0].compare(0, head.size(), head), 0) << sent[0];
        const size_t colon = sent[0].find(':', head.size());
        ASSERT_NE(colon, std::string::npos);
        EXPECT_EQ(std::stoul(sent[0].substr(head.size(), colon - head.size())), sent[0].size() - colon - 1);
        EXPECT_EQ(links_->aid(channel).requests().size(), 1u);
        EXPECT_EQ(links_->aid(1 - channel).requests().size(), channel == 0 ? 0u : 1u);
    }
}

// A late reply of the other ear in front of this ear's: skipped, never answered as this
// ear's data. Alone, it leaves the exchange without an answer.
TEST_F(SecondDialectTest, AReplyForTheOtherEarIsSkipped) {
    startSecondDialect();
    connectBoth();
    const std::string expected = data(0, kKestaRead);
    ASSERT_EQ(code(expected), 200) << expected;
    const Standins::Bytes foreign = links_->aid(1).answer(links_->aid(0).requests().back());
    ASSERT_FALSE(foreign.empty());
    dongle_->injectWithNextReply(Standins::bytesOf(record("OK+DATA", 1, foreign)));
    EXPECT_EQ(data(0, kKestaRead), expected);

    links_->aid(0).setFault(Standins::AidFault::Silence, 1);
    dongle_->injectWithNextReply(Standins::bytesOf(record("OK+DATA", 1, foreign)));
    inject(record("OK+DATA", 1, foreign));
    EXPECT_EQ(data(0, kKestaRead), R"({"code":300,"msg":"Dsp error","body":""})");
}

TEST_F(SecondDialectTest, AReplySplitAcrossReadsEndsWhenItIsWhole) {
    startSecondDialect();
    connectBoth();
    const std::string whole = data(1, kKestaRead);
    ASSERT_EQ(code(whole), 200) << whole;
    links_->aid(1).setFault(Standins::AidFault::SplitReply, 1);
    EXPECT_EQ(data(1, kKestaRead), whole);
    EXPECT_GE(dongle_->sent().size(), 2u);
}

// The record's length field is not a number: the exchange ends at once with 600 and no body.
TEST_F(SecondDialectTest, ALengthThatIsNotANumberEndsTheExchange) {
    startSecondDialect();
    connectBoth();
    dongle_->onPrefix("AT+DATA0:", Standins::Reply::now("OK+DATA0:1x:abcdef"));
    EXPECT_EQ(data(0, kKestaRead), R"({"code":600,"msg":"Ble handle error!!!","body":""})");
}

// The dongle is swapped for one of the other dialect: the next open makes the factory of the
// dongle it finds, at that dialect's speed and with its commands.
TEST_F(SecondDialectTest, OpenSelectsTheFactoryOfTheDongleItFinds) {
    dongle_ = std::make_unique<Standins::DongleEmulator>(kFirstDialectName);
    Standins::loadFirstDialect(*dongle_);
    setPorts({{dongle_->friendlyName(), dongle_->devicePath()}});
    ASSERT_EQ(call([&](char*& r) { api_.open(r); }), kOpenSuccess);
    EXPECT_NE(dynamic_cast<SerialPort::BleAT1Factory*>(SerialPort::BleFactory::GetInstance()), nullptr);
    EXPECT_EQ(dongle_->slaveSettings()->baudRate, 9600);

    auto second = std::make_unique<Standins::DongleEmulator>(kSecondDialectName);
    links_ = Standins::loadSecondDialectLinks(*second);
    setPorts({{second->friendlyName(), second->devicePath()}});
    ASSERT_EQ(call([&](char*& r) { api_.open(r); }), kOpenSuccess);
    EXPECT_NE(dynamic_cast<SerialPort::BleAT2Factory*>(SerialPort::BleFactory::GetInstance()), nullptr);
    EXPECT_EQ(second->slaveSettings()->baudRate, 115200);
    second->clearRecords();
    EXPECT_EQ(call([&](char*& r) { api_.version(r); }), success("HA-AT2-V3.05"));
    EXPECT_EQ(second->bursts().size(), 1u);
    EXPECT_EQ(second->bursts()[0].text(), "AT+VER?");
    dongle_ = std::move(second);
}

TEST(SecondDialectRecordTest, PcdaOnlyForZunaTransfersAboveProtocolType3) {
    struct Case {
        int chipType;
        int protocolType;
        const char* request;
    };
    const Case cases[] = {{1, 4, "AT+PCDA"}, {1, 8, "AT+PCDA"}, {1, 3, "AT+DATA"},
                          {1, 0, "AT+DATA"}, {2, 4, "AT+DATA"}, {0, 5, "AT+DATA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chipType) + "/" + std::to_string(c.protocolType));
        EXPECT_STREQ(AT2Dialect::requestPrefix(c.chipType, c.protocolType), c.request);
        EXPECT_EQ(std::string(AT2Dialect::replyPrefix(c.chipType, c.protocolType)).substr(3),
                  std::string(c.request).substr(3));
    }
}

TEST(SecondDialectRecordTest, RepliesAreCompleteByTheirLength) {
    struct Case {
        std::string bytes;
        bool complete;
        int channel;
        size_t length;
    };
    const Case cases[] = {
        {"OK+DATA0:3:abc", true, 0, 3},
        {"OK+DATA1:3:ab", false, -1, 0},
        {"OK+PCDA1:0:", true, 1, 0},
        {"OK+DATA0:12", false, -1, 0},
        {"OK+DATA0:", false, -1, 0},
        {"OK+LOST0:A1B2C3D4E5F6", false, -1, 0},
        {"OK+DATA0:10:0123456789zz", true, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        AT2Dialect::Record record;
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(AT2Dialect::parseReply(bytes, c.bytes.size(), record), c.complete);
        if (!c.complete) continue;
        EXPECT_EQ(record.channel, c.channel);
        EXPECT_EQ(record.length, c.length);
        EXPECT_EQ(record.total, record.payloadAt + c.length);
    }
    for (const std::string bad : {"OK+DATA0:1a:xxxx", "OK+DATA0::", "OK+DATA0:1234"}) {
        AT2Dialect::Record record;
        EXPECT_THROW(AT2Dialect::parseReply(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), record),
                     std::invalid_argument)
            << bad;
    }
}

} // namespace
} // namespace LinkTest
