/*
 * Reads request numbers in one chain: text is parsed whole, the result is checked for range, and
 * integers pass one further test, with the output written only on success.
 */
#include "FitCore/curve/CurveRequestValues.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool inRange(double value) { return std::isfinite(value) && std::fabs(value) <= CurveRequestValues::kMaxMagnitude; }

// The whole text (blanks around it allowed) as a number; false when anything else is left.
bool parseText(const rapidjson::Value& value, double& out) {
    const std::string text(value.GetString(), value.GetStringLength());
    const char* start = text.c_str();
    char* end = nullptr;
    out = std::strtod(start, &end);
    if (end == start) return false;
    while (*end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    // The length check refuses text with an embedded NUL, where strtod and the blank skipping both
    // stop early.
    return *end == '\0' && end == start + text.size();
}

} // namespace

bool CurveRequestValues::readNumber(const rapidjson::Value& value, double& out) {
    double number = 0;
    if (value.IsNumber())
        number = value.GetDouble();
    else if (!value.IsString() || !parseText(value, number))
        return false;
    if (!inRange(number)) return false;
    out = number;
    return true;
}

bool CurveRequestValues::readInt(const rapidjson::Value& value, int& out) {
    double number = 0;
    if (!readNumber(value, number) || number != std::trunc(number)) return false;
    // The limit of 1.0e6 keeps this cast within int; 5.0 gives 5, while 5.5 was refused above.
    out = static_cast<int>(number);
    return true;
}
