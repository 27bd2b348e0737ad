#pragma once
#include <rapidjson/document.h>

#include <climits>
#include <cstdint>
#include <string>

// Reads the members of a "cfg" object with the JsonTools readers, after checking that each
// value can be stored as it stands: a member of the wrong kind, or a number that does not
// fit its field, is refused instead of being wrapped or read as 0. The first refused key is
// kept for the caller's log line; after a refusal every read does nothing.
// Absent and null members read 0, as the readers have it; texts keep their reader's rules.
class CfgReader {
public:
    using Value = rapidjson::Value;

    // The request's "cfg": an object without members when absent or null.
    const Value& cfg(const Value& request);

    // Integer member through JsonTools::getNumberValue, limited to low..high.
    bool number(const Value& object, const char* key, int32_t& out, int low = INT_MIN, int high = INT_MAX);
    bool number(const Value& object, const char* key, uint8_t& out);
    // Integer member through JsonTools::toIntValue, limited to low..high.
    bool integer(const Value& object, const char* key, int32_t& out, int low = INT_MIN, int high = INT_MAX);
    // Float member through JsonTools::getFloatValue; NaN, infinity and values beyond the
    // float range are refused.
    bool real(const Value& object, const char* key, float& out);

    // Array member: nullptr when absent or null (its fields stay as they are).
    const Value* array(const Value& object, const char* key);
    // Object member: an object without members when absent or null.
    const Value& object(const Value& object, const char* key);
    // An array element that must be an object.
    bool isObject(const Value& element, const char* key);

    // Elements 0.. of array (at most count) through JsonTools::toIntValue; fields without an
    // element keep their values. Returns the number of fields set.
    int elements(const Value* array, const char* key, uint8_t* out, int count);
    int elements(const Value* array, const char* key, int32_t* out, int count);

    bool refused() const { return refused_; }
    const std::string& refusedKey() const { return refusedKey_; }

private:
    bool refuse(const char* key);
    bool element(const Value& v, const char* key, int low, int high, int& out);
    template <typename T>
    int fill(const Value* array, const char* key, T* out, int count, int low, int high);

    bool refused_ = false;
    std::string refusedKey_;
};
