// Records that arrive cut between two reads, and a dongle that keeps a Zuna full read busy,
// on the link's own command objects fed one scripted chunk per read through a pty, on the
// virtual clock.
#include "AidLink/BLE/AT/ATReceive.h"
#include "AidLink/BLE/AT/ATScan.h"
#include "AidLink/BLE/AT2/AT2Data.h"
#include "AidLink/BLE/AT2/AT2Receive.h"
#include "AidLink/BLE/AT2/AT2Scan.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolReadFull.h"
#include "LinkTestSupport.h"

#include <cstdlib>
#include <functional>

namespace LinkTest {
namespace {

using SerialPort::BleFactoryChannel;

// Each read gets the chunk that `next` gives for it (none once it gives an empty text),
// queued just before the read.
using Feed = std::function<std::string(int read)>;

Feed chunks(std::vector<std::string> list) {
    return [list = std::move(list)](int read) {
        return read < static_cast<int>(list.size()) ? list[static_cast<size_t>(read)] : std::string();
    };
}

template <typename Command>
class Fed : public Command {
public:
    template <typename... Args>
    Fed(const PtyPair& pty, Feed feed, Args&&... args)
        : Command(std::forward<Args>(args)...), pty_(pty), feed_(std::move(feed)) {}

    int getReceiveIntervalTime() override {
        const std::string chunk = feed_(reads_++);
        if (!chunk.empty()) {
            pty_.write(chunk);
            EXPECT_TRUE(pty_.waitQueued(static_cast<int>(chunk.size())));
        }
        return 50;
    }

private:
    const PtyPair& pty_;
    Feed feed_;
    int reads_ = 0;
};

class CutAndHeldRecordsTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        writeDict(R"([{"name":"ATTimeOut","val":1000},{"name":"ATScanTimeOut","val":3000},)"
                  R"({"name":"BluetoothSearchRange","val":"Varnelo"},)"
                  R"({"groupName":"ATIntervalTime","name":"ReadFulZunaReceiveIntervalTime","val":50}])");
        ASSERT_TRUE(port_.open(pty_.path().c_str(), 115200, 0, 8, 1, false));
        BleFactoryChannel::getInstance().setChannel(0, 1);
        BleFactoryChannel::getInstance().setChannel(1, 1);
    }
    void TearDown() override {
        port_.close();
        BleFactoryChannel::releaseInstance();
        LinkFixture::TearDown();
    }

    // The answer of one command run as the factory runs it.
    static std::string answerOf(SerialPort::ATBase& command) {
        command.runHandle(0);
        char* out = nullptr;
        command.resultHandle(out);
        return take(out);
    }

    PtyPair pty_;
    SerialPortTools port_;
};

const std::string kLostLeft = "OK+LOST1:A1B2C3D4E5F7";
const std::string kUpload = std::string("OK+DATA0:12:\x00\xFE\x68\x9F\x05\x02\x0A\x0B\x0C\x0D\x3C\x16", 24);
const std::string kListing = "OK+SCANS\r\nOK+SCAN:A1B2C3D4E5F6:02:02:0A:-48:HA Varnelo 1-R\r\nOK+SCANE\r\n";
const std::string kFirstListing = "OK+DISCS\r\nOK+DIS0:A1B2C3D4E5F6:-58:HA Varnelo 1-R\r\nOK+DISCE\r\n";

struct CutCase {
    const char* what;
    std::function<std::unique_ptr<SerialPort::ATBase>(const PtyPair&, const SerialPortTools&, Feed)> make;
    std::vector<std::string> reads;
    std::string answerPart; // what the answer holds
};

template <typename Command, typename... Args>
std::function<std::unique_ptr<SerialPort::ATBase>(const PtyPair&, const SerialPortTools&, Feed)> command(Args... args) {
    return [=](const PtyPair& pty, const SerialPortTools& port, Feed feed) {
        return std::make_unique<Fed<Command>>(pty, std::move(feed), port, args...);
    };
}

