#pragma once
#include <cstddef>
#include <cstdint>

namespace protocol {
namespace Orvo {

// One program of an Orvo aid. overGain = overGainFine - 6 * overGainCoarse + 42.
struct ModeConf {
    int32_t overGainFine;
    int32_t overGainCoarse;
    int32_t overGain;
    uint8_t input;
    uint8_t preamplifier[2];
    uint8_t eq[12];
    uint8_t cr[4];
    uint8_t compreThreshold;
    uint8_t expan;
    uint8_t lowcut;
    uint8_t hightcut;
    uint8_t mpo;
    uint8_t fbc;
    uint8_t nr;
};

// Device-wide settings; each field is named by its JSON key.
struct GlobalConf {
    uint8_t InputCal;
    uint8_t SwMode;
    uint8_t VCMode;
    uint8_t VCNumSteps;
    uint8_t VCStepSize;
    uint8_t ToneLevel;
    uint8_t ToneFrequency;
    uint8_t NbrofPrgms;
    uint8_t LcMap;
    uint8_t HcMap;
    uint8_t TKMap;
    uint8_t MpoMap;
    uint8_t TDir[2];
    uint8_t VcEnable;
    uint8_t AutoSave;
    uint8_t Atc;
    uint8_t OutMode;
    uint8_t WBEnable;
    uint8_t MBEnable;
    uint8_t TimeConstants;
    uint8_t VCAnalogRange;
    uint8_t CoilPGM2Use;
    uint8_t CalInput;
    uint8_t DirSpaceing;
    uint8_t PGMStartup;
    uint8_t VcStartUp;
    uint8_t PowerOnLevel;
    uint8_t PowerOnDelay;
    uint8_t VCBeep;
};

static_assert(sizeof(ModeConf) == 40, "Orvo ModeConf: 3 words and 26 bytes, padded to 40");
static_assert(offsetof(ModeConf, input) == 12 && offsetof(ModeConf, nr) == 37, "Orvo ModeConf layout");
static_assert(sizeof(GlobalConf) == 30, "Orvo GlobalConf: 30 bytes");
static_assert(offsetof(GlobalConf, VCBeep) == 29, "Orvo GlobalConf layout");

} // namespace Orvo
} // namespace protocol
