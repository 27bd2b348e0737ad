#include "FitCore/curve/Kesta/KestaKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Algorithm::Kesta;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

// Every channel starts at gain index 11 (-20 dB), kneepoint index 1, ratio index 1 (1.0):
// outputs (30, 45, 60) at 50, 65 and 80 dB, no output offset, no low cut.
class KestaTrcKernelTest : public ::testing::Test {
protected:
    double o = 48, p = 1, b = 0;
    double e[16], t[16], r[16], m[16], in[16], ymax0[16];
    double change[16][3] = {};
    double yMax[16], curve[16][3], oAfter = 0, pAfter = 0, eAfter[16], tAfter[16], rAfter[16];

    KestaTrcKernelTest() {
        for (int i = 0; i < 16; ++i) {
            e[i] = 11;
            t[i] = 1;
            r[i] = 1;
            m[i] = 16;
            in[i] = 0;
            ymax0[i] = 100;
        }
    }

    void run() {
        kestaTrcKernel(o, p, e, t, r, m, in, ymax0, change, b, yMax, curve, oAfter, pAfter, eAfter, tAfter, rAfter);
    }

    void expectChannel(int i, double eExpected, double tExpected, double rExpected, double y50, double y65,
                       double y80) const {
        EXPECT_EQ(eAfter[i], eExpected) << "channel " << i;
        EXPECT_EQ(tAfter[i], tExpected) << "channel " << i;
        EXPECT_EQ(rAfter[i], rExpected) << "channel " << i;
        EXPECT_DOUBLE_EQ(curve[i][0], y50) << "channel " << i;
        EXPECT_DOUBLE_EQ(curve[i][1], y65) << "channel " << i;
        EXPECT_DOUBLE_EQ(curve[i][2], y80) << "channel " << i;
    }

    void expectUntouchedFrom(int first) const {
        for (int i = first; i < 16; ++i)
            expectChannel(i, 11, 1, 1, 30, 45, 60);
    }
};

TEST_F(KestaTrcKernelTest, AllChangesZeroKeepTheParametersAndGiveTheirCurves) {
    struct Setting {
        double e, t, r, y50, y65, y80;
    };
    const Setting settings[] = {
        {11, 10, 21, 25, 34, 41},   // kneepoint 38 dB, ratio 2: every level compressed
        {21, 16, 21, 50, 60, 67},   // kneepoint 50 dB: 50 dB linear
        {21, 22, 21, 50, 65, 73},   // kneepoint 62 dB: only 80 dB compressed
        {21, 30, 33, 50, 65, 80},   // kneepoint 78 dB: linear at any ratio
        {1, 15, 9, 10, 22.6, 34.4}, // kneepoint 48 dB, ratio 1.25
        {11, 10, 1, 30, 45, 60},    // ratio 1.0; a search would move it to kneepoint index 1
    };
    for (int i = 0; i < 6; ++i) {
        e[i] = settings[i].e;
        t[i] = settings[i].t;
        r[i] = settings[i].r;
    }
    change[3][1] = -0.0; // counts as zero
    run();
    for (int i = 0; i < 6; ++i) {
        const Setting& s = settings[i];
        expectChannel(i, s.e, s.t, s.r, s.y50, s.y65, s.y80);
    }
    expectUntouchedFrom(6);
    EXPECT_EQ(oAfter, 48);
    EXPECT_EQ(pAfter, 1);
}

TEST_F(KestaTrcKernelTest, OutputOffsetFromOverallGainPreamplifierAndInput) {
    struct Offset {
        double o, p, in, db;
    };
    // overGain 49 is o = -1: the output moves by -49 dB.
    const Offset offsets[] = {{48, 1, 0, 0}, {43, 7, 0, 13}, {-1, 1, 0, -49}, {48, 2, 0, 3}, {48, 1, -7.5, -7.5}};
    for (const Offset& offset : offsets) {
        o = offset.o;
        p = offset.p;
        in[0] = offset.in;
        run();
        expectChannel(0, 11, 1, 1, 30 + offset.db, 45 + offset.db, 60 + offset.db);
        EXPECT_EQ(oAfter, offset.o);
        EXPECT_EQ(pAfter, offset.p);
    }
}

