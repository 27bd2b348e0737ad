#pragma once
#include <rapidjson/document.h>

#include <cstdint>
#include <string>

// Typed readers of JSON members and values. A value that is not an object reads as an
// object without members. Texts convert with the standard library: the std::sto* forms
// throw std::invalid_argument / std::out_of_range, the ato* forms give 0.
class JsonTools {
public:
    using Value = rapidjson::Value;

    static int getIntValue(const Value& object, const char* name);
    static int getNumberValue(const Value& object, const char* name);
    static int getHexValue(const Value& object, const char* name);
    static float getFloatValue(const Value& object, const char* name);
    static void getInt64Value(const Value& object, const char* name, int64_t& out);
    static double getDoubleValue(const Value& object, const char* name);
    static int getRoundValue(const Value& object, const char* name);

    static int toIntValue(const Value& v);
    static double toDoubleValue(const Value& v);
    static int toRoundValue(const Value& v);
    static std::string toStringValue(const Value& v);
    static void valueToText(const Value& v, char*& out);

    // Compact JSON text of any value.
    static std::string toJsonText(const Value& v);
    // Nearest integer, halves away from zero; saturates outside the int range.
    static int roundToInt(double value);
    // Toward zero; saturates outside the int range.
    static int truncateToInt(double value);

    // The member, or nullptr when object is not an object or lacks it.
    static const Value* findMember(const Value& object, const char* name);
};
