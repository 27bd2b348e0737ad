/*
 * Converts a Zuna configuration record to the JSON "cfg" object and updates a record from request
 * text. Both directions use the same nesting: header members, then program_configs with the eq,
 * afc and wdrc parts of a program. Output carries 4 programs with 17 gains and 17 bands, while
 * input may fill the record's full 17 programs, 32 gains and 32 bands. The reading helpers share
 * one CfgReader and one heap copy, so a refusal deep in a band is seen by the single test at the
 * end, before the copy replaces the record.
 */
#include "Tools/Protocol/Utils/TransferHelper.h"

#include "Tools/Protocol/Utils/CfgReader.h"
#include "Tools/Tools/CallDocument.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/Log.h"

#include <algorithm>
#include <cmath>
#include <memory>

using rapidjson::Value;
using Allocator = rapidjson::Document::AllocatorType;
using protocol::Zuna::stHearAidConfig;
using protocol::Zuna::stProgramConfig;
using protocol::Zuna::stWdrcBand;

namespace {

using protocol::Zuna::kExchangedBands;
using protocol::Zuna::kExchangedEqGains;
using protocol::Zuna::kExchangedPrograms;

// Written in place of a ratio that is not a finite number.
constexpr double kDefaultCompressRatio = 1.0;
// Both operands are floating point; 2 / 3 in integers would make this 0.
constexpr double kDefaultSquelchRatio = 2.0 / 3.0;

// A float member as the double of its single-precision value; left out when not finite.
void addFloat(Value& object, const char* key, float value, Allocator& a) {
    // NaN and infinity have no JSON form, and RapidJSON's writer rejects them by default.
    // StringRef keeps the key as a pointer, so it must outlive the document; the callers here pass
    // literals.
    if (std::isfinite(value)) object.AddMember(rapidjson::StringRef(key), static_cast<double>(value), a);
}

// Unlike addFloat, this keeps the member present, so a band's two ratios appear in the JSON
// whatever the record holds.
double finiteOr(float value, double fallback) { return std::isfinite(value) ? static_cast<double>(value) : fallback; }

// Thresholds, gains and agco go out exactly as stored; the agco limits are applied on reading, in
// readBand.
Value bandToJson(const stWdrcBand& band, Allocator& a) {
    Value o(rapidjson::kObjectType);
    o.AddMember("lower_threshold", band.lower_threshold, a);
    o.AddMember("low_level_gain", band.low_level_gain, a);
    o.AddMember("upper_threshold", band.upper_threshold, a);
    o.AddMember("compress_ratio", finiteOr(band.compress_ratio, kDefaultCompressRatio), a);
    o.AddMember("squelch_threshold", band.squelch_threshold, a);
    o.AddMember("squelch_ratio", finiteOr(band.squelch_ratio, kDefaultSquelchRatio), a);
    o.AddMember("agco", band.agco, a);
    o.AddMember("attack_time_ms", band.attack_time_ms, a);
    o.AddMember("release_time_ms", band.release_time_ms, a);
    return o;
}

// The afc_ fields, except afc_enabled, move into a nested afc object without their prefix.
// readProgram looks up the same names, so a renamed key must change in both places. The reserved
// words are not written.
Value programToJson(const stProgramConfig& p, Allocator& a) {
    Value o(rapidjson::kObjectType);
    o.AddMember("pre_amplifier_0", p.pre_amplifier_0, a);
    o.AddMember("pre_amplifier_1", p.pre_amplifier_1, a);
    addFloat(o, "denoise_alpha", p.denoise_alpha, a);
    addFloat(o, "denoise_beta", p.denoise_beta, a);
    o.AddMember("denoise_enabled", p.denoise_enabled, a);
    o.AddMember("denoise_coeff", p.denoise_coeff, a);
    o.AddMember("denoise_template_update_ms", p.denoise_template_update_ms, a);
    o.AddMember("afc_enabled", p.afc_enabled, a);
    o.AddMember("pi_mode", p.pi_mode, a);
    o.AddMember("wdrc_enabled", p.wdrc_enabled, a);
    Value eq(rapidjson::kArrayType);
    for (int i = 0; i < kExchangedEqGains; ++i)
        eq.PushBack(p.eq[i], a);
    o.AddMember("eq", eq, a);
    Value afc(rapidjson::kObjectType);
    addFloat(afc, "phi1", p.afc_phi1, a);
    addFloat(afc, "phi2", p.afc_phi2, a);
    addFloat(afc, "phi3", p.afc_phi3, a);
    afc.AddMember("phase_count", p.afc_phase_count, a);
    afc.AddMember("mag_count", p.afc_mag_count, a);
    afc.AddMember("depress_frame", p.afc_depress_frame, a);
    addFloat(afc, "gain", p.afc_gain, a);
    o.AddMember("afc", afc, a);
    Value wdrc(rapidjson::kArrayType);
    for (int b = 0; b < kExchangedBands; ++b)
        wdrc.PushBack(bandToJson(p.wdrc[b], a), a);
    o.AddMember("wdrc", wdrc, a);
    return o;
}

void readBand(CfgReader& read, const Value& o, stWdrcBand& band) {
    read.number(o, "lower_threshold", band.lower_threshold);
    read.number(o, "low_level_gain", band.low_level_gain);
    read.number(o, "upper_threshold", band.upper_threshold);
    read.real(o, "compress_ratio", band.compress_ratio);
    read.number(o, "squelch_threshold", band.squelch_threshold);
    read.real(o, "squelch_ratio", band.squelch_ratio);
    // The limits are -24..0, so 5 is stored as 0 and -30 as -24. When the read returns false, agco
    // is not clamped.
    if (read.number(o, "agco", band.agco)) band.agco = TransferHelper::ClampZunaAgco(band.agco);
    read.number(o, "attack_time_ms", band.attack_time_ms);
    read.number(o, "release_time_ms", band.release_time_ms);
}

// Elements 0.. of the array member key (at most slots) through each(element, slot index);
// slots without an element keep their content.
template <typename Each>
void forEachObject(CfgReader& read, const Value& object, const char* key, int slots, Each each) {
    const Value* array = read.array(object, key);
    if (!array) return;
    // Surplus elements are ignored: with 17 slots, a 20-element array is used up to index 16,
    // which keeps the callback inside the record's array.
    const int n = std::min(slots, static_cast<int>(array->Size()));
    // Stops at the first element that is not an object. Earlier elements are by then in the
    // working copy, so the caller must still test for a refusal.
    for (int i = 0; i < n && read.isObject((*array)[i], key); ++i)
        each((*array)[i], i);
}

void readProgram(CfgReader& read, const Value& o, stProgramConfig& p) {
    read.number(o, "pre_amplifier_0", p.pre_amplifier_0);
    read.number(o, "pre_amplifier_1", p.pre_amplifier_1);
    read.real(o, "denoise_alpha", p.denoise_alpha);
    read.real(o, "denoise_beta", p.denoise_beta);
    read.number(o, "denoise_enabled", p.denoise_enabled);
    read.number(o, "denoise_coeff", p.denoise_coeff);
    read.number(o, "denoise_template_update_ms", p.denoise_template_update_ms);
    read.number(o, "afc_enabled", p.afc_enabled);
    read.number(o, "pi_mode", p.pi_mode);
    read.number(o, "wdrc_enabled", p.wdrc_enabled);
    // Up to 32 gains are accepted, so gains 17-31 can be set from JSON although programToJson does
    // not write them back.
    read.elements(read.array(o, "eq"), "eq", p.eq, protocol::Zuna::kEqGains);
    const Value& afc = read.object(o, "afc");
    read.real(afc, "phi1", p.afc_phi1);
    read.real(afc, "phi2", p.afc_phi2);
    read.real(afc, "phi3", p.afc_phi3);
    read.number(afc, "phase_count", p.afc_phase_count);
    read.number(afc, "mag_count", p.afc_mag_count);
    read.number(afc, "depress_frame", p.afc_depress_frame);
    read.real(afc, "gain", p.afc_gain);
    // Bands are matched by position: to reach band 5 the array needs six elements, and the first
    // five must be objects too.
    forEachObject(read, o, "wdrc", protocol::Zuna::kWdrcBands,
                  [&](const Value& band, int b) { readBand(read, band, p.wdrc[b]); });
}

// The programs number is stored like the other header numbers; it does not limit how many
// program_configs entries are read or written. The reserved header word has no key and keeps its
// value from the copied record.
void readHeader(CfgReader& read, const Value& cfg, stHearAidConfig& c) {
    read.number(cfg, "programs", c.programs);
    read.number(cfg, "default_program", c.default_program);
    read.number(cfg, "autosave", c.autosave);
    read.number(cfg, "gpio", c.gpio);
    read.number(cfg, "vc_enabled", c.vc_enabled);
    read.number(cfg, "vc_mode", c.vc_mode);
    read.number(cfg, "vc_analog_range", c.vc_analog_range);
    read.real(cfg, "vc_digital_step_size", c.vc_digital_step_size);
    read.number(cfg, "vc_digital_steps", c.vc_digital_steps);
    read.number(cfg, "vc_digital_poweron_position", c.vc_digital_poweron_position);
    read.number(cfg, "vc_max_mode", c.vc_max_mode);
    read.number(cfg, "overall_gain", c.overall_gain);
    read.number(cfg, "ps_mode", c.ps_mode);
    forEachObject(read, cfg, "pt", protocol::Zuna::kPromptTones, [&](const Value& pt, int k) {
        read.number(pt, "db", c.pt[k].db);
        read.number(pt, "period", c.pt[k].period);
    });
    read.number(cfg, "initial_volumn", c.initial_volumn);
    read.number(cfg, "delay_until", c.delay_until);
    read.number(cfg, "log_enabled", c.log_enabled);
    read.number(cfg, "log_interval", c.log_interval);
    read.number(cfg, "low_power_warning_enabled", c.low_power_warning_enabled);
    read.real(cfg, "low_power_warning_threshold", c.low_power_warning_threshold);
    read.number(cfg, "low_power_warning_interval", c.low_power_warning_interval);
    const Value& agco = read.object(cfg, "agco");
    read.number(agco, "attack_ms", c.agco_attack_ms);
    read.number(agco, "release_ms", c.agco_release_ms);
    read.number(agco, "rm_db", c.agco_rm_db);
    const Value& knock = read.object(cfg, "knock");
    read.number(knock, "enabled", c.knock_enabled);
    read.number(knock, "times", c.knock_times);
    read.number(knock, "interval_ms", c.knock_interval_ms);
}

} // namespace

