// The prescription stand-in, opened by path and bound by name the way the fitting library does.
#include "Standins/NalNl2/NalNl2.h"
#include "Standins/NalNl2/StandinCallLog.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The pointer's type comes from the library's declaration of the function.
template <typename Function>
void bind(void* handle, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(dlsym(handle, name));
}

// The library's functions and test hooks, looked up in one opened copy.
struct StandinLibrary {
    void* handle = nullptr;
    decltype(&SetAdultChild) setAdultChild = nullptr;
    decltype(&SetExperience) setExperience = nullptr;
    decltype(&SetCompSpeed) setCompSpeed = nullptr;
    decltype(&SetTonalLanguage) setTonalLanguage = nullptr;
    decltype(&SetGender) setGender = nullptr;
    decltype(&CrossOverFrequencies_NL2) crossOverFrequencies = nullptr;
    decltype(&setBWC) setBwc = nullptr;
    decltype(&CompressionThreshold_NL2) compressionThreshold = nullptr;
    decltype(&CenterFrequencies) centerFrequencies = nullptr;
    decltype(&GainAt_NL2) gainAt = nullptr;
    decltype(&standinCallLog) callLog = nullptr;
    decltype(&standinCallCount) callCount = nullptr;
    decltype(&standinClearCallLog) clearCallLog = nullptr;

    explicit StandinLibrary(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle) return;
        bind(handle, "SetAdultChild", setAdultChild);
        bind(handle, "SetExperience", setExperience);
        bind(handle, "SetCompSpeed", setCompSpeed);
        bind(handle, "SetTonalLanguage", setTonalLanguage);
        bind(handle, "SetGender", setGender);
        bind(handle, "CrossOverFrequencies_NL2", crossOverFrequencies);
        bind(handle, "setBWC", setBwc);
        bind(handle, "CompressionThreshold_NL2", compressionThreshold);
        bind(handle, "CenterFrequencies", centerFrequencies);
        bind(handle, "GainAt_NL2", gainAt);
        bind(handle, "standinCallLog", callLog);
        bind(handle, "standinCallCount", callCount);
        bind(handle, "standinClearCallLog", clearCallLog);
    }
    ~StandinLibrary() {
        if (handle) dlclose(handle);
    }
    StandinLibrary(const StandinLibrary&) = delete;
    StandinLibrary& operator=(const StandinLibrary&) = delete;

    // GainAt_NL2 with the fixed settings the binding passes.
    double gain(int freq, std::array<double, 9>& ac, std::array<double, 9>& bc, double level, int haType) {
        return gainAt(freq, 2, ac.data(), bc.data(), level, 0, 18, 0, 1, ac.data(), 1, 0, 0, haType, 2, 1, 0);
    }
};

class NalNl2StandinTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(library.handle, nullptr) << dlerror();
        ASSERT_NE(library.gainAt, nullptr);
        library.clearCallLog();
        library.setAdultChild(0, 19800101);
    }

    StandinLibrary library{NALNL2_LIBRARY_PATH};
};

TEST_F(NalNl2StandinTest, ExportsEveryFunctionByItsPlainName) {
    EXPECT_NE(library.setAdultChild, nullptr);
    EXPECT_NE(library.setExperience, nullptr);
    EXPECT_NE(library.setCompSpeed, nullptr);
    EXPECT_NE(library.setTonalLanguage, nullptr);
    EXPECT_NE(library.setGender, nullptr);
    EXPECT_NE(library.crossOverFrequencies, nullptr);
    EXPECT_NE(library.setBwc, nullptr);
    EXPECT_NE(library.compressionThreshold, nullptr);
    EXPECT_NE(library.centerFrequencies, nullptr);
    EXPECT_NE(library.gainAt, nullptr);
    EXPECT_NE(library.callLog, nullptr);
    EXPECT_NE(library.callCount, nullptr);
    EXPECT_NE(library.clearCallLog, nullptr);
    // Decorated names are not exported.
    EXPECT_EQ(dlsym(library.handle, "_SetAdultChild@8"), nullptr);
    EXPECT_EQ(dlsym(library.handle, "_SetAdultChild"), nullptr);
}