TEST_F(KestaTrcKernelTest, MaximumOutputFromMpoIndex) {
    // MPO index = 16 - "mpoTK": "mpoTK" 0 and 1 give the same line; no entry gives NaN.
    const double index[] = {16, 15, 14, 1, 0, 17, 2.5, nan};
    const double offsetDb[] = {0, 0, -2, -28, nan, nan, nan, nan};
    for (int k = 0; k < 8; ++k)
        m[k] = index[k];
    ymax0[3] = 110.5;
    run();
    for (int k = 0; k < 8; ++k) {
        if (std::isnan(offsetDb[k]))
            EXPECT_TRUE(std::isnan(yMax[k])) << k;
        else
            EXPECT_EQ(yMax[k], ymax0[k] + offsetDb[k]) << k;
    }
}

TEST_F(KestaTrcKernelTest, RatioIndexWithoutTableEntryGivesNaNCurve) {
    r[0] = 34;
    r[1] = 0;
    r[2] = 1.5;
    run();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rAfter[i], r[i]);
        for (int level = 0; level < 3; ++level)
            EXPECT_TRUE(std::isnan(curve[i][level])) << i;
    }
    expectUntouchedFrom(3);
}

TEST_F(KestaTrcKernelTest, LowCutLowersTheFirstChannels) {
    struct LowCut {
        double b;
        std::vector<double> attenuationDb; // channels 0, 1, ...
    };
    const LowCut cases[] = {{1, {3}},  {3, {9, 6, 1}}, {9, {27, 24, 18, 12, 9, 6, 3}}, {0, {}}, {10, {}},
                            {2.5, {}}, {nan, {}}};
    for (const LowCut& c : cases) {
        b = c.b;
        run();
        for (int i = 0; i < 16; ++i) {
            const double cut = i < static_cast<int>(c.attenuationDb.size()) ? c.attenuationDb[i] : 0;
            for (int level = 0; level < 3; ++level)
                EXPECT_EQ(curve[i][level], 30 + 15 * level - cut) << "b " << c.b << " channel " << i;
        }
    }
}

// With a search running, a channel without changes may move to the first candidate with the
// same outputs: smallest ratio index, then kneepoint index, then gain index.
TEST_F(KestaTrcKernelTest, UnchangedChannelsTakeTheFirstEquivalentCandidate) {
    change[15][0] = change[15][1] = change[15][2] = 2; // exact grid step: gain index 12
    t[0] = 10;                                         // ratio 1.0: every kneepoint gives the same outputs
    // Gain -20, kneepoint 40, ratio 2 gives (26, 35, 42); so do gain -20 + 2s with kneepoint
    // 40 - 4s for s = -2..5 at ratio 2 and nothing at a smaller ratio. First: kneepoint 20.
    e[1] = 11;
    t[1] = 11;
    r[1] = 21;
    run();
    expectChannel(0, 11, 1, 1, 30, 45, 60);
    expectChannel(1, 16, 1, 21, 26, 35, 42);
    expectChannel(15, 12, 1, 1, 32, 47, 62);
    for (int i = 2; i < 15; ++i)
        expectChannel(i, 11, 1, 1, 30, 45, 60);
}

// At ratio 2.5, kneepoint -10 dB with gain +6 dB is algebraically the same setting. Evaluated as
// (K - c) x (CR - 1) / CR + (L + g), kneepoint 30 / gain -20 and kneepoint 20 / gain -14 give
// the same bits at all three levels, so the first (kneepoint index 1) wins; with (CR - 1) / CR
// taken first they differ in the last bit and the channel would keep its setting.
TEST_F(KestaTrcKernelTest, FormulaOrderDecidesTies) {
    change[15][0] = change[15][1] = change[15][2] = 2;
    t[0] = 6;
    r[0] = 25;
    run();
    expectChannel(0, 14, 1, 25, 19.2, 27, 32.4);
}

