// The kernels against a plain transcription of their steps: one candidate at a time, a full
// cost list and firstMinimum. Random band values and changes drawn from a few values give ties,
// refits, output limits and NaN; the results must agree to the last bit.
#include "FitCore/curve/Zuna/ZunaKernels.h"
#include "FitCore/curve/kernel/KernelSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace Algorithm::Zuna;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
constexpr int candidates = 40920;

// The ratio is counted from 1 for k up to 15 and back from 4 above that, because the two forms can
// round differently and the comparison is bit for bit. For example, k = 16 is 1 / (4 - 1.4), and k
// = 30 is exactly 0.25.
double slope(int k) { return 1 / (k <= 15 ? 1 + 0.1 * k : 4 - 0.1 * (30 - k)); }

// Level 0, 1 or 2 stands for 50, 65 or 80 dB. Gain applies in full up to T, and the rise above T
// is scaled by s. T = 55, g = 30, s = 0.5 gives 80, then 10 x 0.5 + 85 = 90, then 25 x 0.5 + 85 =
// 97.5. The 50 dB branch relies on T being at least 50.
double output(double T, double g, double s, int level) {
    if (level == 0) return 50 + g;
    if (level == 1) return T > 65 ? 65 + g : (65 - T) * s + (T + g);
    return (80 - T) * s + (T + g);
}

// Candidate numbers start at 1. Gain runs fastest (66 values), then threshold (20), then slope
// (31), so ties resolve in that order of preference. n = 13468 gives k = 10 and q = 267, hence g =
// 3 and T = 55.
void decode(int n, double& T, double& g, double& s) {
    const int k = (n - 1) / 1320, q = (n - 1) % 1320;
    g = q % 66;
    T = q / 66 + 51;
    s = slope(k);
}

std::vector<double> table(int level) {
    std::vector<double> a(candidates);
    for (int n = 1; n <= candidates; ++n) {
        double T, g, s;
        decode(n, T, g, s);
        a[n - 1] = output(T, g, s, level);
    }
    return a;
}

// The tables are built on the first call and then shared, as each search scans all candidates.
const std::vector<double>& A(int level) {
    static const std::vector<double> tables[3] = {table(0), table(1), table(2)};
    return tables[level];
}

// Returns a 1-based candidate number, which decode takes as it is. Costs are summed in the order
// of levels; another order could round differently and change which candidate wins a near tie.
int best(const int levels[], const double* target, int terms) {
    std::vector<double> cost(candidates);
    for (int n = 0; n < candidates; ++n) {
        cost[n] = std::fabs(target[0] - A(levels[0])[n]);
        for (int k = 1; k < terms; ++k)
            cost[n] = cost[n] + std::fabs(target[k] - A(levels[k])[n]);
    }
    return Algorithm::Kernel::firstMinimum(cost.data(), candidates).index;
}

// Only referenceTrc sets refitted; it lets the test count how many draws reached the second
// search.
struct TrcResult {
    double yMax[16], curve[16][3], T[16], g[16], s[16], phase, mag;
    bool refitted = false;
};

