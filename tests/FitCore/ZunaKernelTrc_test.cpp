#include "FitCore/curve/Zuna/ZunaKernelTables.h"
#include "FitCore/curve/Zuna/ZunaKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Algorithm::Zuna;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(ZunaKernelTablesTest, SlopesAndCandidateNumbering) {
    EXPECT_EQ(zunaCandidateCount, 40920);
    EXPECT_EQ(zunaSlope(0), 1.0);
    EXPECT_EQ(zunaSlope(10), 0.5);
    EXPECT_EQ(zunaSlope(30), 0.25);
    EXPECT_EQ(zunaSlope(5), 1 / 1.5);
    EXPECT_EQ(zunaSlope(15), 0.4);
    EXPECT_EQ(zunaSlope(16), 1 / (4 - 0.1 * 14));
    EXPECT_EQ(zunaSlope(20), 1 / 3.0);
    struct Case {
        int n;
        double T, g;
        int k;
    };
    const Case cases[] = {{1, 51, 0, 0},
                          {66, 51, 65, 0},
                          {67, 52, 0, 0},
                          {1320, 70, 65, 0},
                          {1321, 51, 0, 1},
                          {40920, 70, 65, 30},
                          {1 + 3 + 66 * 4 + 1320 * 10, 55, 3, 10}};
    for (const Case& c : cases) {
        const ZunaSetting setting = zunaCandidateSetting(c.n);
        EXPECT_EQ(setting.T, c.T) << c.n;
        EXPECT_EQ(setting.g, c.g) << c.n;
        EXPECT_EQ(setting.s, zunaSlope(c.k)) << c.n;
    }
}

// Every band starts at threshold 51, gain 30, slope 1.0: outputs (80, 95, 110) at 50, 65 and
// 80 dB; with slope 1.0 every threshold gives them, so a search keeps threshold 51. No limit
// (agco 0), no in or eq offset.
class ZunaTrcKernelTest : public ::testing::Test {
protected:
    double T[16], g[16], s[16], in[16], ymax0[16], eq[16], agco[16];
    double phase = 90, mag = 5;
    double change[16][3] = {};
    double yMax[16], curve[16][3], TAfter[16], gAfter[16], sAfter[16], phaseAfter = 0, magAfter = 0;

    ZunaTrcKernelTest() {
        for (int i = 0; i < 16; ++i) {
            T[i] = 51;
            g[i] = 30;
            s[i] = 1;
            in[i] = 0;
            ymax0[i] = 110;
            eq[i] = 0;
            agco[i] = 0;
        }
    }

    void run() {
        zunaTrcKernel(T, g, s, phase, mag, change, in, ymax0, eq, agco, yMax, curve, TAfter, gAfter, sAfter, phaseAfter,
                      magAfter);
    }

    void expectBand(int i, double TExpected, double gExpected, double sExpected, double y50, double y65,
                    double y80) const {
        EXPECT_EQ(TAfter[i], TExpected) << "band " << i;
        EXPECT_EQ(gAfter[i], gExpected) << "band " << i;
        EXPECT_EQ(sAfter[i], sExpected) << "band " << i;
        EXPECT_DOUBLE_EQ(curve[i][0], y50) << "band " << i;
        EXPECT_DOUBLE_EQ(curve[i][1], y65) << "band " << i;
        EXPECT_DOUBLE_EQ(curve[i][2], y80) << "band " << i;
    }

    void expectUntouchedFrom(int first) const {
        for (int i = first; i < 16; ++i)
            expectBand(i, 51, 30, 1, 80, 95, 110);
    }
};

TEST_F(ZunaTrcKernelTest, ProgramValuesKeptOnlyAbovePhase80) {
    struct Case {
        double phase, mag, phaseAfter, magAfter;
    };
    const Case cases[] = {{80, 5, 81, 16}, {81, 5, 81, 5}, {80.5, 3, 80.5, 3}, {0, 40, 81, 16}, {nan, 5, 81, 16}};
    for (const Case& c : cases) {
        phase = c.phase;
        mag = c.mag;
        run();
        EXPECT_EQ(phaseAfter, c.phaseAfter) << c.phase;
        EXPECT_EQ(magAfter, c.magAfter) << c.phase;
        expectUntouchedFrom(0);
    }
}

