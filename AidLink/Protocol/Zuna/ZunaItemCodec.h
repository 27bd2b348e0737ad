#pragma once
#include "Tools/Protocol/Utils/ZunaConf.h"

#include <cstdint>

namespace protocol {
namespace Zuna {

// One configuration item as the data bytes behind its identifier, and back. Program items
// name their program in the first data byte, the band item its band in the second.
class ZunaItemCodec {
public:
    static constexpr int maxPayloadBytes = 255;

    // Writes the payload (identifier 0x80 | index, then the data) into out
    // (maxPayloadBytes) and returns its length; -1 for an index without a row, or a program
    // or band that is not exchanged. Item 32 sets the program's extra word 6 to
    // word 5 - word 4 in the record.
    static int encode(stHearAidConfig& record, int index, int program, int band, std::uint8_t* out);

    // Stores the data bytes of an item reply (after its identifier) into the record; false
    // when they are too few for the item, or name another program or band than asked for.
    static bool decode(int index, int program, int band, const std::uint8_t* data, int length, stHearAidConfig& record);

    // The eight 16-bit words of a compressor band and the three pre-amplifier words, as the
    // item and the image both carry them.
    static void encodeBand(const stWdrcBand& band, std::uint8_t* out);
    static void decodeBand(const std::uint8_t* in, stWdrcBand& band);
    static void encodePreamps(const stProgramConfig& program, std::uint8_t* out);
    static void decodePreamps(const std::uint8_t* in, stProgramConfig& program);

    // The extra words that no "cfg" key carries (words 1-6 after the afc fields): float,
    // float, int, float, float, float.
    static float extraFloat(const stProgramConfig& program, int word);
    static void setExtraFloat(stProgramConfig& program, int word, float value);
};

} // namespace Zuna
} // namespace protocol
