/*
 * Lays out where each Orvo setting sits in the packed payload of a mode block and of the global
 * block. A row gives a field's offset in the record, its element size, its element count, its
 * first bit in the payload and its width in bits. The rows are checked while compiling and then
 * published as the class's two layouts, so tables, payload sizes and record types have to change
 * together.
 */
#include "AidLink/Protocol/Orvo/OrvoProtocolTransformed.h"

#include "AidLink/Protocol/Dsp/BitLayout.h"

#include <cstddef>

namespace protocol {
namespace Orvo {

namespace {

// A repeated field takes count times width bits: eq puts 12 values of 4 bits in bits 16-63, so cr
// starts at 64. With the unused tail the block fills 96 bits, the 12 payload bytes.
constexpr BitRun modeRuns[] = {
    {offsetof(ModeConf, input), 1, 1, 0, 3},        {offsetof(ModeConf, preamplifier), 1, 2, 3, 3},
    {offsetof(ModeConf, overGainFine), 4, 1, 9, 3}, {offsetof(ModeConf, overGainCoarse), 4, 1, 12, 3},
    {offsetof(ModeConf, fbc), 1, 1, 15, 1},         {offsetof(ModeConf, eq), 1, 12, 16, 4},
    {offsetof(ModeConf, cr), 1, 4, 64, 3},          {offsetof(ModeConf, compreThreshold), 1, 1, 76, 3},
    {offsetof(ModeConf, expan), 1, 1, 79, 1},       {offsetof(ModeConf, lowcut), 1, 1, 80, 3},
    {offsetof(ModeConf, hightcut), 1, 1, 83, 3},    {offsetof(ModeConf, mpo), 1, 1, 86, 3},
    {offsetof(ModeConf, nr), 1, 1, 89, 2},
    // bits 91-95 stay 0
};

// A run may cross a byte border: PowerOnLevel takes bits 63 and 64, in payload bytes 7 and 8. The
// last used bit is 67, and the unused ones round the block up to 72 bits, or 9 bytes.
constexpr BitRun globalRuns[] = {
    // bits 0-1 stay 0
    {offsetof(GlobalConf, InputCal), 1, 1, 2, 6},
    {offsetof(GlobalConf, SwMode), 1, 1, 8, 2},
    {offsetof(GlobalConf, VCMode), 1, 1, 10, 2},
    {offsetof(GlobalConf, VCNumSteps), 1, 1, 12, 3},
    {offsetof(GlobalConf, VCStepSize), 1, 1, 15, 3},
    {offsetof(GlobalConf, ToneLevel), 1, 1, 18, 2},
    {offsetof(GlobalConf, ToneFrequency), 1, 1, 20, 2},
    {offsetof(GlobalConf, NbrofPrgms), 1, 1, 22, 2},
    {offsetof(GlobalConf, LcMap), 1, 1, 24, 2},
    {offsetof(GlobalConf, HcMap), 1, 1, 26, 2},
    {offsetof(GlobalConf, TKMap), 1, 1, 28, 2},
    {offsetof(GlobalConf, MpoMap), 1, 1, 30, 2},
    {offsetof(GlobalConf, TDir), 1, 2, 32, 1},
    {offsetof(GlobalConf, VcEnable), 1, 1, 34, 1},
    {offsetof(GlobalConf, AutoSave), 1, 1, 35, 1},
    {offsetof(GlobalConf, Atc), 1, 1, 36, 1},
    {offsetof(GlobalConf, OutMode), 1, 1, 37, 1},
    {offsetof(GlobalConf, WBEnable), 1, 1, 38, 1},
    {offsetof(GlobalConf, MBEnable), 1, 1, 39, 1},
    {offsetof(GlobalConf, TimeConstants), 1, 1, 40, 4},
    {offsetof(GlobalConf, VCAnalogRange), 1, 1, 44, 3},
    {offsetof(GlobalConf, CoilPGM2Use), 1, 1, 47, 3},
    {offsetof(GlobalConf, CalInput), 1, 1, 50, 1},
    {offsetof(GlobalConf, DirSpaceing), 1, 1, 51, 3},
    // bits 54-55 stay 0
    {offsetof(GlobalConf, PGMStartup), 1, 1, 56, 2},
    {offsetof(GlobalConf, VcStartUp), 1, 1, 58, 5},
    {offsetof(GlobalConf, PowerOnLevel), 1, 1, 63, 2},
    {offsetof(GlobalConf, PowerOnDelay), 1, 1, 65, 2},
    {offsetof(GlobalConf, VCBeep), 1, 1, 67, 1},
    // bits 68-71 stay 0
};

// A table that isSound rejects stops the build, so a bad row cannot reach the coder at run time.
static_assert(BitLayout::isSound(modeRuns, OrvoProtocolTransformed::modePayloadBytes, sizeof(ModeConf)),
              "Orvo mode layout");
static_assert(BitLayout::isSound(globalRuns, OrvoProtocolTransformed::globalPayloadBytes, sizeof(GlobalConf)),
              "Orvo global layout");

} // namespace

const BitRuns OrvoProtocolTransformed::modeLayout = BitLayout::table(modeRuns);
const BitRuns OrvoProtocolTransformed::globalLayout = BitLayout::table(globalRuns);

} // namespace Orvo
} // namespace protocol
