/*
 * Pins the exact JSON text that the response writers hand back through a char*& parameter, and the
 * buffers that the string helpers allocate. One table drives the writers that take plain text: a
 * row holds a label, the writer, its argument and the expected bytes, and a single parameterised
 * test runs them all. Success and toString take a RapidJSON value instead, so they have tests of
 * their own for moving, throwing and compact output. Buffers are released with std::free, so the
 * tests depend on malloc-style allocation.
 */
#include "Tools/Tools/ResponseTools.h"
#include "Tools/Tools/StringTools.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Copies the text before freeing the buffer, so the result outlives it. A null buffer becomes
// "<null>", which equals no expected envelope, so a writer that sets nothing fails the comparison
// instead of crashing.
std::string take(char* buffer) {
    std::string text = buffer ? buffer : "<null>";
    std::free(buffer);
    return text;
}

using Writer = std::function<void(char*&, const char*)>;

// The writer label is also the source of the test name, so it must stay unique after caseName has
// replaced its punctuation. A null argument is a case of its own, while expected must point to
// text because it is compared with a std::string.
struct EnvelopeCase {
    const char* writer;
    Writer write;
    const char* argument;
    const char* expected;
};

// GoogleTest finds this through the type's namespace and prints the label instead of the raw bytes
// of the struct.
void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.writer; }

class EnvelopeTest : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeTest, WritesTheEnvelopeByteForByte) {
    const auto& c = GetParam();
    char* out = nullptr;
    c.write(out, c.argument);
    EXPECT_EQ(take(out), c.expected) << c.writer;
}

