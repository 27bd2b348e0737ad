#include "DbSync/Sync/AnsiText.h"

#include "Tools/Tools/StringTools.h"

namespace {

// Through wide characters and back, text ends at its first zero byte and returns as UTF-8
// with whatever was not well-formed replaced.
std::string roundTrip(const std::string& text) { return StringTools::toValidUtf8(std::string(text.c_str())); }

} // namespace

std::string utf8ToAnsi(const std::string& utf8) { return roundTrip(utf8); }

std::string ansiToUtf8(const std::string& ansi) { return roundTrip(ansi); }
