#include "Standins/NalNl2/StandinCallLog.h"

#include <charconv>
#include <deque>
#include <mutex>
#include <type_traits>
#include <utility>

namespace NalNl2Standin {
namespace {

struct CallLog {
    std::mutex mutex;
    std::deque<std::pair<std::string, std::string>> calls; // function, whole line
    std::string snapshot;                                  // what standinCallLog last handed out
};

CallLog& callLog() {
    static CallLog log;
    return log;
}

template <typename T>
std::string formatValues(const T* values, int count) {
    if (!values) return "null";
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        if constexpr (std::is_same_v<T, double>) {
            text += formatNumber(values[i]);
        } else {
            text += std::to_string(values[i]);
        }
    }
    return text + "]";
}

} // namespace

void recordCall(const std::string& function, const std::string& arguments) {
    CallLog& log = callLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.calls.emplace_back(function, function + " " + arguments + "\n");
    while (log.calls.size() > callLogLimit)
        log.calls.pop_front();
}

std::string formatNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatArray(const double* values, int count) { return formatValues(values, count); }
std::string formatArray(const int* values, int count) { return formatValues(values, count); }

} // namespace NalNl2Standin

extern "C" {

const char* standinCallLog() {
    using namespace NalNl2Standin;
    CallLog& log = callLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.snapshot.clear();
    for (const auto& call : log.calls)
        log.snapshot += call.second;
    return log.snapshot.c_str();
}

int standinCallCount(const char* function) {
    using namespace NalNl2Standin;
    CallLog& log = callLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (!function || !*function) return static_cast<int>(log.calls.size());
    int count = 0;
    for (const auto& call : log.calls) {
        if (call.first == function) ++count;
    }
    return count;
}

void standinClearCallLog() {
    using namespace NalNl2Standin;
    CallLog& log = callLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.calls.clear();
}

} // extern "C"
