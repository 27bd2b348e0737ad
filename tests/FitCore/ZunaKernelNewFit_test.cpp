#include "FitCore/curve/Zuna/ZunaKernels.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Algorithm::Zuna;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

// Every prescription point at L + 20 dB: bands whose target is a single point or the mean of two
// are fitted to (70, 85, 100) by threshold 51, slope 1.0 and a gain of 20 scaled by gainPer, less in.
class ZunaNewFitKernelTest : public ::testing::Test {
protected:
    double target[19][3];
    double in[16] = {};
    double eq[16], agco[16], g[16], T[16], s[16], mag = 0, phase = 0;

    ZunaNewFitKernelTest() {
        for (auto& point : target)
            for (int row = 0; row < 3; ++row)
                point[row] = 50 + 15 * row + 20;
        for (int i = 0; i < 16; ++i)
            eq[i] = agco[i] = g[i] = T[i] = s[i] = -7;
    }

    void run(double gainPer) { zunaNewFitKernel(target, gainPer, in, eq, mag, phase, agco, g, T, s); }

    void expectBand(int i, double TExpected, double gExpected, double sExpected) const {
        EXPECT_EQ(T[i], TExpected) << "band " << i;
        EXPECT_EQ(g[i], gExpected) << "band " << i;
        EXPECT_EQ(s[i], sExpected) << "band " << i;
    }
};

TEST_F(ZunaNewFitKernelTest, ScaledPrescriptionLessInputOffset) {
    const int plainBands[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14};
    struct Case {
        double gainPer, in, gain;
    };
    const Case cases[] = {{1, 0, 20}, {0.5, 0, 10}, {1, 3, 17}, {0, 0, 0}, {1.25, -2, 27}};
    for (const Case& c : cases) {
        for (double& x : in)
            x = c.in;
        run(c.gainPer);
        for (int i : plainBands)
            expectBand(i, 51, c.gain, 1);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(eq[i], 0) << i;
            EXPECT_EQ(agco[i], 0) << i;
        }
        EXPECT_EQ(phase, 81);
        EXPECT_EQ(mag, 16);
    }
}

TEST_F(ZunaNewFitKernelTest, BandTargetsFromTheirPoints) {
    target[0][1] = 90; // band 0: (80, 90, 97.5), threshold 55 at slope 0.5
    target[0][0] = 80;
    target[0][2] = 97.5;
    for (int row = 0; row < 3; ++row)
        target[6][row] = 50 + 15 * row + 70; // band 1: beyond the grid
    target[9][0] = nan;                      // band 2: NaN costs, candidate 1
    run(1);
    expectBand(0, 55, 30, 0.5);
    expectBand(1, 51, 65, 1); // the highest gain at slope 1.0 comes closest
    expectBand(2, 51, 0, 1);
    for (int i = 4; i < 12; ++i)
        expectBand(i, 51, 20, 1);
}

} // namespace