void referenceTrc(const double T[16], const double g[16], const double s[16], double phase, double mag,
                  const double change[16][3], const double in[16], const double ymax0[16], const double eq[16],
                  const double agco[16], TrcResult& out) {
    // A NaN phase fails the comparison and so also gets 81 and 16.
    out.phase = phase > 80 ? phase : 81;
    out.mag = phase > 80 ? mag : 16;
    double Y[16][3], Tg[16][3];
    bool anyChange = false;
    for (int i = 0; i < 16; ++i) {
        out.T[i] = T[i];
        out.g[i] = g[i];
        out.s[i] = s[i];
        for (int l = 0; l < 3; ++l) {
            Y[i][l] = output(T[i], g[i], s[i], l);
            Tg[i][l] = Y[i][l] + change[i][l];
            // A NaN change counts as a change, while -0.0 does not.
            anyChange = anyChange || change[i][l] != 0;
        }
    }
    // Y has to move together with the settings, since the refit check and the output curves both
    // read it afterwards.
    auto take = [&](int i, int n) {
        decode(n, out.T[i], out.g[i], out.s[i]);
        for (int l = 0; l < 3; ++l)
            Y[i][l] = A(l)[n - 1];
    };
    if (anyChange) {
        const int all[3] = {0, 1, 2};
        // One nonzero change anywhere sends all bands through the search, so an unchanged band can
        // still move to an earlier candidate with equal outputs.
        for (int i = 0; i < 16; ++i)
            take(i, best(all, Tg[i], 3));
        // The points are gathered before any refit, so a refitted band cannot add or remove one.
        // Both the miss and the requested change must be exactly 2 dB.
        std::vector<int> points;
        for (int i = 0; i < 16; ++i)
            for (int l = 0; l < 3; ++l)
                if (std::fabs(Tg[i][l] - Y[i][l]) == 2 && std::fabs(change[i][l]) == 2) points.push_back(3 * i + l);
        if (!points.empty()) {
            out.refitted = true;
            // The first point alone picks the second level for all refits: 50 dB if it lies at 50
            // dB, otherwise 65 dB. Point 2 (band 0, 80 dB) gives 65 dB.
            const int Lr = points[0] % 3 == 0 ? 0 : 1;
            // A band listed twice is searched twice with the same result, because its targets and
            // levels stay fixed.
            for (int point : points) {
                const int i = point / 3;
                const int pair[2] = {2, Lr};
                const double target[2] = {Tg[i][2], Tg[i][Lr]};
                take(i, best(pair, target, 2));
            }
        }
    }
    bool anyAbove = false;
    for (int i = 0; i < 16; ++i)
        anyAbove = anyAbove || ymax0[i] > 120;
    for (int i = 0; i < 16; ++i) {
        const double M = agco[i] + 120;
        for (int l = 0; l < 3; ++l) {
            // Written as a negated comparison so that a NaN output takes the limit, while a NaN
            // limit leaves the output alone. The offsets come after limiting: with M = 110, in = 2
            // and eq = -1, an output of 115 ends at 111.
            const double Yc = !std::isnan(M) && !(M > Y[i][l]) ? M : Y[i][l];
            out.curve[i][l] = (Yc + in[i]) + eq[i];
        }
        // A single ymax0 above 120 in any band switches the limit off for the whole line.
        out.yMax[i] = anyAbove ? ymax0[i] : (!std::isnan(M) && !(M > ymax0[i]) ? M : ymax0[i]);
    }
}

// Unlike ==, this tells 0.0 from -0.0 and accepts NaNs with identical bits.
bool sameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

TEST(ZunaKernelsReferenceTest, CurveKernelMatchesPlainSearch) {
    std::mt19937 random(2121);
    // Repeated entries act as weights: 0 is drawn 6 times in 20 and a change of 2 dB either way 4
    // times in 20, which makes refits likely.
    const double steps[] = {0, 0, 0, 0, 0, 0, 0.5, -0.5, 1, -1, 2, -2, 2, -2, 2.5, -3, 4, -6, 7, 12};
    std::uniform_int_distribution<int> step(0, sizeof steps / sizeof steps[0] - 1);
    std::uniform_int_distribution<int> gain(0, 65), threshold(51, 70), slopeIndex(0, 30), agcoDb(-24, 0);
    std::uniform_int_distribution<int> offset(-10, 10), pick(0, 9);
    int refits = 0;
    for (int call = 0; call < 24; ++call) {
        double T[16], g[16], s[16], in[16], ymax0[16], eq[16], agco[16], change[16][3];
        for (int i = 0; i < 16; ++i) {
            T[i] = threshold(random);
            g[i] = gain(random);
            // Slope 1.0 is favoured because there every threshold gives the same outputs, forcing
            // ties.
            s[i] = pick(random) < 4 ? 1.0 : slope(slopeIndex(random));
            in[i] = offset(random) * 0.5;
            eq[i] = offset(random);
            agco[i] = pick(random) == 0 ? nan : agcoDb(random);
            // Only every third call spreads far enough, 85 to 125, to pass 120; the others stay
            // within 95 to 115, so both maximum output rules occur.
            ymax0[i] = 105 + offset(random) * (call % 3 == 0 ? 2 : 1);
            for (double& c : change[i])
                c = call % 6 == 5 ? 0 : steps[step(random)];
        }
        if (call == 7) change[3][1] = nan;
        if (call == 8) T[4] = 65.5;
        if (call == 9) ymax0[6] = nan;
        // Phases 78 to 82 fall on both sides of the 80 boundary.
        const double phase = 78 + call % 5, mag = offset(random);

        TrcResult expected;
        referenceTrc(T, g, s, phase, mag, change, in, ymax0, eq, agco, expected);
        refits += expected.refitted;
        TrcResult got;
        zunaTrcKernel(T, g, s, phase, mag, change, in, ymax0, eq, agco, got.yMax, got.curve, got.T, got.g, got.s,
                      got.phase, got.mag);
        for (int i = 0; i < 16; ++i) {
            ASSERT_TRUE(sameBits(got.T[i], expected.T[i])) << "call " << call << " band " << i;
            ASSERT_TRUE(sameBits(got.g[i], expected.g[i])) << "call " << call << " band " << i;
            ASSERT_TRUE(sameBits(got.s[i], expected.s[i])) << "call " << call << " band " << i;
            ASSERT_TRUE(sameBits(got.yMax[i], expected.yMax[i])) << "call " << call << " band " << i;
            for (int l = 0; l < 3; ++l)
                ASSERT_TRUE(sameBits(got.curve[i][l], expected.curve[i][l]))
                    << "call " << call << " band " << i << " level " << l;
        }
        ASSERT_TRUE(sameBits(got.phase, expected.phase)) << call;
        ASSERT_TRUE(sameBits(got.mag, expected.mag)) << call;
    }
    EXPECT_GT(refits, 0); // the draw must exercise the refit
}