TEST_F(KestaTrcKernelTest, CompressionRequestMetExactly) {
    // (0, -5, -13) from (30, 45, 60): kneepoint 50 dB (index 16) at ratio 2, the only exact fit.
    change[4][1] = -5;
    change[4][2] = -13;
    run();
    expectChannel(4, 11, 16, 21, 30, 40, 47);
    expectChannel(0, 11, 1, 1, 30, 45, 60);
}

// The three-level fit of (28, 45, 60) costs at least 2 (no candidate rises by more than 15 dB
// from 50 to 65 dB) and its first best candidate is the linear one with gain -20 dB, which
// misses 50 dB by exactly 2. The refit on 80 and 50 dB then takes the first of the linear
// candidates with gain -22 and -20 dB (cost 2 each): gain index 10.
struct RefitCase {
    const char* name;
    double change0[3], change1[3];
    double e0, y0[3], e1, y1[3];
};

class KestaTrcKernelRefitTest : public KestaTrcKernelTest, public ::testing::WithParamInterface<RefitCase> {};

TEST_P(KestaTrcKernelRefitTest, TwoDecibelMissIsRefittedOnTwoLevels) {
    const RefitCase& c = GetParam();
    for (int level = 0; level < 3; ++level) {
        change[0][level] = c.change0[level];
        change[1][level] = c.change1[level];
    }
    run();
    expectChannel(0, c.e0, 1, 1, c.y0[0], c.y0[1], c.y0[2]);
    expectChannel(1, c.e1, 1, 1, c.y1[0], c.y1[1], c.y1[2]);
    expectUntouchedFrom(2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KestaTrcKernelRefitTest,
    ::testing::Values(RefitCase{"minus2At50", {-2, 0, 0}, {0, 0, 0}, 10, {28, 43, 58}, 11, {30, 45, 60}},
                      RefitCase{"minus2At50OnChannel1", {0, 0, 0}, {-2, 0, 0}, 11, {30, 45, 60}, 10, {28, 43, 58}},
                      // Residual 2.5, not 2: no refit.
                      RefitCase{"minus2point5At50", {-2.5, 0, 0}, {0, 0, 0}, 11, {30, 45, 60}, 11, {30, 45, 60}},
                      // +2 at 80 dB misses by 2 and is refitted on 80 and 65 dB: the first best is again gain -20.
                      RefitCase{"plus2At80", {0, 0, 2}, {0, 0, 0}, 11, {30, 45, 60}, 11, {30, 45, 60}},
                      // The first refit point (channel 0, 80 dB) sets the refit level for all: channel 1 is
                      // refitted on 80 and 65 dB, where gain -20 dB fits exactly, and its -2 dB is dropped.
                      RefitCase{"refitLevelDecidedOnce", {0, 0, 2}, {-2, 0, 0}, 11, {30, 45, 60}, 11, {30, 45, 60}}),
    [](const ::testing::TestParamInfo<RefitCase>& info) { return info.param.name; });

TEST_F(KestaTrcKernelTest, NaNTargetGivesCandidateOne) {
    change[2][0] = nan;
    change[5][1] = 2; // residual NaN elsewhere must not disturb other channels
    change[5][0] = 2;
    change[5][2] = 2;
    run();
    // Candidate 1: gain index 1 (-40 dB), kneepoint index 1, ratio index 1.
    expectChannel(2, 1, 1, 1, 10, 25, 40);
    expectChannel(5, 12, 1, 1, 32, 47, 62);
    expectChannel(0, 11, 1, 1, 30, 45, 60);
}

TEST_F(KestaTrcKernelTest, InputsMayShareStorageWithOutputs) {
    change[0][0] = -2;
    kestaTrcKernel(o, p, e, t, r, m, in, ymax0, change, b, ymax0, curve, o, p, e, t, r);
    EXPECT_EQ(e[0], 10);
    EXPECT_EQ(e[1], 11);
    EXPECT_EQ(ymax0[0], 100);
    EXPECT_EQ(curve[0][0], 28);
}

} // namespace