TEST_F(NalNl2StandinTest, WorkArraysFollowTheDocumentedRules) {
    std::array<double, 9> ac{40, 40, 40, 40, 40, 40, 40, 40, 40};
    std::array<double, 9> bc{20, 20, 20, 20, 20, 20, 20, 20, 20};
    std::array<double, 19> crossOver{};
    std::array<int, 19> freqInChannel{};
    std::array<double, 19> threshold{};
    std::array<int, 19> channelSelect{};
    channelSelect.fill(1);
    channelSelect[4] = 0;
    std::array<int, 19> centre{};

    library.crossOverFrequencies(crossOver.data(), 18, ac.data(), bc.data(), freqInChannel.data());
    library.compressionThreshold(threshold.data(), 0, 2, 52, 3, 0, 1, channelSelect.data());
    library.centerFrequencies(centre.data(), crossOver.data(), 18);

    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(crossOver[i], 100.0 * (i + 1)) << i;
        EXPECT_EQ(freqInChannel[i], i + 1) << i;
        EXPECT_EQ(centre[i], 100 * (i + 1) + 5) << i;
    }
    // Only the channels asked for are written; the last centre comes from the untouched entry.
    EXPECT_EQ(crossOver[18], 0.0);
    EXPECT_EQ(freqInChannel[18], 0);
    EXPECT_EQ(centre[18], 5);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(threshold[i], i == 4 ? 0.0 : 52.0) << i;
}

TEST_F(NalNl2StandinTest, ChannelCountsOutsideTheArraysAreClamped) {
    std::array<double, 19> crossOver{};
    std::array<int, 19> freqInChannel{};
    crossOver.fill(-1.0);
    library.crossOverFrequencies(crossOver.data(), -3, nullptr, nullptr, freqInChannel.data());
    EXPECT_EQ(crossOver[0], -1.0);

    library.crossOverFrequencies(crossOver.data(), 1000, nullptr, nullptr, freqInChannel.data());
    EXPECT_EQ(crossOver[18], 1900.0);
    EXPECT_EQ(freqInChannel[18], 19);

    std::array<int, 19> centre{};
    crossOver[0] = std::numeric_limits<double>::quiet_NaN();
    crossOver[1] = 1e300;
    library.centerFrequencies(centre.data(), crossOver.data(), 18);
    EXPECT_EQ(centre[0], 5);
    EXPECT_EQ(centre[1], 5);
    EXPECT_EQ(centre[2], 305);
}

struct GainCase {
    const char* name;
    int freq;
    double level;
    int haType;
    int childFlag;
    double expected;
};

TEST_F(NalNl2StandinTest, GainFollowsTheFormula) {
    // ac[k] = 10 k, bc[k] = 4 k + 1: the band the frequency picks shows in both terms.
    std::array<double, 9> ac{0, 10, 20, 30, 40, 50, 60, 70, 80};
    std::array<double, 9> bc{1, 5, 9, 13, 17, 21, 25, 29, 33};
    const std::vector<GainCase> cases = {
        // gain = ac[k]/2 + bc[k]/4 + (65 - level)/4 + freq/64 + haType + 2*child, k = freq/250 in 0..8
        {"lowest band", 105, 65, 3, 0, 0 + 0.25 + 0 + 1.640625 + 3},
        {"band edge", 250, 65, 3, 0, 5 + 1.25 + 0 + 3.90625 + 3},
        {"band seven", 1805, 65, 0, 0, 35 + 7.25 + 0 + 28.203125 + 0},
        {"above the audiogram", 5000, 65, 0, 0, 40 + 8.25 + 0 + 78.125 + 0},
        {"below zero frequency", -300, 65, 0, 0, 0 + 0.25 + 0 + -4.6875 + 0},
        {"soft input", 505, 50, 3, 0, 10 + 2.25 + 3.75 + 7.890625 + 3},
        {"loud input", 505, 80, 3, 0, 10 + 2.25 - 3.75 + 7.890625 + 3},
        {"aid type", 505, 65, 1, 0, 10 + 2.25 + 0 + 7.890625 + 1},
        {"child", 505, 65, 3, 1, 10 + 2.25 + 0 + 7.890625 + 3 + 2},
    };
    for (const GainCase& c : cases) {
        library.setAdultChild(c.childFlag, 20150101);
        EXPECT_EQ(library.gain(c.freq, ac, bc, c.level, c.haType), c.expected) << c.name;
    }
}

