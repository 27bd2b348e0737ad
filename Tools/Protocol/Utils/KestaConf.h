#pragma once
#include <cstddef>
#include <cstdint>

namespace protocol {
namespace Kesta {

// One program of a Kesta aid, 96 words. overGain = overGainFine - 6 * overGainCoarse + 42.
struct ModeConf {
    int32_t overGainFine;
    int32_t overGainCoarse;
    int32_t overGain;
    int32_t inModel;
    int32_t pag[2];
    int32_t padg[2];
    int32_t llExp;
    int32_t wind;
    int32_t eq[16];
    int32_t cr[16];
    int32_t compressConsts[16];
    int32_t compTK[16];
    int32_t mpoTK[16];
    int32_t mpoAtk;
    int32_t mpoRel;
    int32_t remoteMixRatio;
    int32_t lowCutInputFilter;
    int32_t fbc;
    int32_t nr;
};

// Device-wide settings, 37 words; each field is named by its JSON key.
struct GlobalConf {
    int32_t SWMode;
    int32_t VCMode;
    int32_t VCEN;
    int32_t VCPromptMode;
    int32_t PGMPrmpt;
    int32_t WRNPrmpt;
    int32_t VCStartUp;
    int32_t PGMStartup;
    int32_t VCNumSteps;
    int32_t VCStepSize;
    int32_t VCAnalogRange;
    int32_t NbrofPrgms;
    int32_t ToneLevel;
    int32_t ToneFrequency;
    int32_t TRef;
    int32_t DirSpaceing;
    int32_t DirMicCalibration;
    int32_t CalInput;
    int32_t ADSens;
    int32_t Atc;
    int32_t TapMode;
    int32_t TapSensitivity;
    int32_t PowerOnLevel;
    int32_t PowerOnDelay;
    int32_t NoiseLevel;
    int32_t HPEnable;
    int32_t ASave;
    int32_t NoiseFltpreset[2];
    int32_t OutFltindex[2];
    int32_t OFEN;
    int32_t NRef;
    int32_t LE[4];
};

static_assert(sizeof(ModeConf) == 384, "Kesta ModeConf: 96 words");
static_assert(offsetof(ModeConf, eq) == 10 * 4 && offsetof(ModeConf, mpoAtk) == 90 * 4, "Kesta ModeConf layout");
static_assert(sizeof(GlobalConf) == 148, "Kesta GlobalConf: 37 words");
static_assert(offsetof(GlobalConf, OFEN) == 31 * 4, "Kesta GlobalConf layout");

} // namespace Kesta
} // namespace protocol
