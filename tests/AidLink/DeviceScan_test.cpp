// The device scan of both dialects against the emulated dongle: listings with duplicates,
// weak signals, both ears, names in Chinese, a name split across reads, a cut listing.
#include "SecondDialectTestSupport.h"

namespace LinkTest {
namespace {

using Standins::Reply;
using Standins::ScanDevice;

// Builds the expected answers as text, because the tests compare the whole JSON string: the order
// of keys, the order of devices and the spacing all count.
class DeviceScanTest : public SecondDialectFixture {
protected:
    std::string scan() {
        return call([&](char*& r) { api_.scan(r); });
    }

    // The types argument is a ready-made run of key-value pairs without a comma at either end.
    // Nothing is escaped, so a name with a quote or backslash would not give valid JSON.
    static std::string item(int signal, const std::string& mac, const std::string& name, int channel,
                            const std::string& types) {
        return R"({"signal":)" + std::to_string(signal) + R"(,"mac":")" + mac + R"(","name":")" + name +
               R"(","channel":)" + std::to_string(channel) + "," + types + "}";
    }
    // An empty list gives "body":[] with code 200: finding no device is a success.
    static std::string list(const std::vector<std::string>& items) {
        std::string text;
        for (const std::string& i : items)
            text += (text.empty() ? "" : ",") + i;
        return R"({"code":200,"msg":"","body":[)" + text + "]}";
    }
};

// What the second dialect's type fields 02, 02 and 0A turn into.
const std::string kKestaTypes = R"("bleType":"AT2","chipType":"Kesta","aidType":"BTE")";

// One listing from the dongle and the items the answer must hold, with a label for the failure
// trace.
struct ScanCase {
    const char* what;
    std::vector<ScanDevice> devices;
    std::vector<std::string> answer; // items, in order
};

TEST_F(DeviceScanTest, SecondDialectListingsAreFilteredDeduplicatedAndSorted) {
    const std::string chinese = "HA 测试-L";
    // The channel follows the ear mark in the name: 0 for -R and 1 for -L, and a name with both,
    // such as "ha VARNELO x-R-L", gives 0. That name also shows that the search range ignores
    // case. Signals are negative, so strongest first means -40 before -75. Of the address listed
    // twice, the entry with -50 stays and the one with -51 goes.
    const std::vector<ScanCase> cases = {
        {"both ears, strongest first",
         {{"A1B2C3D4E5F7", 2, 2, 0x0A, -75, "HA Varnelo 1-L"}, {"A1B2C3D4E5F6", 2, 2, 0x0A, -40, "HA Varnelo 1-R"}},
         {item(-40, "A1B2C3D4E5F6", "HA Varnelo 1-R", 0, kKestaTypes),
          item(-75, "A1B2C3D4E5F7", "HA Varnelo 1-L", 1, kKestaTypes)}},
        {"an address listed twice gives one device",
         {{"A1B2C3D4E5F6", 2, 2, 0x0A, -50, "HA Varnelo 1-R"}, {"A1B2C3D4E5F6", 2, 2, 0x0A, -51, "HA Varnelo 1-R"}},
         {item(-50, "A1B2C3D4E5F6", "HA Varnelo 1-R", 0, kKestaTypes)}},
        {"weak signals go last, names without an ear or outside the range are dropped",
         {{"000000000001", 2, 2, 0x0A, -99, "HA Varnelo 1-L"},
          {"000000000002", 2, 2, 0x0A, -30, "HA Varnelo 1"},
          {"000000000003", 2, 2, 0x0A, -20, "Other-R"},
          {"000000000004", 2, 2, 0x0A, -60, "ha VARNELO x-R-L"}},
         {item(-60, "000000000004", "ha VARNELO x-R-L", 0, kKestaTypes),
          item(-99, "000000000001", "HA Varnelo 1-L", 1, kKestaTypes)}},
        {"a name in Chinese stays UTF-8",
         {{"0000000000AA", 2, 2, 0x0A, -45, chinese}},
         {item(-45, "0000000000AA", chinese, 1, kKestaTypes)}},
        {"another chip type only under the product's name, behind the allowed ones",
         {{"000000000010", 2, 0, 0x0C, -10, "HA Varnelo 1-R"},
          {"000000000011", 2, 0, 0x0A, -5, "Varnelo-R"},
          {"000000000012", 2, 2, 0x0C, -70, "Varnelo X-L"}},
         {item(-10, "000000000010", "HA Varnelo 1-R", 0, R"("bleType":"AT2","chipType":"Kesta","aidType":"Kesta")"),
          item(-70, "000000000012", "Varnelo X-L", 1, R"("bleType":"AT2","chipType":"Kesta","aidType":"Kesta")")}},
        {"no device at all", {}, {}},
    };
    // The link is opened once and shared by the cases, so a device left over from an earlier scan
    // would show up in a later answer. The empty case at the end checks this most directly.
    startSecondDialect();
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.what);
        links_->setScanDevices(c.devices);
        EXPECT_EQ(scan(), list(c.answer));
        // Reading the commands also clears the record, so each round must show exactly these two,
        // in this order.
        EXPECT_EQ(written(), (std::vector<std::string>{"AT+SCNT4", "AT+SCAN"}));
    }
}

