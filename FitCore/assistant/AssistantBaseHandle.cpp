#include "FitCore/assistant/AssistantBaseHandle.h"

#include "FitCore/Data/AlgorithmDataHelper.h"

#include <cxxabi.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <typeinfo>

double AssistantBaseHandle::limitValue(double value, std::string type) {
    // Per call: a configured range applies to this value only, the built-in one otherwise.
    std::vector<double> bounds = DataHelper::getInstance()->getParamsRange(type, getFamilyName());
    if (bounds.empty()) bounds = range;
    if (bounds.empty()) return value;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    for (double bound : bounds) {
        const double converted = convertValue(bound);
        min = std::min(min, converted);
        max = std::max(max, converted);
    }
    if (value < min) return min;
    return std::min(max, value);
}

void AssistantBaseHandle::initRange() {}

void AssistantBaseHandle::paramHandle() {}

std::string AssistantBaseHandle::getFamilyName() { return {}; }

double AssistantBaseHandle::convertValue(double value) { return value; }

void AssistantBaseHandle::coreHandle() {}

std::string AssistantBaseHandle::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

void AssistantBaseHandle::logHandleError(const spdlog::source_loc& where) const {
    try {
        LogService::log(where, spdlog::level::err, "paramHandle-{} error", className());
    } catch (...) {
    }
}