// A record head cut between two reads, with other bytes in front of it, is whole in the next.
TEST_F(CutAndHeldRecordsTest, ARecordHeadCutBetweenTwoReadsIsKept) {
    const std::string zeros(11, '\0');
    const std::vector<CutCase> cases = {
        {"receive, second dialect: a lost link",
         command<SerialPort::AT2::AT2Receive>(),
         {"noise before it OK+LO", "ST1:A1B2C3D4E5F7"},
         R"("body":{"channel":[1],"busiType":"Lost"})"},
        {"receive, second dialect: an upload",
         command<SerialPort::AT2::AT2Receive>(),
         {"noise before it OK+DA", kUpload.substr(5)},
         R"("busiType":"Data")"},
        {"receive, first dialect: a lost link behind a report that does not decode",
         command<SerialPort::AT::ATReceive>(),
         {zeros + "OK+LO", "ST"},
         R"("busiType":"Lost")"},
        {"data path, second dialect: this ear's lost link",
         command<SerialPort::AT2::AT2Data>(0, R"({"chipType":2,"protocolType":0,"DI0":0,"DI1":3})"),
         {"", "noise OK+LO", "ST0:A1B2C3D4E5F6"},
         R"("msg":"The channel has disc")"},
        {"scan, second dialect",
         command<SerialPort::AT2::AT2Scan>(),
         {"", "noise OK+SC", kListing.substr(5, 60), kListing.substr(65)},
         R"("name":"HA Varnelo 1-R")"},
        {"scan, first dialect",
         command<SerialPort::AT::ATScan>(),
         {"", "noise OK+DI", kFirstListing.substr(5, 50), kFirstListing.substr(55)},
         R"("name":"HA Varnelo 1-R")"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        BleFactoryChannel::getInstance().setChannel(0, 1);
        BleFactoryChannel::getInstance().setChannel(1, 1);
        const std::unique_ptr<SerialPort::ATBase> cmd = c.make(pty_, port_, chunks(c.reads));
        const std::string answer = answerOf(*cmd);
        EXPECT_NE(answer.find(c.answerPart), std::string::npos) << answer;
    }
}

// A dongle that keeps sending: records that add nothing to this ear's image before every
// read never extend the call, and this ear's records, each just inside the step's time-out,
// end with a time-out once the transfer's own limit is spent (26 records at 120 ms each,
// plus ATTimeOut), where the image would otherwise come after 26 s.
TEST_F(CutAndHeldRecordsTest, AFullReadHasALimitThatNoForeignOrEmptyRecordExtends) {
    constexpr uint32_t kLimitMs = 26 * 120 + 1000;
    // Without a limit the dongle would hold the call for as long as it kept sending.
    constexpr int kFedReads = 4000;
    const std::string foreign = "OK+PCDA1:128:" + std::string(128, '\x11');
    const std::string own = "OK+PCDA0:128:" + std::string(128, '\x11');
    struct HeldCase {
        const char* what;
        Feed feed;
        uint32_t atLeastMs, belowMs;
    };
    const std::vector<HeldCase> cases = {
        {"empty records", [](int n) { return n < kFedReads ? "OK+PCDA0:0:" : ""; }, 1000, kLimitMs},
        {"the other ear's records", [&](int n) { return n < kFedReads ? foreign : ""; }, 1000, kLimitMs},
        {"this ear's records, one a second", [&](int n) { return n % 20 == 19 ? own : ""; }, kLimitMs, kLimitMs + 500},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fed<protocol::Zuna::ZunaProtocolReadFull> read(pty_, c.feed, R"({"chipType":1,"protocolType":3})");
        read.setSerialPort(port_);
        read.setChannel(0);
        ASSERT_EQ(read.load(), 0);
        const uint32_t start = clock_.tickCount();
        read.coreHandle(nullptr);
        const uint32_t spent = clock_.tickCount() - start;
        EXPECT_EQ(read.getStatus(), SerialPort::handle_time_out);
        EXPECT_GE(spent, c.atLeastMs);
        EXPECT_LT(spent, c.belowMs);
    }
}

} // namespace
} // namespace LinkTest