TEST_F(NalNl2StandinTest, GainReadsOnlyTheArgumentsTheFormulaNames) {
    std::array<double, 9> ac{};
    ac.fill(40);
    std::array<double, 9> bc{};
    bc.fill(20);
    std::array<double, 9> other{};
    other.fill(90);
    const double reference = library.gain(505, ac, bc, 65, 3);
    EXPECT_EQ(reference, 20 + 5 + 7.890625 + 3);
    EXPECT_EQ(library.gainAt(505, 7, ac.data(), bc.data(), 65, 7, 7, 7, 7, other.data(), 7, 7, 7, 3, 7, 7, 7),
              reference);
    // A null audiogram reads as zeros.
    EXPECT_EQ(library.gainAt(505, 2, nullptr, nullptr, 65, 0, 18, 0, 1, nullptr, 1, 0, 0, 3, 2, 1, 0), 7.890625 + 3);
}

TEST_F(NalNl2StandinTest, RecordsEveryCallWithItsArguments) {
    library.clearCallLog();
    std::array<double, 9> ac{10, 20.5, 30, 40, 50, 60, 70, 80, 90};
    std::array<double, 9> bc{5, 5, 5, 5, 5, 5, 5, 5, 70.0 / 3};
    std::array<double, 19> crossOver{};
    std::array<int, 19> freqInChannel{};
    std::array<double, 19> threshold{};
    std::array<int, 19> channelSelect{};
    channelSelect.fill(1);
    std::array<int, 19> centre{};

    library.setAdultChild(1, 20150101);
    library.setExperience(1);
    library.setCompSpeed(1);
    library.setTonalLanguage(0);
    library.setGender(2);
    library.crossOverFrequencies(crossOver.data(), 18, ac.data(), bc.data(), freqInChannel.data());
    library.setBwc(18, crossOver.data());
    library.compressionThreshold(threshold.data(), 0, 2, 52, 3, 0, 1, channelSelect.data());
    library.centerFrequencies(centre.data(), crossOver.data(), 18);
    library.gainAt(centre[0], 2, ac.data(), bc.data(), 65.5, 0, 18, 0, 1, ac.data(), 1, 0, 0, 3, 2, 1, 0);

    const std::string acText = "[10 20.5 30 40 50 60 70 80 90]";
    const std::string bcText = "[5 5 5 5 5 5 5 5 23.333333333333332]";
    const std::string crossOverText =
        "[100 200 300 400 500 600 700 800 900 1000 1100 1200 1300 1400 1500 1600 1700 1800 0]";
    const std::string expected = "SetAdultChild 1 20150101\n"
                                 "SetExperience 1\n"
                                 "SetCompSpeed 1\n"
                                 "SetTonalLanguage 0\n"
                                 "SetGender 2\n"
                                 "CrossOverFrequencies_NL2 channels=18 ac=" +
                                 acText + " bc=" + bcText +
                                 "\n"
                                 "setBWC channels=18 crossOver=" +
                                 crossOverText +
                                 "\n"
                                 "CompressionThreshold_NL2 a2=0 a3=2 a4=52 haType=3 a6=0 a7=1 "
                                 "channelSelect=[1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1]\n"
                                 "CenterFrequencies channels=18 crossOver=" +
                                 crossOverText +
                                 "\n"
                                 "GainAt_NL2 freq=105 a2=2 ac=" +
                                 acText + " bc=" + bcText + " level=65.5 a6=0 channels=18 a8=0 a9=1 ac2=" + acText +
                                 " a11=1 a12=0 a13=0 haType=3 a15=2 a16=1 a17=0\n";
    EXPECT_EQ(library.callLog(), expected);
    EXPECT_EQ(library.callCount(nullptr), 10);
    EXPECT_EQ(library.callCount(""), 10);
    EXPECT_EQ(library.callCount("GainAt_NL2"), 1);
    EXPECT_EQ(library.callCount("setBWC"), 1);
    EXPECT_EQ(library.callCount("GainAt"), 0);

    library.clearCallLog();
    EXPECT_STREQ(library.callLog(), "");
    EXPECT_EQ(library.callCount(nullptr), 0);
}