TEST_F(DeviceScanTest, MalformedLinesAreSkipped) {
    startSecondDialect();
    // Fields are separated by colons, so an address with colons of its own shifts every field
    // behind it. Only the last line has the right shape, and it must still be found after two bad
    // ones.
    links_->setScanLines({"OK+SCAN:A1:B2:C3:D4:E5:F6:02:02:0A:-50:HA Varnelo 1-R", // address with colons
                          "OK+SCAN:A1B2C3D4E5F6:02:02:-50:HA Varnelo 1-R",         // a field short
                          "OK+SCAN:A1B2C3D4E5F7:02:02:0A:-52:HA Varnelo 1-L"});
    EXPECT_EQ(scan(), list({item(-52, "A1B2C3D4E5F7", "HA Varnelo 1-L", 1, kKestaTypes)}));
}

// The listing comes in pieces further apart than one pause, one of them cutting a Chinese
// character in two: it is converted once it is whole.
TEST_F(DeviceScanTest, ANameSplitAcrossReadsIsWholeInTheAnswer) {
    startSecondDialect();
    const std::string name = "HA 测试-R";
    links_->setScanDevices({{"0000000000BB", 2, 2, 0x0A, -44, name}});
    const std::string listing = links_->listing();
    // The character takes three bytes in UTF-8 and find gives the position of the first, so adding
    // 1 ends the first piece inside the character.
    const size_t cut = listing.find("测") + 1;
    dongle_->onText("AT+SCAN", Reply::split({{0ms, Standins::bytesOf(listing.substr(0, cut))},
                                             {1200ms, Standins::bytesOf(listing.substr(cut))}}));
    EXPECT_EQ(scan(), list({item(-44, "0000000000BB", name, 0, kKestaTypes)}));
}

TEST_F(DeviceScanTest, ACutListingTimesOutAndBadUtf8IsAScanError) {
    startSecondDialect();
    const std::string listing = links_->listing();
    // The device lines are complete and only the end marker is missing. The answer must be the
    // time-out, not a partial list.
    dongle_->onText("AT+SCAN", Reply::now(listing.substr(0, listing.find("OK+SCANE"))), 1);
    EXPECT_EQ(scan(), kTimeOutAnswer);
    // The byte 0xFF occurs nowhere in valid UTF-8. The listing is otherwise complete, so the error
    // comes from the name and not from a time-out.
    dongle_->onText("AT+SCAN", Reply::now("OK+SCANS\r\nOK+SCAN:0000000000CC:02:02:0A:-40:HA \xff-R\r\nOK+SCANE\r\n"),
                    1);
    EXPECT_EQ(scan(), R"({"code":600,"msg":"Ble handle error!!!","body":"Scan error"})");
    // An end marker left from an aborted listing does not end the next one early.
    dongle_->onText("AT+SCAN",
                    Reply::split({{0ms, Standins::bytesOf("OK+SCANE\r\nOK+SCANS\r\n")},
                                  {1200ms, Standins::bytesOf(listing.substr(10))}}),
                    1);
    // The first piece has sent the stale end marker and a new start line; substr(10) drops the
    // listing's own start line, eight characters and CRLF, so that it is not sent twice. A scan
    // that stopped at the stale marker would not have the devices yet.
    EXPECT_EQ(code(scan()), 200);
}

