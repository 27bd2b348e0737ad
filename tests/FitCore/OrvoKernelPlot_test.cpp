/*
 * Runs orvoPlotKernel on 12-channel curves at 50, 65 and 80 dB input and checks the four arrays it
 * fills: curve and gain per channel, and the same two at 65 fine points. Expected fine values come
 * from straight lines between the channels' points, with a fall of 0.75 dB per point beyond the
 * first and last channel. The cut tests compare a run without cuts to one with them, so just the
 * drop counts. Because the kernel also writes into its input curve, the tests use a new PlotCall
 * for each run.
 */
#include "FitCore/curve/Orvo/OrvoKernels.h"

#include <gtest/gtest.h>

using namespace Algorithm::Orvo;

namespace {

// Fine point at which each channel lies. The gaps are 12, 12, 6 and 6 points, then 3, so the
// divisor of an interpolation depends on the pair of channels; points 0 to 3 and 62 to 64 lie
// outside the channels.
constexpr int anchor[12] = {4, 16, 28, 34, 40, 43, 46, 49, 52, 55, 58, 61};
constexpr double inputLevel[3] = {50, 65, 80};

struct PlotCall {
    double curve[12][3];
    double lowcut = 0, hightcut = 0; // no cut
    double plotGain[12][3], fineGain[65][3], plotCurve[12][3], fineCurve[65][3];

    // Flat at 70, 80 and 90 dB.
    PlotCall() {
        for (auto& channel : curve) {
            channel[0] = 70;
            channel[1] = 80;
            channel[2] = 90;
        }
    }

