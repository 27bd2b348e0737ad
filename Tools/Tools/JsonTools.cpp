/*
 * Reads JSON members and values as C++ numbers or text, whatever their JSON type. The get* readers
 * find the member through findMember, then branch on its type: strings go to the standard
 * library's conversions, numbers to the wanted type, other kinds to a default. Numbers reach int
 * by their low 32 bits, by truncation or by rounding, so two readers can differ on the same large
 * number.
 */
#include "Tools/Tools/JsonTools.h"

#include "Tools/Tools/StringTools.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

// Low 32 bits of an integer number, as a signed int.
int low32(const rapidjson::Value& v) {
    // Integers wrap instead of saturating: 4294967295 gives -1 and 3000000000 gives -1294967296. A
    // number held as a double, such as 3000000000.0, goes to truncateToInt and gives INT_MAX.
    if (v.IsInt64()) return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v.GetInt64())));
    if (v.IsUint64()) return static_cast<int>(static_cast<uint32_t>(v.GetUint64()));
    return JsonTools::truncateToInt(v.GetDouble());
}

bool isIntegerNumber(const rapidjson::Value& v) { return v.IsInt64() || v.IsUint64(); }

// An integer outside the int range is read as a double and saturates, so 4294967296 gives INT_MAX
// here where low32 gives 0.
int numberTruncated(const rapidjson::Value& v) {
    if (v.IsInt()) return v.GetInt();
    return JsonTools::truncateToInt(v.GetDouble());
}

int numberRounded(const rapidjson::Value& v) {
    if (v.IsInt()) return v.GetInt();
    return JsonTools::roundToInt(v.GetDouble());
}

std::string stringOf(const rapidjson::Value& v) { return std::string(v.GetString()); }

} // namespace

const rapidjson::Value* JsonTools::findMember(const Value& object, const char* name) {
    if (!object.IsObject() || !name) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

int JsonTools::truncateToInt(double value) {
    // NaN must go first because it fails both comparisons below; the bounds come before the cast
    // because casting a double outside the int range is undefined.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

int JsonTools::roundToInt(double value) { return truncateToInt(std::round(value)); }

int JsonTools::getIntValue(const Value& object, const char* name) {
    const Value* v = findMember(object, name);
    if (!v) return 0;
    if (v->IsString()) return std::atoi(v->GetString());
    if (v->IsNumber()) return low32(*v);
    return 0;
}

int JsonTools::getNumberValue(const Value& object, const char* name) {
    const Value* v = findMember(object, name);
    if (!v) return 0;
    if (v->IsString()) return std::atoi(v->GetString());
    if (v->IsNumber()) return numberTruncated(*v);
    return 0;
}

// A missing member and an empty string give -1, other kinds that are not numbers give 0. Only
// strings are read as hexadecimal: "1F" and "0x1F" give 31, but the number 10 stays 10.
int JsonTools::getHexValue(const Value& object, const char* name) {
    const Value* v = findMember(object, name);
    if (!v) return -1;
    if (v->IsString()) {
        if (v->GetStringLength() == 0) return -1;
        return std::stoi(stringOf(*v), nullptr, 16);
    }
    if (v->IsNumber()) return low32(*v);
    return 0;
}

float JsonTools::getFloatValue(const Value& object, const char* name) {
    const Value* v = findMember(object, name);
    if (!v) return 0;
    if (v->IsString()) return std::stof(stringOf(*v));
    if (v->IsNumber()) return static_cast<float>(v->GetDouble());
    return 0;
}

void JsonTools::getInt64Value(const Value& object, const char* name, int64_t& out) {
    const Value* v = findMember(object, name);
    // A missing member leaves out as it was, so a caller's default survives; a null, boolean,
    // array or object sets it to 0.
    if (!v) return;
    if (v->IsString())
        out = std::atoll(v->GetString());
    else if (v->IsInt64())
        out = v->GetInt64();
    else if (v->IsUint64())
        out = static_cast<int64_t>(v->GetUint64());
    else if (v->IsNumber())
        out = static_cast<int64_t>(truncateToInt(v->GetDouble()));
    else
        out = 0;
}

double JsonTools::getDoubleValue(const Value& object, const char* name) {
    const Value* v = findMember(object, name);
    if (!v) return 0;
    if (v->IsString()) return std::stod(stringOf(*v));
    if (v->IsNumber()) return v->GetDouble();
    return 0;
}

int JsonTools::getRoundValue(const Value& object, const char* name) {
    const Value* v = findMember(object, name);
    if (!v) return 0;
    if (v->IsString()) return roundToInt(std::stod(stringOf(*v)));
    if (v->IsNumber()) return numberRounded(*v);
    return 0;
}

// Stricter on text than getIntValue: "abc" throws here and gives 0 there, though "12.9" gives 12
// in both.
int JsonTools::toIntValue(const Value& v) {
    if (v.IsString()) return std::stoi(stringOf(v));
    if (v.IsNumber()) return numberTruncated(v);
    return 0;
}

double JsonTools::toDoubleValue(const Value& v) {
    if (v.IsString()) return std::stod(stringOf(v));
    if (v.IsNumber()) return v.GetDouble();
    return 0;
}

int JsonTools::toRoundValue(const Value& v) {
    if (v.IsString()) return roundToInt(std::stod(stringOf(v)));
    if (v.IsNumber()) return numberRounded(v);
    return 0;
}

std::string JsonTools::toJsonText(const Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // The writer stops at a value JSON cannot hold (NaN, infinity): never hand out a cut text.
    if (!v.Accept(writer)) throw std::range_error("value cannot be written as JSON");
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Null gives an empty text and integers keep all 64 bits, unlike in valueToText.
std::string JsonTools::toStringValue(const Value& v) {
    if (v.IsNull()) return {};
    if (v.IsString()) return stringOf(v);
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsUint64()) return std::to_string(v.GetUint64());
    return toJsonText(v);
}

// Null comes out as "null", and integers are reduced by low32, so 4294967297 becomes "1". The
// caller owns the malloc'd buffer put into out.
void JsonTools::valueToText(const Value& v, char*& out) {
    std::string text;
    if (v.IsString())
        text = stringOf(v);
    else if (v.IsNumber() && isIntegerNumber(v))
        text = std::to_string(low32(v));
    else
        text = toJsonText(v);
    StringTools::copyToBuffer(text.c_str(), out);
}
