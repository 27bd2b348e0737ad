#pragma once
#include <cstddef>
#include <cstdint>

namespace protocol {
namespace Zuna {

constexpr int kProgramSlots = 17;
constexpr int kEqGains = 32;
constexpr int kWdrcBands = 32;
constexpr int kPromptTones = 4;

// What travels in "cfg" and to and from the aid: the first programs, and of each the first
// equaliser gains and bands.
constexpr int kExchangedPrograms = 4;
constexpr int kExchangedEqGains = 17;
constexpr int kExchangedBands = 17;
// The bands that the fitting curves work on.
constexpr int kFittedBands = 16;

// One compression band, 9 words.
struct stWdrcBand {
    int32_t lower_threshold;
    int32_t low_level_gain;
    int32_t upper_threshold;
    float compress_ratio;
    int32_t squelch_threshold;
    float squelch_ratio;
    int32_t agco; // output limit, -24..0
    int32_t attack_time_ms;
    int32_t release_time_ms;
};

// One program slot, 343 words.
struct stProgramConfig {
    int32_t pre_amplifier_0;
    int32_t pre_amplifier_1;
    float denoise_alpha;
    float denoise_beta;
    int32_t denoise_enabled;
    int32_t denoise_coeff;
    int32_t denoise_template_update_ms;
    int32_t afc_enabled;
    int32_t pi_mode;
    int32_t wdrc_enabled;
    int32_t eq[kEqGains];
    float afc_phi1;
    float afc_phi2;
    float afc_phi3;
    int32_t afc_phase_count;
    int32_t afc_mag_count;
    int32_t afc_depress_frame;
    float afc_gain;
    int32_t reserved[6]; // not exchanged
    stWdrcBand wdrc[kWdrcBands];
};

// Prompt tone: level and period.
struct stPromptTone {
    int32_t db;
    int32_t period;
};

// The whole configuration of a Zuna aid: 35 header words, then 17 program slots.
struct stHearAidConfig {
    int32_t programs;
    int32_t default_program;
    int32_t autosave;
    int32_t gpio;
    int32_t vc_enabled;
    int32_t vc_mode;
    int32_t vc_analog_range;
    float vc_digital_step_size;
    int32_t vc_digital_steps;
    int32_t vc_digital_poweron_position;
    int32_t vc_max_mode;
    int32_t overall_gain;
    int32_t ps_mode;
    stPromptTone pt[kPromptTones];
    int32_t initial_volumn;
    int32_t delay_until;
    int32_t log_enabled;
    int32_t log_interval;
    int32_t low_power_warning_enabled;
    float low_power_warning_threshold;
    int32_t low_power_warning_interval;
    int32_t agco_attack_ms;
    int32_t agco_release_ms;
    int32_t agco_rm_db;
    int32_t knock_enabled;
    int32_t knock_times;
    int32_t knock_interval_ms;
    int32_t reserved; // not exchanged
    stProgramConfig program[kProgramSlots];
};

static_assert(sizeof(stWdrcBand) == 9 * 4, "Zuna band: 9 words");
static_assert(sizeof(stProgramConfig) == 343 * 4, "Zuna program: 343 words");
static_assert(offsetof(stProgramConfig, afc_phi1) == 42 * 4 && offsetof(stProgramConfig, reserved) == 49 * 4 &&
                  offsetof(stProgramConfig, wdrc) == 55 * 4,
              "Zuna program layout");
static_assert(offsetof(stHearAidConfig, pt) == 13 * 4 && offsetof(stHearAidConfig, initial_volumn) == 21 * 4 &&
                  offsetof(stHearAidConfig, agco_attack_ms) == 28 * 4 && offsetof(stHearAidConfig, program) == 35 * 4,
              "Zuna header layout");
static_assert(sizeof(stHearAidConfig) == 23464, "Zuna configuration: 5866 words");

} // namespace Zuna
} // namespace protocol