TEST_F(NalNl2StandinTest, RecordsNullArraysAndOddNumbersWithoutTouchingThem) {
    library.clearCallLog();
    library.crossOverFrequencies(nullptr, 18, nullptr, nullptr, nullptr);
    library.setBwc(18, nullptr);
    library.compressionThreshold(nullptr, 0, 2, 52, 3, 0, 1, nullptr);
    library.centerFrequencies(nullptr, nullptr, 18);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double gain = library.gainAt(0, 2, nullptr, nullptr, nan, 0, 18, 0, 1, nullptr, 1, 0, 0, 3, 2, 1, 0);
    EXPECT_TRUE(std::isnan(gain));
    EXPECT_EQ(std::string(library.callLog()),
              "CrossOverFrequencies_NL2 channels=18 ac=null bc=null\n"
              "setBWC channels=18 crossOver=null\n"
              "CompressionThreshold_NL2 a2=0 a3=2 a4=52 haType=3 a6=0 a7=1 channelSelect=null\n"
              "CenterFrequencies channels=18 crossOver=null\n"
              "GainAt_NL2 freq=0 a2=2 ac=null bc=null level=nan a6=0 channels=18 a8=0 a9=1 ac2=null a11=1 "
              "a12=0 a13=0 haType=3 a15=2 a16=1 a17=0\n");
}

TEST_F(NalNl2StandinTest, OpeningTheSamePathSharesTheRecord) {
    StandinLibrary second{NALNL2_LIBRARY_PATH};
    ASSERT_EQ(second.handle, library.handle);
    library.clearCallLog();
    library.setGender(1);
    EXPECT_EQ(std::string(second.callLog()), "SetGender 1\n");
}

// A long run keeps only the newest calls: the record cannot grow without bound.
TEST_F(NalNl2StandinTest, TheRecordKeepsOnlyTheNewestCalls) {
    const int limit = static_cast<int>(NalNl2Standin::callLogLimit);
    library.clearCallLog();
    for (int i = 0; i < limit + 25; ++i)
        library.setExperience(i);
    EXPECT_EQ(library.callCount(nullptr), limit);
    const std::string log = library.callLog();
    EXPECT_EQ(log.rfind("SetExperience 25\n", 0), 0u) << log.substr(0, 40);
    const std::string newest = "SetExperience " + std::to_string(limit + 24) + "\n";
    EXPECT_EQ(log.substr(log.size() - newest.size()), newest);
}

TEST(NalNl2StandinMissingTest, LacksOnlySetBwc) {
    StandinLibrary missing{NALNL2_MISSING_LIBRARY_PATH};
    ASSERT_NE(missing.handle, nullptr) << dlerror();
    EXPECT_EQ(missing.setBwc, nullptr);
    EXPECT_NE(missing.setAdultChild, nullptr);
    EXPECT_NE(missing.setExperience, nullptr);
    EXPECT_NE(missing.setCompSpeed, nullptr);
    EXPECT_NE(missing.setTonalLanguage, nullptr);
    EXPECT_NE(missing.setGender, nullptr);
    EXPECT_NE(missing.crossOverFrequencies, nullptr);
    EXPECT_NE(missing.compressionThreshold, nullptr);
    EXPECT_NE(missing.centerFrequencies, nullptr);
    EXPECT_NE(missing.gainAt, nullptr);
    ASSERT_NE(missing.callLog, nullptr);

    // Its file name is the one the binding loads, and it is a copy of its own beside the full build.
    const std::string path = NALNL2_MISSING_LIBRARY_PATH;
    EXPECT_EQ(path.substr(path.rfind('/')), "/libNAL-NL2.so");
    StandinLibrary full{NALNL2_LIBRARY_PATH};
    ASSERT_NE(full.handle, nullptr);
    EXPECT_NE(full.handle, missing.handle);
    full.clearCallLog();
    missing.clearCallLog();
    missing.setGender(1);
    EXPECT_STREQ(full.callLog(), "");
    EXPECT_STREQ(missing.callLog(), "SetGender 1\n");
}

} // namespace
