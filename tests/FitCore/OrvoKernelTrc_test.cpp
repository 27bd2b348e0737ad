#include "FitCore/curve/Orvo/OrvoKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Algorithm::Orvo;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

// One call of the curve kernel; inputs default to o = p = m = 1, e = 1, t = 1, c = 1, no change.
struct TrcCall {
    double o = 1, p = 1, t = 1, m = 1;
    double e[12], c[4] = {1, 1, 1, 1}, in[12] = {}, ymax0[12], change[12][3] = {};
    double yMax[12], curve[12][3], after[7], eAfter[12];

    TrcCall() {
        for (int i = 0; i < 12; ++i) {
            e[i] = 1;
            ymax0[i] = 100 + i;
        }
    }

    void setEq(double value) {
        for (double& x : e)
            x = value;
    }

    void run() { orvoTrcKernel(o, p, e, t, c, m, change, in, ymax0, yMax, curve, after, eAfter); }
};

void expectCurve(const TrcCall& call, int channel, double y50, double y65, double y80) {
    SCOPED_TRACE(::testing::Message() << "channel " << channel);
    EXPECT_DOUBLE_EQ(call.curve[channel][0], y50);
    EXPECT_DOUBLE_EQ(call.curve[channel][1], y65);
    EXPECT_DOUBLE_EQ(call.curve[channel][2], y80);
}

TEST(OrvoTrcKernel, NoChangeKeepsParametersAndGivesTheirCurve) {
    TrcCall call;
    call.o = 3; // -2 dB
    call.p = 2; // +12 dB
    call.t = 2;
    const double c[4] = {5, 7, 1, 5}; // ratios 2.0, 4.0, 1.0, 2.0
    for (int b = 0; b < 4; ++b)
        call.c[b] = c[b];
    for (int i = 0; i < 12; ++i) {
        call.e[i] = i + 1; // gain -2i
        call.in[i] = i;
    }
    call.run();

    // t = 2: K65 = 55 + 10 / CR, K80 = 54.5 + 25.5 / CR; curve = y + in - 2 + 12.
    expectCurve(call, 0, 60, 70, 77.25);    // CR 2, gain 0
    expectCurve(call, 3, 57, 64.5, 67.875); // CR 4, gain -6
    expectCurve(call, 5, 55, 70, 85);       // CR 1, gain -10
    expectCurve(call, 11, 49, 59, 66.25);   // CR 2, gain -22
    const double after[7] = {3, 2, 2, 5, 7, 1, 5};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(call.after[k], after[k]) << k;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(call.eAfter[i], i + 1);
        EXPECT_EQ(call.yMax[i], 100 + i);
    }
}

TEST(OrvoTrcKernel, OverallGainPreamplifierAndMpoSteps) {
    struct Case {
        double o, p, m, curveShift, yMaxShift;
    } cases[] = {
        {1, 1, 1, 0, 0},  {2, 1, 1, -1, 0},  {48, 1, 1, -47, 0}, {1, 2, 1, 12, 0},
        {1, 8, 1, 30, 0}, {5, 3, 2, 11, -4}, {1, 1, 4, 0, -12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "o " << k.o << " p " << k.p << " m " << k.m);
        TrcCall call;
        call.o = k.o;
        call.p = k.p;
        call.m = k.m;
        call.run();
        // e = 1, c = 1, t = 1: every channel puts out 50, 65 and 80 dB.
        for (int i = 0; i < 12; ++i) {
            expectCurve(call, i, 50 + k.curveShift, 65 + k.curveShift, 80 + k.curveShift);
            EXPECT_EQ(call.yMax[i], 100 + i + k.yMaxShift);
        }
    }
}

