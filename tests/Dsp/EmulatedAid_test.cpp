#include "AidLink/Protocol/Dsp/DspFrame.h"
#include "AidLink/Protocol/Dsp/DspReply.h"
#include "Standins/Dongle/DongleEmulator.h"
#include "Standins/Dongle/aid/EmulatedAid.h"
#include "Standins/Dongle/aid/SecondDialectRecord.h"

#include "DspTestSupport.h"
#include "tests/Standins/SlavePort.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace DspTest {
namespace {

using protocol::DspFrame;
using protocol::DspReply;
using protocol::FrameRecord;
using protocol::ReplyItem;
using Standins::AidCarrier;
using Standins::AidFamily;
using Standins::AidFault;
using Standins::DongleEmulator;
using Standins::EmulatedAid;
using Standins::SecondDialectRecord;
using StandinsTest::SlavePort;
namespace DspResult = protocol::DspResult;

Bytes readFrame(std::uint8_t DI0, std::uint8_t DI1) { return DspFrame::frameBytes(DspFrame::readRequest(DI0, DI1)); }

Bytes writeFrame(std::uint8_t DI0, std::uint8_t DI1, const Bytes& payload) {
    return DspFrame::frameBytes(DspFrame::writeRequest(DI0, DI1, payload.data(), static_cast<int>(payload.size())));
}

Bytes pattern(std::size_t size, std::uint8_t first) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(first + i);
    return out;
}

Bytes wrapped(std::string_view prefix, int channel, const Bytes& frame) {
    return SecondDialectRecord::wrap(prefix, channel, frame);
}

// The aid behind the dongle, the host at the slave end of the pty.
class AidOverPty : public ::testing::Test {
protected:
    void attach(EmulatedAid& aid, AidCarrier carrier) { aid.attach(emulator, carrier); }
    void openPort() { port = std::make_unique<SlavePort>(emulator.devicePath()); }

    // Writes bytes as one burst and waits until the emulator has cut it: whatever the aid
    // does with it happens before it reads anything sent later.
    void send(const Bytes& bytes) {
        const std::size_t before = emulator.bursts().size();
        port->write(bytes);
        ASSERT_TRUE(emulator.waitForBursts(before + 1, StandinsTest::patience));
    }

    // One bare reply: lead, FE, 68, control, L, then L data bytes, checksum and end.
    Bytes readReply() {
        Bytes reply = port->read(5);
        if (reply.size() == 5) {
            const Bytes rest = port->read(reply[4] + 2u);
            reply.insert(reply.end(), rest.begin(), rest.end());
        }
        return reply;
    }

    // One second-dialect record: the head up to its second ":" and the body behind it.
    std::string readRecordHead() {
        std::string head;
        int colons = 0;
        while (colons < 2) {
            const std::string more = port->readText(1);
            if (more.empty()) return head + "<cut>";
            head += more;
            colons += more == ":" ? 1 : 0;
        }
        return head;
    }

    Bytes exchange(const Bytes& frame) {
        send(frame);
        return readReply();
    }

    DongleEmulator emulator{"Aid Test Dongle"};
    std::unique_ptr<SlavePort> port;
};

TEST_F(AidOverPty, OrvoBlocksAreStoredPerSlotAndReadBack) {
    EmulatedAid aid(AidFamily::Orvo, 0);
    attach(aid, AidCarrier::BareFrames);
    openPort();
    const Bytes mode = pattern(12, 0x20);
    const Bytes global = pattern(9, 0x40);

    EXPECT_EQ(hexOf(exchange(writeFrame(0x02, 0x03, mode))), hexOf(DspReply::replyBytes(0x94, {0x02, 0x03})));
    EXPECT_EQ(hexOf(exchange(writeFrame(0x05, 0x03, global))), hexOf(DspReply::replyBytes(0x94, {0x05, 0x03})));
    Bytes expected{0x02, 0x03};
    expected.insert(expected.end(), mode.begin(), mode.end());
    EXPECT_EQ(hexOf(exchange(readFrame(0x02, 0x03))), hexOf(DspReply::replyBytes(0x91, expected)));
    EXPECT_EQ(hexOf(aid.block(5)), hexOf(global));
    EXPECT_EQ(hexOf(aid.block(0)), hexOf(Bytes(12, 0)));

    // A trial write lands in its slot; a block of the wrong size or a slot past the global is refused.
    exchange(writeFrame(0x83, 0x03, mode));
    EXPECT_EQ(hexOf(aid.block(3)), hexOf(mode));
    EXPECT_EQ(hexOf(exchange(writeFrame(0x01, 0x03, global))), hexOf(DspReply::replyBytes(0xD4, {0x01, 0x03})));
    EXPECT_EQ(hexOf(exchange(readFrame(0x06, 0x03))), hexOf(DspReply::replyBytes(0xD1, {0x06, 0x03})));
    EXPECT_EQ(hexOf(aid.block(1)), hexOf(Bytes(12, 0)));
    EXPECT_EQ(aid.requests().size(), 6u);
}

