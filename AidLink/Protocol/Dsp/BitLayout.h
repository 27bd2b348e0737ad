#pragma once
#include <cstddef>
#include <cstdint>

namespace protocol {

// One record field, or a run of array elements, packed LSB first: payload bit k is bit
// (k mod 8) of byte (k div 8), and element i holds its low `width` bits from bit
// firstBit + i * width on.
struct BitRun {
    std::size_t recordOffset; // byte offset of the run's first element in the record
    int valueBytes;           // 1 (uint8 fields) or 4 (int32 fields)
    int count;
    int firstBit;
    int width;
};

// A family's table of runs for one block.
struct BitRuns {
    const BitRun* runs;
    std::size_t count;
};

// Moves record fields into a payload and back by a table of runs.
class BitLayout {
public:
    static constexpr int maxPayloadBits = 512;

    template <std::size_t N>
    static constexpr BitRuns table(const BitRun (&runs)[N]) {
        return BitRuns{runs, N};
    }

    // Elements `first` .. `first + count - 1` of an array field.
    static constexpr BitRun elements(std::size_t arrayOffset, int valueBytes, int first, int count, int firstBit,
                                     int width) {
        return BitRun{arrayOffset + static_cast<std::size_t>(first * valueBytes), valueBytes, count, firstBit, width};
    }

    // True when every run lies inside the record and the payload, fits its field's type,
    // and no two runs share a payload bit.
    template <std::size_t N>
    static constexpr bool isSound(const BitRun (&runs)[N], int payloadBytes, std::size_t recordBytes) {
        if (payloadBytes <= 0 || payloadBytes * 8 > maxPayloadBits) return false;
        bool used[maxPayloadBits] = {};
        for (const BitRun& run : runs) {
            if ((run.valueBytes != 1 && run.valueBytes != 4) || run.count < 1 || run.width < 1 ||
                run.width > 8 * run.valueBytes || run.firstBit < 0)
                return false;
            if (run.recordOffset + static_cast<std::size_t>(run.count * run.valueBytes) > recordBytes) return false;
            const int endBit = run.firstBit + run.count * run.width;
            if (endBit > payloadBytes * 8) return false;
            for (int bit = run.firstBit; bit < endBit; ++bit) {
                if (used[bit]) return false;
                used[bit] = true;
            }
        }
        return true;
    }

    // Clears the payload, then places each element's low bits; higher bits are dropped.
    static void pack(const void* record, const BitRun* runs, std::size_t runCount, std::uint8_t* payload,
                     int payloadBytes);
    // Sets each element to its bits as an unsigned value; other record bytes stay as they are.
    static void unpack(const std::uint8_t* payload, const BitRun* runs, std::size_t runCount, void* record);
};

} // namespace protocol