// Comparison is by text, so member order counts: BleDisc puts msg before body, ErrorPortDisc body
// before msg. In "\x01\xff\xc3" the first byte is a valid control character and is escaped, while
// the other two each become U+FFFD. A sequence cut short at the end gives one replacement, but the
// encoded surrogate \xed\xa0\x80 gives three. ErrorBLE embeds its argument as JSON only when the
// whole text is one value: " [1, 2]\r\n" becomes [1,2], while "1 2" stays a string.
const EnvelopeCase kEnvelopeCases[] = {
    {"SuccessText", ResponseTools::SuccessText, "abc", R"({"code":200,"msg":"","body":"abc"})"},
    {"SuccessText json body stays a string", ResponseTools::SuccessText, R"({"a":1})",
     R"({"code":200,"msg":"","body":"{\"a\":1}"})"},
    {"SuccessText null", ResponseTools::SuccessText, nullptr, R"({"code":200,"msg":"","body":""})"},
    {"BleDisc", ResponseTools::BleDisc, "x", R"({"code":202,"msg":"Channel not connected","body":"x"})"},
    {"ErrorPortDisc", ResponseTools::ErrorPortDisc, "The channel has disc",
     R"({"code":202,"body":"","msg":"The channel has disc"})"},
    {"ErrorDSP", ResponseTools::ErrorDSP, "01 02", R"({"code":300,"msg":"Dsp error","body":"01 02"})"},
    {"ErrorParams", ResponseTools::ErrorParams, nullptr, R"({"code":400,"msg":"request params has error","body":""})"},
    {"ErrorServices ignores its text", ResponseTools::ErrorServices, "ignored",
     R"({"code":500,"msg":"Services has error","body":""})"},
    {"ErrorPort", ResponseTools::ErrorPort, "The SerialPort Interrupt",
     R"({"code":700,"body":"","msg":"The SerialPort Interrupt"})"},
    {"Error", ResponseTools::Error, "x", R"({"code":9999,"body":"","msg":"x"})"},
    {"Error null", ResponseTools::Error, nullptr, R"({"code":9999,"body":"","msg":""})"},
    {"Error escapes", ResponseTools::Error, "a\"b\\c\n\x01", R"({"code":9999,"body":"","msg":"a\"b\\c\n\u0001"})"},
    {"Error keeps UTF-8", ResponseTools::Error, "\xe4\xb8\xad",
     "{\"code\":9999,\"body\":\"\",\"msg\":\"\xe4\xb8\xad\"}"},
    // Raw device bytes that are not UTF-8 become U+FFFD, so a strict reader can read the envelope.
    {"ErrorDSP replaces invalid bytes", ResponseTools::ErrorDSP, "\x01\xff\xc3",
     "{\"code\":300,\"msg\":\"Dsp error\",\"body\":\"\\u0001\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
    {"SuccessText cut sequence", ResponseTools::SuccessText, "a\xe4\xb8",
     "{\"code\":200,\"msg\":\"\",\"body\":\"a\xEF\xBF\xBD\"}"},
    {"ErrorBLE garbled line", ResponseTools::ErrorBLE, "OK\x80+CONN",
     "{\"code\":600,\"msg\":\"Ble handle error!!!\",\"body\":\"OK\xEF\xBF\xBD+CONN\"}"},
    {"ErrorBLE garbled JSON string", ResponseTools::ErrorBLE, "\"\xfe\"",
     "{\"code\":600,\"msg\":\"Ble handle error!!!\",\"body\":\"\xEF\xBF\xBD\"}"},
    {"Error garbled message", ResponseTools::Error, "\xed\xa0\x80",
     "{\"code\":9999,\"body\":\"\",\"msg\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
    {"ErrorBLE array with blanks", ResponseTools::ErrorBLE, " [1, 2]\r\n",
     R"({"code":600,"msg":"Ble handle error!!!","body":[1,2]})"},
    {"ErrorBLE plain text", ResponseTools::ErrorBLE, "OK+CONN",
     R"({"code":600,"msg":"Ble handle error!!!","body":"OK+CONN"})"},
    {"ErrorBLE empty", ResponseTools::ErrorBLE, "", R"({"code":600,"msg":"Ble handle error!!!","body":""})"},
    {"ErrorBLE null", ResponseTools::ErrorBLE, nullptr, R"({"code":600,"msg":"Ble handle error!!!","body":""})"},
    {"ErrorBLE two numbers", ResponseTools::ErrorBLE, "1 2",
     R"({"code":600,"msg":"Ble handle error!!!","body":"1 2"})"},
    // A number RapidJSON would read as infinity stays text.
    {"ErrorBLE number too large", ResponseTools::ErrorBLE, "455555555555555555555555555555555555555555555550074E272",
     R"({"code":600,"msg":"Ble handle error!!!","body":"455555555555555555555555555555555555555555555550074E272"})"},
    {"ErrorBLE quoted string", ResponseTools::ErrorBLE, "\"hi\"",
     R"({"code":600,"msg":"Ble handle error!!!","body":"hi"})"},
    {"ErrorBLE object", ResponseTools::ErrorBLE, R"({"b":1,"a":[true,null]})",
     R"({"code":600,"msg":"Ble handle error!!!","body":{"b":1,"a":[true,null]}})"},
};

// GoogleTest wants parameter names made of letters, digits and underscores, without duplicates.
// "SuccessText null" becomes SuccessText_null, so two labels that differ only in punctuation would
// collide.
std::string caseName(const ::testing::TestParamInfo<EnvelopeCase>& info) {
    std::string name;
    for (const char* c = info.param.writer; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllWriters, EnvelopeTest, ::testing::ValuesIn(kEnvelopeCases), caseName);

TEST(ResponseToolsTest, SuccessMovesTheValueIntoTheEnvelope) {
    rapidjson::Document doc;
    doc.Parse(R"({"curve":[1,2],"yMax":3})");
    rapidjson::Value& body = doc;
    char* out = nullptr;
    ResponseTools::Success(body, out);
    EXPECT_EQ(take(out), R"({"code":200,"msg":"","body":{"curve":[1,2],"yMax":3}})");
    // The value is moved, not copied, so the caller finds null in its place and can't use the body
    // after the call.
    EXPECT_TRUE(body.IsNull());
}

// RapidJSON's writer stops at NaN by default, which would leave half an envelope. The test wants
// an exception and an untouched out pointer, so the caller has nothing to free.
TEST(ResponseToolsTest, ValueThatJsonCannotHoldIsNeverCut) {
    rapidjson::Document doc;
    doc.SetObject();
    doc.AddMember("y", std::nan(""), doc.GetAllocator());
    rapidjson::Value& body = doc;
    char* out = nullptr;
    EXPECT_THROW(ResponseTools::Success(body, out), std::range_error);
    EXPECT_EQ(out, nullptr);
}

TEST(ResponseToolsTest, ToStringWritesCompactTextWithoutEnvelope) {
    rapidjson::Document doc;
    doc.Parse(R"( { "a" : [ 1 , 2 ] } )");
    char* out = nullptr;
    ResponseTools::toString(doc, out);
    EXPECT_EQ(take(out), R"({"a":[1,2]})");
}

TEST(ResponseToolsTest, OverwritesTheOutParameterWithoutFreeingIt) {
    // A local array was never allocated on the heap, so a writer that freed the old pointer would
    // break here. It follows that a caller who still owns a buffer in out has to free it before
    // the call.
    char sentinel[] = "old";
    char* out = sentinel;
    ResponseTools::Error(out, "x");
    EXPECT_NE(out, sentinel);
    EXPECT_STREQ(sentinel, "old");
    take(out);
}

// Empty and null text both give an allocated one-byte string, so the caller can read and free the
// result without testing for null.
TEST(ResponseBufferTest, CopyToBufferOfEmptyTextHoldsOneZeroByte) {
    char* out = nullptr;
    StringTools::copyToBuffer("", out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], '\0');
    std::free(out);
    // out still holds the freed address here, so the call must replace it without reading or
    // freeing it.
    StringTools::copyToBuffer(nullptr, out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], '\0');
    std::free(out);
}

TEST(ResponseBufferTest, CopyBytesKeepsZeroBytes) {
    // The zero at index 1 would end a copy that works on C strings, and the one at index 3 would
    // be lost as a terminator. The length is therefore passed in and the result compared with
    // memcmp.
    const unsigned char bytes[] = {0x01, 0x00, 0x02, 0x00};
    char* out = nullptr;
    StringTools::copyBytesToBuffer(bytes, out, 4);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::memcmp(out, bytes, 4), 0);
    std::free(out);
}

TEST(ResponseBufferTest, AllocBufferIsZeroFilled) {
    char* out = nullptr;
    StringTools::allocBuffer(out, 16);
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], '\0');
    std::free(out);
}

} // namespace
