/*
 * Checks how a JSON settings text turns into typed values: defaults, minimums, refused entries,
 * name filters and the rewrite of the connection type. The tests write a dictionary or copy in a
 * fixture, then read the shared DataHelper through its getters with no load call of their own in
 * between, so they count on those helpers making the new text take effect. Table-driven tests name
 * an integer getter by text and resolve it through valueOf. Refusals are checked twice, by the
 * value that remains and by the warning in the captured log.
 */
#include "LinkTestSupport.h"

namespace {

using namespace LinkTest;

class DataHelperTest : public LinkFixture {
protected:
    // A reference to the one instance of the process, so values set by one test outlive it. Each
    // test therefore puts its own dictionary in place before it reads anything.
    DataHelper& settings = DataHelper::getInstance();
};

// Ties a text to a const getter that returns int. The settings that return maps or vectors do not
// fit this signature and are checked by direct calls.
struct Getter {
    const char* name;
    int (DataHelper::*get)() const;
};

// The texts are the lookup keys of the expectation tables below and must match them character for
// character. A new integer setting needs a row here before a table can name it.
constexpr Getter kGetters[] = {
    {"BleVersionInfo", &DataHelper::getBleVersionInfo},
    {"ATScanTime", &DataHelper::getATScanTime},
    {"ATUploadTime", &DataHelper::getATUploadTime},
    {"ATTimeOut", &DataHelper::getATTimeOut},
    {"ATConnTimeOut", &DataHelper::getATConnTimeOut},
    {"ATScanTimeOut", &DataHelper::getATScanTimeOut},
    {"ATWriteTimeOut", &DataHelper::getATWriteTimeOut},
    {"RequestIntervalTime", &DataHelper::getRequestIntervalTime},
    {"ReceiveIntervalTime", &DataHelper::getReceiveIntervalTime},
    {"WriteReadIntervalTime", &DataHelper::getWriteReadIntervalTime},
    {"ReadFulZunaReceiveIntervalTime", &DataHelper::getReadFullReceiveIntervalTime},
    {"ReadFulZunaWiredReceiveInterval", &DataHelper::getReadFullWiredReceiveInterval},
    {"ReadFulZunaWiredRequestInterval", &DataHelper::getWiredRequestInterval},
    {"WriteOneZunaReadIntervalTime", &DataHelper::getWriteOneReadIntervalTime},
};

// Searches the table from the top. An unknown name is a non-fatal failure and yields 0, so the
// caller's comparison still runs; even a case that expects 0 cannot hide a misspelt name, as the
// failure is already recorded.
int valueOf(DataHelper& settings, const std::string& name) {
    for (const Getter& getter : kGetters) {
        // The parentheses are required: a call binds tighter than .*, so the member pointer must
        // be joined to the object before it is called.
        if (name == getter.name) return (settings.*getter.get)();
    }
    ADD_FAILURE() << "no getter " << name;
    return 0;
}

TEST_F(DataHelperTest, MissingSettingsTakeTheirDefaults) {
    // An empty array is well-formed but has no entries, so every value below comes from the
    // fallback and not from a parse error.
    writeDict("[]");
    const std::pair<const char*, int> expected[] = {
        {"BleVersionInfo", 2},
        {"ATScanTime", 9},
        {"ATUploadTime", 10000},
        {"ATTimeOut", 3000},
        {"ATConnTimeOut", 10000},
        {"ATScanTimeOut", 9000},
        {"ATWriteTimeOut", 3000},
        {"RequestIntervalTime", 50},
        {"ReceiveIntervalTime", 50},
        {"WriteReadIntervalTime", 5},
        {"ReadFulZunaReceiveIntervalTime", 5},
        {"ReadFulZunaWiredReceiveInterval", 5},
        {"ReadFulZunaWiredRequestInterval", 20},
        {"WriteOneZunaReadIntervalTime", 5},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(valueOf(settings, name), value) << name;
    // Lists and maps have no built-in content; an absent key gives an empty container.
    EXPECT_TRUE(settings.getSerialPortNames().empty());
    EXPECT_TRUE(settings.getBluetoothSearchRange().empty());
    EXPECT_TRUE(settings.getChipTypeList().empty());
    EXPECT_TRUE(settings.getBluetoothSearchChip().empty());
}

TEST_F(DataHelperTest, AFileThatIsNotAnArrayOfObjectsGivesTheDefaults) {
    // Four ways to miss the expected shape: no text, an object at the top level, an array without
    // objects, and text that is not JSON. The second holds a usable-looking ATScanTime of 4, yet 9
    // is expected, so a lone object is not taken as an entry.
    for (const char* text : {"", "{\"name\":\"ATScanTime\",\"val\":4}", "[1, \"x\", null]", "not json"}) {
        writeDict(text);
        EXPECT_EQ(settings.getATScanTime(), 9) << text;
        EXPECT_EQ(settings.getRequestIntervalTime(), 50) << text;
        EXPECT_TRUE(settings.getSerialPortNames().empty()) << text;
    }
}

TEST_F(DataHelperTest, ReadsEveryKeyOfTheFixtureWithTheMinimumsApplied) {
    copyDictFixture();
    const std::pair<const char*, int> expected[] = {
        {"BleVersionInfo", 2},
        {"ATScanTime", 7},
        {"ATUploadTime", 15000},
        {"ATTimeOut", 2500},
        {"ATConnTimeOut", 12000},
        {"ATScanTimeOut", 8000},
        {"ATWriteTimeOut", 4000},
        {"RequestIntervalTime", 200}, // the first of two wins
        {"ReceiveIntervalTime", 50},
        {"WriteReadIntervalTime", 30},
        {"ReadFulZunaReceiveIntervalTime", 40},
        {"ReadFulZunaWiredReceiveInterval", 3},
        {"ReadFulZunaWiredRequestInterval", 20},
        {"WriteOneZunaReadIntervalTime", 8},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(valueOf(settings, name), value) << name;
    EXPECT_EQ(settings.getSerialPortNames(),
              (std::map<int, std::string>{{0, "EMU-WIRED"}, {1, "EMU-AT1"}, {2, "EMU-AT2"}}));
    // Vectors compare by position, so the order of the entries matters here; the maps around it
    // are sorted by key and say nothing about the order in the file.
    EXPECT_EQ(settings.getBluetoothSearchRange(), (std::vector<std::string>{"-70", "-90"}));
    EXPECT_EQ(settings.getChipTypeList(), (std::map<uint8_t, std::string>{{0, "Orvo"}, {1, "Zuna"}, {2, "Kesta"}}));
    EXPECT_EQ(settings.getAidTypeList(), (std::map<uint8_t, std::string>{{0x0a, "BTE"}, {0x0b, "RIC"}}));
    EXPECT_EQ(settings.getBleTypeList(), (std::map<uint8_t, std::string>{{1, "AT1"}, {2, "AT2"}}));
    EXPECT_EQ(settings.getBluetoothSearchChip(), (std::vector<uint8_t>{0x00, 0xfe}));
}

TEST_F(DataHelperTest, MinimumsAndStoredValues) {
    struct Case {
        const char* item;
        const char* getter;
        int expected;
    };
    // A minimum replaces a smaller value and lets a larger one through: RequestIntervalTime 20
    // becomes 50 and 200 stays 200. WriteReadIntervalTime has no such floor, so -4 comes back
    // unchanged. For ATScanTime, -1 counts as absent and gives 9, while -3 is returned as stored.
    // Digits in quotes are accepted, so "12" reads as 12.
    const Case cases[] = {
        {R"({"groupName":"ATIntervalTime","name":"RequestIntervalTime","val":20})", "RequestIntervalTime", 50},
        {R"({"groupName":"ATIntervalTime","name":"RequestIntervalTime","val":200})", "RequestIntervalTime", 200},
        {R"({"groupName":"ATIntervalTime","name":"ReceiveIntervalTime","val":-4})", "ReceiveIntervalTime", 50},
        {R"({"groupName":"ATIntervalTime","name":"WriteReadIntervalTime","val":-4})", "WriteReadIntervalTime", -4},
        {R"({"name":"RequestIntervalTime","val":500})", "RequestIntervalTime", 50}, // not in the group
        {R"({"name":"ATUploadTime","val":3000})", "ATUploadTime", 10000},
        {R"({"name":"ATUploadTime","val":15000})", "ATUploadTime", 15000},
        {R"({"name":"ATScanTime","val":-3})", "ATScanTime", -3},
        {R"({"name":"ATScanTime","val":-1})", "ATScanTime", 9},
        {R"({"name":"ATScanTime","val":"12"})", "ATScanTime", 12},
        {R"({"name":"ATReadTimeOut","val":1})", "BleVersionInfo", 2},
        {R"({"name":"BleVersionInfo","val":0})", "BleVersionInfo", 0},
        // A time-out of 0 or less would end every exchange at once or never.
        {R"({"name":"ATTimeOut","val":-5})", "ATTimeOut", 3000},
        {R"({"name":"ATConnTimeOut","val":0})", "ATConnTimeOut", 10000},
        {R"({"name":"ATScanTimeOut","val":-1})", "ATScanTimeOut", 9000},
        {R"({"name":"ATWriteTimeOut","val":-20})", "ATWriteTimeOut", 3000},
    };
    for (const Case& c : cases) {
        // Each item becomes the only entry of its dictionary, so no earlier case can influence the
        // result.
        writeDict(std::string("[") + c.item + "]");
        EXPECT_EQ(valueOf(settings, c.getter), c.expected) << c.item;
    }
}

TEST_F(DataHelperTest, ANonNumericValueIsRefusedAloneAndLogged) {
    // One bad value of each kind: plain text, a boolean, a number in quotes beyond the 32-bit
    // limit of 2147483647, and an array. Good entries stand among them to show that a refusal does
    // not stop the reading of the rest.
    writeDict(R"([
        {"name":"ATTimeOut","val":"abc"},
        {"name":"ATScanTime","val":true},
        {"name":"ATUploadTime","val":"99999999999"},
        {"name":"ATConnTimeOut","val":11000},
        {"groupName":"ATIntervalTime","name":"RequestIntervalTime","val":"fast"},
        {"groupName":"ATIntervalTime","name":"RequestIntervalTime","val":300},
        {"groupName":"ATIntervalTime","name":"WriteReadIntervalTime","val":[1]},
        {"name":"ChipTypeList","val":[{"chipType":"zz","name":"Bad"}]},
        {"name":"AidTypeList","val":[{"aidType":"0c","name":"ITE"}]}
    ])");
    EXPECT_EQ(settings.getATTimeOut(), 3000);
    EXPECT_EQ(settings.getATScanTime(), 9);
    EXPECT_EQ(settings.getATUploadTime(), 10000);
    EXPECT_EQ(settings.getATConnTimeOut(), 11000);
    EXPECT_EQ(settings.getRequestIntervalTime(), 300); // the refused entry counts as absent
    EXPECT_EQ(settings.getWriteReadIntervalTime(), 5);
    // The type codes are hexadecimal text: "zz" cannot be converted and its entry is dropped,
    // while "0c" becomes key 12.
    EXPECT_TRUE(settings.getChipTypeList().empty());
    EXPECT_EQ(settings.getAidTypeList(), (std::map<uint8_t, std::string>{{0x0c, "ITE"}}));
    for (const char* line : {"Incorrect setting ATTimeOut:abc", "Incorrect setting ATScanTime:true",
                             "Incorrect setting ATUploadTime:99999999999", "Incorrect setting RequestIntervalTime:fast",
                             "Incorrect setting WriteReadIntervalTime:[1]"}) {
        // Exactly one warning per refused value, so logging the same refusal twice fails too. Text
        // values appear without their quotes, others as JSON.
        EXPECT_EQ(countLog(line, spdlog::level::warn), 1u) << line;
    }
}

TEST_F(DataHelperTest, PortNameFiltersByConnectionType) {
    // The number 1 and the text "1" are the same key. Here the later entry replaces the earlier
    // one, unlike RequestIntervalTime, where the first usable entry wins. Both entries are still
    // logged.
    writeDict(R"([{"name":"SerialPortName","val":[{"bleType":1,"name":"First"},{"bleType":"1","name":"Second"}]}])");
    EXPECT_EQ(settings.getSerialPortNames(), (std::map<int, std::string>{{1, "Second"}}));
    EXPECT_EQ(countLog("Config bleType:1,name:First", spdlog::level::debug), 1u);
    EXPECT_EQ(countLog("Config bleType:1,name:Second", spdlog::level::debug), 1u);

    // A text that holds the array works the same; an absent type is the wired one.
    writeDict(R"([{"name":"SerialPortName","val":"[{\"bleType\":2.7,\"name\":\"Dongle\"},{\"name\":\"Cable\"}]"}])");
    // The type 2.7 is cut to 2, not rounded to 3.
    EXPECT_EQ(settings.getSerialPortNames(), (std::map<int, std::string>{{0, "Cable"}, {2, "Dongle"}}));

    // The dictionaries above have logged "Config bleType" lines already; without clearing them the
    // loop below would fail on old output.
    captureSink()->clear();
    // The text parses, but to an object instead of an array, so no filter may be taken from it.
    writeDict(R"([{"name":"SerialPortName","val":"{\"bleType\":1}"}])");
    EXPECT_TRUE(settings.getSerialPortNames().empty());
    for (const LogLine& line : logLines())
        EXPECT_NE(line.text.rfind("Config bleType", 0), 0u) << line.text;
}

TEST_F(DataHelperTest, PortNameEntriesOfNoConnectionTypeAreRefused) {
    // Types 5 and -1 lie outside the known range, "x" and true are not numbers, and 3 and "EMU"
    // are not objects. Only the last entry survives, which shows that the bad ones are skipped one
    // by one.
    writeDict(R"([{"name":"SerialPortName","val":[
        {"bleType":5,"name":"Five"}, {"bleType":-1,"name":"Minus"}, {"bleType":"x","name":"Text"},
        {"bleType":true,"name":"Flag"}, 3, "EMU", {"bleType":1,"name":"Kept"}]}])");
    EXPECT_EQ(settings.getSerialPortNames(), (std::map<int, std::string>{{1, "Kept"}}));
    EXPECT_EQ(countLog(R"(Incorrect setting SerialPortName:{"bleType":5,"name":"Five"})", spdlog::level::warn), 1u);
    EXPECT_EQ(countLog(R"(Incorrect setting SerialPortName:{"bleType":"x","name":"Text"})", spdlog::level::warn), 1u);
    EXPECT_EQ(countLog("Incorrect setting SerialPortName:3", spdlog::level::warn), 1u);
}