TEST_F(AidOverPty, KestaAnswersItsOtherItems) {
    EmulatedAid aid(AidFamily::Kesta, 1);
    attach(aid, AidCarrier::BareFrames);
    openPort();
    aid.setMode(2, {10, 11, 12, 13});
    aid.setDeviceInfo(0x22, "R7");

    EXPECT_EQ(hexOf(exchange(writeFrame(0x80, 0x05, {1}))), hexOf(DspReply::replyBytes(0x94, {0x80, 0x05})));
    EXPECT_EQ(aid.ear(), 1);
    EXPECT_EQ(hexOf(exchange(readFrame(0x80, 0x05))), hexOf(DspReply::replyBytes(0x91, {0x80, 0x05, 1})));
    EXPECT_EQ(hexOf(exchange(readFrame(0xFF, 0x04))),
              hexOf(DspReply::replyBytes(0x91, {0xFF, 0x04, 2, 10, 11, 12, 13})));
    EXPECT_EQ(hexOf(exchange(readFrame(0x03, 0x04))), hexOf(DspReply::replyBytes(0x91, {0x03, 0x04, 12})));
    EXPECT_EQ(hexOf(exchange(readFrame(0x22, 0x08))), hexOf(DspReply::replyBytes(0x91, {0x22, 0x08, 'R', '7'})));
    EXPECT_EQ(hexOf(exchange(DspFrame::frameBytes(DspFrame::commandRequest(0xC3, 0x00)))),
              hexOf(DspReply::replyBytes(0x9C, {0xC3, 0x00})));
    // Items the aid does not have, and configuration bytes aimed at a device-information item.
    EXPECT_EQ(hexOf(exchange(readFrame(0x07, 0x08))), hexOf(DspReply::replyBytes(0xD1, {0x07, 0x08})));
    EXPECT_EQ(hexOf(exchange(writeFrame(0x00, 0x08, pattern(56, 0)))), hexOf(DspReply::replyBytes(0xD4, {0x00, 0x08})));
    EXPECT_EQ(hexOf(exchange(DspFrame::frameBytes(DspFrame::commandRequest(0x07, 0x00)))),
              hexOf(DspReply::replyBytes(0xDC, {0x07, 0x00})));

    const Bytes block = pattern(56, 1);
    exchange(writeFrame(0x05, 0x03, block));
    const Bytes reply = exchange(readFrame(0x05, 0x03));
    ReplyItem item;
    ASSERT_EQ(decodeFor(DspFrame::readRequest(0x05, 0x03), reply, item), DspResult::Good);
    EXPECT_EQ(hexOf(Bytes(item.payload(), item.payload() + item.payloadLength())), hexOf(block));
}

TEST_F(AidOverPty, OrvoHasNoEarItem) {
    EmulatedAid aid(AidFamily::Orvo, 0);
    attach(aid, AidCarrier::BareFrames);
    openPort();
    EXPECT_EQ(hexOf(exchange(readFrame(0x80, 0x05))), hexOf(DspReply::replyBytes(0xD1, {0x80, 0x05})));
    EXPECT_EQ(hexOf(exchange(writeFrame(0x80, 0x05, {1}))), hexOf(DspReply::replyBytes(0xD4, {0x80, 0x05})));
}

