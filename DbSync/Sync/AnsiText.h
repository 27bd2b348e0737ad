#pragma once
#include <string>

// Conversions between UTF-8 and the system's ANSI code page, which is UTF-8 here.
// Both stop at the first zero byte and replace malformed UTF-8 with U+FFFD, as the
// wide-character round trip does, so well-formed text comes back unchanged.
std::string utf8ToAnsi(const std::string& utf8);
std::string ansiToUtf8(const std::string& ansi);