TEST(ZunaKernelsReferenceTest, NewFitKernelMatchesPlainSearch) {
    const double L[3] = {50, 65, 80};
    std::mt19937 random(2120);
    std::uniform_int_distribution<int> level(0, 120);
    std::uniform_int_distribution<int> offset(-10, 10);
    const double gainPers[] = {1, 0.8, 0.5, 1.25, 0};
    for (double gainPer : gainPers) {
        double target[19][3], in[16];
        for (auto& point : target)
            for (int l = 0; l < 3; ++l)
                point[l] = L[l] + level(random) * 0.5 - 10;
        for (double& x : in)
            x = offset(random);
        double eq[16], agco[16], g[16], T[16], s[16], mag, phase;
        zunaNewFitKernel(target, gainPer, in, eq, mag, phase, agco, g, T, s);
        auto P = [&](int n, int l) { return target[n][l]; };
        for (int i = 0; i < 16; ++i) {
            double Tg[3];
            for (int l = 0; l < 3; ++l) {
                // Sixteen bands are drawn from ten of the 19 points, some as means or with a fixed
                // shift. The means keep this operand order and grouping for the bitwise
                // comparison.
                const double Y[16] = {P(0, l),
                                      P(6, l),
                                      P(9, l),
                                      P(11, l),
                                      P(12, l),
                                      P(13, l),
                                      P(14, l),
                                      (P(15, l) + P(14, l)) * 0.5,
                                      P(15, l),
                                      (P(16, l) + P(15, l)) * 0.5,
                                      P(16, l),
                                      (P(17, l) + P(16, l)) * 0.5,
                                      (P(17, l) + P(16, l)) * 0.5 + 0.5,
                                      P(17, l) - 0.5,
                                      P(17, l),
                                      P(17, l) + 1};
                // Only the gain over the input level is scaled, then in is taken off. Y = 70 at 50
                // dB with gainPer 0.5 and in = 3 gives G = 10 and a target of 57.
                const double G = gainPer * (Y[i] - L[l]);
                Tg[l] = (G - in[i]) + L[l];
            }
            const int all[3] = {0, 1, 2};
            double TExpected, gExpected, sExpected;
            decode(best(all, Tg, 3), TExpected, gExpected, sExpected);
            ASSERT_TRUE(sameBits(T[i], TExpected)) << "gainPer " << gainPer << " band " << i;
            ASSERT_TRUE(sameBits(g[i], gExpected)) << "gainPer " << gainPer << " band " << i;
            ASSERT_TRUE(sameBits(s[i], sExpected)) << "gainPer " << gainPer << " band " << i;
            ASSERT_EQ(eq[i], 0);
            ASSERT_EQ(agco[i], 0);
        }
        EXPECT_EQ(phase, 81);
        EXPECT_EQ(mag, 16);
    }
}

} // namespace
