#include "AidLink/Protocol/Zuna/ZunaImageCodec.h"

#include "AidLink/Protocol/Zuna/ZunaBytes.h"
#include "AidLink/Protocol/Zuna/ZunaItemCodec.h"
#include "AidLink/Protocol/Zuna/ZunaScaling.h"

#include <cstring>

namespace protocol {
namespace Zuna {

namespace {

using S = ZunaScaling;
using B = ZunaBytes;

// Header offsets.
constexpr int kPrograms = 0, kDefaultProgram = 1, kAutosave = 2, kGpio = 3, kDelayUntil = 4;
constexpr int kInitialVolume = 6, kStepSize = 8, kSteps = 9;
constexpr int kVcMode = 72, kVcMaxMode = 73, kVcEnabled = 74, kVcAnalogRange = 76, kPoweronPosition = 78;
constexpr int kLowPowerEnabled = 79, kLowPowerInterval = 80, kLowPowerThreshold = 84;
constexpr int kTones = 88, kToneBytes = 136, kToneLevel = 4, kTonePeriod = 8;
constexpr int kAgcoAttack = 636, kAgcoRelease = 640, kAgcoRm = 644;
constexpr int kLogEnabled = 648, kLogInterval = 650, kOverallGain = 652;

// Program block offsets.
constexpr int kFlags = 0, kPreamps = 4, kBands = 16, kBandBytes = 16;
constexpr int kDenoiseCoeff = 528, kDenoiseUpdate = 532, kDenoiseAlpha = 536, kDenoiseBeta = 540;
constexpr int kPhaseCount = 544, kMagCount = 548, kDepressFrame = 552, kAfcGain = 556;
constexpr int kEq = 560;
constexpr int kExtra1 = 628, kExtra2 = 632, kExtra3 = 636;

std::uint8_t low(std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::int32_t signedByte(std::uint8_t b) { return static_cast<std::int8_t>(b); }

void packHeader(const stHearAidConfig& r, std::uint8_t* h) {
    h[kPrograms] = low(r.programs);
    h[kDefaultProgram] = low(r.default_program);
    h[kAutosave] = low(r.autosave);
    h[kGpio] = low(r.gpio);
    h[kDelayUntil] = low(r.delay_until);
    B::put16(h + kInitialVolume, S::q15(S::lin(static_cast<float>(r.initial_volumn))));
    h[kStepSize] = low(S::toInt32(r.vc_digital_step_size));
    h[kSteps] = low(r.vc_digital_steps);
    h[kVcMode] = low(r.vc_mode);
    h[kVcMaxMode] = low(r.vc_max_mode);
    h[kVcEnabled] = low(r.vc_enabled);
    B::put16(h + kVcAnalogRange, 0);
    h[kPoweronPosition] = low(r.vc_digital_poweron_position);
    h[kLowPowerEnabled] = low(r.low_power_warning_enabled);
    B::put16(h + kLowPowerInterval, r.low_power_warning_interval);
    B::putFloat(h + kLowPowerThreshold, r.low_power_warning_threshold);
    for (int k = 0; k < kPromptTones; ++k) {
        std::uint8_t* tone = h + kTones + kToneBytes * k;
        B::put32(tone + kToneLevel, S::q31(S::lin(static_cast<float>(r.pt[k].db))));
        B::put16(tone + kTonePeriod, r.pt[k].period);
    }
    B::put32(h + kAgcoAttack, S::q31(S::tc(r.agco_attack_ms)));
    B::put32(h + kAgcoRelease, S::q31(S::tc(r.agco_release_ms)));
    B::put32(h + kAgcoRm, S::q31(S::lin(static_cast<float>(r.agco_rm_db))));
    h[kLogEnabled] = low(r.log_enabled);
    B::put16(h + kLogInterval, r.log_interval);
    B::put16(h + kOverallGain, S::overallGainCode(static_cast<float>(r.overall_gain)));
}

void packProgram(stProgramConfig& p, std::uint8_t* block) {
    B::put32(block + kFlags, (p.afc_enabled & 1) * 4 + (p.denoise_enabled & 1) * 2 + (p.wdrc_enabled & 1));
    ZunaItemCodec::encodePreamps(p, block + kPreamps);
    for (int b = 0; b < kExchangedBands; ++b)
        ZunaItemCodec::encodeBand(p.wdrc[b], block + kBands + kBandBytes * b);
    B::put32(block + kDenoiseCoeff, p.denoise_coeff);
    B::put32(block + kDenoiseUpdate, p.denoise_template_update_ms);
    const std::int32_t alpha = S::q31(p.denoise_alpha);
    const std::int32_t beta = S::q31(p.denoise_beta);
    B::put32(block + kDenoiseAlpha, alpha);
    B::put32(block + kDenoiseBeta, beta);
    p.denoise_alpha = S::fraction(alpha);
    p.denoise_beta = S::fraction(beta);
    B::put32(block + kPhaseCount, p.afc_phase_count);
    B::put32(block + kMagCount, p.afc_mag_count);
    B::put32(block + kDepressFrame, p.afc_depress_frame);
    B::put32(block + kAfcGain, S::q31(p.afc_gain));
    for (int i = 0; i < kExchangedEqGains; ++i)
        B::put16(block + kEq + 2 * i, S::q15(S::lin(static_cast<float>(p.eq[i]))));
    B::put32(block + kExtra3, p.reserved[2]);
}

void decodeHeader(stHearAidConfig& r, const std::uint8_t* h) {
    r.programs = signedByte(h[kPrograms]);
    r.default_program = signedByte(h[kDefaultProgram]);
    r.autosave = signedByte(h[kAutosave]);
    r.gpio = signedByte(h[kGpio]);
    r.delay_until = signedByte(h[kDelayUntil]);
    r.initial_volumn = S::dbFrom16(B::get16(h + kInitialVolume));
    r.vc_digital_step_size = static_cast<float>(signedByte(h[kStepSize]));
    r.vc_digital_steps = signedByte(h[kSteps]);
    r.vc_mode = h[kVcMode];
    r.vc_max_mode = h[kVcMaxMode];
    r.vc_enabled = signedByte(h[kVcEnabled]);
    r.vc_analog_range = signedByte(h[kVcAnalogRange]);
    r.vc_digital_poweron_position = signedByte(h[kPoweronPosition]);
    r.low_power_warning_enabled = signedByte(h[kLowPowerEnabled]);
    r.low_power_warning_interval = B::get16(h + kLowPowerInterval);
    r.low_power_warning_threshold = B::getFloat(h + kLowPowerThreshold);
    for (int k = 0; k < kPromptTones; ++k) {
        const std::uint8_t* tone = h + kTones + kToneBytes * k;
        r.pt[k].db = S::dbFrom32(B::get32(tone + kToneLevel));
        r.pt[k].period = B::get16(tone + kTonePeriod);
    }
    r.agco_attack_ms = S::msFrom32(B::get32(h + kAgcoAttack));
    r.agco_release_ms = S::msFrom32(B::get32(h + kAgcoRelease));
    r.agco_rm_db = S::dbFrom32(B::get32(h + kAgcoRm));
    r.log_enabled = signedByte(h[kLogEnabled]);
    r.log_interval = B::get16(h + kLogInterval);
    r.overall_gain = S::overallGainDb(B::get16(h + kOverallGain));
}

void decodeProgram(stProgramConfig& p, const std::uint8_t* block) {
    const std::int32_t flags = B::get32(block + kFlags);
    p.afc_enabled = (flags >> 2) & 1;
    p.denoise_enabled = (flags >> 1) & 1;
    p.wdrc_enabled = flags & 1;
    ZunaItemCodec::decodePreamps(block + kPreamps, p);
    for (int b = 0; b < kExchangedBands; ++b)
        ZunaItemCodec::decodeBand(block + kBands + kBandBytes * b, p.wdrc[b]);
    p.denoise_coeff = B::get32(block + kDenoiseCoeff);
    p.denoise_template_update_ms = B::get32(block + kDenoiseUpdate);
    p.denoise_alpha = S::fraction(B::get32(block + kDenoiseAlpha));
    p.denoise_beta = S::fraction(B::get32(block + kDenoiseBeta));
    p.afc_phase_count = B::get32(block + kPhaseCount);
    p.afc_mag_count = B::get32(block + kMagCount);
    p.afc_depress_frame = B::get32(block + kDepressFrame);
    p.afc_gain = S::fraction(B::get32(block + kAfcGain));
    for (int i = 0; i < kExchangedEqGains; ++i)
        p.eq[i] = S::dbFrom16(B::get16(block + kEq + 2 * i));
    // Extra words 1 and 2 are read as floats, truncated, then scaled like the item's words.
    for (int word = 1; word <= 2; ++word) {
        const float stored = B::getFloat(block + (word == 1 ? kExtra1 : kExtra2));
        ZunaItemCodec::setExtraFloat(p, word, S::word(S::toInt32(stored)));
    }
    p.reserved[2] = B::get32(block + kExtra3);
}

} // namespace

void ZunaImageCodec::pack(stHearAidConfig& record, std::uint8_t* image) {
    std::memset(image, 0, imageBytes);
    packHeader(record, image);
    for (int p = 0; p < programBlocks; ++p)
        packProgram(record.program[p], image + headerBytes + programBlockBytes * p);
}

void ZunaImageCodec::decode(stHearAidConfig& record, const std::uint8_t* image) {
    std::memset(&record, 0, sizeof record);
    decodeHeader(record, image);
    for (int p = 0; p < programBlocks; ++p)
        decodeProgram(record.program[p], image + headerBytes + programBlockBytes * p);
}

std::uint8_t ZunaImageCodec::sum8(const std::uint8_t* image) {
    unsigned sum = 0;
    for (int i = 0; i < imageBytes; ++i)
        sum += image[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

} // namespace Zuna
} // namespace protocol
