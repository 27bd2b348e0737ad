#include "FitCore/curve/Orvo/OrvoKernels.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Algorithm::Orvo;

namespace {

// One new fitting; every target point starts at its input level (50, 65, 80 dB), "in" at 0.
struct NewFitCall {
    double target[19][3];
    double gainPer = 1;
    double in[12] = {}, ymax0[12] = {};
    double o = 0, p = 0, t = 0, m = 0, e[12] = {}, c[4] = {};

    NewFitCall() {
        for (auto& point : target) {
            point[0] = 50;
            point[1] = 65;
            point[2] = 80;
        }
    }

    void run() { orvoNewFitKernel(target, gainPer, in, ymax0, o, p, e, t, c, m); }

    void expectEq(const double expected[12]) const {
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(e[i], expected[i]) << "channel " << i;
    }
};

const double allFive[12] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};

TEST(OrvoNewFitKernel, TargetsAtTheInputLevels) {
    // d = 0 everywhere: offset -10 with 15 dB leaves 1 dB per channel; with 18 dB the equaliser gain
    // -8 meets it exactly (so does 24 dB with -14, later in the search).
    for (double gainPer : {1.0, 0.5, 0.0}) {
        SCOPED_TRACE(gainPer);
        NewFitCall call;
        call.gainPer = gainPer;
        call.run();
        EXPECT_EQ(call.o, 11);
        EXPECT_EQ(call.p, 4);
        call.expectEq(allFive);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(call.c[b], 1) << b;
        EXPECT_EQ(call.t, 1);
        EXPECT_EQ(call.m, 1);
    }
}

TEST(OrvoNewFitKernel, GainPerZeroNeedsMinusIn) {
    // Targets are ignored; d = 3 is met by offset -10, 15 dB and equaliser gain -2. Ratio 1 meets
    // 65 and 80 dB at every threshold, so threshold index 1 wins.
    NewFitCall call;
    call.gainPer = 0;
    for (auto& point : call.target)
        for (double& x : point)
            x = 100;
    for (double& x : call.in)
        x = -3;
    call.run();
    EXPECT_EQ(call.o, 11);
    EXPECT_EQ(call.p, 3);
    const double two[12] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    call.expectEq(two);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(call.c[b], 1) << b;
    EXPECT_EQ(call.t, 1);
}

TEST(OrvoNewFitKernel, ScaledGainRoundsHalfAwayFromZero) {
    // Channel 0 (point 3) at 55 dB with gainPer 0.5: G = round(2.5) = 3, d = 3 against 0 elsewhere.
    // The best sum (1) comes first at offset -10, 18 dB; d = 3 ties between gains -4 and -6.
    NewFitCall call;
    call.gainPer = 0.5;
    call.target[3][0] = 55;
    call.run();
    EXPECT_EQ(call.o, 11);
    EXPECT_EQ(call.p, 4);
    double expected[12] = {3, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    call.expectEq(expected);
}

TEST(OrvoNewFitKernel, ChannelSevenTakesTheRoundedMeanOfPointsFourteenAndFifteen) {
    // Point 15 at 51 dB: channels 7 and 8 need d = 1 (round(50.5) = 51); with 18 dB both tie
    // between gains -6 and -8 and take -6. Unused points change nothing.
    NewFitCall call;
    call.target[15][0] = 51;
    for (int unused : {0, 1, 2, 4, 5, 7, 8, 10})
        call.target[unused][0] = 20;
    call.run();
    EXPECT_EQ(call.o, 11);
    EXPECT_EQ(call.p, 4);
    double expected[12] = {5, 5, 5, 5, 5, 5, 5, 4, 4, 5, 5, 5};
    call.expectEq(expected);
}

TEST(OrvoNewFitKernel, LargerNeedsMoveTheOffset) {
    // d = -40 everywhere: even gain -30 needs offset -25 (o = 26) with 15 dB.
    NewFitCall call;
    for (double& x : call.in)
        x = 40;
    call.run();
    EXPECT_EQ(call.o, 26);
    EXPECT_EQ(call.p, 3);
    const double sixteen[12] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
    call.expectEq(sixteen);
}

TEST(OrvoNewFitKernel, RatiosComeFromChannelsOneThreeSevenElevenAndThresholdFromEleven) {
    // Base 0 at every channel; 60 and 67 dB are met best by ratio 2.0 at threshold 2 (67.25 dB).
    NewFitCall call;
    call.target[11][1] = 60; // channel 3
    call.target[11][2] = 67;
    call.target[18][1] = 60; // channel 11
    call.target[18][2] = 67;
    call.run();
    const double ratio[4] = {1, 5, 1, 5};
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(call.c[b], ratio[b]) << b;
    EXPECT_EQ(call.t, 2);
    call.expectEq(allFive);

    // Channels 0 and 2 (points 3 and 9) do not enter the ratios or the threshold.
    NewFitCall other = call;
    for (int point : {3, 9}) {
        other.target[point][1] = 30;
        other.target[point][2] = 100;
    }
    other.run();
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(other.c[b], ratio[b]) << b;
    EXPECT_EQ(other.t, 2);
    other.expectEq(allFive);
}

TEST(OrvoNewFitKernel, NaNTargetKeepsTheFirstOffsetAndPreamplifier) {
    // A NaN need makes every sum NaN: the first pair (offset -10, 15 dB) is kept, channel 0 has only
    // NaN costs (equaliser index 1) and the others tie at 1 dB between gains -4 and -6.
    NewFitCall call;
    call.target[3][0] = std::numeric_limits<double>::quiet_NaN();
    call.run();
    EXPECT_EQ(call.o, 11);
    EXPECT_EQ(call.p, 3);
    double expected[12] = {1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    call.expectEq(expected);
    EXPECT_EQ(call.m, 1);
}

} // namespace
