#include "AidLink/Protocol/Zuna/ZunaScaling.h"

#include <cmath>

namespace protocol {
namespace Zuna {

namespace {

constexpr float kQ15Scale = 32767.0f;
constexpr double kQ31Scale = 2147483647.0;
constexpr float kDbPerOctave = 6.0206f;
constexpr float kOverallGainUnit = 4096.0f;
constexpr float kPreampUnit = 256.0f;
constexpr float kTwoToMinus31 = 0x1p-31f;
constexpr float kTwoToMinus16 = 0x1p-16f;

float coefficient16(std::int16_t x) { return static_cast<float>(x) / kQ15Scale; }

std::int32_t msFromCoefficient(float a) { return ZunaScaling::toInt32(0.5f - 8.0f / (16.0f * std::log(1.0f - a))); }

} // namespace

std::int32_t ZunaScaling::toInt32(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

float ZunaScaling::lin(float v) {
    static const float f = 1.0f / (20.0f * std::log10(2.0f));
    return std::exp2(v * f);
}

std::int32_t ZunaScaling::q15(float a) {
    const std::int32_t magnitude = toInt32(std::fabs(a) * kQ15Scale);
    return a < 0 ? ~magnitude : magnitude;
}

std::int32_t ZunaScaling::q31(double a) {
    const std::int32_t magnitude = toInt32(std::fabs(a) * kQ31Scale);
    return a < 0 ? ~magnitude : magnitude;
}

float ZunaScaling::tc(std::int32_t ms) {
    const float shifted = static_cast<float>(static_cast<std::int64_t>(ms) * 16);
    return 1.0f - std::exp(-8.0f / shifted);
}

std::int32_t ZunaScaling::preampCode(float v) { return toInt32(kPreampUnit * lin(v)); }

std::int32_t ZunaScaling::overallGainCode(float v) { return toInt32(lin(v) * kOverallGainUnit); }

std::int32_t ZunaScaling::dbFrom16(std::int16_t x) { return toInt32(std::log2(coefficient16(x)) * kDbPerOctave); }

std::int32_t ZunaScaling::dbFrom32(std::int32_t q) {
    const float c = std::log2(static_cast<float>(q) * kTwoToMinus31) * kDbPerOctave;
    return toInt32(c == 0 ? c : c - 0.5f);
}

std::int32_t ZunaScaling::overallGainDb(std::int16_t x) {
    const float c = std::log2(static_cast<float>(x) / kOverallGainUnit) * kDbPerOctave;
    if (c < 0) return toInt32(c - 0.5f);
    if (c > 0) return toInt32(c + 0.5f);
    return toInt32(c);
}

std::int32_t ZunaScaling::preampDb(std::uint16_t k) {
    // No code: the amplifier is not in use (pi_mode 0 sends none for the second).
    if (k == 0) return 0;
    return toInt32(std::floor(std::log2(static_cast<float>(k) / kPreampUnit) * kDbPerOctave + 0.5f));
}

std::int32_t ZunaScaling::msFrom16(std::int16_t x) { return msFromCoefficient(coefficient16(x)); }

std::int32_t ZunaScaling::msFrom32(std::int32_t q) { return msFromCoefficient(fraction(q)); }

std::int32_t ZunaScaling::fixedPoint(std::int16_t x) { return toInt32(static_cast<float>(x) / kPreampUnit); }

float ZunaScaling::ratio(std::int16_t x) { return 1.0f / (static_cast<float>(x) / kPreampUnit); }

float ZunaScaling::word(std::int32_t q) { return static_cast<float>(q) * kTwoToMinus16; }

float ZunaScaling::fraction(std::int32_t q) { return static_cast<float>(q) * kTwoToMinus31; }

} // namespace Zuna
} // namespace protocol
