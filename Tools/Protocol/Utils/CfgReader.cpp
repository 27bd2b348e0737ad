#include "Tools/Protocol/Utils/CfgReader.h"

#include "Tools/Tools/JsonTools.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

const rapidjson::Value& emptyObject() {
    static const rapidjson::Value empty(rapidjson::kObjectType);
    return empty;
}

bool inIntRange(long long v) { return v >= INT_MIN && v <= INT_MAX; }

// True when the int readers give v's own value: a number within the int range (fractions
// truncate), a text whose leading decimal number is within it (or that has none), or null.
bool fitsInt(const rapidjson::Value& v) {
    if (v.IsNull()) return true;
    if (v.IsInt()) return true;
    if (v.IsInt64() || v.IsUint64()) return false;
    if (v.IsDouble()) {
        const double d = v.GetDouble();
        return std::isfinite(d) && d > -2147483649.0 && d < 2147483648.0;
    }
    if (v.IsString()) {
        errno = 0;
        const long long value = std::strtoll(v.GetString(), nullptr, 10);
        return errno != ERANGE && inIntRange(value);
    }
    return false;
}

bool isMissing(const rapidjson::Value* v) { return !v || v->IsNull(); }

} // namespace

bool CfgReader::refuse(const char* key) {
    if (!refused_) {
        refused_ = true;
        refusedKey_ = key;
    }
    return false;
}

const rapidjson::Value& CfgReader::cfg(const Value& request) { return object(request, "cfg"); }

bool CfgReader::number(const Value& object, const char* key, int32_t& out, int low, int high) {
    if (refused_) return false;
    const Value* v = JsonTools::findMember(object, key);
    if (v && !fitsInt(*v)) return refuse(key);
    const int value = JsonTools::getNumberValue(object, key);
    if (value < low || value > high) return refuse(key);
    out = value;
    return true;
}

bool CfgReader::number(const Value& object, const char* key, uint8_t& out) {
    int32_t value = 0;
    if (!number(object, key, value, 0, UINT8_MAX)) return false;
    out = static_cast<uint8_t>(value);
    return true;
}

bool CfgReader::integer(const Value& object, const char* key, int32_t& out, int low, int high) {
    if (refused_) return false;
    const Value* v = JsonTools::findMember(object, key);
    int value = 0;
    if (v && !element(*v, key, low, high, value)) return false;
    if (!v && (value < low || value > high)) return refuse(key);
    out = value;
    return true;
}

bool CfgReader::real(const Value& object, const char* key, float& out) {
    if (refused_) return false;
    const Value* v = JsonTools::findMember(object, key);
    if (v && v->IsNumber()) {
        const double d = v->GetDouble();
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return refuse(key);
    } else if (v && v->IsString()) {
        // The text's leading number: beyond the float range (or "inf", "nan") it is refused.
        const char* text = v->GetString();
        char* end = nullptr;
        const double d = std::strtod(text, &end);
        if (end != text && !(std::fabs(d) <= FLT_MAX)) return refuse(key);
    } else if (v && !v->IsNull()) {
        return refuse(key);
    }
    const float value = JsonTools::getFloatValue(object, key);
    if (!std::isfinite(value)) return refuse(key);
    out = value;
    return true;
}

const rapidjson::Value* CfgReader::array(const Value& object, const char* key) {
    if (refused_) return nullptr;
    const Value* v = JsonTools::findMember(object, key);
    if (isMissing(v)) return nullptr;
    if (!v->IsArray()) {
        refuse(key);
        return nullptr;
    }
    return v;
}

const rapidjson::Value& CfgReader::object(const Value& object, const char* key) {
    if (refused_) return emptyObject();
    const Value* v = JsonTools::findMember(object, key);
    if (isMissing(v)) return emptyObject();
    if (!v->IsObject()) {
        refuse(key);
        return emptyObject();
    }
    return *v;
}

bool CfgReader::isObject(const Value& element, const char* key) {
    if (refused_) return false;
    return element.IsObject() || refuse(key);
}

bool CfgReader::element(const Value& v, const char* key, int low, int high, int& out) {
    if (!fitsInt(v)) return refuse(key);
    const int value = JsonTools::toIntValue(v);
    if (value < low || value > high) return refuse(key);
    out = value;
    return true;
}

template <typename T>
int CfgReader::fill(const Value* array, const char* key, T* out, int count, int low, int high) {
    int set = 0;
    for (; array && !refused_ && set < count && set < static_cast<int>(array->Size()); ++set) {
        int value = 0;
        if (!element((*array)[set], key, low, high, value)) break;
        out[set] = static_cast<T>(value);
    }
    return set;
}

int CfgReader::elements(const Value* array, const char* key, uint8_t* out, int count) {
    return fill(array, key, out, count, 0, UINT8_MAX);
}

int CfgReader::elements(const Value* array, const char* key, int32_t* out, int count) {
    return fill(array, key, out, count, INT_MIN, INT_MAX);
}
