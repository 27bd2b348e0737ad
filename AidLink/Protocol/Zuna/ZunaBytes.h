#pragma once
#include <cstdint>
#include <cstring>

namespace protocol {
namespace Zuna {

// Little-endian reads and writes of the words in Zuna frames and images.
struct ZunaBytes {
    static void put16(std::uint8_t* at, std::int32_t value) {
        at[0] = static_cast<std::uint8_t>(value & 0xFF);
        at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    }
    static void put32(std::uint8_t* at, std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFF);
    }
    static void putFloat(std::uint8_t* at, float value) { put32(at, floatBits(value)); }

    static std::int16_t get16(const std::uint8_t* at) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
    }
    static std::uint16_t getU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }
    static std::int32_t get32(const std::uint8_t* at) {
        std::uint32_t bits = 0;
        for (int i = 3; i >= 0; --i)
            bits = (bits << 8) | at[i];
        return static_cast<std::int32_t>(bits);
    }
    static float getFloat(const std::uint8_t* at) { return bitsFloat(get32(at)); }

    static std::int32_t floatBits(float value) {
        std::int32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    static float bitsFloat(std::int32_t bits) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

} // namespace Zuna
} // namespace protocol