TEST_F(DataHelperTest, SettingTheConnectionTypeRewritesTheFileAndTheCache) {
    copyDictFixture();
    settings.setBleVersionInfo(1);
    EXPECT_EQ(settings.getBleVersionInfo(), 1);
    const std::string text = dictText();
    // The match covers the layout as well as the value: CRLF line ends, eight blanks of
    // indentation and "val" directly after "name".
    EXPECT_NE(text.find("\"name\": \"BleVersionInfo\",\r\n        \"val\": 1"), std::string::npos) << text;
    // The rewrite must carry over entries it does not change.
    EXPECT_NE(text.find("AlgorithmModelAdaptation"), std::string::npos);
    // A load from the cache sees the new type, and so does a fresh read of the file.
    settings.load(false);
    EXPECT_EQ(settings.getBleVersionInfo(), 1);
    settings.load(true);
    EXPECT_EQ(settings.getBleVersionInfo(), 1);
}

TEST_F(DataHelperTest, SettingTheConnectionTypeWithoutTheKeyHoldsForThisProcess) {
    writeDict(R"([{"name":"ATScanTime","val":4}])");
    // There is no entry to update, so the value 0 is kept in memory only. It must survive the load
    // from the cache below, where the default would be 2, and the file must not gain the key.
    settings.setBleVersionInfo(0);
    settings.load(false);
    EXPECT_EQ(settings.getBleVersionInfo(), 0);
    EXPECT_EQ(settings.getATScanTime(), 4);
    EXPECT_EQ(dictText().find("BleVersionInfo"), std::string::npos);
}

} // namespace
