#pragma once
#include "Host/ExportTable.h"

#include <string>
#include <vector>

namespace Host {

// Number of arguments an export of this form takes after its name.
size_t argumentCount(Signature signature);

// What invokeExport returns.
constexpr int invokeCalled = 0;
constexpr int invokeUsage = 2;       // the arguments do not fit the export
constexpr int invokeNotAnswered = 3; // the response is not an envelope with code 200

// Calls the export at address with arguments given as texts (a request of "-" is read from
// standard input), prints its response or result on the response output and frees the buffer.
// When the arguments do not fit, nothing is called and usage tells the export's form.
int invokeExport(const ExportEntry& entry, void* address, const std::vector<std::string>& arguments,
                 std::string& usage);

// wParam as an unsigned 32-bit number, lParam as a signed long, both decimal.
bool parseNotification(const std::string& wText, const std::string& lText, unsigned int& wParam, long& lParam);

// Splits a line into at most count arguments; the last one takes the rest of the line.
std::vector<std::string> splitArguments(const std::string& line, size_t count);

} // namespace Host