// A name that ends in the lead byte of a four-byte character, the end marker right behind
// it: the check stays within the listing (a sanitizer build catches a read past it).
const std::string kScanError = R"({"code":600,"msg":"Ble handle error!!!","body":"Scan error"})";

TEST_F(DeviceScanTest, ANameEndingInACutCharacterIsAScanError) {
    startSecondDialect();
    const std::string cut = Standins::cutNameListing(links_->listing());
    // Makes sure the prepared listing still holds the case under test: 0xF2 announces three more
    // bytes, but the end marker follows at once. The escape ends before the O, which is not a
    // hexadecimal digit.
    ASSERT_NE(cut.find("1-L\xF2OK+SCANE"), std::string::npos);
    dongle_->onText("AT+SCAN", Reply::now(cut), 1);
    EXPECT_EQ(scan(), kScanError);
}

TEST_F(DeviceScanTest, ANameEndingInACutCharacterIsAScanErrorInTheFirstDialect) {
    dongle_ = std::make_unique<Standins::DongleEmulator>(kFirstDialectName);
    Standins::loadFirstDialect(*dongle_);
    // Set after the built-in answers are loaded, so that this listing is the one given for the
    // command.
    dongle_->onText("AT+DISC?", Reply::now(Standins::cutNameListing(Standins::firstDialectListing())), 1);
    writeDict(R"([{"name":"SerialPortName","val":[{"bleType":1,"name":"Dongle Emulator AT1"}]},)"
              R"({"name":"BluetoothSearchRange","val":"Varnelo"}])");
    // The filters and the port list must both be in place before open, which finds the dongle by
    // its name.
    setPorts({{dongle_->friendlyName(), dongle_->devicePath()}});
    ASSERT_EQ(call([&](char*& r) { api_.open(r); }), kOpenSuccess);
    EXPECT_EQ(scan(), kScanError);
}

TEST_F(DeviceScanTest, FirstDialectListing) {
    writeSettings(1000);
    dongle_ = std::make_unique<Standins::DongleEmulator>(kFirstDialectName);
    Standins::loadFirstDialect(*dongle_);
    writeDict(R"([{"name":"SerialPortName","val":[{"bleType":1,"name":"Dongle Emulator AT1"}]},)"
              R"({"name":"BluetoothSearchRange","val":"Varnelo"},)"
              R"({"name":"ChipTypeList","val":[{"chipType":"00","name":"Orvo"}]}])");
    setPorts({{dongle_->friendlyName(), dongle_->devicePath()}});
    ASSERT_EQ(call([&](char*& r) { api_.open(r); }), kOpenSuccess);
    // Drops the commands sent while opening, so that the check at the end sees only those of the
    // scan.
    dongle_->clearRecords();
    // The dictionary names only chip type 00. The connection type therefore stays empty, and the
    // aid type shows the chip's name.
    const std::string types = R"("bleType":"","chipType":"Orvo","aidType":"Orvo")";
    EXPECT_EQ(scan(), list({item(-58, kRightAddress, "HA Varnelo 1-R", 0, types),
                            item(-63, kLeftAddress, "HA Varnelo 1-L", 1, types)}));
    // This dialect scans with a single command, where the second one sends two.
    EXPECT_EQ(written(), std::vector<std::string>{"AT+DISC?"});
}

} // namespace
} // namespace LinkTest
