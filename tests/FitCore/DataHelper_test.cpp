// FitCore's configuration holder on fixture files in a temporary working directory.
#include "FitCore/Data/AlgorithmDataHelper.h"
#include "FitCore/curve/AlgorithmCurveFactory.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kSentinel = -12345.0;

// Runs each test in a fresh folder holding the named fixture files under conf/, with a
// holder that has not read anything yet.
class DataHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<TestFolder>("fitcore-data");
        root_ = folder_->path();
        fs::create_directories(root_ / "conf");
        DataHelper::resetInstanceForTests();
    }
    void TearDown() override {
        DataHelper::resetInstanceForTests();
        folder_.reset();
    }

    void useFixture(const char* file) {
        fs::create_directories(root_ / "conf");
        fs::copy_file(fs::path(VARNELO_FIXTURES) / "fitcore" / file, root_ / "conf" / file);
    }
    void useFixtures() {
        useFixture("dict.json");
        useFixture("assistant.json");
    }
    void writeConf(const char* file, const std::string& text) { std::ofstream(root_ / "conf" / file) << text; }

    struct Tables {
        std::vector<double> in, ymax0;
    };
    static Tables tables(const std::string& model, int chipType) {
        double in[DataHelper::kMaxChannels], ymax0[DataHelper::kMaxChannels];
        std::fill(std::begin(in), std::end(in), kSentinel);
        std::fill(std::begin(ymax0), std::end(ymax0), kSentinel);
        DataHelper::getInstance()->loadModelAdaptation(model, in, ymax0, chipType);
        return {std::vector<double>(std::begin(in), std::end(in)),
                std::vector<double>(std::begin(ymax0), std::end(ymax0))};
    }
    static std::vector<double> padded(std::vector<double> values) {
        values.resize(DataHelper::kMaxChannels, kSentinel);
        return values;
    }

    std::unique_ptr<TestFolder> folder_;
    fs::path root_;
};

const std::vector<double> kKestaBuiltInIn = {44.9, 47.3, 45.2, 44.3, 45.5, 45.5, 46.5, 47.2,
                                             44.1, 40,   37.3, 33.9, 31.4, 33.2, 37,   35.7};
const std::vector<double> kZunaBuiltInIn = {-6, 2, 3, 2, 4, 5, 2, -1, -1, -1, -6, -10, -19, -13, -14, -20};
const std::vector<double> kZunaBuiltInYmax = {110, 110, 109,  110,  111, 111, 112, 108,
                                              104, 101, 96.5, 94.5, 94,  94,  93,  95};
const std::vector<double> kOrvoBuiltInIn = {17.8, 29.2, 27.9, 29.5, 29.2, 31.1, 35.6, 32.5, 27.5, 18.2, 15.4, 25.9};
const std::vector<double> kOrvoBuiltInYmax = {106.8, 109,   106.8, 106.2, 105.8, 107.9,
                                              109.7, 107.2, 101.5, 95.2,  92.3,  94.6};

TEST_F(DataHelperTest, WithoutFilesEveryModelGetsTheBuiltInTables) {
    const Tables zuna = tables("ANY", 1);
    EXPECT_EQ(zuna.in, kZunaBuiltInIn);
    EXPECT_EQ(zuna.ymax0, kZunaBuiltInYmax);
    // Orvo has 12 channels: the caller's last four entries stay as they were.
    const Tables orvo = tables("TZ4N", 0);
    EXPECT_EQ(orvo.in, padded(kOrvoBuiltInIn));
    EXPECT_EQ(orvo.ymax0, padded(kOrvoBuiltInYmax));
    EXPECT_EQ(tables("TZ4N", 2).in, kKestaBuiltInIn);

    DataHelper* holder = DataHelper::getInstance();
    EXPECT_EQ(holder->getHaType("QM7V"), 3);
    EXPECT_TRUE(holder->getParamsRange("llg", "Zuna").empty());
    EXPECT_TRUE(holder->getKestaAssistantList().empty());
    EXPECT_TRUE(holder->getZunaAssistantList().empty());
}

TEST_F(DataHelperTest, MalformedFilesCountAsMissing) {
    writeConf("dict.json", R"({"name":"NL2ModelConfig","val":[{"name":"Q","haType":"1"}]})");
    writeConf("assistant.json", R"([{"chipType":"Kesta")");
    EXPECT_EQ(DataHelper::getInstance()->getHaType("Q"), 3);
    EXPECT_TRUE(DataHelper::getInstance()->getKestaAssistantList().empty());
    EXPECT_EQ(tables("X", 1).in, kZunaBuiltInIn);
}

