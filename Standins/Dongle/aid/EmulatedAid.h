#pragma once
#include "Standins/Dongle/Reply.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Standins {

class DongleEmulator;

enum class AidFamily { Orvo, Kesta };

// How frames reach the aid: bare (first dialect and the wired mode) or inside the second
// dialect's "AT+DATA<ch>:<len>:" records, answered "OK+DATA<ch>:<len>:" ("AT+PCDA" alike).
enum class AidCarrier { BareFrames, SecondDialect };

// What the aid does instead of a good answer.
enum class AidFault {
    None,
    DspError,      // a 0xD_ reply for the request's item
    WrongChecksum, // the good answer with a spoilt checksum
    StaleReply,    // the previous good answer again (silence when there was none)
    ForeignReply,  // an answer naming another item, with a good checksum
    Silence,
    SplitReply, // the good answer in two writes, splitDelay apart
};

// An Orvo or Kesta hearing aid behind the dongle, for one ear. It answers every request
// frame that passes its checks (head, length, checksum, end byte) and ignores the rest;
// written blocks are kept per slot (trial slots 0x80 + n are slot n) and read back. Only a
// good answer (or a split one) carries out a write. Copies share one aid.
class EmulatedAid {
public:
    static constexpr int everyReply = -1;
    static constexpr std::chrono::milliseconds defaultSplitDelay{100};

    EmulatedAid(AidFamily family, int channel); // channel: the ear digit 0-9 of the second dialect

    AidFamily family() const;
    int channel() const;

    // Adds the aid's framer and rule to the emulator; they keep the aid alive. In the bare
    // carrier the newest attached aid answers every frame.
    void attach(DongleEmulator& emulator, AidCarrier carrier);

    // The bare reply to one request frame, as the aid sends it; empty for no answer.
    Bytes answer(const Bytes& frame);

    // The fault applies to the next `replies` well-formed requests, then the aid is good again.
    void setFault(AidFault fault, int replies = everyReply);
    AidFault fault() const;
    void setSplitDelay(std::chrono::milliseconds delay);

    // Block slots: the mode slots from 0, then the global block. Wrong slot or size: throws
    // std::invalid_argument.
    int modeSlots() const;
    int globalSlot() const;
    std::size_t blockBytes(int slot) const;
    Bytes block(int slot) const;
    void setBlock(int slot, Bytes payload);

    void setMode(std::uint8_t mode, std::array<std::uint8_t, 4> levels);
    std::uint8_t mode() const;
    std::array<std::uint8_t, 4> levels() const;
    void setEar(std::uint8_t ear);
    std::uint8_t ear() const;
    // A text for a device-information item (DI0 of that list); throws std::invalid_argument
    // for another DI0 or a text too long for one frame.
    void setDeviceInfo(std::uint8_t DI0, std::string text);

    // The unsolicited mode report (00 FE 68 9F 05 mode levels CS 16), bare and as the second
    // dialect's upload record.
    Bytes modeReport() const;
    Bytes uploadRecord() const;

    // Every well-formed request frame received, in order, and the count of refused ones.
    std::vector<Bytes> requests() const;
    std::size_t refusedFrames() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace Standins
