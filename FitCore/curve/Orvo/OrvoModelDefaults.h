#pragma once
#include "FitCore/curve/Orvo/OrvoCurveData.h"

namespace Algorithm::Orvo {

// The built-in "Default" model tables, one value per channel (dB).
constexpr double kDefaultModelInDb[OrvoCurveData::kChannels] = {17.8, 29.2, 27.9, 29.5, 29.2, 31.1,
                                                                35.6, 32.5, 27.5, 18.2, 15.4, 25.9};
constexpr double kDefaultModelYmaxDb[OrvoCurveData::kChannels] = {106.8, 109,   106.8, 106.2, 105.8, 107.9,
                                                                  109.7, 107.2, 101.5, 95.2,  92.3,  94.6};

} // namespace Algorithm::Orvo
