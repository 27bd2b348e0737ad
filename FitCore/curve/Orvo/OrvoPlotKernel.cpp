/*
 * Spreads the 12 channel outputs over 65 points, applies the low and high cuts there and samples
 * the channels back. The work is done in a local array, once per input level, and the outputs are
 * copied from it at the end. Cuts are subtracted after interpolation, so they form steps along the
 * points rather than slopes between channels.
 */
#include "FitCore/curve/Orvo/OrvoKernelTables.h"
#include "FitCore/curve/Orvo/OrvoKernels.h"

namespace Algorithm::Orvo {

namespace {

constexpr int finePointCount = 65;
constexpr double lowestChannelCutDb = 5; // channel 0 at 50 dB
constexpr double cutStepDb = 5;

// Fine-curve point of each channel.
constexpr int anchorPoint[orvoChannelCount] = {4, 16, 28, 34, 40, 43, 46, 49, 52, 55, 58, 61};

// Points before channel 0 (0-3) and after channel 11 (62-64), below the nearest channel.
constexpr double leadInDb[4] = {3, 2.25, 1.5, 0.75};
constexpr double leadOutDb[3] = {0.75, 1.5, 2.25};

// Segments [first, last] of the fine curve.
struct Segment {
    int first, last;
};
constexpr int lowCutCount = 7;
constexpr Segment lowCutSegment[lowCutCount] = {{0, 2}, {3, 15}, {16, 21}, {22, 27}, {28, 33}, {34, 39}, {40, 45}};
constexpr int highCutCount = 6;
constexpr Segment highCutSegment[highCutCount] = {{31, 35}, {36, 39}, {40, 41}, {42, 45}, {46, 50}, {51, 64}};

void lower(double fine[65][3], const Segment& segment, double amountDb) {
    for (int point = segment.first; point <= segment.last; ++point)
        for (int level = 0; level < orvoLevelCount; ++level)
            fine[point][level] = fine[point][level] - amountDb;
}

// Fills all 65 points: 0 to 3 lead in, 4 to 61 lie between the anchors, and 62 to 64 lead out.
void interpolate(const double curve[12][3], double fine[65][3]) {
    for (int level = 0; level < orvoLevelCount; ++level) {
        const double first = curve[0][level], last = curve[orvoChannelCount - 1][level];
        for (int point = 0; point < 4; ++point)
            fine[point][level] = first - leadInDb[point];
        fine[anchorPoint[0]][level] = first;
        for (int i = 0; i + 1 < orvoChannelCount; ++i) {
            const double from = curve[i][level], to = curve[i + 1][level];
            const int steps = anchorPoint[i + 1] - anchorPoint[i];
            const double step = (to - from) / steps;
            // Runs up to and including the next anchor, so each pass also sets the point of
            // channel i + 1. From channel 0 to 1 there are 12 steps, so a rise of 6 dB adds 0.5 dB
            // per point.
            for (int k = 1; k <= steps; ++k)
                fine[anchorPoint[i] + k][level] = k * step + from;
        }
        for (int point = 0; point < 3; ++point)
            fine[62 + point][level] = last - leadOutDb[point];
    }
}

} // namespace

void orvoPlotKernel(double curve[12][3], double lowcut, double hightcut, double plotGain[12][3], double fineGain[65][3],
                    double plotCurve[12][3], double fineCurve[65][3]) {
    // Done before interpolation, so the lead-in and the slope towards channel 1 drop with it.
    curve[0][0] = curve[0][0] - lowestChannelCutDb;

    double fine[finePointCount][orvoLevelCount];
    interpolate(curve, fine);
    // The comparison is exact, so at most one pass applies and a fractional value or NaN cuts
    // nothing. The lowest segment loses the most: cut 3 takes 15 dB from points 0-2, 10 dB from
    // 3-15 and 5 dB from 16-21.
    for (int cut = 1; cut <= lowCutCount; ++cut) {
        if (lowcut != cut) continue;
        for (int s = 0; s < cut; ++s)
            lower(fine, lowCutSegment[s], cutStepDb * (cut - s));
    }
    // Works the other way round: a smaller value cuts more. Cut 5 takes 5 dB from points 46-50 and
    // 10 dB from 51-64, while cut 1 starts at point 31 and reaches 30 dB at the end. Where both
    // cuts cover a point, the amounts add up.
    for (int cut = 1; cut <= highCutCount; ++cut) {
        if (hightcut != cut) continue;
        for (int s = cut - 1; s < highCutCount; ++s)
            lower(fine, highCutSegment[s], cutStepDb * (s - cut + 2));
    }

    // The fine curve is complete before any output is written, so plotCurve may be curve.
    for (int point = 0; point < finePointCount; ++point)
        for (int level = 0; level < orvoLevelCount; ++level) {
            fineCurve[point][level] = fine[point][level];
            fineGain[point][level] = fine[point][level] - orvoInputLevelDb[level];
        }
    for (int i = 0; i < orvoChannelCount; ++i)
        for (int level = 0; level < orvoLevelCount; ++level) {
            plotCurve[i][level] = fine[anchorPoint[i]][level];
            plotGain[i][level] = fine[anchorPoint[i]][level] - orvoInputLevelDb[level];
        }
}

} // namespace Algorithm::Orvo
