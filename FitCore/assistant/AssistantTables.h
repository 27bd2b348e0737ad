#pragma once
#include <cstdint>

// The band lists by which per-band rules name their bands (the position of a value is the
// band index) and the built-in ranges of the rule types, in each parameter's own unit.
namespace Assistant {

struct ParamRange {
    double min;
    double max;
};

constexpr int kBandListSize = 17;

constexpr int32_t kZunaBandsHz[kBandListSize] = {125,  500,  1000, 1500, 2000, 2500, 3000, 3500, 4000,
                                                 4500, 5000, 5500, 6000, 6500, 7000, 7500, 7800};
constexpr int32_t kKestaBandsHz[kBandListSize] = {250,  500,  1000, 1500, 2000, 2500, 3000, 3500, 4000,
                                                  4500, 5000, 5500, 6000, 6500, 7000, 7500, 7800};
constexpr int32_t kOrvoEqBandsHz[12] = {250, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4250, 5250, 6250, 7250};
constexpr int32_t kOrvoCompressionChannels[4] = {0, 1, 2, 3};

namespace Zuna {
constexpr ParamRange kLlgRangeDb{0, 40};
constexpr ParamRange kEqRangeDb{-50, 0};
constexpr ParamRange kAgcoRangeDb{-24, 0};
constexpr ParamRange kStRangeDb{20, 40};
constexpr ParamRange kSrRangeRatio{1, 2.8};
constexpr ParamRange kLtRangeDb{50, 70};
constexpr ParamRange kUrRangeCount{4, 64};
constexpr ParamRange kRlRangeCode{0, 10};
} // namespace Zuna

namespace Orvo {
constexpr ParamRange kEqRangeCode{0, 15};
constexpr ParamRange kOgRangeDb{0, 47};
constexpr ParamRange kMpoRangeCode{0, 6};
constexpr ParamRange kCrRangeCode{0, 6};
constexpr ParamRange kNrRangeCode{0, 3};
} // namespace Orvo

namespace Kesta {
constexpr ParamRange kEqRangeCode{0, 20};
constexpr ParamRange kMpoRangeCode{0, 15};
constexpr ParamRange kCrRangeCode{0, 35};
constexpr ParamRange kCtRangeCode{0, 31};
constexpr ParamRange kOgRangeDb{0, 47};
constexpr ParamRange kNrRangeCode{0, 4};
} // namespace Kesta

} // namespace Assistant
