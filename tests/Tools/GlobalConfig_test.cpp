// The file-backed key store: what it reads back, what it writes, and spoilt files.
#include "Tools/Data/GlobalConfig.h"
#include "tests/support/BackgroundProgram.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class GlobalConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<TestFolder>("globalconfig");
        fs::create_directories("conf");
        // The store is one instance shared by the whole process, so keys set by an earlier test
        // could still be in memory. Loading after the folder change makes each test start from
        // what its own conf folder holds.
        store().load();
    }

    static GlobalConfig& store() { return *GlobalConfig::getInstance(); }
    static void writeFile(const std::string& text) { std::ofstream("conf/config.json", std::ios::binary) << text; }
    // Reads in binary, so that the tests can compare line endings and indentation byte for byte.
    static std::string fileText() {
        std::ifstream in("conf/config.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<TestFolder> folder_;
};

TEST_F(GlobalConfigTest, AbsentFileReadsNothingAndTheFirstChangeWritesIt) {
    EXPECT_EQ(store().getValue("interruptTime"), -1);
    EXPECT_FALSE(fs::exists("conf/config.json"));
    store().setValue("interruptTime", 12345);
    EXPECT_EQ(fileText(), "{\r\n    \"interruptTime\": 12345\r\n}\r\n");
    EXPECT_EQ(store().getValue("interruptTime"), 12345);
    // Another process start reads what the file keeps.
    store().load();
    EXPECT_EQ(store().getValue("interruptTime"), 12345);
}

TEST_F(GlobalConfigTest, ValuesAre64BitAndRemovalSavesEvenAnAbsentKey) {
    store().setValue("a", 1);
    // 1 << 40 is 1099511627776, far beyond 32 bits, so a value narrowed on its way in or out would
    // show here.
    store().setValue("b", int64_t(1) << 40);
    store().setValue("c", 3);
    EXPECT_EQ(store().getValue("b"), int64_t(1) << 40);
    store().setValue("a", -7);
    EXPECT_EQ(store().getValue("a"), -7);
    store().removeValue("a");
    // The members were added as a, b, c. Removing a puts the last member into its place, so the
    // file lists c before b; the order of insertion is not kept.
    EXPECT_EQ(fileText(), "{\r\n    \"c\": 3,\r\n    \"b\": 1099511627776\r\n}\r\n");
    // The file is taken away behind the store's back. Removing a key that was never set must still
    // save, which brings the file back.
    fs::remove("conf/config.json");
    store().removeValue("absent");
    EXPECT_TRUE(fs::exists("conf/config.json"));
    EXPECT_EQ(store().getValue("absent"), -1);
}

// A file that holds no JSON object would refuse every change for good: it is replaced.
TEST_F(GlobalConfigTest, ASpoiltFileIsReplacedByAnEmptyObject) {
    // In turn: no JSON at all, an array, an object cut off after its colon and a bare number. The
    // last of them is valid JSON but has no members to set.
    for (const std::string spoilt : {"not json", "[1,2,3]", "{\"interruptTime\":", "17"}) {
        SCOPED_TRACE(spoilt);
        writeFile(spoilt);
        store().load();
        // The repair is done by load itself, before any change is made.
        EXPECT_EQ(fileText(), "{}\r\n");
        EXPECT_EQ(store().getValue("interruptTime"), -1);
        store().setValue("interruptTime", 5);
        EXPECT_EQ(store().getValue("interruptTime"), 5);
    }
    // What the store writes when it never held anything reads as empty.
    writeFile("\r\n");
    // Blank text is not treated as spoilt: the file keeps its two bytes and is not rewritten as an
    // empty object.
    store().load();
    EXPECT_EQ(fileText(), "\r\n");
    EXPECT_EQ(store().getValue("interruptTime"), -1);
}

TEST_F(GlobalConfigTest, MembersThatAreNotIntegersReadAsAbsent) {
    // A string of digits and a fraction are not converted; both give -1, the same answer as for a
    // missing key.
    writeFile(R"({"interruptTime":"12","other":1.5,"fine":4})");
    store().load();
    EXPECT_EQ(store().getValue("interruptTime"), -1);
    EXPECT_EQ(store().getValue("other"), -1);
    EXPECT_EQ(store().getValue("fine"), 4);
}

// Changes from several threads: every file written is a whole state of the store.
using GlobalConfigConcurrencyTest = GlobalConfigTest;

TEST_F(GlobalConfigConcurrencyTest, ChangesFromSeveralThreadsKeepTheFileWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread has a key of its own, so its last value depends on that thread's order alone
        // and not on how the threads interleave.
        threads.emplace_back([t] {
            const std::string key = "key" + std::to_string(t);
            for (int i = 0; i < 50; ++i) {
                store().setValue(key.c_str(), i);
                store().getValue(key.c_str());
                // Removals happen at i = 0, 10, 20, 30 and 40. Nothing is removed after the last
                // set at i = 49, so 49 must remain.
                if (i % 10 == 0) store().removeValue(key.c_str());
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Loading again makes the checks below read the file and not the values left in memory.
    store().load();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(store().getValue(("key" + std::to_string(t)).c_str()), 49);
}

// Another process changes the file meanwhile: neither this process's changes nor the other
// one's end undo what the other wrote.
class GlobalConfigProcessTest : public GlobalConfigTest {
protected:
    // Starts the helper program in this test's folder, with changes given as key=value. It prints
    // "ready" after making them, so waiting for that line guarantees they are done when this
    // returns. The caller owns the program, and destroying it ends the process.
    std::unique_ptr<BackgroundProgram> other(const std::vector<std::string>& changes = {}) {
        std::vector<std::string> arguments = {VARNELO_KEY_STORE_PROCESS, folder_->path().string()};
        arguments.insert(arguments.end(), changes.begin(), changes.end());
        auto program = std::make_unique<BackgroundProgram>(arguments);
        EXPECT_EQ(program->firstLine(), "ready");
        return program;
    }
};

TEST_F(GlobalConfigProcessTest, EachChangeKeepsTheOtherProcesssKeys) {
    store().setValue("mine", 1);
    // This key is written after the store here loaded its file, so the two changes that follow
    // must pick it up from disk instead of saving just what this process remembers.
    auto program = other({"theirs=7"});
    store().setValue("interruptTime", 5);
    store().removeValue("mine");
    program.reset(); // the other process ends
    store().load();
    EXPECT_EQ(store().getValue("theirs"), 7);
    EXPECT_EQ(store().getValue("interruptTime"), 5);
    EXPECT_EQ(store().getValue("mine"), -1);
}

TEST_F(GlobalConfigProcessTest, AProcessThatChangedNothingWritesNothingAtItsEnd) {
    auto reader = other();
    EXPECT_FALSE(fs::exists("conf/config.json"));
    store().setValue("interruptTime", 5);
    // The reader started before this change and knows nothing of it. If it saved its own empty
    // state when ending, the text would differ.
    const std::string written = fileText();
    reader.reset();
    EXPECT_EQ(fileText(), written);
    store().removeValue("interruptTime");
    other().reset();
    EXPECT_EQ(fileText(), "{}\r\n");
}

} // namespace
