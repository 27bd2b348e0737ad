#pragma once
// Test hooks of the prescription stand-in: not part of the library's interface.
//
// Each call appends one line "<function> <arguments>" with the values it was
// given; arrays are written "[v0 v1 ...]" in shortest round-trip form (9 entries
// for audiograms, 19 for the work arrays, "null" for a null pointer). A test
// that opens the library by the same path gets the same instance, so it reads
// what the code under test did. Only the newest callLogLimit calls are kept, so
// a long run cannot grow the record without bound.
#include "Platform/Export.h"

#include <cstddef>
#include <string>

extern "C" {

// All lines since the last clear, each ending in "\n". The text stays valid
// until the next call into the library.
VARNELO_EXPORT const char* standinCallLog();
// Calls recorded for one function name; a null or empty name counts all calls.
VARNELO_EXPORT int standinCallCount(const char* function);
VARNELO_EXPORT void standinClearCallLog();

} // extern "C"

namespace NalNl2Standin {

constexpr std::size_t callLogLimit = 10000;

void recordCall(const std::string& function, const std::string& arguments);
std::string formatNumber(double value);
std::string formatArray(const double* values, int count);
std::string formatArray(const int* values, int count);

} // namespace NalNl2Standin