TEST_F(AidOverPty, BrokenFramesGetNoAnswer) {
    EmulatedAid aid(AidFamily::Orvo, 0);
    attach(aid, AidCarrier::BareFrames);
    openPort();
    const Bytes frames[] = {
        hex("FE 68 14 0E 02 03 00 00 00 00 00 00 00 00 00 00 00 00 00 16"), // checksum
        hex("FE 68 11 02 05 03 83 17"),                                     // end byte
        hex("FE 68 11 02 05 03 83"),                                        // one byte short
    };
    for (const Bytes& frame : frames)
        send(frame);
    // The first answer to arrive is the next good request's.
    EXPECT_EQ(hexOf(exchange(readFrame(0x05, 0x03))),
              hexOf(DspReply::replyBytes(0x91, {0x05, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(aid.refusedFrames(), 3u);
    EXPECT_EQ(aid.requests().size(), 1u);
}

TEST_F(AidOverPty, SecondDialectWrapsFramesPerEar) {
    EmulatedAid left(AidFamily::Kesta, 0);
    EmulatedAid right(AidFamily::Kesta, 1);
    attach(left, AidCarrier::SecondDialect);
    attach(right, AidCarrier::SecondDialect);
    openPort();
    right.setBlock(6, pattern(12, 0x60));
    left.setEar(1);

    send(wrapped("AT+DATA", 1, readFrame(0x06, 0x03)));
    EXPECT_EQ(readRecordHead(), "OK+DATA1:21:");
    Bytes expected{0x06, 0x03};
    const Bytes global = pattern(12, 0x60);
    expected.insert(expected.end(), global.begin(), global.end());
    EXPECT_EQ(hexOf(port->read(21)), hexOf(DspReply::replyBytes(0x91, expected)));

    // The reply mirrors the request's prefix.
    send(wrapped("AT+PCDA", 0, readFrame(0x80, 0x05)));
    EXPECT_EQ(readRecordHead(), "OK+PCDA0:10:");
    EXPECT_EQ(hexOf(port->read(10)), hexOf(DspReply::replyBytes(0x91, {0x80, 0x05, 1})));

    // A Kesta mode block: 65 reply bytes.
    send(wrapped("AT+DATA", 0, readFrame(0x00, 0x03)));
    EXPECT_EQ(readRecordHead(), "OK+DATA0:65:");
    EXPECT_EQ(port->read(65).size(), 65u);
}

TEST_F(AidOverPty, SecondDialectRecordsThatDoNotFitAreIgnored) {
    EmulatedAid aid(AidFamily::Orvo, 0);
    attach(aid, AidCarrier::SecondDialect);
    openPort();
    const Bytes frame = readFrame(0x05, 0x03);
    send(wrapped("AT+DATA", 1, frame)); // the other ear: nobody there
    Bytes longer = Standins::bytesOf("AT+DATA0:9:");
    longer.insert(longer.end(), frame.begin(), frame.end());
    send(longer); // one byte short of its length
    Bytes leadingZero = Standins::bytesOf("AT+DATA0:08:");
    leadingZero.insert(leadingZero.end(), frame.begin(), frame.end());
    send(leadingZero);
    send(wrapped("AT+DATA", 0, hex("FE 68 11 02 05 03 84 16"))); // checksum

    send(wrapped("AT+DATA", 0, frame));
    EXPECT_EQ(readRecordHead(), "OK+DATA0:18:");
    EXPECT_EQ(port->read(18).size(), 18u);
    EXPECT_EQ(aid.refusedFrames(), 3u);
    EXPECT_EQ(aid.requests().size(), 1u);
}

TEST_F(AidOverPty, UploadRecordIsAModeReport) {
    EmulatedAid aid(AidFamily::Kesta, 1);
    aid.setMode(2, {10, 11, 12, 13});
    attach(aid, AidCarrier::SecondDialect);
    openPort();
    emulator.inject(aid.uploadRecord());
    EXPECT_EQ(readRecordHead(), "OK+DATA1:12:");
    EXPECT_EQ(hexOf(port->read(12)), "00 FE 68 9F 05 02 0A 0B 0C 0D 3C 16");
}

struct FaultCase {
    const char* name;
    AidFault fault;
    int result; // what the host's check makes of the answer
};

class AidFaults : public AidOverPty, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(AidFaults, SpoilOneAnswerThenHeal) {
    EmulatedAid aid(AidFamily::Orvo, 0);
    attach(aid, AidCarrier::BareFrames);
    openPort();
    aid.setBlock(1, pattern(12, 0x10));
    aid.setBlock(2, pattern(12, 0x30));
    const FrameRecord first = DspFrame::readRequest(0x01, 0x03);
    const FrameRecord second = DspFrame::readRequest(0x02, 0x03);
    ReplyItem item;
    ASSERT_EQ(decodeFor(first, exchange(DspFrame::frameBytes(first)), item), DspResult::Good);

    aid.setFault(GetParam().fault, 1);
    EXPECT_EQ(decodeFor(second, exchange(DspFrame::frameBytes(second)), item), GetParam().result);
    EXPECT_EQ(aid.fault(), AidFault::None);
    ASSERT_EQ(decodeFor(second, exchange(DspFrame::frameBytes(second)), item), DspResult::Good);
    EXPECT_EQ(item.payload()[0], 0x30);
}

INSTANTIATE_TEST_SUITE_P(Dsp, AidFaults,
                         ::testing::Values(FaultCase{"DspError", AidFault::DspError, DspResult::DspError},
                                           FaultCase{"WrongChecksum", AidFault::WrongChecksum, DspResult::BadChecksum},
                                           FaultCase{"StaleReply", AidFault::StaleReply, DspResult::Unexpected},
                                           FaultCase{"ForeignReply", AidFault::ForeignReply, DspResult::Unexpected},
                                           FaultCase{"SplitReply", AidFault::SplitReply, DspResult::Good}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(AidOverPty, SilenceAnswersNothing) {
    EmulatedAid aid(AidFamily::Orvo, 0);
    attach(aid, AidCarrier::BareFrames);
    openPort();
    aid.setFault(AidFault::Silence, 2);
    send(readFrame(0x01, 0x03));
    send(writeFrame(0x01, 0x03, pattern(12, 1)));
    EXPECT_EQ(hexOf(exchange(readFrame(0x05, 0x03))),
              hexOf(DspReply::replyBytes(0x91, {0x05, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(hexOf(aid.block(1)), hexOf(Bytes(12, 0))); // a write answered by silence was not carried out
    EXPECT_EQ(aid.requests().size(), 3u);
}

TEST_F(AidOverPty, SplitReplyComesInTwoWrites) {
    EmulatedAid aid(AidFamily::Kesta, 0);
    attach(aid, AidCarrier::SecondDialect);
    openPort();
    aid.setSplitDelay(std::chrono::milliseconds(20));
    aid.setFault(AidFault::SplitReply);
    const std::size_t before = emulator.sent().size();
    send(wrapped("AT+DATA", 0, readFrame(0x06, 0x03)));
    ASSERT_TRUE(emulator.waitForSent(before + 2, StandinsTest::patience));
    const auto sent = emulator.sent();
    Bytes record = sent[before].bytes;
    record.insert(record.end(), sent[before + 1].bytes.begin(), sent[before + 1].bytes.end());
    EXPECT_LT(sent[before].bytes.size(), record.size());
    EXPECT_EQ(record,
              wrapped("OK+DATA", 0, DspReply::replyBytes(0x91, {0x06, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
}

TEST_F(AidOverPty, FaultyAnswersCarryOutNoWrite) {
    EmulatedAid aid(AidFamily::Orvo, 0);
    attach(aid, AidCarrier::BareFrames);
    openPort();
    const FrameRecord write = DspFrame::writeRequest(0x02, 0x03, pattern(12, 1).data(), 12);
    ReplyItem item;
    for (AidFault fault : {AidFault::DspError, AidFault::WrongChecksum, AidFault::ForeignReply}) {
        aid.setFault(fault, 1);
        EXPECT_NE(decodeFor(write, exchange(DspFrame::frameBytes(write)), item), DspResult::Good);
        EXPECT_EQ(hexOf(aid.block(2)), hexOf(Bytes(12, 0)));
    }
    EXPECT_EQ(decodeFor(write, exchange(DspFrame::frameBytes(write)), item), DspResult::Good);
    EXPECT_EQ(hexOf(aid.block(2)), hexOf(pattern(12, 1)));
}

} // namespace
} // namespace DspTest
