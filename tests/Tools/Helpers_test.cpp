/*
 * Checks the text helpers, the JSON member and value readers and the JSON parser against small
 * tables of inputs and exact results. The reader tests first turn a literal into a document
 * through the shared parse helper, then query it, so they depend on the parser that the last tests
 * examine by itself. Much of what is fixed here concerns edge cases: which inputs give a default
 * value, which throw and which are refused. The readers differ from each other in this, so a
 * change to one must not be carried over to the rest.
 */
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/StringTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A text that fails to parse is reported with its content, but the test goes on with the document
// as it is, since a function that returns a value cannot use ASSERT.
rapidjson::Document parse(const char* text) {
    rapidjson::Document doc;
    EXPECT_TRUE(JsonParser::parse(doc, text)) << text;
    return doc;
}

TEST(StringToolsTest, HexStringHasThreeCharactersPerByte) {
    const uint8_t bytes[] = {0x00, 0x7F, 0x0A, 0xFF};
    // Each byte gives two lower-case digits and a space, the last byte included, so four bytes
    // make twelve characters.
    EXPECT_EQ(StringTools::toHexString(bytes, 4), "00 7f 0a ff ");
    EXPECT_EQ(StringTools::toHexString(bytes, 0), "");
}

TEST(StringToolsTest, SplitKeepsEmptyPieces) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(StringTools::split("a,,b", ","), (Pieces{"a", "", "b"}));
    EXPECT_EQ(StringTools::split("x\r\ny\r\n", "\r\n"), (Pieces{"x", "y", ""}));
    // There is no empty result: an empty text still gives one empty piece.
    EXPECT_EQ(StringTools::split("", ";;;"), (Pieces{""}));
    EXPECT_EQ(StringTools::split("abc", ";;;"), (Pieces{"abc"}));
    // Separators are matched from the left without overlap. The first three semicolons are used up
    // and the fourth stays with the next piece.
    EXPECT_EQ(StringTools::split("a;;;;b", ";;;"), (Pieces{"a", ";b"}));
}

TEST(StringToolsTest, ReplaceAllStartsAgainFromTheBeginning) {
    // Removing "ab" from "aabb" leaves a new "ab", which is removed in turn. A single pass would
    // stop there and return "ab".
    EXPECT_EQ(StringTools::replaceAll("aabb", "ab", ""), "");
    EXPECT_EQ(StringTools::replaceAll("OK+CONNOK+CONN1", "OK+CONN", ""), "1");
    EXPECT_EQ(StringTools::replaceAll("a\r\nb", "\r", ""), "a\nb");
    EXPECT_EQ(StringTools::replaceAll("aa", "a", "aa"), "aa"); // would never end: left as it is
}

TEST(StringToolsTest, ContainsAndContainsByte) {
    EXPECT_TRUE(StringTools::contains("OK+CONN", "CONN"));
    EXPECT_TRUE(StringTools::contains("abc", ""));
    EXPECT_FALSE(StringTools::contains("abc", "abcd"));
    // The zero in the middle shows that the search goes by the given length and does not stop at a
    // terminator. With length 2 the 'b' at index 2 is out of reach.
    const char buffer[] = {'a', 0, 'b'};
    EXPECT_TRUE(StringTools::containsByte(buffer, 3, 'b'));
    EXPECT_FALSE(StringTools::containsByte(buffer, 2, 'b'));
}

TEST(StringToolsTest, Utf8ToGbk) {
    EXPECT_EQ(StringTools::utf8ToGbk("abc"), "abc");
    EXPECT_EQ(StringTools::utf8ToGbk("\xe4\xb8\xad"), "\xd6\xd0");
    // Both ill-formed bytes and a well-formed character that GBK has no code for, such as the
    // four-byte one below, throw instead of being dropped or replaced.
    EXPECT_THROW(StringTools::utf8ToGbk("\xff\xfe"), std::range_error);
    EXPECT_THROW(StringTools::utf8ToGbk("\xf0\x9f\x98\x80"), std::range_error);
}

