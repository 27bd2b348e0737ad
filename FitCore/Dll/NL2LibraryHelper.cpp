#include "FitCore/Dll/NL2LibraryHelper.h"

#include "Platform/Library.h"
#include "Tools/Tools/Log.h"

#include <algorithm>
#include <ctime>
#include <string>

namespace {

using SetAdultChildFn = void (*)(int childFlag, int dateOfBirth);
using SetIntFn = void (*)(int value);
using CrossOverFrequenciesFn = void (*)(double* crossOver, int channels, double* ac, double* bc, int* freqInChannel);
using SetBwcFn = void (*)(int channels, double* crossOver);
using CompressionThresholdFn = void (*)(double* threshold, int f, int g, int e, int haType, int c, int b,
                                        int* channelSelect);
using CenterFrequenciesFn = void (*)(int* centre, double* crossOver, int channels);
using GainAtFn = double (*)(int freq, int g, double* ac, double* bc, double level, int d, int channels, int c, int b,
                            double* ac2, int a, int f, int h, int haType, int i, int j, int k);

enum LibraryFunctionIndex {
    kSetAdultChild,
    kSetExperience,
    kSetCompSpeed,
    kSetTonalLanguage,
    kSetGender,
    kCrossOverFrequencies,
    kSetBwc,
    kCompressionThreshold,
    kCenterFrequencies,
    kGainAt,
    kLibraryFunctionCount
};

// The library's exports in lookup order: the name looked up and the name logged.
struct LibraryFunction {
    const char* exportName;
    const char* logName;
};

constexpr LibraryFunction kLibraryFunctions[kLibraryFunctionCount] = {
    {"SetAdultChild", "_SetAdultChild"},
    {"SetExperience", "_SetExperience"},
    {"SetCompSpeed", "_SetCompSpeed"},
    {"SetTonalLanguage", "_SetTonalLanguage"},
    {"SetGender", "_SetGender"},
    {"CrossOverFrequencies_NL2", "_CrossOverFrequencies_NL2"},
    {"setBWC", "_setBWC"},
    {"CompressionThreshold_NL2", "_CompressionThreshold_NL2"},
    {"CenterFrequencies", "_CenterFrequencies"},
    {"GainAt_NL2", "_GainAt_NL2"},
};

// Entries of each work array handed to the library.
constexpr int kWorkEntries = Nl2Request::kPoints;
constexpr int kYearDigits = 4;

int currentLocalYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

template <typename Function>
Function as(void* address) {
    return reinterpret_cast<Function>(address);
}

using LibraryAddresses = void* [kLibraryFunctionCount];

// The library's calls in their fixed order; fills record.points.
void computePoints(const LibraryAddresses& found, Nl2Request& record) {
    const auto setAdultChild = as<SetAdultChildFn>(found[kSetAdultChild]);
    const auto setExperience = as<SetIntFn>(found[kSetExperience]);
    const auto setCompSpeed = as<SetIntFn>(found[kSetCompSpeed]);
    const auto setTonalLanguage = as<SetIntFn>(found[kSetTonalLanguage]);
    const auto setGender = as<SetIntFn>(found[kSetGender]);
    const auto crossOverFrequencies = as<CrossOverFrequenciesFn>(found[kCrossOverFrequencies]);
    const auto setBwc = as<SetBwcFn>(found[kSetBwc]);
    const auto compressionThreshold = as<CompressionThresholdFn>(found[kCompressionThreshold]);
    const auto centerFrequencies = as<CenterFrequenciesFn>(found[kCenterFrequencies]);
    const auto gainAt = as<GainAtFn>(found[kGainAt]);

    double crossOver[kWorkEntries] = {};
    int freqInChannel[kWorkEntries] = {};
    double threshold[kWorkEntries] = {};
    int channelSelect[kWorkEntries];
    std::fill(std::begin(channelSelect), std::end(channelSelect), 1);
    int centre[kWorkEntries] = {};

    Nl2Request& r = record; // short name for the long argument lists
    setAdultChild(NL2LibraryHelper::isChild(r.dateOfBirth) ? 1 : 0, r.dateOfBirth);
    setExperience(r.exp);
    setCompSpeed(r.compSpeed);
    setTonalLanguage(r.tonal);
    setGender(r.gender);
    crossOverFrequencies(crossOver, r.channels, r.ac, r.bc, freqInChannel);
    setBwc(r.channels, crossOver);
    compressionThreshold(threshold, r.settingF, r.settingG, r.settingE, r.haType, r.settingC, r.settingB,
                         channelSelect);
    centerFrequencies(centre, crossOver, r.channels);

    const double level = static_cast<double>(r.nLevel);
    for (int i = 0; i < Nl2Request::kPoints; ++i) {
        const double gain =
            gainAt(centre[i], r.settingG, r.ac, r.bc, level, r.settingD, r.channels, r.settingC, r.settingB, r.ac,
                   r.settingA, r.settingF, r.settingH, r.haType, r.settingI, r.settingJ, r.settingK);
        r.points[i].x = static_cast<double>(kNl2ThirdOctaveFrequenciesHz[i]);
        // An output level instead of a gain unless gains were asked for.
        r.points[i].y = r.isGain != 0 ? gain : gain + r.nLevel;
    }
}

} // namespace

NL2LibraryHelper* NL2LibraryHelper::getInstance() {
    static NL2LibraryHelper instance;
    return &instance;
}

// Tried once: a library placed later is not picked up before the process restarts.
NL2LibraryHelper::NL2LibraryHelper() : module_(Platform::Library::load(kLibraryName)) {}

NL2LibraryHelper::~NL2LibraryHelper() { Platform::Library::free(module_); }

bool NL2LibraryHelper::isChild(int dateOfBirth) { return isChild(dateOfBirth, currentLocalYear()); }

bool NL2LibraryHelper::isChild(int dateOfBirth, int currentYear) {
    const std::string year = std::to_string(dateOfBirth).substr(0, kYearDigits);
    const int birthYear = std::stoi(year);
    // A birth year in the future counts as a child as well.
    return static_cast<long long>(currentYear) - birthYear <= kChildMaxAgeYears;
}

int NL2LibraryHelper::coreHandle(Nl2Request& record, std::string& failure) {
    if (!module_) {
        failure = fmt::format("Link library[{}] not found", kLibraryName);
        LOG_WARN("{}", failure);
        return -1;
    }
    // Every function is looked up before any is called.
    LibraryAddresses found = {};
    for (int i = 0; i < kLibraryFunctionCount; ++i) {
        found[i] = Platform::Library::symbol(module_, kLibraryFunctions[i].exportName);
        if (!found[i]) {
            failure = fmt::format("Link library[{}] method[{}] not found", kLibraryName, kLibraryFunctions[i].logName);
            LOG_WARN("{}", failure);
            return -1;
        }
    }
    computePoints(found, record);
    return 0;
}