    void run() { orvoPlotKernel(curve, lowcut, hightcut, plotGain, fineGain, plotCurve, fineCurve); }
};

TEST(OrvoPlotKernel, FlatCurveWithoutCuts) {
    for (double noCut : {0.0, 8.0, 1.5, -1.0}) {
        SCOPED_TRACE(noCut);
        PlotCall call;
        call.lowcut = noCut;
        // Low cut 8 and high cut 7 lie one past the largest values in the cut cases below. Like 0,
        // 1.5 and -1, they must leave the curve without a drop.
        call.hightcut = noCut == 8.0 ? 7.0 : noCut;
        call.run();
        EXPECT_EQ(call.curve[0][0], 65); // lowered in the caller's array
        for (int i = 0; i < 12; ++i)
            for (int level = 0; level < 3; ++level) {
                const double expected = i == 0 && level == 0 ? 65 : 70 + 10 * level;
                EXPECT_DOUBLE_EQ(call.plotCurve[i][level], expected) << i << "/" << level;
                EXPECT_DOUBLE_EQ(call.plotGain[i][level], expected - inputLevel[level]) << i << "/" << level;
            }
        // Level 65 dB: flat, falling by 0.75 dB per point over points 3..0 and 62..64.
        const double lead[4] = {77, 77.75, 78.5, 79.25};
        for (int point = 0; point < 4; ++point)
            EXPECT_EQ(call.fineCurve[point][1], lead[point]);
        for (int point = 4; point <= 61; ++point)
            EXPECT_EQ(call.fineCurve[point][1], 80) << point;
        EXPECT_EQ(call.fineCurve[62][1], 79.25);
        EXPECT_EQ(call.fineCurve[63][1], 78.5);
        EXPECT_EQ(call.fineCurve[64][1], 77.75);
        EXPECT_EQ(call.fineGain[63][1], 13.5);
        // Level 50 dB starts from the lowered channel 0 and climbs 5 dB over 12 steps.
        EXPECT_EQ(call.fineCurve[0][0], 62);
        EXPECT_DOUBLE_EQ(call.fineCurve[10][0], 65 + 6 * (5.0 / 12));
        EXPECT_EQ(call.fineCurve[20][0], 70);
    }
}

TEST(OrvoPlotKernel, InterpolatesBetweenChannels) {
    PlotCall call;
    const double value[12] = {60, 72, 66, 69, 75, 78, 81, 80, 79, 70, 70, 64};
    for (int i = 0; i < 12; ++i)
        call.curve[i][2] = value[i];
    call.run();
    // Each expected value is the lower channel's value plus the steps past its anchor times the
    // slope of that gap: point 31 is 3 steps past channel 2 at point 28, in a gap of 6, so 66 + 3
    // * 0.5 = 67.5.
    auto fine = [&](int point) { return call.fineCurve[point][2]; };
    EXPECT_EQ(fine(0), 57);
    EXPECT_EQ(fine(10), 6 * ((72.0 - 60) / 12) + 60); // 66
    EXPECT_EQ(fine(22), 6 * ((66.0 - 72) / 12) + 72); // 69
    EXPECT_EQ(fine(31), 3 * ((69.0 - 66) / 6) + 66);  // 67.5
    EXPECT_EQ(fine(42), 2 * ((78.0 - 75) / 3) + 75);  // 77
    EXPECT_EQ(fine(44), 1 * ((81.0 - 78) / 3) + 78);  // 79
    EXPECT_EQ(fine(60), 2 * ((64.0 - 70) / 3) + 70);  // 66
    EXPECT_EQ(fine(62), 63.25);
    EXPECT_EQ(fine(64), 61.75);
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(call.plotCurve[i][2], value[i]) << i;
    EXPECT_EQ(call.fineGain[31][2], 67.5 - 80);
}

// Drop of each channel, at every level, against the same curve without cuts.
struct CutCase {
    double lowcut, hightcut;
    double drop[12];
};

class OrvoPlotCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(OrvoPlotCut, LowersTheChannelsOfItsSegments) {
    const CutCase& k = GetParam();
    PlotCall plain, cut;
    plain.run();
    cut.lowcut = k.lowcut;
    cut.hightcut = k.hightcut;
    cut.run();
    for (int i = 0; i < 12; ++i)
        for (int level = 0; level < 3; ++level) {
            EXPECT_DOUBLE_EQ(plain.plotCurve[i][level] - cut.plotCurve[i][level], k.drop[i]) << i << "/" << level;
            EXPECT_DOUBLE_EQ(plain.plotGain[i][level] - cut.plotGain[i][level], k.drop[i]) << i << "/" << level;
            // A channel's plotted value is the fine curve read at its anchor, with the cuts
            // already in it, so the two outputs must agree exactly.
            EXPECT_EQ(cut.fineCurve[anchor[i]][level], cut.plotCurve[i][level]);
        }
}

// Drops come in steps of 5 dB and add up where both cuts reach a channel: channel 5 loses 5 with
// low cut 7 and 20 with high cut 1, so 25 in the last case. Low cut 1 leaves the 12 channels as
// they are.
INSTANTIATE_TEST_SUITE_P(Cases, OrvoPlotCut,
                         ::testing::Values(CutCase{1, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                                           CutCase{2, 0, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                                           CutCase{3, 0, {10, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                                           CutCase{7, 0, {30, 25, 15, 10, 5, 5, 0, 0, 0, 0, 0, 0}},
                                           CutCase{0, 6, {0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5}},
                                           CutCase{0, 4, {0, 0, 0, 0, 0, 5, 10, 10, 15, 15, 15, 15}},
                                           CutCase{0, 1, {0, 0, 0, 5, 15, 20, 25, 25, 30, 30, 30, 30}},
                                           CutCase{7, 1, {30, 25, 15, 15, 20, 25, 25, 25, 30, 30, 30, 30}}));

TEST(OrvoPlotKernel, CutsReachPointsBetweenChannels) {
    PlotCall plain, cut;
    plain.run();
    cut.lowcut = 7;
    cut.hightcut = 1;
    cut.run();
    // The drop changes between channel points, not at them: it goes from 35 to 30 between points 2
    // and 3, ahead of channel 0 at point 4, and from 15 to 20 between points 35 and 36, behind
    // channel 3 at point 34.
    const struct {
        int point;
        double drop;
    } points[] = {{0, 35},  {2, 35},  {3, 30},  {15, 30}, {21, 25}, {22, 20}, {27, 20}, {31, 20},
                  {35, 15}, {36, 20}, {39, 20}, {41, 20}, {45, 25}, {50, 25}, {64, 30}};
    for (const auto& k : points)
        for (int level = 0; level < 3; ++level)
            EXPECT_DOUBLE_EQ(plain.fineCurve[k.point][level] - cut.fineCurve[k.point][level], k.drop)
                << k.point << "/" << level;
}

TEST(OrvoPlotKernel, PlotCurveMayBeTheInputCurve) {
    PlotCall call, separate;
    // A curve that rises by 3 dB per channel can show an entry that was read after its result had
    // been stored over it; on a flat curve neighbouring channels would look alike.
    for (int i = 0; i < 12; ++i)
        call.curve[i][1] = separate.curve[i][1] = 60 + 3 * i;
    separate.lowcut = call.lowcut = 3;
    separate.run();
    orvoPlotKernel(call.curve, call.lowcut, call.hightcut, call.plotGain, call.fineGain, call.curve, call.fineCurve);
    for (int i = 0; i < 12; ++i)
        for (int level = 0; level < 3; ++level)
            EXPECT_EQ(call.curve[i][level], separate.plotCurve[i][level]) << i << "/" << level;
}

} // namespace
