#pragma once
#include "Tools/Protocol/Utils/ZunaConf.h"

#include <cstdint>

namespace protocol {
namespace Zuna {

// The 3264-byte configuration image of a Zuna aid: a 656-byte header, then programs 0-3
// in blocks of 652 bytes.
class ZunaImageCodec {
public:
    static constexpr int imageBytes = 3264;
    static constexpr int headerBytes = 656;
    static constexpr int programBlockBytes = 652;
    static constexpr int programBlocks = kExchangedPrograms;

    // Fills the image from the record (bytes without a field stay 0) and writes the
    // quantised denoise alpha and beta back into the record.
    static void pack(stHearAidConfig& record, std::uint8_t* image);
    // Zero-fills the record, then sets the fields that the image carries.
    static void decode(stHearAidConfig& record, const std::uint8_t* image);
    // The 8-bit sum of the image bytes.
    static std::uint8_t sum8(const std::uint8_t* image);
};

} // namespace Zuna
} // namespace protocol
