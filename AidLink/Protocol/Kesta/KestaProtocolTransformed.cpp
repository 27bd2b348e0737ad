#include "AidLink/Protocol/Kesta/KestaProtocolTransformed.h"

#include "AidLink/Protocol/Dsp/BitLayout.h"

#include <cstddef>

namespace protocol {
namespace Kesta {

namespace {

constexpr int word = 4; // every Kesta field is an int32

constexpr BitRun field(std::size_t offset, int firstBit, int width) { return BitRun{offset, word, 1, firstBit, width}; }

constexpr BitRun elements(std::size_t arrayOffset, int first, int count, int firstBit, int width) {
    return BitLayout::elements(arrayOffset, word, first, count, firstBit, width);
}

// No field crosses a 32-bit word of the payload; the gaps pad the words.
constexpr BitRun modeRuns[] = {
    field(offsetof(ModeConf, inModel), 0, 4),
    elements(offsetof(ModeConf, pag), 0, 2, 4, 4),
    elements(offsetof(ModeConf, padg), 0, 2, 12, 2),
    field(offsetof(ModeConf, overGainFine), 16, 3),
    field(offsetof(ModeConf, overGainCoarse), 19, 3),
    field(offsetof(ModeConf, fbc), 22, 2),
    field(offsetof(ModeConf, nr), 24, 3),
    field(offsetof(ModeConf, llExp), 27, 1),
    field(offsetof(ModeConf, wind), 28, 1),
    elements(offsetof(ModeConf, eq), 0, 6, 32, 5),
    elements(offsetof(ModeConf, eq), 6, 6, 64, 5),
    elements(offsetof(ModeConf, eq), 12, 4, 96, 5),
    elements(offsetof(ModeConf, cr), 0, 7, 116, 6),
    elements(offsetof(ModeConf, cr), 7, 5, 160, 6),
    elements(offsetof(ModeConf, cr), 12, 4, 192, 6),
    elements(offsetof(ModeConf, compressConsts), 0, 16, 216, 4),
    elements(offsetof(ModeConf, compTK), 0, 1, 280, 5),
    elements(offsetof(ModeConf, compTK), 1, 6, 288, 5),
    elements(offsetof(ModeConf, compTK), 7, 6, 320, 5),
    elements(offsetof(ModeConf, compTK), 13, 3, 352, 5),
    elements(offsetof(ModeConf, mpoTK), 0, 4, 367, 4),
    elements(offsetof(ModeConf, mpoTK), 4, 12, 384, 4),
    field(offsetof(ModeConf, mpoAtk), 432, 3),
    field(offsetof(ModeConf, mpoRel), 435, 3),
    field(offsetof(ModeConf, remoteMixRatio), 439, 5),
    field(offsetof(ModeConf, lowCutInputFilter), 444, 4),
};

// The fields follow each other from bit 0 in record order; bits 82-95 stay 0.
constexpr BitRun globalRuns[] = {
    field(offsetof(GlobalConf, SWMode), 0, 2),
    field(offsetof(GlobalConf, VCMode), 2, 2),
    field(offsetof(GlobalConf, VCEN), 4, 1),
    field(offsetof(GlobalConf, VCPromptMode), 5, 3),
    field(offsetof(GlobalConf, PGMPrmpt), 8, 2),
    field(offsetof(GlobalConf, WRNPrmpt), 10, 2),
    field(offsetof(GlobalConf, VCStartUp), 12, 5),
    field(offsetof(GlobalConf, PGMStartup), 17, 3),
    field(offsetof(GlobalConf, VCNumSteps), 20, 3),
    field(offsetof(GlobalConf, VCStepSize), 23, 3),
    field(offsetof(GlobalConf, VCAnalogRange), 26, 3),
    field(offsetof(GlobalConf, NbrofPrgms), 29, 3),
    field(offsetof(GlobalConf, ToneLevel), 32, 3),
    field(offsetof(GlobalConf, ToneFrequency), 35, 3),
    field(offsetof(GlobalConf, TRef), 38, 1),
    field(offsetof(GlobalConf, DirSpaceing), 39, 3),
    field(offsetof(GlobalConf, DirMicCalibration), 42, 5),
    field(offsetof(GlobalConf, CalInput), 47, 1),
    field(offsetof(GlobalConf, ADSens), 48, 2),
    field(offsetof(GlobalConf, Atc), 50, 1),
    field(offsetof(GlobalConf, TapMode), 51, 2),
    field(offsetof(GlobalConf, TapSensitivity), 53, 2),
    field(offsetof(GlobalConf, PowerOnLevel), 55, 2),
    field(offsetof(GlobalConf, PowerOnDelay), 57, 2),
    field(offsetof(GlobalConf, NoiseLevel), 59, 3),
    field(offsetof(GlobalConf, HPEnable), 62, 1),
    field(offsetof(GlobalConf, ASave), 63, 1),
    elements(offsetof(GlobalConf, NoiseFltpreset), 0, 2, 64, 3),
    elements(offsetof(GlobalConf, OutFltindex), 0, 2, 70, 3),
    field(offsetof(GlobalConf, OFEN), 76, 1),
    field(offsetof(GlobalConf, NRef), 77, 1),
    elements(offsetof(GlobalConf, LE), 0, 4, 78, 1),
};

static_assert(BitLayout::isSound(modeRuns, KestaProtocolTransformed::modePayloadBytes, sizeof(ModeConf)),
              "Kesta mode layout");
static_assert(BitLayout::isSound(globalRuns, KestaProtocolTransformed::globalPayloadBytes, sizeof(GlobalConf)),
              "Kesta global layout");

} // namespace

const BitRuns KestaProtocolTransformed::modeLayout = BitLayout::table(modeRuns);
const BitRuns KestaProtocolTransformed::globalLayout = BitLayout::table(globalRuns);

} // namespace Kesta
} // namespace protocol