TEST(StringToolsTest, ToValidUtf8ReplacesEachIllFormedPart) {
    // The replacement character U+FFFD in UTF-8. A sequence that starts well and breaks off
    // becomes one of these, as with e4 b8 at the end. In ed a0 80 the second byte can never follow
    // the first, so each of the three bytes is replaced separately.
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        const char* label;
        // Texts with a zero byte need an explicit length, or they would end at it. The literal "b"
        // stands apart from \x80 because a hex escape would otherwise take it in as another digit.
        std::string in, out;
    } cases[] = {
        {"ASCII and control bytes", std::string("a\0\x7f", 3), std::string("a\0\x7f", 3)},
        {"two to four bytes", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
        {"lone continuation",
         "a\x80"
         "b",
         "a" + r + "b"},
        {"lead never used", "\xc0\xaf\xff", r + r + r},
        {"cut at the end", "a\xe4\xb8", "a" + r},
        {"cut before ASCII", "\xf0\x9f\x98z", r + "z"},
        {"surrogate", "\xed\xa0\x80", r + r + r},
        {"above U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r},
        {"overlong three bytes", "\xe0\x80\xaf", r + r + r},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringTools::toValidUtf8(c.in), c.out) << c.label;
}

TEST(JsonToolsTest, MemberReadersFollowTheirTable) {
    auto doc = parse(R"({"hex":"1A","hex0x":"0x1a","empty":"","num":26,"bad":"zz","t":true,"n":null,
        "text":"3abc","word":"abc","f":7.9,"nf":-7.9,"ftext":"7.9","half":2.5,"nhalf":-2.5,"rtext":"2.49",
        "big":"8589934592","arr":[1],"huge":1e300})");
    EXPECT_EQ(JsonTools::getHexValue(doc, "hex"), 26);
    EXPECT_EQ(JsonTools::getHexValue(doc, "hex0x"), 26);
    EXPECT_EQ(JsonTools::getHexValue(doc, "empty"), -1);
    EXPECT_EQ(JsonTools::getHexValue(doc, "absent"), -1);
    // A JSON number is returned as it is. Reading its digits as hex would give 38.
    EXPECT_EQ(JsonTools::getHexValue(doc, "num"), 26);
    EXPECT_EQ(JsonTools::getHexValue(doc, "n"), 0);
    // Text without a hex digit throws, while empty or absent members give -1 and null gives 0.
    EXPECT_THROW(JsonTools::getHexValue(doc, "bad"), std::invalid_argument);

    // Leading digits count and the rest is ignored. Unlike the hex reader, this one gives 0 for
    // text without digits and does not throw.
    EXPECT_EQ(JsonTools::getIntValue(doc, "text"), 3);
    EXPECT_EQ(JsonTools::getIntValue(doc, "word"), 0);
    EXPECT_EQ(JsonTools::getIntValue(doc, "empty"), 0);
    EXPECT_EQ(JsonTools::getIntValue(doc, "t"), 0);
    EXPECT_EQ(JsonTools::getIntValue(doc, "absent"), 0);
    EXPECT_EQ(JsonTools::getIntValue(doc, "arr"), 0);

    EXPECT_EQ(JsonTools::getNumberValue(doc, "f"), 7);
    EXPECT_EQ(JsonTools::getNumberValue(doc, "ftext"), 7);
    // 1e300 does not fit an int and is held at the largest one.
    EXPECT_EQ(JsonTools::getNumberValue(doc, "huge"), 2147483647);

    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, while the text "2.49" gives
    // 2.
    EXPECT_EQ(JsonTools::getRoundValue(doc, "half"), 3);
    EXPECT_EQ(JsonTools::getRoundValue(doc, "nhalf"), -3);
    EXPECT_EQ(JsonTools::getRoundValue(doc, "rtext"), 2);
    EXPECT_THROW(JsonTools::getRoundValue(doc, "word"), std::invalid_argument);

    EXPECT_FLOAT_EQ(JsonTools::getFloatValue(doc, "ftext"), 7.9f);
    EXPECT_THROW(JsonTools::getFloatValue(doc, "word"), std::invalid_argument);
    EXPECT_DOUBLE_EQ(JsonTools::getDoubleValue(doc, "f"), 7.9);
    EXPECT_DOUBLE_EQ(JsonTools::getDoubleValue(doc, "n"), 0.0);

    // The result goes through a reference: an absent member leaves the caller's 42 alone, but a
    // null member overwrites it with 0.
    int64_t out = 42;
    JsonTools::getInt64Value(doc, "absent", out);
    EXPECT_EQ(out, 42);
    JsonTools::getInt64Value(doc, "big", out);
    EXPECT_EQ(out, 8589934592LL);
    JsonTools::getInt64Value(doc, "n", out);
    EXPECT_EQ(out, 0);
}

TEST(JsonToolsTest, NonObjectHasNoMembers) {
    auto doc = parse("[1,2]");
    EXPECT_EQ(JsonTools::getIntValue(doc, "a"), 0);
    EXPECT_EQ(JsonTools::getHexValue(doc, "a"), -1);
}

