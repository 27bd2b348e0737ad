#pragma once
#include <rapidjson/document.h>

// Strict readers of the numbers of a curve request. A value of the wrong kind, a text that
// is not wholly a number, or a number beyond any level, gain or code is refused (false),
// so that bad input is answered as such instead of being read as 0 or saturated.
class CurveRequestValues {
public:
    // Largest magnitude accepted for any request number.
    static constexpr double kMaxMagnitude = 1.0e6;

    // An integral number, or a text holding a decimal integer.
    static bool readInt(const rapidjson::Value& value, int& out);
    // A number, or a text holding a decimal number.
    static bool readNumber(const rapidjson::Value& value, double& out);
};
