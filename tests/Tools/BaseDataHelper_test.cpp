#include "Tools/Data/BaseDataHelper.h"
#include "Tools/Data/PathHelper.h"
#include "Tools/Tools/LogService.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs each test in a folder of its own holding conf/ with the fixture.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Built before the folder changes, so the log files stay where the other tests read them.
        LogService::getInstance();
        folder_ = std::make_unique<TestFolder>("config");
        root_ = folder_->path();
        fs::create_directories(root_ / "conf");
        fs::copy_file(fs::path(VARNELO_FIXTURES) / "config" / "sample.json", root_ / "conf" / "sample.json");
    }
    void TearDown() override { folder_.reset(); }
    void write(const std::string& name, const std::string& text) { std::ofstream(root_ / "conf" / name) << text; }
    std::string read(const std::string& name) {
        std::ifstream in(root_ / "conf" / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::unique_ptr<TestFolder> folder_;
    fs::path root_;
};

TEST_F(ConfigFileTest, MemberTextsFollowTheirKinds) {
    const ConfigItemList items = BaseDataHelper::getFieldValueFJson("sample.json");
    ASSERT_EQ(items.size(), 18u);
    EXPECT_EQ(items[0].at("name"), "A");
    EXPECT_EQ(items[0].at("val"), "12");
    EXPECT_EQ(items[1].at("val"), "[1,2]");
    EXPECT_EQ(items[2].at("val"), "true");
    EXPECT_EQ(items[15].at("val"), "1"); // a repeated member keeps its first value
    EXPECT_TRUE(items[16].empty());      // not an object
}

// A number's text is its integer part, held to the 64-bit range.
TEST_F(ConfigFileTest, NumberTextsAreTheirIntegerPart) {
    write("numbers.json", R"([{"val":-7.9},{"val":1e300},{"val":-1e300},{"val":18446744073709551615}])");
    const ConfigItemList items = BaseDataHelper::getFieldValueFJson("numbers.json");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].at("val"), "-7");
    EXPECT_EQ(items[1].at("val"), "9223372036854775807");
    EXPECT_EQ(items[2].at("val"), "-9223372036854775808");
    EXPECT_EQ(items[3].at("val"), "18446744073709551615");
}

TEST_F(ConfigFileTest, UnreadableFilesGiveAnEmptyList) {
    write("object.json", R"({"name":"A","val":1})");
    write("empty.json", "");
    write("broken.json", "[{\"name\":");
    for (const char* name : {"object.json", "empty.json", "broken.json", "absent.json"}) {
        const ConfigItemList items = BaseDataHelper::getFieldValueFJson(name);
        EXPECT_TRUE(items.empty()) << name;
        EXPECT_EQ(BaseDataHelper::getIntValue(items, "A"), -1);
        EXPECT_EQ(BaseDataHelper::getStringValue(items, "A"), "");
    }
}

TEST_F(ConfigFileTest, Lookups) {
    const ConfigItemList items = BaseDataHelper::getFieldValueFJson("sample.json");
    EXPECT_EQ(BaseDataHelper::getIntValue(items, "A"), 12);
    EXPECT_EQ(BaseDataHelper::getIntValue(items, "ms"), 12);
    EXPECT_EQ(BaseDataHelper::getIntValue(items, "nobody"), -1);
    EXPECT_THROW(BaseDataHelper::getIntValue(items, "word"), std::invalid_argument);
    EXPECT_THROW(BaseDataHelper::getIntValue(items, "novalue"), std::invalid_argument);
    EXPECT_EQ(BaseDataHelper::getStringValue(items, "X"), "first");
    EXPECT_EQ(BaseDataHelper::getStringValue(items, "novalue"), "");
    EXPECT_EQ(BaseDataHelper::getStringValues(items, "X"), (std::vector<std::string>{"first", "second"}));

    std::map<std::string, int> group{{"Q", 99}};
    BaseDataHelper::getGroupIntValues(items, "G", group);
    EXPECT_EQ(group, (std::map<std::string, int>{{"P", 1}, {"Q", 99}}));

    EXPECT_EQ(BaseDataHelper::getByteValues(items, "bytes"), (std::vector<uint8_t>{0x0A, 0xFF, 0xFF}));
    EXPECT_TRUE(BaseDataHelper::getByteValues(items, "broken").empty());
    EXPECT_EQ(BaseDataHelper::getByteNameMap(items, "table", "chipType"),
              (std::map<uint8_t, std::string>{{1, "uno"}, {2, "two"}}));
}

TEST_F(ConfigFileTest, SetIntValueRewritesTheFile) {
    ASSERT_EQ(BaseDataHelper::setIntValue("sample.json", "T", 5), 0);
    const std::string text = read("sample.json");
    EXPECT_NE(text.find("\"name\": \"T\",\r\n        \"val\": 5,\r\n        \"other\": \"kept\"\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.substr(text.size() - 3), "]\r\n");
    EXPECT_FALSE(fs::exists(root_ / "conf" / "sample.json.tmp"));

    const ConfigItemList items = BaseDataHelper::getFieldValueFJson("sample.json");
    ASSERT_EQ(items.size(), 18u);
    EXPECT_EQ(BaseDataHelper::getIntValue(items, "T"), 5);
    EXPECT_EQ(BaseDataHelper::getStringValue(items, "X"), "first");
    EXPECT_EQ(BaseDataHelper::getStringValue(items, "novalue"), "");
}

TEST_F(ConfigFileTest, SetIntValueRefusesWhatItCannotRead) {
    write("object.json", R"({"name":"T","val":1})");
    EXPECT_EQ(BaseDataHelper::setIntValue("object.json", "T", 5), -1);
    EXPECT_EQ(BaseDataHelper::setIntValue("absent.json", "T", 5), -1);
    EXPECT_EQ(read("object.json"), R"({"name":"T","val":1})");
}

TEST_F(ConfigFileTest, FailedWriteKeepsTheOldFile) {
    const std::string before = read("sample.json");
    // A file size limit below the new text makes the write fail, as a full disk would.
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(BaseDataHelper::setIntValue("sample.json", "T", 5) == -1 ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read("sample.json"), before);
}

TEST(PathHelperTest, FoldersAreRelative) {
    EXPECT_EQ(PathHelper::getBasePath(), "./");
    EXPECT_EQ(PathHelper::getConfPath(), "./conf");
    EXPECT_EQ(PathHelper::getLibPath(), "./lib");
}

} // namespace
