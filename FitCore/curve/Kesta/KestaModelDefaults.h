#pragma once
#include "FitCore/curve/Kesta/KestaCurveData.h"

namespace Algorithm::Kesta {

// The built-in "Default" model tables, one value per channel (dB).
constexpr double kDefaultModelInDb[KestaCurveData::kChannels] = {44.9, 47.3, 45.2, 44.3, 45.5, 45.5, 46.5, 47.2,
                                                                 44.1, 40,   37.3, 33.9, 31.4, 33.2, 37,   35.7};
constexpr double kDefaultModelYmaxDb[KestaCurveData::kChannels] = {
    114.7, 114.8, 114.3, 113.5, 113.1, 113.4, 115.7, 116.5, 113, 109.2, 106.5, 105, 104.3, 105, 106.2, 105.8};

} // namespace Algorithm::Kesta