TEST_F(ZunaTrcKernelTest, AllChangesZeroKeepTheBandValuesAndGiveTheirCurves) {
    struct Setting {
        double T, g, s, y50, y65, y80;
    };
    const Setting settings[] = {
        {70, 10, 0.5, 60, 75, 85},                                 // threshold above 65: linear at 65 dB
        {60, 20.5, 0.3, 70.5, 82, 86.5},                           // off the grid: kept as given
        {65.5, 0, 0.5, 50, 65, 72.75},                             // "above 65" is strict: 65.5 is linear at 65 dB
        {65, 0, 0.5, 50, 65, 72.5},      {60, 20, 1, 70, 85, 100}, // slope 1.0; a search would move it to threshold 51
    };
    for (int i = 0; i < 5; ++i) {
        T[i] = settings[i].T;
        g[i] = settings[i].g;
        s[i] = settings[i].s;
    }
    change[7][1] = -0.0; // counts as zero
    in[0] = 1.5;
    eq[0] = -2;
    run();
    for (int i = 0; i < 5; ++i) {
        const Setting& c = settings[i];
        const double offset = i == 0 ? -0.5 : 0;
        expectBand(i, c.T, c.g, c.s, c.y50 + offset, c.y65 + offset, c.y80 + offset);
    }
    expectUntouchedFrom(5);
}

TEST_F(ZunaTrcKernelTest, OutputLimitAndMaximumOutputLine) {
    // Band 0: gain 65 gives (115, 130, 145), limited to 110 by agco -10 before in and eq.
    g[0] = 65;
    agco[0] = -10;
    in[0] = 2;
    eq[0] = -1;
    ymax0[0] = 115;
    agco[1] = -10; // ymax0 110 is not above the limit 110
    agco[2] = -24; // (80, 95, 110) limited to 96
    ymax0[2] = 100;
    agco[3] = nan; // no limit
    g[3] = 65;
    ymax0[3] = 130;
    g[4] = nan; // a NaN output takes the limit, as a NaN ymax0 does
    agco[4] = -5;
    run();
    expectBand(0, 51, 65, 1, 111, 111, 111);
    expectBand(1, 51, 30, 1, 80, 95, 110);
    expectBand(2, 51, 30, 1, 80, 95, 96);
    expectBand(3, 51, 65, 1, 115, 130, 145);
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(curve[4][level], 115);
    EXPECT_EQ(yMax[0], 115); // some ymax0 above 120 (band 3): every yMax is its ymax0
    EXPECT_EQ(yMax[2], 100);
    EXPECT_EQ(yMax[3], 130);

    ymax0[3] = 120; // none above 120: yMax = min(ymax0, 120 + agco)
    run();
    EXPECT_EQ(yMax[0], 110);
    EXPECT_EQ(yMax[1], 110);
    EXPECT_EQ(yMax[2], 96);
    EXPECT_EQ(yMax[3], 120);
    EXPECT_EQ(yMax[4], 110);
    ymax0[5] = nan;
    run();
    EXPECT_EQ(yMax[5], 120);
}

// With a search running, a band without changes may move to the first candidate with the same
// outputs: smallest slope index, then threshold, then gain.
TEST_F(ZunaTrcKernelTest, SearchFindsExactFitsAndFirstEquivalentCandidates) {
    change[15][0] = change[15][1] = change[15][2] = 1; // gain 31
    T[0] = 60;                                         // slope 1.0: every threshold gives the same outputs
    g[0] = 20;
    // (80, 90, 97.5): threshold 55 at slope 0.5 is the only exact fit.
    change[1][1] = -5;
    change[1][2] = -12.5;
    // Threshold 70, gain 10, slope 0.5 gives (60, 75, 85); so does threshold 65 at ratio 1.5,
    // since 15 x (1 / 1.5) rounds to 10 exactly, and its slope index 5 comes before index 10.
    T[2] = 70;
    g[2] = 10;
    s[2] = 0.5;
    run();
    expectBand(0, 51, 20, 1, 70, 85, 100);
    expectBand(1, 55, 30, 0.5, 80, 90, 97.5);
    expectBand(15, 51, 31, 1, 81, 96, 111);
    for (int i = 3; i < 15; ++i)
        expectBand(i, 51, 30, 1, 80, 95, 110);
    expectBand(2, 65, 10, zunaSlope(5), 60, 75, 85);
    EXPECT_EQ(curve[2][2], 85);
}