TEST(OrvoTrcKernel, NaNChangeSendsEveryChannelThroughTheSearch) {
    // t = 7: every ratio gives 65 and 80 dB, so a searched channel takes ratio index 1.
    TrcCall quiet;
    quiet.t = 7;
    quiet.setEq(4);
    for (double& c : quiet.c)
        c = 3;
    TrcCall call = quiet;
    quiet.run();
    call.change[0][0] = nan;
    call.run();

    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(quiet.after[3 + b], 3) << b;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(quiet.eAfter[i], 4) << i;

    // Channel 0 has only NaN costs: candidate 1. The others keep their gain, with ratio 1.
    EXPECT_EQ(call.eAfter[0], 1);
    expectCurve(call, 0, 50, 65, 80);
    for (int i = 1; i < 12; ++i) {
        EXPECT_EQ(call.eAfter[i], 4) << i;
        expectCurve(call, i, 44, 59, 74);
    }
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(call.after[3 + b], 1) << b;
    EXPECT_EQ(call.after[2], 7);
}

TEST(OrvoTrcKernel, EqualCostsGoToTheLargerGain) {
    // Outputs 48/63/78 asked to move by +1: gains 0 and -2 both miss by 1 dB at every level.
    TrcCall call;
    call.setEq(2);
    for (auto& row : call.change)
        for (double& x : row)
            x = 1;
    call.run();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(call.eAfter[i], 1) << i;
        expectCurve(call, i, 50, 65, 80);
    }
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(call.after[3 + b], 1) << b;
}

// Band 2 (channels 4-7) asked for the outputs of ratio indexes 2, 2, 3, 3 (t = 1, gain 0).
struct BandCase {
    double inputRatio;
    double channelRatio[4];
    double bandRatio;
};

class OrvoTrcBandRatio : public ::testing::TestWithParam<BandCase> {};

double k65(double ratio) { return 50 + 15 / ratio; }
double k80(double ratio) { return 49.5 + 30.5 / ratio; }

