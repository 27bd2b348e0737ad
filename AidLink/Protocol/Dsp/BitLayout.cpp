#include "AidLink/Protocol/Dsp/BitLayout.h"

#include <cstring>

namespace protocol {

namespace {

std::uint32_t readValue(const unsigned char* at, int valueBytes) {
    if (valueBytes == 1) return *at;
    std::int32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return static_cast<std::uint32_t>(value);
}

void writeValue(unsigned char* at, int valueBytes, std::uint32_t value) {
    if (valueBytes == 1) {
        *at = static_cast<unsigned char>(value);
        return;
    }
    const std::int32_t signedValue = static_cast<std::int32_t>(value);
    std::memcpy(at, &signedValue, sizeof signedValue);
}

} // namespace

void BitLayout::pack(const void* record, const BitRun* runs, std::size_t runCount, std::uint8_t* payload,
                     int payloadBytes) {
    std::memset(payload, 0, static_cast<std::size_t>(payloadBytes));
    const auto* base = static_cast<const unsigned char*>(record);
    for (std::size_t r = 0; r < runCount; ++r) {
        const BitRun& run = runs[r];
        for (int i = 0; i < run.count; ++i) {
            const std::uint32_t value = readValue(base + run.recordOffset + i * run.valueBytes, run.valueBytes);
            const int firstBit = run.firstBit + i * run.width;
            for (int b = 0; b < run.width; ++b)
                if ((value >> b) & 1u)
                    payload[(firstBit + b) / 8] |= static_cast<std::uint8_t>(1u << ((firstBit + b) % 8));
        }
    }
}

void BitLayout::unpack(const std::uint8_t* payload, const BitRun* runs, std::size_t runCount, void* record) {
    auto* base = static_cast<unsigned char*>(record);
    for (std::size_t r = 0; r < runCount; ++r) {
        const BitRun& run = runs[r];
        for (int i = 0; i < run.count; ++i) {
            const int firstBit = run.firstBit + i * run.width;
            std::uint32_t value = 0;
            for (int b = 0; b < run.width; ++b)
                if ((payload[(firstBit + b) / 8] >> ((firstBit + b) % 8)) & 1u) value |= 1u << b;
            writeValue(base + run.recordOffset + i * run.valueBytes, run.valueBytes, value);
        }
    }
}

} // namespace protocol
