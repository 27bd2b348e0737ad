// The code-page round trip: the system code page is UTF-8, so it only mends malformed text.
#include "DbSync/Sync/AnsiText.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* label;
    std::string in, out;
};

const TextCase textCases[] = {
    {"ASCII", "SELECT 1;", "SELECT 1;"},
    {"two, three and four bytes", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
    {"stray byte",
     "a\xff"
     "b",
     "a\xef\xbf\xbd"
     "b"},
    {"truncated sequence", "a\xe4\xb8", "a\xef\xbf\xbd"},
    {"overlong form", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
    {"encoded surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"past U+10FFFF", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"stops at a zero byte", std::string("a\0b", 3), "a"},
};

TEST(AnsiTextTest, BothDirectionsKeepWellFormedTextAndReplaceTheRest) {
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(utf8ToAnsi(c.in), c.out);
        EXPECT_EQ(ansiToUtf8(c.in), c.out);
    }
}

} // namespace
