#pragma once
#include <cstdint>

namespace protocol {
namespace Zuna {

// The value scalings between configuration units and the aid's fixed-point words. Each is
// computed in the precision its formula names: single precision for lin, Q15, the codes and
// the decoding logarithms, double for the Q31 product. Where no precision is named (tc and
// the milliseconds back from it, the prompt-tone angles) single precision is used, so that
// frames are the same bytes on every build.
class ZunaScaling {
public:
    // Toward zero; NaN and values outside the int32 range give 0x80000000.
    static std::int32_t toInt32(double value);

    // 10 ^ (v / 20) as 2 ^ (v * f), f = 1 / (20 log10 2).
    static float lin(float v);
    // (int)(|a| * 32767), bitwise inverted for a negative a.
    static std::int32_t q15(float a);
    // (int)(|a| * 2147483647.0), bitwise inverted for a negative a.
    static std::int32_t q31(double a);
    // The time-constant coefficient of a time in ms: 1 - exp(-8 / (16 ms)).
    static float tc(std::int32_t ms);
    // The pre-amplifier code (int)(256 * lin(v)).
    static std::int32_t preampCode(float v);
    // (int)(lin(v) * 4096).
    static std::int32_t overallGainCode(float v);

    static std::int32_t dbFrom16(std::int16_t x);
    static std::int32_t dbFrom32(std::int32_t q);
    // Rounded half away from zero.
    static std::int32_t overallGainDb(std::int16_t x);
    // The dB of a pre-amplifier code, rounded to the nearest dB so that every code that
    // preampCode gives reads back as its own value; 0 for no code.
    static std::int32_t preampDb(std::uint16_t k);
    static std::int32_t msFrom16(std::int16_t x);
    static std::int32_t msFrom32(std::int32_t q);
    static std::int32_t fixedPoint(std::int16_t x);
    static float ratio(std::int16_t x);
    static float word(std::int32_t q);
    static float fraction(std::int32_t q);
};

} // namespace Zuna
} // namespace protocol
