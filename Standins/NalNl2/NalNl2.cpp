#include "Standins/NalNl2/NalNl2.h"

#include "Standins/NalNl2/StandinCallLog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <string>

namespace NalNl2Standin {
namespace {

constexpr int kWorkEntries = 19;
constexpr int kAudiogramBands = 9;
constexpr double kCrossOverStepHz = 100.0;
constexpr int kCentreOffsetHz = 5;
constexpr int kBandWidthHz = 250;
constexpr double kReferenceLevelDb = 65.0;
constexpr double kChildGainDb = 2.0;

// The only setting the gain depends on; the other setters are recorded only.
std::mutex settingsMutex;
int childFlagSetting = 0;

int clampedEntries(int channels) { return std::clamp(channels, 0, kWorkEntries); }

double audiogramAt(const double* values, int band) { return values ? values[band] : 0.0; }

int centreFrequencyHz(double crossOverHz) {
    if (!std::isfinite(crossOverHz) || crossOverHz < INT_MIN || crossOverHz > INT_MAX - kCentreOffsetHz) {
        return kCentreOffsetHz;
    }
    return static_cast<int>(crossOverHz) + kCentreOffsetHz;
}

std::string integerArgument(const char* name, int value) { return std::string(name) + "=" + std::to_string(value); }

} // namespace
} // namespace NalNl2Standin

using namespace NalNl2Standin;

extern "C" {

void SetAdultChild(int childFlag, int dateOfBirth) {
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        childFlagSetting = childFlag;
    }
    recordCall("SetAdultChild", std::to_string(childFlag) + " " + std::to_string(dateOfBirth));
}

void SetExperience(int experience) { recordCall("SetExperience", std::to_string(experience)); }

void SetCompSpeed(int compSpeed) { recordCall("SetCompSpeed", std::to_string(compSpeed)); }

void SetTonalLanguage(int tonal) { recordCall("SetTonalLanguage", std::to_string(tonal)); }

void SetGender(int gender) { recordCall("SetGender", std::to_string(gender)); }

void CrossOverFrequencies_NL2(double* crossOver, int channels, double* ac, double* bc, int* freqInChannel) {
    recordCall("CrossOverFrequencies_NL2", integerArgument("channels", channels) +
                                               " ac=" + formatArray(ac, kAudiogramBands) +
                                               " bc=" + formatArray(bc, kAudiogramBands));
    const int entries = clampedEntries(channels);
    for (int i = 0; i < entries; ++i) {
        if (crossOver) crossOver[i] = kCrossOverStepHz * (i + 1);
        if (freqInChannel) freqInChannel[i] = i + 1;
    }
}

#ifndef NALNL2_OMIT_SETBWC
void setBWC(int channels, double* crossOver) {
    recordCall("setBWC", integerArgument("channels", channels) + " crossOver=" + formatArray(crossOver, kWorkEntries));
}
#endif

void CompressionThreshold_NL2(double* threshold, int a2, int a3, int a4, int haType, int a6, int a7,
                              int* channelSelect) {
    recordCall("CompressionThreshold_NL2", integerArgument("a2", a2) + " " + integerArgument("a3", a3) + " " +
                                               integerArgument("a4", a4) + " " + integerArgument("haType", haType) +
                                               " " + integerArgument("a6", a6) + " " + integerArgument("a7", a7) +
                                               " channelSelect=" + formatArray(channelSelect, kWorkEntries));
    if (!threshold) return;
    for (int i = 0; i < kWorkEntries; ++i) {
        const bool selected = channelSelect && channelSelect[i] != 0;
        threshold[i] = selected ? a4 : 0.0;
    }
}

void CenterFrequencies(int* centre, double* crossOver, int channels) {
    recordCall("CenterFrequencies",
               integerArgument("channels", channels) + " crossOver=" + formatArray(crossOver, kWorkEntries));
    if (!centre) return;
    for (int i = 0; i < kWorkEntries; ++i) {
        centre[i] = centreFrequencyHz(crossOver ? crossOver[i] : 0.0);
    }
}

double GainAt_NL2(int freq, int a2, double* ac, double* bc, double level, int a6, int channels, int a8, int a9,
                  double* ac2, int a11, int a12, int a13, int haType, int a15, int a16, int a17) {
    recordCall("GainAt_NL2", integerArgument("freq", freq) + " " + integerArgument("a2", a2) +
                                 " ac=" + formatArray(ac, kAudiogramBands) + " bc=" + formatArray(bc, kAudiogramBands) +
                                 " level=" + formatNumber(level) + " " + integerArgument("a6", a6) + " " +
                                 integerArgument("channels", channels) + " " + integerArgument("a8", a8) + " " +
                                 integerArgument("a9", a9) + " ac2=" + formatArray(ac2, kAudiogramBands) + " " +
                                 integerArgument("a11", a11) + " " + integerArgument("a12", a12) + " " +
                                 integerArgument("a13", a13) + " " + integerArgument("haType", haType) + " " +
                                 integerArgument("a15", a15) + " " + integerArgument("a16", a16) + " " +
                                 integerArgument("a17", a17));
    int childFlag = 0;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        childFlag = childFlagSetting;
    }
    const int band = std::clamp(freq / kBandWidthHz, 0, kAudiogramBands - 1);
    double gain = audiogramAt(ac, band) / 2.0;
    gain += audiogramAt(bc, band) / 4.0;
    gain += (kReferenceLevelDb - level) / 4.0;
    gain += freq / 64.0;
    gain += haType;
    if (childFlag != 0) gain += kChildGainDb;
    return gain;
}

} // extern "C"
