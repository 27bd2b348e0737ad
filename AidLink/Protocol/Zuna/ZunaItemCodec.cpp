#include "AidLink/Protocol/Zuna/ZunaItemCodec.h"

#include "AidLink/Protocol/Zuna/ZunaBytes.h"
#include "AidLink/Protocol/Zuna/ZunaItemTable.h"
#include "AidLink/Protocol/Zuna/ZunaScaling.h"

#include <cmath>
#include <cstring>

namespace protocol {
namespace Zuna {

namespace {

using S = ZunaScaling;
using B = ZunaBytes;

constexpr std::uint8_t kWrittenItem = 0x80;
constexpr int kCurveValues = 31;
constexpr std::int32_t kFullScale = 0x7FFF;
constexpr int kToneSlots = 64;
constexpr float kTwoPi = 6.2831855f;
constexpr float kWordScale = 65536.0f;
constexpr int kEqValues = 33;

// The one-byte and 16-bit header items and the field each carries.
struct HeaderField {
    int index;
    std::int32_t stHearAidConfig::*field;
};
constexpr HeaderField kHeaderFields[] = {
    {0, &stHearAidConfig::default_program},
    {1, &stHearAidConfig::programs},
    {2, &stHearAidConfig::ps_mode},
    {3, &stHearAidConfig::log_enabled},
    {4, &stHearAidConfig::log_interval},
    {5, &stHearAidConfig::low_power_warning_enabled},
    {7, &stHearAidConfig::low_power_warning_interval},
    {9, &stHearAidConfig::delay_until},
    {10, &stHearAidConfig::autosave},
    {11, &stHearAidConfig::vc_enabled},
    {12, &stHearAidConfig::vc_mode},
    {13, &stHearAidConfig::vc_max_mode},
    {14, &stHearAidConfig::vc_digital_poweron_position},
};

std::int32_t& headerField(stHearAidConfig& record, int index) {
    for (const HeaderField& entry : kHeaderFields)
        if (entry.index == index) return record.*entry.field;
    return record.reserved; // not reached: every type 0 and 12 item has a field
}

std::int32_t mul256(std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::int64_t>(v) * 256); }

std::int32_t per256(float v) { return S::toInt32(256.0f / v); }

int volumeCurve(const stHearAidConfig& record, std::uint8_t* d) {
    const int step = static_cast<std::uint8_t>(S::toInt32(record.vc_digital_step_size) & 0xFF);
    const int steps = static_cast<std::int8_t>(record.vc_digital_steps & 0xFF);
    d[0] = static_cast<std::uint8_t>(step);
    d[1] = static_cast<std::uint8_t>(steps + 1);
    std::int32_t curve[kCurveValues];
    for (std::int32_t& value : curve)
        value = kFullScale;
    auto level = [&](int k) { return S::toInt32(S::lin(static_cast<float>(-k * step)) * 32767.0f); };
    if (steps >= 0 && steps < kCurveValues - 1) {
        for (int k = 0; k <= steps; ++k)
            curve[steps - k] = level(k);
    } else if (steps >= kCurveValues - 1) {
        for (int k = 0; k < kCurveValues; ++k)
            curve[kCurveValues - 1 - k] = level(k);
    }
    for (int i = 0; i < kCurveValues; ++i)
        B::put16(d + 2 + 2 * i, curve[i]);
    return 2 + 2 * kCurveValues;
}

// Level, period, the sample count and the samples pair-swapped into 64 slots. A period
// above 64 fills the slots with its first 64 samples.
void promptTone(const stPromptTone& tone, std::uint8_t* d) {
    const float amplitude = S::lin(static_cast<float>(tone.db));
    const int period = static_cast<std::uint16_t>(tone.period & 0xFFFF);
    const int samples = period < kToneSlots ? period : kToneSlots;
    B::put32(d, S::q31(amplitude));
    B::put16(d + 4, period);
    B::put16(d + 6, (samples + 1) & ~1);
    std::int32_t slots[kToneSlots] = {};
    const float step = period > 0 ? kTwoPi / static_cast<float>(period) : 0.0f;
    float angle = 0.0f;
    for (int k = 0; k < samples; ++k, angle += step) {
        const int slot = k % 2 == 0 ? k + 1 : k - 1;
        slots[slot] = S::q15(amplitude * std::cos(angle));
    }
    for (int i = 0; i < kToneSlots; ++i)
        B::put16(d + 8 + 2 * i, slots[i]);
}

std::int32_t enableFlags(const stProgramConfig& p) {
    return (p.afc_enabled & 1) * 4 + (p.denoise_enabled & 1) * 2 + (p.wdrc_enabled & 1);
}

// The equaliser entries and the word after them (the first afc field, read as an integer).
std::int32_t eqValue(const stProgramConfig& p, int i) { return i < kEqGains ? p.eq[i] : B::floatBits(p.afc_phi1); }

void setEqValue(stProgramConfig& p, int i, std::int32_t value) {
    if (i < kEqGains)
        p.eq[i] = value;
    else
        p.afc_phi1 = B::bitsFloat(value);
}

int encodeData(stHearAidConfig& r, int index, int type, int program, int bandIndex, std::uint8_t* d) {
    stProgramConfig& p = r.program[program];
    switch (type) {
    case 0:
        d[0] = static_cast<std::uint8_t>(headerField(r, index) & 0xFF);
        return 1;
    case 12:
        B::put16(d, headerField(r, index));
        return 2;
    case 1:
        B::putFloat(d, r.low_power_warning_threshold);
        return 4;
    case 2:
        B::put16(d, S::q15(S::lin(static_cast<float>(r.initial_volumn))));
        return 2;
    case 5:
        return volumeCurve(r, d);
    case 6:
        promptTone(r.pt[index - ZunaItemTable::promptToneFirst], d);
        return 134;
    case 8:
        B::put32(d, S::q31(S::tc(r.agco_attack_ms)));
        B::put32(d + 4, S::q31(S::tc(r.agco_release_ms)));
        B::put32(d + 8, S::q31(S::lin(static_cast<float>(r.agco_rm_db))));
        return 12;
    case 9:
        B::put16(d, S::overallGainCode(static_cast<float>(r.overall_gain)));
        return 2;
    case 16:
        return 0;
    default:
        break;
    }
    d[0] = static_cast<std::uint8_t>(program);
    switch (type) {
    case 7:
        d[1] = static_cast<std::uint8_t>(bandIndex);
        ZunaItemCodec::encodeBand(p.wdrc[bandIndex], d + 2);
        return 18;
    case 4:
        B::put32(d + 1, p.denoise_coeff);
        B::put32(d + 5, p.denoise_template_update_ms);
        B::put32(d + 9, S::q31(p.denoise_alpha));
        B::put32(d + 13, S::q31(p.denoise_beta));
        return 17;
    case 3:
        ZunaItemCodec::encodePreamps(p, d + 1);
        return 13;
    case 10:
        for (int i = 0; i < kEqValues; ++i)
            B::put16(d + 1 + 2 * i, S::q15(S::lin(static_cast<float>(eqValue(p, i)))));
        return 67;
    case 11:
        B::put32(d + 1, p.afc_phase_count);
        B::put32(d + 5, p.afc_mag_count);
        B::put32(d + 9, p.afc_depress_frame);
        B::put32(d + 13, S::q31(p.afc_gain));
        return 17;
    case 13:
        B::put32(d + 1, enableFlags(p));
        return 5;
    case 14:
        B::put32(d + 1, S::toInt32(ZunaItemCodec::extraFloat(p, 1) * kWordScale));
        B::put32(d + 5, S::toInt32(ZunaItemCodec::extraFloat(p, 2) * kWordScale));
        B::put32(d + 9, p.reserved[2]);
        return 13;
    case 15: {
        const float word4 = ZunaItemCodec::extraFloat(p, 4);
        const float word5 = ZunaItemCodec::extraFloat(p, 5);
        ZunaItemCodec::setExtraFloat(p, 6, word5 - word4);
        B::put32(d + 1, S::toInt32(word4 * kWordScale));
        B::put32(d + 5, S::toInt32(word5 * kWordScale));
        B::put32(d + 9, S::toInt32(ZunaItemCodec::extraFloat(p, 6) * kWordScale));
        return 13;
    }
    default:
        return -1;
    }
}

bool decodeData(int index, int type, const std::uint8_t* d, stHearAidConfig& r, int program, int bandIndex) {
    switch (type) {
    case 0:
        headerField(r, index) = static_cast<std::int8_t>(d[0]);
        return true;
    case 12:
        headerField(r, index) = B::get16(d);
        return true;
    case 1:
        r.low_power_warning_threshold = B::getFloat(d);
        return true;
    case 2:
        r.initial_volumn = S::dbFrom16(B::get16(d));
        return true;
    case 5:
        r.vc_digital_step_size = static_cast<float>(static_cast<std::int8_t>(d[0]));
        r.vc_digital_steps = static_cast<std::int8_t>(d[1]) - 1;
        return true;
    case 6: {
        stPromptTone& tone = r.pt[index - ZunaItemTable::promptToneFirst];
        tone.db = S::dbFrom32(B::get32(d));
        tone.period = B::get16(d + 4);
        return true;
    }
    case 8:
        r.agco_attack_ms = S::msFrom32(B::get32(d));
        r.agco_release_ms = S::msFrom32(B::get32(d + 4));
        r.agco_rm_db = S::dbFrom32(B::get32(d + 8));
        return true;
    case 9:
        r.overall_gain = S::overallGainDb(B::get16(d));
        return true;
    case 16:
        return true;
    default:
        break;
    }
    stProgramConfig& p = r.program[program];
    switch (type) {
    case 7:
        ZunaItemCodec::decodeBand(d + 2, p.wdrc[bandIndex]);
        return true;
    case 4:
        p.denoise_coeff = B::get32(d + 1);
        p.denoise_template_update_ms = B::get32(d + 5);
        p.denoise_alpha = S::fraction(B::get32(d + 9));
        p.denoise_beta = S::fraction(B::get32(d + 13));
        return true;
    case 3:
        ZunaItemCodec::decodePreamps(d + 1, p);
        return true;
    case 10:
        for (int i = 0; i < kEqValues; ++i)
            setEqValue(p, i, S::dbFrom16(B::get16(d + 1 + 2 * i)));
        return true;
    case 11:
        p.afc_phi1 = p.afc_phi2 = p.afc_phi3 = 0;
        p.afc_phase_count = B::get32(d + 1);
        p.afc_mag_count = B::get32(d + 5);
        p.afc_depress_frame = B::get32(d + 9);
        p.afc_gain = S::fraction(B::get32(d + 13));
        return true;
    case 13: {
        const std::int32_t t = B::get32(d + 1);
        p.afc_enabled = (t >> 2) & 1;
        p.denoise_enabled = (t >> 1) & 1;
        p.wdrc_enabled = t & 1;
        return true;
    }
    case 14:
        ZunaItemCodec::setExtraFloat(p, 1, S::word(B::get32(d + 1)));
        ZunaItemCodec::setExtraFloat(p, 2, S::word(B::get32(d + 5)));
        p.reserved[2] = B::get32(d + 9);
        return true;
    case 15:
        ZunaItemCodec::setExtraFloat(p, 4, S::word(B::get32(d + 1)));
        ZunaItemCodec::setExtraFloat(p, 5, S::word(B::get32(d + 5)));
        return true;
    default:
        return false;
    }
}

bool exchanged(const ZunaItemRow& row, int program, int bandIndex) {
    const int programs = row.pages > 1 ? kExchangedPrograms : 1;
    const int bands = row.count > 1 ? kExchangedBands : 1;
    return program >= 0 && program < programs && bandIndex >= 0 && bandIndex < bands;
}

} // namespace

int ZunaItemCodec::encode(stHearAidConfig& record, int index, int program, int band, std::uint8_t* out) {
    const ZunaItemRow* row = ZunaItemTable::row(index);
    if (!row) return -1;
    if (row->type == ZunaItemTable::noContentType) return 0;
    // Header items go out for program 0 and band 0 alone; the encoder reads program 0.
    if (!exchanged(*row, row->pages > 1 ? program : 0, row->count > 1 ? band : 0)) return -1;
    std::uint8_t data[maxPayloadBytes] = {};
    const int dataBytes = encodeData(record, index, row->type, row->pages > 1 ? program : 0, band, data);
    if (dataBytes < 0) return -1;
    out[0] = static_cast<std::uint8_t>(kWrittenItem | index);
    std::memcpy(out + 1, data, static_cast<std::size_t>(dataBytes));
    return dataBytes + 1;
}

bool ZunaItemCodec::decode(int index, int program, int band, const std::uint8_t* data, int length,
                           stHearAidConfig& record) {
    const ZunaItemRow* row = ZunaItemTable::row(index);
    if (!row || length < ZunaItemTable::payloadBytes(index) - 1) return false;
    if (row->pages > 1) {
        if (!exchanged(*row, program, band) || data[0] != program) return false;
        if (row->count > 1 && data[1] != band) return false;
    }
    return decodeData(index, row->type, data, record, program, band);
}

void ZunaItemCodec::encodeBand(const stWdrcBand& b, std::uint8_t* d) {
    const std::int32_t words[] = {
        S::q15(S::tc(b.release_time_ms)),
        S::q15(S::tc(b.attack_time_ms)),
        per256(b.squelch_ratio),
        mul256(b.squelch_threshold),
        mul256(b.lower_threshold),
        mul256(b.low_level_gain),
        mul256(b.agco),
        per256(b.compress_ratio),
    };
    for (int i = 0; i < 8; ++i)
        B::put16(d + 2 * i, words[i]);
}

void ZunaItemCodec::decodeBand(const std::uint8_t* in, stWdrcBand& b) {
    b.release_time_ms = S::msFrom16(B::get16(in));
    b.attack_time_ms = S::msFrom16(B::get16(in + 2));
    b.squelch_ratio = S::ratio(B::get16(in + 4));
    b.squelch_threshold = S::fixedPoint(B::get16(in + 6));
    b.lower_threshold = S::fixedPoint(B::get16(in + 8));
    b.low_level_gain = S::fixedPoint(B::get16(in + 10));
    b.agco = S::fixedPoint(B::get16(in + 12));
    b.compress_ratio = S::ratio(B::get16(in + 14));
    b.upper_threshold = 0;
}

void ZunaItemCodec::encodePreamps(const stProgramConfig& p, std::uint8_t* d) {
    const std::int32_t k0 = S::preampCode(static_cast<float>(p.pre_amplifier_0)) & 0xFFFF;
    const std::int32_t k1 = S::preampCode(static_cast<float>(p.pre_amplifier_1)) & 0xFFFF;
    std::int32_t words[3] = {0, 0, 0};
    switch (p.pi_mode) {
    case 0:
        words[0] = 0x90000 | k0;
        break;
    case 1:
        words[0] = 0xB0000 | k0;
        words[1] = 0xB0000 | k1;
        words[2] = 3;
        break;
    case 2:
        words[0] = 0xD0000 | k0;
        words[1] = 0xD0000 | k1;
        words[2] = 27;
        break;
    default:
        break;
    }
    for (int i = 0; i < 3; ++i)
        B::put32(d + 4 * i, words[i]);
}

void ZunaItemCodec::decodePreamps(const std::uint8_t* in, stProgramConfig& p) {
    p.pre_amplifier_0 = S::preampDb(B::getU16(in));
    p.pre_amplifier_1 = S::preampDb(B::getU16(in + 4));
    const std::int32_t t = B::get32(in + 8);
    const int selector = (t >> 2) & 0xFF;
    if (selector == 0)
        p.pi_mode = t & 1;
    else if (selector == 6)
        p.pi_mode = 2;
}

float ZunaItemCodec::extraFloat(const stProgramConfig& program, int word) {
    return ZunaBytes::bitsFloat(program.reserved[word - 1]);
}

void ZunaItemCodec::setExtraFloat(stProgramConfig& program, int word, float value) {
    program.reserved[word - 1] = ZunaBytes::floatBits(value);
}

} // namespace Zuna
} // namespace protocol
