#pragma once
#include "Standins/Dongle/Reply.h"
#include "Standins/Dongle/aid/EmulatedAid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Standins {

class DongleEmulator;

// What the Zuna aid does instead of a good answer.
enum class ZunaFault {
    None,
    Silence,
    Refuse,           // item and command replies with status 1; split write: refuse or do not confirm
    BadCrc,           // the good reply with a spoilt CRC
    ForeignReply,     // the reply of the neighbouring item, its CRC good
    SplitReply,       // the good reply in two writes
    CoalescedRecords, // full read, second dialect: all records in one write
    ShortImage,       // full read: the last byte left out
    DamagedImage,     // full read: a wrong check byte
    Unconfirmed,      // split write: a close refused with FE 01 E0 CRC EF (0xE0 in its data)
    ForeignEar,       // second dialect: the other ear's record comes first, with the opposite
                      // answer (a refusal for a frame, another image for a full read)
};

// The fault's name on the emulator's standard input ("silence", "foreign-ear" ...); None for
// an unknown name.
ZunaFault zunaFaultNamed(const std::string& name);
// The names, for the emulator's help.
std::string zunaFaultNames();

// A Zuna hearing aid behind the dongle, for one ear. It checks every frame and its CRC,
// keeps its configuration as the 3264-byte image (items written one by one land in it
// where the image has a place for them, the rest is kept per item) and answers:
//   item write FE N (80|i) data CRC EF        -> FE (80|i) 00 CRC EF
//   item read  FE 03 (C0|i) p b CRC EF        -> FE (80|i) data CRC EF (data as written)
//   command    FE 01 c CRC EF                  -> FE c 00 [info bytes for 0x0A] CRC EF
//   "dump params"                              -> the image and its 8-bit sum, in the second
//                                                 dialect as records of 128 bytes, 100 ms apart
//   "send params" 0C C0 sum, 3264 image bytes, "stop send"
//                                              -> FE 00 CRC EF, nothing, FE E0 CRC EF
// Refusals: FE A0 CRC EF for an announcement, FE 01 CRC EF for a close. In the Orvo frame
// format it answers device information ("Zuna" for DI0 0) and commands. Copies share one aid.
class ZunaAid {
public:
    static constexpr int everyReply = -1;
    static constexpr int anyItem = -1;
    static constexpr std::size_t imageBytes = 3264;
    static constexpr std::size_t recordBytes = 128;
    static constexpr std::chrono::milliseconds recordPace{100};

    explicit ZunaAid(int channel);

    int channel() const;
    void attach(DongleEmulator& emulator, AidCarrier carrier);

    // The bare reply to one received request (frame or text command), empty for none; a
    // full read answers the whole image at once.
    Bytes answer(const Bytes& request);

    // The fault applies to the next `replies` requests (for `item` alone, when given).
    void setFault(ZunaFault fault, int replies = everyReply, int item = anyItem);
    void setInfo(Bytes info);

    Bytes image() const;
    void setImage(Bytes image);
    // The data of an item read as the aid would answer it.
    Bytes itemData(int index, int program, int band) const;

    // Every request the aid took, in order, and the count of refused frames.
    std::vector<Bytes> requests() const;
    std::size_t refusedFrames() const;
    // Item writes received (identifier and data), in order.
    std::vector<Bytes> writtenItems() const;

    static std::uint8_t crc8(const std::uint8_t* bytes, std::size_t count);
    static Bytes replyFrame(std::uint8_t id, const Bytes& data);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace Standins