TEST(JsonToolsTest, ValueReaders) {
    auto doc = parse(R"(["abc","",7.9,-7.9,null,true,[1, 2],-12,"2.5",{"a":"b"}])");
    // The value reader throws for text that is no number, where getIntValue above returned 0 for
    // the same "abc".
    EXPECT_THROW(JsonTools::toIntValue(doc[0]), std::invalid_argument);
    EXPECT_THROW(JsonTools::toIntValue(doc[1]), std::invalid_argument);
    EXPECT_EQ(JsonTools::toIntValue(doc[2]), 7);
    EXPECT_EQ(JsonTools::toIntValue(doc[3]), -7);
    EXPECT_EQ(JsonTools::toIntValue(doc[4]), 0);
    EXPECT_EQ(JsonTools::toRoundValue(doc[8]), 3);
    EXPECT_DOUBLE_EQ(JsonTools::toDoubleValue(doc[8]), 2.5);
    EXPECT_EQ(JsonTools::toStringValue(doc[4]), "");
    // Arrays and objects are written out again in compact form, so the space after the comma is
    // lost.
    EXPECT_EQ(JsonTools::toStringValue(doc[6]), "[1,2]");
    EXPECT_EQ(JsonTools::toStringValue(doc[7]), "-12");
    EXPECT_EQ(JsonTools::toStringValue(doc[5]), "true");
    EXPECT_EQ(JsonTools::toStringValue(doc[9]), R"({"a":"b"})");

    for (auto [index, expected] :
         std::vector<std::pair<int, const char*>>{{4, "null"}, {5, "true"}, {0, "abc"}, {7, "-12"}, {6, "[1,2]"}}) {
        char* out = nullptr;
        // The function allocates the text and the caller must release it with free. Null becomes
        // the word "null" here, whereas toStringValue gives an empty string.
        JsonTools::valueToText(doc[index], out);
        EXPECT_STREQ(out, expected);
        std::free(out);
    }
}

TEST(JsonParserTest, RefusesWhatIsNotOneJsonValue) {
    rapidjson::Document doc;
    EXPECT_FALSE(JsonParser::parse(doc, nullptr));
    EXPECT_FALSE(JsonParser::parse(doc, ""));
    EXPECT_FALSE(JsonParser::parse(doc, "  "));
    EXPECT_FALSE(JsonParser::parse(doc, "1 2"));
    EXPECT_FALSE(JsonParser::parse(doc, "abc"));
    EXPECT_FALSE(JsonParser::parse(doc, "NaN"));
    EXPECT_TRUE(JsonParser::parse(doc, " [1]\n"));
    EXPECT_TRUE(JsonParser::parse(doc, "null"));
}

TEST(JsonParserTest, OnlyAWholeByteOrderMarkIsSkipped) {
    // The mark counts when complete, at the very start and just once. It is no value by itself, so
    // a text that holds nothing else is refused.
    const struct {
        std::string text;
        bool parses;
    } cases[] = {
        {"\xEF\xBB\xBF{}", true},
        {"\xEF\xBB\xBF \r\n[1] ", true},
        {"\xEF\xBB{}", false},
        {"\xEF{}", false},
        {"\xBB\xBF{}", false},
        {"\xEF\xBB\xBF", false},
        {"\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
        {" \xEF\xBB\xBF{}", false},
    };
    for (const auto& c : cases) {
        rapidjson::Document doc;
        EXPECT_EQ(JsonParser::parse(doc, c.text.data(), c.text.size()), c.parses) << testing::PrintToString(c.text);
    }
}

TEST(JsonParserTest, ANumberTooLargeForADoubleDoesNotParse) {
    // A 51-digit number times 10^272 is about 4.6e322, above the largest double of about 1.8e308,
    // though the exponent alone looks harmless. The same digits inside a string are plain text and
    // parse.
    const std::string huge = "4" + std::string(50, '5') + "E272";
    const struct {
        std::string text;
        bool parses;
    } cases[] = {
        {huge, false},
        {"[1, {\"a\": [" + huge + "]}]", false},
        {"{\"e\": " + huge + "}", false},
        {"1e400", false},
        {"1.7976931348623157e308", true},
        {"[-2.5E-3, 1e5]", true},
        {"[true, false, " + huge + "]", false},
        {"{\"E\": \"" + huge + "\"}", true},
    };
    for (const auto& c : cases) {
        rapidjson::Document doc;
        EXPECT_EQ(JsonParser::parse(doc, c.text.data(), c.text.size()), c.parses) << c.text;
    }
}

TEST(JsonParserTest, DeepNestingDoesNotParse) {
    // A parser that recursed once per bracket without a limit could run out of stack on a million
    // of them. Exactly kMaxDepth levels must still be accepted.
    const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
    rapidjson::Document doc;
    EXPECT_FALSE(JsonParser::parse(doc, deep.c_str()));
    const std::string limit = std::string(JsonParser::kMaxDepth, '[') + std::string(JsonParser::kMaxDepth, ']');
    EXPECT_TRUE(JsonParser::parse(doc, limit.c_str()));
    // Brackets inside strings do not count.
    const std::string quoted = "\"" + std::string(1000, '[') + "\\\"\"";
    EXPECT_TRUE(JsonParser::parse(doc, quoted.c_str()));
}

} // namespace