// From (80, 95, 110), a rise of more than 15 dB between two levels cannot be met; the three-level
// fit keeps slope 1.0 and gain 30 and misses by the full request.
struct RefitCase {
    const char* name;
    double change0[3], change1[3];
    double g0, y0[3], g1, y1[3];
};

class ZunaTrcKernelRefitTest : public ZunaTrcKernelTest, public ::testing::WithParamInterface<RefitCase> {};

TEST_P(ZunaTrcKernelRefitTest, TwoDecibelMissIsRefittedOnTwoLevels) {
    const RefitCase& c = GetParam();
    for (int level = 0; level < 3; ++level) {
        change[0][level] = c.change0[level];
        change[1][level] = c.change1[level];
    }
    run();
    expectBand(0, 51, c.g0, 1, c.y0[0], c.y0[1], c.y0[2]);
    expectBand(1, 51, c.g1, 1, c.y1[0], c.y1[1], c.y1[2]);
    expectUntouchedFrom(2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZunaTrcKernelRefitTest,
    ::testing::Values(
        // Refit on 80 and 50 dB of (78, -, 110): gains 28, 29, 30 at slope 1.0 all cost 2; 28 is first.
        RefitCase{"minus2At50", {-2, 0, 0}, {0, 0, 0}, 28, {78, 93, 108}, 30, {80, 95, 110}},
        RefitCase{"minus2At50OnBand1", {0, 0, 0}, {-2, 0, 0}, 30, {80, 95, 110}, 28, {78, 93, 108}},
        // Residual 2.5, not 2: no refit.
        RefitCase{"minus2point5At50", {-2.5, 0, 0}, {0, 0, 0}, 30, {80, 95, 110}, 30, {80, 95, 110}},
        // +2 at 80 dB is refitted on 80 and 65 dB: gains 30..32 cost 2, 30 is first.
        RefitCase{"plus2At80", {0, 0, 2}, {0, 0, 0}, 30, {80, 95, 110}, 30, {80, 95, 110}},
        // The first refit point (band 0, 80 dB) sets the refit level for all: band 1 is refitted
        // on 80 and 65 dB, where gain 30 fits exactly, and its -2 dB is dropped.
        RefitCase{"refitLevelDecidedOnce", {0, 0, 2}, {-2, 0, 0}, 30, {80, 95, 110}, 30, {80, 95, 110}}),
    [](const ::testing::TestParamInfo<RefitCase>& info) { return info.param.name; });

TEST_F(ZunaTrcKernelTest, NaNTargetGivesCandidateOne) {
    change[2][0] = nan;
    change[5][0] = change[5][1] = change[5][2] = -3;
    run();
    expectBand(2, 51, 0, 1, 50, 65, 80); // candidate 1
    expectBand(5, 51, 27, 1, 77, 92, 107);
    expectBand(0, 51, 30, 1, 80, 95, 110);
}

TEST_F(ZunaTrcKernelTest, InputsMayShareStorageWithOutputs) {
    change[0][0] = change[0][1] = change[0][2] = -2;
    zunaTrcKernel(T, g, s, phase, mag, change, in, ymax0, eq, agco, ymax0, curve, T, g, s, phase, mag);
    EXPECT_EQ(g[0], 28);
    EXPECT_EQ(g[1], 30);
    EXPECT_EQ(ymax0[0], 110);
    EXPECT_EQ(curve[0][0], 78);
    EXPECT_EQ(phase, 90);
    EXPECT_EQ(mag, 5);
}

} // namespace