TEST_P(OrvoTrcBandRatio, MeanRoundsAwayFromTheCurrentRatio) {
    const double ratio[7] = {1.0, 1.14, 1.33, 1.6, 2.0, 2.65, 4.0};
    const BandCase& k = GetParam();
    TrcCall call;
    call.c[2] = k.inputRatio;
    const double current = ratio[static_cast<int>(k.inputRatio) - 1];
    for (int i = 4; i < 8; ++i) {
        const double wanted = ratio[static_cast<int>(k.channelRatio[i - 4]) - 1];
        call.change[i][1] = k65(wanted) - k65(current);
        call.change[i][2] = k80(wanted) - k80(current);
    }
    call.change[0][0] = 1e-9; // some change elsewhere, too small to move channel 0
    call.run();

    EXPECT_EQ(call.after[5], k.bandRatio);
    EXPECT_EQ(call.after[3], 1);
    EXPECT_EQ(call.after[4], 1);
    EXPECT_EQ(call.after[6], 1);
    // The outputs stay those of the channel's own choice.
    for (int i = 4; i < 8; ++i) {
        const double chosen = ratio[static_cast<int>(k.channelRatio[i - 4]) - 1];
        EXPECT_EQ(call.eAfter[i], 1);
        expectCurve(call, i, 50, k65(chosen), k80(chosen));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OrvoTrcBandRatio,
                         ::testing::Values(BandCase{2, {2, 2, 3, 3}, 3}, BandCase{3, {2, 2, 3, 3}, 2},
                                           BandCase{1, {3, 3, 3, 3}, 3}, BandCase{5, {3, 3, 3, 3}, 3},
                                           BandCase{2, {2, 3, 3, 3}, 3}, BandCase{7, {1, 2, 2, 2}, 1}));

// t = 4: K65 = 65 for every ratio and K80 = 64.5 + 15.5 / CR (78.096 for ratio index 2).
class OrvoTrcRefit : public ::testing::Test {
protected:
    TrcCall call;

    void SetUp() override {
        call.t = 4;
        call.setEq(2); // outputs 48, 63, 78
    }
};

TEST_F(OrvoTrcRefit, TwoDecibelMissOfATwoDecibelRequestIsRefitted) {
    // +2 at 65 dB: the three-level fit keeps gain -2 (cost 2) and misses 65 dB by 2; the refit on
    // 80 + 65 dB takes gain 0 with ratio 2 (cost 0.096).
    call.change[0][1] = 2;
    call.run();
    EXPECT_EQ(call.eAfter[0], 1);
    expectCurve(call, 0, 50, 65, 64.5 + 15.5 / 1.14);
    EXPECT_EQ(call.after[3], 2); // mean of 2 and 1 is above 1
    for (int i = 1; i < 12; ++i)
        EXPECT_EQ(call.eAfter[i], 2) << i;
    for (int b = 1; b < 4; ++b)
        EXPECT_EQ(call.after[3 + b], 1) << b;
}

TEST_F(OrvoTrcRefit, ChangeOfTwoAndAHalfIsNotRefitted) {
    // The fit keeps gain -2 and misses by 2.5; a refit on 80 + 65 dB would take gain 0.
    call.change[0][1] = 2.5;
    call.run();
    EXPECT_EQ(call.eAfter[0], 2);
    expectCurve(call, 0, 48, 63, 78);
    EXPECT_EQ(call.after[3], 1);
}

TEST_F(OrvoTrcRefit, RefitLevelIsThatOfTheFirstPoint) {
    // Channel 1 alone (+2 at 50 dB) is refitted on 80 + 50 dB: gain 0, ratio 2.
    TrcCall alone = call;
    alone.change[1][0] = 2;
    alone.run();
    EXPECT_EQ(alone.eAfter[1], 1);
    expectCurve(alone, 1, 50, 65, 64.5 + 15.5 / 1.14);

    // With channel 0's 65 dB point first, channel 1 is refitted on the 65 dB pairs: it keeps gain -2.
    call.change[0][1] = 2;
    call.change[1][0] = 2;
    call.run();
    EXPECT_EQ(call.eAfter[0], 1);
    EXPECT_EQ(call.eAfter[1], 2);
    expectCurve(call, 1, 48, 63, 78);
}

TEST_F(OrvoTrcRefit, NaNPairIsIgnoredInTheRefit) {
    // NaN at 50 dB: the fit takes candidate 1 (outputs 50, 65, 80) and misses 65 dB by -2. The refit
    // at 65 dB uses the 80 + 65 dB pair: gain -2 with ratio 2 meets 63 and 76 within 0.096.
    call.setEq(1);
    call.change[0][0] = nan;
    call.change[0][1] = -2;
    call.change[0][2] = -4;
    call.run();
    EXPECT_EQ(call.eAfter[0], 2);
    EXPECT_DOUBLE_EQ(call.curve[0][1], 63);
    EXPECT_DOUBLE_EQ(call.curve[0][2], (64.5 + 15.5 / 1.14) - 2);
}

TEST(OrvoTrcKernel, ParametersWithoutTableEntryGiveNaN) {
    {
        TrcCall call;
        call.p = 9;
        call.run();
        EXPECT_TRUE(std::isnan(call.curve[0][0]));
    }
    {
        TrcCall call;
        call.o = 0;
        call.run();
        EXPECT_TRUE(std::isnan(call.curve[5][1]));
    }
    {
        TrcCall call;
        call.e[3] = 17;
        call.c[2] = 0;
        call.run();
        EXPECT_TRUE(std::isnan(call.curve[3][0]));
        EXPECT_TRUE(std::isnan(call.curve[4][1]));
        expectCurve(call, 2, 50, 65, 80);
        EXPECT_EQ(call.curve[4][0], 50);
    }
    {
        TrcCall call;
        call.t = 8;
        call.change[0][0] = 1;
        call.run();
        EXPECT_TRUE(std::isnan(call.curve[0][1]));
        EXPECT_EQ(call.after[2], 8);
    }
}

TEST(OrvoTrcKernel, OutputsMayShareStorageWithInputs) {
    TrcCall call;
    call.setEq(2);
    for (auto& row : call.change)
        for (double& x : row)
            x = 1;
    TrcCall separate = call;
    separate.run();
    orvoTrcKernel(call.o, call.p, call.e, call.t, call.c, call.m, call.change, call.in, call.ymax0, call.ymax0,
                  call.change, call.after, call.e);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(call.e[i], separate.eAfter[i]);
        EXPECT_EQ(call.ymax0[i], separate.yMax[i]);
        for (int level = 0; level < 3; ++level)
            EXPECT_EQ(call.change[i][level], separate.curve[i][level]);
    }
}

} // namespace
