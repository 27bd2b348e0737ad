#pragma once
#include "FitCore/curve/Zuna/ZunaCurveData.h"

namespace Algorithm::Zuna {

// The built-in "Default" model tables, one value per band (dB).
constexpr double kDefaultModelInDb[ZunaCurveData::kBands] = {-6, 2,  3,  2,   4,   5,   2,   -1,
                                                             -1, -1, -6, -10, -19, -13, -14, -20};
constexpr double kDefaultModelYmaxDb[ZunaCurveData::kBands] = {110, 110, 109,  110,  111, 111, 112, 108,
                                                               104, 101, 96.5, 94.5, 94,  94,  93,  95};

} // namespace Algorithm::Zuna