TEST_F(DataHelperTest, ModelTablesFromTheDictionary) {
    useFixtures();
    // 10 "in" values are padded with zeros, 20 "ymax0" values cut to 16.
    const Tables kx1 = tables("KX1", 2);
    EXPECT_EQ(kx1.in, std::vector<double>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(kx1.ymax0,
              std::vector<double>({101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116}));
    // A "val" written as text holding the JSON object.
    const Tables ox1 = tables("OX1", 0);
    EXPECT_EQ(ox1.in, padded({1.5, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(ox1.ymax0, padded({90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101}));
    // A later entry of the same name replaces the earlier one.
    EXPECT_EQ(tables("ZTWICE", 1).in, std::vector<double>({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(DataHelperTest, DefaultFallBack) {
    useFixtures();
    const std::vector<double> kestaDefaultIn(16, 50.0), kestaDefaultYmax(16, 120.0);
    // The file's "Default" entry replaces the built-in Kesta tables, and not those of the other families.
    EXPECT_EQ(tables("Default", 2).in, kestaDefaultIn);
    EXPECT_EQ(tables("Default", 2).ymax0, kestaDefaultYmax);
    EXPECT_EQ(tables("Default", 1).in, kZunaBuiltInIn);
    struct Case {
        const char* model;
        int chipType;
        const char* why;
    };
    for (const Case& c : {Case{"ZBAD", 1, "no ymax0"}, Case{"KNUM", 2, "numeric chipType"},
                          Case{"KTXT", 2, "an element that is not a number"}, Case{"KARR", 2, "val not an object"},
                          Case{"KOTHER", 2, "another group"}, Case{"KX1", 1, "a model of another family"},
                          Case{"", 2, "the empty name"}, Case{"kx1", 2, "names are case-sensitive"}}) {
        const Tables t = tables(c.model, c.chipType);
        const std::vector<double>& expected = c.chipType == 1 ? kZunaBuiltInIn : kestaDefaultIn;
        EXPECT_EQ(t.in, expected) << c.model << ": " << c.why;
    }
}

TEST_F(DataHelperTest, UnknownChipTypeCopiesNothing) {
    useFixtures();
    for (int chipType : {-1, 3, 7}) {
        const Tables t = tables("KX1", chipType);
        EXPECT_EQ(t.in, std::vector<double>(16, kSentinel)) << chipType;
        EXPECT_EQ(t.ymax0, std::vector<double>(16, kSentinel)) << chipType;
    }
}

TEST_F(DataHelperTest, ParameterRanges) {
    useFixtures();
    DataHelper* holder = DataHelper::getInstance();
    struct Case {
        const char* name;
        const char* family;
        std::vector<double> range;
    };
    const std::vector<Case> cases = {
        {"llg", "Zuna", {-10, 5, 30}},
        {"st", "Zuna", {}},       // no "range"
        {"sr", "Zuna", {}},       // a range that is not all numbers
        {"ur", "Zuna", {}},       // "range" not an array
        {"eq", "Zuna", {}},       // only the first "ParamsRangeListZuna" counts
        {"eq", "Kesta", {0, 18}}, // the first element of a name wins
        {"mpo", "Orvo", {1, 6}},  // "val" written as text
        {"Zuna", "llg", {}},      // arguments are (name, family)
        {"llg", "Unknown", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(holder->getParamsRange(c.name, c.family), c.range) << c.name << "/" << c.family;
    // The empty entry that a miss inserts answers empty again.
    EXPECT_EQ(holder->getParamsRange("llg", "Unknown"), std::vector<double>());
}

TEST_F(DataHelperTest, AidTypes) {
    useFixtures();
    DataHelper* holder = DataHelper::getInstance();
    struct Case {
        const char* model;
        int haType;
    };
    for (const Case& c : {Case{"xAByz", 5}, // "A" sorts before "AB" and occurs too
                          Case{"B", 3},     // no fragment
                          Case{"QM7V", 6},  // a later entry replaces the earlier value
                          Case{"TZ4N", 3},  // "N" has a numeric haType and was skipped
                          Case{"W1", 7},    // " 7x" reads as atoi reads it
                          Case{"YY", 3}}) { // a haType beyond int was skipped
        EXPECT_EQ(holder->getHaType(c.model), c.haType) << c.model;
    }
}

TEST_F(DataHelperTest, AssistantRulesSplitByFamily) {
    useFixtures();
    DataHelper* holder = DataHelper::getInstance();
    const ConfigItemList kesta = holder->getKestaAssistantList();
    ASSERT_EQ(kesta.size(), 4u);
    EXPECT_EQ(kesta[0].at("type"), "eq");
    EXPECT_EQ(kesta[0].at("params"), "[1000,4000,1234]");
    EXPECT_EQ(kesta[1].at("type"), "EQ");
    EXPECT_EQ(kesta[1].at("assistantId"), "7");
    EXPECT_EQ(kesta[2].at("val"), "-10");
    EXPECT_EQ(kesta[3].at("val"), "[4]");
    const ConfigItemList zuna = holder->getZunaAssistantList();
    ASSERT_EQ(zuna.size(), 2u);
    EXPECT_EQ(zuna[0].at("type"), "llg");
    EXPECT_EQ(zuna[1].at("val"), "1.7");
}

// The holder reads its files on first use only: a refused request reads nothing, and
// the files are not read again afterwards.
TEST_F(DataHelperTest, ReadsTheFilesOnceAndOnlyWhenNeeded) {
    useFixtures();
    for (const char* request : {"abc", "{}", "{\"chipType\":2}", "{\"chipType\":9}"}) {
        char* response = nullptr;
        EXPECT_NE(AlgorithmCurveFactory::getInstance().curveData(request, response), 0);
        EXPECT_NE(AlgorithmCurveFactory::getInstance().newFitting(request, response), 0);
        EXPECT_EQ(response, nullptr);
    }
    fs::remove_all(root_ / "conf");
    EXPECT_EQ(tables("KX1", 2).in, kKestaBuiltInIn);

    DataHelper::resetInstanceForTests();
    useFixtures();
    EXPECT_EQ(tables("KX1", 2).in[0], 1);
    fs::remove_all(root_ / "conf");
    EXPECT_EQ(tables("KX1", 2).in[0], 1);
}

} // namespace