// Clears out first, then builds nested values with out's allocator, since they are moved into that
// document. Header floats go through addFloat, so vc_digital_step_size and
// low_power_warning_threshold can be absent from the result.
void TransferHelper::ZunaConfigToJson(const stHearAidConfig& c, Document& out) {
    Allocator& a = out.GetAllocator();
    out.SetObject();
    out.AddMember("programs", c.programs, a);
    out.AddMember("default_program", c.default_program, a);
    out.AddMember("autosave", c.autosave, a);
    out.AddMember("gpio", c.gpio, a);
    out.AddMember("vc_enabled", c.vc_enabled, a);
    out.AddMember("vc_mode", c.vc_mode, a);
    out.AddMember("vc_analog_range", c.vc_analog_range, a);
    addFloat(out, "vc_digital_step_size", c.vc_digital_step_size, a);
    out.AddMember("vc_digital_steps", c.vc_digital_steps, a);
    out.AddMember("vc_digital_poweron_position", c.vc_digital_poweron_position, a);
    out.AddMember("vc_max_mode", c.vc_max_mode, a);
    out.AddMember("overall_gain", c.overall_gain, a);
    out.AddMember("ps_mode", c.ps_mode, a);
    Value pt(rapidjson::kArrayType);
    for (const protocol::Zuna::stPromptTone& tone : c.pt) {
        // A fresh object per tone is needed: PushBack moves it and leaves the local null.
        Value o(rapidjson::kObjectType);
        o.AddMember("db", tone.db, a);
        o.AddMember("period", tone.period, a);
        pt.PushBack(o, a);
    }
    out.AddMember("pt", pt, a);
    out.AddMember("initial_volumn", c.initial_volumn, a);
    out.AddMember("delay_until", c.delay_until, a);
    out.AddMember("log_enabled", c.log_enabled, a);
    out.AddMember("log_interval", c.log_interval, a);
    out.AddMember("low_power_warning_enabled", c.low_power_warning_enabled, a);
    addFloat(out, "low_power_warning_threshold", c.low_power_warning_threshold, a);
    out.AddMember("low_power_warning_interval", c.low_power_warning_interval, a);
    Value agco(rapidjson::kObjectType);
    agco.AddMember("attack_ms", c.agco_attack_ms, a);
    agco.AddMember("release_ms", c.agco_release_ms, a);
    agco.AddMember("rm_db", c.agco_rm_db, a);
    out.AddMember("agco", agco, a);
    Value knock(rapidjson::kObjectType);
    knock.AddMember("enabled", c.knock_enabled, a);
    knock.AddMember("times", c.knock_times, a);
    knock.AddMember("interval_ms", c.knock_interval_ms, a);
    out.AddMember("knock", knock, a);
    Value programs(rapidjson::kArrayType);
    // Four entries are written whatever c.programs holds, so slots 4-16 do not appear in the JSON.
    for (int i = 0; i < kExchangedPrograms; ++i)
        programs.PushBack(programToJson(c.program[i], a), a);
    out.AddMember("program_configs", programs, a);
}

int TransferHelper::JsonToZunaConfig(const char* requestText, stHearAidConfig& out) {
    // A text that does not parse would zero the header and still count as converted.
    CallDocument request;
    // JsonParser treats a null text as empty, which fails to parse, so null also returns 1. This
    // return comes before out is touched and writes no log line here.
    if (!JsonParser::parse(request, requestText)) return 1;
    CfgReader read;
    // cfg may refer into request, whose memory is reset when the thread's last CallDocument ends,
    // so request must outlive the reads. conf holds plain numbers and no pointers into it.
    const Value& cfg = read.cfg(request);
    // Starting from the present record keeps what the request does not reach, such as the reserved
    // words and the program slots past the end of program_configs.
    auto conf = std::make_unique<stHearAidConfig>(out); // 23 KB: kept off the caller's stack
    readHeader(read, cfg, *conf);
    forEachObject(read, cfg, "program_configs", protocol::Zuna::kProgramSlots,
                  [&](const Value& program, int slot) { readProgram(read, program, conf->program[slot]); });
    if (read.refused()) {
        LOG_ERROR("Incorrect parameter:{}", read.refusedKey());
        return 1;
    }
    out = *conf;
    return 0;
}
