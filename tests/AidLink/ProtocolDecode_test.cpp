// How the protocol objects judge reply bytes and what they answer.
#include "AidLink/Protocol/ProtocolUpload.h"
#include "ProtocolTestSupport.h"

#include <stdexcept>

namespace {

using namespace protocol;
using ProtocolTest::Bytes;
using ProtocolTest::Decoded;
using ProtocolTest::hex;
using ProtocolTest::ProtocolFixture;

// Feeds reply bytes to protocol objects made from JSON requests and checks the result code and the
// text each one gives back. Reads, writes and control commands are judged against the request last
// built, so sent() has to build the frame before decode() sees a reply; a factory that has built
// none accepts nothing. Upload decoders come from createUploadFactory() and need no request first.
// The table covers single replies, and the tests after it cover partial data, block sizes, device
// text and uploads. This marker is the expected text wherever a reply must leave the output alone,
// which sets it apart from an empty answer.
constexpr const char* kUntouched = "<untouched>";

class ProtocolDecode : public ProtocolFixture {
protected:
    // A factory for the request whose frame has been built, as after the data command's write.
    std::unique_ptr<ProtocolChipFactory> sent(const std::string& request) {
        // EXPECT is used here because the ASSERT macros return without a value and so work only in
        // void functions. The null test below then keeps a failed creation from being
        // dereferenced.
        auto factory = factoryFor(request);
        EXPECT_TRUE(factory) << request;
        if (factory) {
            // Building the frame is not just a check: it gives the object the request that replies
            // are compared with. Without it a perfect reply is judged 1, as
            // NothingAskedNothingAnswered shows.
            EXPECT_FALSE(requestFrame(*factory).empty()) << request;
        }
        return factory;
    }
};

// One row: a request, the bytes that come back, and the verdict expected.
struct Judged {
    const char* request;
    const char* reply;
    // 0 completes the request, 1 means keep reading and 2 is an error reported by the device. The
    // rest are framing faults: 3 bad head, 4 too short, 5 bad end or bytes behind it, 6 bad
    // checksum.
    int result;
    // An empty text is a real answer, given by acknowledgements; kUntouched means nothing was
    // answered.
    const char* answer;
};

// A reply is 00 FE 68, a control byte, a length, the payload, a checksum and 16. The checksum adds
// the bytes from 68 to the end of the payload, modulo 256: for 68 91 03 00 04 02 the sum is 0x102,
// so 02. The reply control byte is the request's plus 0x80 (11 gives 91, 14 gives 94, 1C gives
// 9C), and a further 0x40 marks a device error, as in D1 and D4.
const Judged kJudged[] = {
    // The device reports a DSP error for the item asked.
    {R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":3})", "00 FE 68 D1 02 00 03 3E 16", 2, kUntouched},
    // A read's own control byte: not a reply.
    {R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":3})", "00 FE 68 11 02 00 03 7E 16", 1, kUntouched},
    // Too short, bad head, bad end, bad checksum, bytes behind the end.
    {R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":4})", "00 FE 68 91 03 00", 4, kUntouched},
    {R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":4})", "00 FF 68 91 03 00 04 02 02 16", 3, kUntouched},
    {R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":4})", "00 FE 68 91 03 00 04 02 02 17", 5, kUntouched},
    {R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":4})", "00 FE 68 91 03 00 04 02 03 16", 6, kUntouched},
    {R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":4})", "00 FE 68 91 03 00 04 02 02 16 00", 5, kUntouched},
    {R"({"chipType":0,"protocolType":0,"DI0":0,"DI1":4})", "00 FE 68 91 03 00 04 02 02 16", 0, R"({"mode":2})"},
    // Mode selection: one level, all of them, and the mode report answering the read.
    {R"({"chipType":2,"protocolType":0,"DI0":3,"DI1":4})", "00 FE 68 91 03 03 04 07 0A 16", 0, R"({"modeLevel":7})"},
    {R"({"chipType":2,"protocolType":0,"DI0":"FF","DI1":4})", "00 FE 68 91 07 FF 04 02 0A 0B 0C 0D 33 16", 0,
     R"({"mode":2,"modeLevel":[10,11,12,13]})"},
    {R"({"chipType":2,"protocolType":0,"DI0":"FF","DI1":4})", "00 FE 68 9F 05 02 0A 0B 0C 0D 3C 16", 0,
     R"({"mode":2,"modeLevel":[10,11,12,13]})"},
    // A payload without the value asked for: keep reading.
    {R"({"chipType":2,"protocolType":0,"DI0":"FF","DI1":4})", "00 FE 68 91 03 FF 04 02 01 16", 1, kUntouched},
    {R"({"chipType":2,"protocolType":0,"DI0":0,"DI1":4})", "00 FE 68 91 02 00 04 FF 16", 1, kUntouched},
    // The answer to another item, or an acknowledgement, does not complete a read.
    {R"({"chipType":2,"protocolType":0,"DI0":1,"DI1":4})", "00 FE 68 91 03 02 04 07 09 16", 1, kUntouched},
    {R"({"chipType":2,"protocolType":0,"DI0":1,"DI1":4})", "00 FE 68 94 02 01 04 03 16", 1, kUntouched},
    {R"({"chipType":2,"protocolType":0,"DI0":1,"DI1":4})", "00 FE 68 D1 02 02 04 41 16", 1, kUntouched},
    // Ear and device information.
    {R"({"chipType":2,"protocolType":0,"DI0":"80","DI1":5})", "00 FE 68 91 03 80 05 01 82 16", 0, R"({"ear":1})"},
    {R"({"chipType":0,"protocolType":0,"DI0":"22","DI1":8})", "00 FE 68 91 06 22 08 56 31 2E 32 10 16", 0,
     R"({"AidRomVersion":"V1.2"})"},
    {R"({"chipType":1,"protocolType":0,"DI0":0,"DI1":8})", "00 FE 68 91 05 00 08 5A 4E 00 AE 16", 0,
     R"({"Series":"ZN"})"},
    // Acknowledgements of a control command and of a write.
    {R"({"chipType":0,"protocolType":1,"DI0":"C3","DI1":0})", "00 FE 68 9C 02 C3 00 C9 16", 0, ""},
    {R"({"chipType":0,"protocolType":1,"DI0":"C3","DI1":0})", "00 FE 68 9C 02 C2 00 C8 16", 1, kUntouched},
    {R"({"chipType":2,"protocolType":4,"DI0":"80","DI1":5,"ear":0})", "00 FE 68 94 02 80 05 83 16", 0, ""},
    {R"({"chipType":2,"protocolType":4,"DI0":"80","DI1":5,"ear":0})", "00 FE 68 D4 02 80 05 C3 16", 2, kUntouched},
    // A block read of a family without a bit layout answers nothing.
    {R"({"chipType":1,"protocolType":0,"DI0":0,"DI1":3})", "00 FE 68 91 04 00 03 01 02 03 16", 0, ""},
};

class ProtocolJudges : public ProtocolDecode, public ::testing::WithParamInterface<Judged> {};

// Each row gets a new factory, so no verdict depends on an earlier row.
TEST_P(ProtocolJudges, ReplyIsJudgedAgainstTheRequestSent) {
    const Judged& judged = GetParam();
    const auto factory = sent(judged.request);
    ASSERT_TRUE(factory);
    Bytes reply = hex(judged.reply);
    // Checksums in the table are written by hand: a reply meant to pass must pass its checks.
    if (judged.result == 0 || judged.result == 1 || judged.result == 2) {
        // Index 3 is the control byte, and the payload runs from index 5, behind the length, up to
        // the checksum and end byte. Rebuilding the reply from these two parts catches a wrong
        // length or checksum in a row, which would otherwise test the framing instead of the case
        // meant. Rows expecting 3 to 6 are broken on purpose and skip this.
        const Bytes rebuilt = DspReply::replyBytes(reply[3], Bytes(reply.begin() + 5, reply.end() - 2));
        ASSERT_EQ(ProtocolTest::hexOf(rebuilt), ProtocolTest::hexOf(reply)) << judged.reply;
    }
    const Decoded decoded = decode(*factory, reply);
    // The request and reply are printed because the generated test name holds only the row's
    // index.
    EXPECT_EQ(decoded.result, judged.result) << judged.request << " <- " << judged.reply;
    EXPECT_EQ(decoded.text, judged.answer) << judged.request << " <- " << judged.reply;
}

INSTANTIATE_TEST_SUITE_P(Protocol, ProtocolJudges, ::testing::ValuesIn(kJudged));

TEST_F(ProtocolDecode, ReplyArrivingInPiecesPassesOnceComplete) {
    const auto factory = sent(R"({"chipType":2,"protocolType":0,"DI0":"80","DI1":5})");
    const Bytes whole = reply(0x91, 0x80, 0x05, {0x01});
    // Every proper prefix goes through the same object, so this also shows that failed attempts
    // leave the request pending and do not spoil the complete reply that follows.
    for (std::size_t n = 1; n < whole.size(); ++n)
        EXPECT_NE(decode(*factory, Bytes(whole.begin(), whole.begin() + static_cast<long>(n))).result, 0) << n;
    EXPECT_EQ(decode(*factory, whole).text, R"({"ear":1})");
}

TEST_F(ProtocolDecode, NothingAskedNothingAnswered) {
    // Made by factoryFor() and not sent(): no frame has been built, so the object has no item to
    // match, though the reply fits the request's DI0 and DI1.
    const auto factory = factoryFor(R"({"chipType":2,"protocolType":0,"DI0":"80","DI1":5})");
    ASSERT_TRUE(factory);
    EXPECT_EQ(decode(*factory, reply(0x91, 0x80, 0x05, {0x01})).result, 1);
}

TEST_F(ProtocolDecode, BlockOfTheWrongSizeKeepsTheReadWaiting) {
    const auto orvo = sent(R"({"chipType":0,"protocolType":0,"DI0":2,"DI1":3})");
    // An Orvo settings block is 12 bytes, so 11 is one short; 56 is the size of a Kesta settings
    // block. Both arrive in well-formed frames, so the length of the data alone turns them down.
    EXPECT_EQ(decode(*orvo, reply(0x91, 0x02, 0x03, Bytes(11, 0x11))).result, 1);
    EXPECT_EQ(decode(*orvo, reply(0x91, 0x02, 0x03, Bytes(56, 0x11))).result, 1);
    EXPECT_EQ(decode(*orvo, reply(0x91, 0x02, 0x03, Bytes(12, 0x11))).result, 0);
    const auto kesta = sent(R"({"chipType":2,"protocolType":0,"DI0":6,"DI1":3})");
    // Item 6 is the Kesta global block of 12 bytes; 9 is the size of the Orvo one. A result of 1
    // keeps the read open for a block that fits.
    EXPECT_EQ(decode(*kesta, reply(0x91, 0x06, 0x03, Bytes(9, 0x11))).result, 1);
    EXPECT_EQ(decode(*kesta, reply(0x91, 0x06, 0x03, Bytes(12, 0x11))).result, 0);
}

TEST_F(ProtocolDecode, DeviceTextStaysUtf8AndBrokenTextThrows) {
    const auto factory = sent(R"({"chipType":2,"protocolType":0,"DI0":1,"DI1":8})");
    const std::string model = "\xE5\x8A\xA9\xE5\x90\xAC"; // two CJK characters in UTF-8
    EXPECT_EQ(decode(*factory, reply(0x91, 0x01, 0x08, Bytes(model.begin(), model.end()))).text,
              "{\"Model\":\"" + model + "\"}");
    char* text = nullptr;
    // E5 opens a three-byte UTF-8 sequence, and the data ends after two of its bytes.
    const Bytes broken = reply(0x91, 0x01, 0x08, {0xE5, 0x8A});
    // responseHandle() is called directly so that the exception and the output pointer can both be
    // seen. The pointer has to stay null, as no text was produced before the throw.
    EXPECT_THROW(factory->responseHandle(broken.data(), static_cast<int>(broken.size()), text, 0), std::range_error);
    EXPECT_EQ(text, nullptr);
}

TEST_F(ProtocolDecode, DeviceTextEndsAtItsFirstZeroByte) {
    // DI0 given as text is hexadecimal, so "10" asks for item 0x10, the one the reply below
    // carries.
    const auto factory = sent(R"({"chipType":0,"protocolType":0,"DI0":"10","DI1":8})");
    EXPECT_EQ(decode(*factory, reply(0x91, 0x10, 0x08, {'B', 'M', 0x00, 'X'})).text, R"({"BlueModel":"BM"})");
}

TEST_F(ProtocolDecode, UploadDecoderTakesWholeModeReportsOnly) {
    const auto factory = ProtocolChipFactory::createUploadFactory(0);
    ASSERT_TRUE(factory);
    const Bytes report = hex("00 FE 68 9F 05 02 0A 0B 0C 0D 3C 16");
    ASSERT_EQ(report.size(), static_cast<std::size_t>(ProtocolUpload::recordBytes));
    // The length byte 05 calls for 12 bytes in all, so 11 of them are too short, not a different
    // kind of record.
    EXPECT_EQ(decode(*factory, Bytes(report.begin(), report.begin() + 11)).result, 4);
    EXPECT_EQ(decode(*factory, reply(0x91, 0x00, 0x04, {0x02})).result, 1);
    // Its checksum is right, but the payload holds the mode and three levels where a report needs
    // four.
    EXPECT_EQ(decode(*factory, hex("00 FE 68 9F 04 02 0A 0B 0C 2E 16")).result, 1);
    // DF is the report's control byte 9F with the error bit 0x40 added. For an upload this gives
    // 1, not the 2 a read or write gets, since no request is waiting to fail.
    EXPECT_EQ(decode(*factory, hex("00 FE 68 DF 05 02 0A 0B 0C 0D 7C 16")).result, 1);
    const Decoded decoded = decode(*factory, report);
    EXPECT_EQ(decoded.result, 0);
    // An upload wraps the values in data and busiType, while a read answered by the same report
    // returns the bare object.
    EXPECT_EQ(decoded.text, R"({"data":{"mode":2,"modeLevel":[10,11,12,13]},"busiType":"Data"})");
}

TEST_F(ProtocolDecode, ZunaUploadFactoryDecodesNothing) {
    const auto factory = ProtocolChipFactory::createUploadFactory(1);
    ASSERT_TRUE(factory);
    // The same bytes make a complete report for chip type 0. Here the factory has no protocol
    // object, so the result is 1 and the text is empty.
    const Decoded decoded = decode(*factory, hex("00 FE 68 9F 05 02 0A 0B 0C 0D 3C 16"));
    EXPECT_EQ(decoded.result, 1);
    EXPECT_EQ(decoded.text, "");
}

} // namespace
