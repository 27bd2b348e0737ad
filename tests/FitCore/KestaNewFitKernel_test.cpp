#include "FitCore/curve/Kesta/KestaKernels.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Algorithm::Kesta;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double levelDb[3] = {50, 65, 80};

class KestaNewFitKernelTest : public ::testing::Test {
protected:
    double target[19][3];
    double gainPer = 1;
    double in[16] = {};
    double o = 0, p = 0, e[16], t[16], r[16];

    // Target point n at output L + 13 + gainDb[n]: with gainPer 1 and in 0 the device target is
    // L + gain - 5, which the linear candidate of that gain meets exactly.
    void setLinearTargets(const double gainDb[19]) {
        for (int n = 0; n < 19; ++n)
            for (int level = 0; level < 3; ++level)
                target[n][level] = levelDb[level] + 13 + gainDb[n];
    }

    void run() { kestaNewFitKernel(target, gainPer, in, o, p, e, t, r); }
};

TEST_F(KestaNewFitKernelTest, ChannelsTakeTheirTargetPoints) {
    // Unused points are NaN: reading one would give that channel candidate 1 (gain index 1).
    const double gainDb[19] = {-38, nan, nan, nan, nan, nan, -36, nan, nan, -32,
                               nan, -30, -28, -26, -24, -20, -16, -12, nan};
    setLinearTargets(gainDb);
    run();
    // Channel: 0=P0 1=P6 2=P9 3=P11 4=P12 5=P13 6=P14 7=(P14+P15)/2 8=P15 9=(P15+P16)/2 10=P16
    // 11=(P16+P17)/2 14=P17; gain index = (gain + 40) / 2 + 1.
    const int channel[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14};
    const double gainIndex[] = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int k = 0; k < 13; ++k) {
        const int i = channel[k];
        EXPECT_EQ(e[i], gainIndex[k]) << "channel " << i;
        EXPECT_EQ(t[i], 1) << "channel " << i;
        EXPECT_EQ(r[i], 1) << "channel " << i;
    }
    // 12 = (P16+P17)/2 + 0.5, 13 = P17 - 0.5, 15 = P17 + 1: between grid gains, but from P16/P17 only.
    for (int i : {12, 13, 15})
        EXPECT_GT(e[i], 1) << "channel " << i;
    EXPECT_EQ(o, 43);
    EXPECT_EQ(p, 7);
}

TEST_F(KestaNewFitKernelTest, TiesGoToTheSmallestGainThenRatioThenKneepoint) {
    const double gainDb[19] = {};
    setLinearTargets(gainDb);
    // Device target (21, 30, 37): met exactly at ratio 2 by gain -24 + 2s with kneepoint 48 - 4s
    // (s = 0..7). The curve kernel takes kneepoint 20 dB; the new fitting takes gain -24 dB.
    target[0][0] = 39;
    target[0][1] = 48;
    target[0][2] = 55;
    run();
    EXPECT_EQ(e[0], 9);
    EXPECT_EQ(t[0], 15);
    EXPECT_EQ(r[0], 21);
    // Linear targets: ratio index 1 (all kneepoints equal), so kneepoint index 1.
    EXPECT_EQ(e[1], 21);
    EXPECT_EQ(t[1], 1);
    EXPECT_EQ(r[1], 1);
}

// Device target (14.2, 22, 27.4) is the output of gain -20 / kneepoint 30 / ratio 2.5 and,
// algebraically, of gain -26 / kneepoint 40 and gain -14 / kneepoint 20. In the written order
// (((K - c) x (CR - 1) / CR + L) + g) - 5 the smallest gain meets it to the last bit.
TEST_F(KestaNewFitKernelTest, FormulaOrderDecidesTies) {
    const double gainDb[19] = {};
    setLinearTargets(gainDb);
    target[0][0] = 32.2;
    target[0][1] = 40;
    target[0][2] = 45.4;
    run();
    EXPECT_EQ(e[0], 8);
    EXPECT_EQ(t[0], 11);
    EXPECT_EQ(r[0], 25);
}

TEST_F(KestaNewFitKernelTest, GainScaleZeroIgnoresThePrescription) {
    for (auto& point : target)
        for (double& x : point)
            x = 200;
    gainPer = 0;
    // Device target L - in - 18 = L + gain - 5 with gain = -13 - in.
    for (int i = 0; i < 16; ++i)
        in[i] = -3 + 2 * (i % 4);
    run();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(e[i], 16 - i % 4) << "channel " << i;
        EXPECT_EQ(t[i], 1) << "channel " << i;
        EXPECT_EQ(r[i], 1) << "channel " << i;
    }
}

TEST_F(KestaNewFitKernelTest, NaNTargetGivesCandidateOne) {
    const double gainDb[19] = {};
    setLinearTargets(gainDb);
    target[0][2] = nan;
    run();
    EXPECT_EQ(e[0], 1);
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(e[1], 21);
}

} // namespace
