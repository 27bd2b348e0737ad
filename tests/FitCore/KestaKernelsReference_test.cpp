// The kernels against a plain transcription of their steps: one candidate at a time, a full
// cost list and firstMinimum. Random settings and changes drawn from a few values give ties,
// refits and NaN; the results must agree to the last bit.
#include "FitCore/curve/Kesta/KestaKernels.h"
#include "FitCore/curve/kernel/KernelSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace Algorithm::Kesta;
using Algorithm::Kernel::firstMinimum;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double ratioTable[33] = {1.0,  1.03, 1.05, 1.08, 1.1,  1.14, 1.18, 1.21, 1.25, 1.29, 1.33,
                               1.38, 1.43, 1.48, 1.54, 1.6,  1.67, 1.74, 1.82, 1.9,  2.0,  2.11,
                               2.22, 2.35, 2.5,  2.67, 2.86, 3.08, 3.33, 3.64, 4.0,  4.44, 5.0};
const double L[3] = {50, 65, 80};
const double cL[3] = {48, 60, 76};
// 21 gains * 32 kneepoints * 33 ratios; both numberings below run from 1 to this.
constexpr int candidates = 22176;

// Index t means K = 2 * (t - 1) + 20, so 15, 21 and 29 are 48, 60 and 76 dB, the entries of cL: a
// level is compressed when K is not above its entry.
bool compressed(double t, int level) {
    if (t <= 15) return true;
    if (t <= 21) return level >= 1;
    if (t <= 29) return level == 2;
    return false;
}

// The indices are whole numbers from 1 held in doubles. The order of operations is part of the
// reference, as another one could change the last bit.
double output(double e, double t, double r, int level) {
    const double g = 2 * (e - 1) - 40, K = 2 * (t - 1) + 20, CR = ratioTable[static_cast<int>(r) - 1];
    return compressed(t, level) ? (K - cL[level]) * (CR - 1) / CR + (L[level] + g) : L[level] + g;
}

// Gain runs fastest, then kneepoint, then ratio in blocks of 21 * 32 = 672. For n = 13960, 13959 /
// 672 = 20 gives r = 21, the rest 519 / 21 = 24 gives t = 25, and 13959 % 21 = 15 gives e = 16.
// Since the first minimum wins, ties go to the lowest ratio, then the lowest kneepoint.
void decodeCurve(int n, double& e, double& t, double& r) {
    r = (n - 1) / 672 + 1;
    t = ((n - 1) % 672) / 21 + 1;
    e = (n - 1) % 21 + 1;
}

// Here kneepoint runs fastest, then ratio, then gain in blocks of 33 * 32 = 1056, so ties go to
// the lowest gain first: n = 1057 is e = 2, r = 1, t = 1.
void decodeNewFit(int n, double& e, double& t, double& r) {
    e = (n - 1) / 1056 + 1;
    r = ((n - 1) % 1056) / 32 + 1;
    t = ((n - 1) % 1056) % 32 + 1;
}

// A[level][n - 1] by the curve numbering.
std::vector<double> curveTable(int level) {
    std::vector<double> a(candidates);
    for (int n = 1; n <= candidates; ++n) {
        double e, t, r;
        decodeCurve(n, e, t, r);
        a[n - 1] = output(e, t, r, level);
    }
    return a;
}

// Sums the distances over the given levels and returns the 1-based number of the first smallest
// sum. A NaN target makes the costs NaN throughout, which yields candidate 1.
int best(const std::vector<double>* a[], const double* target, int terms) {
    std::vector<double> cost(candidates);
    for (int n = 0; n < candidates; ++n) {
        cost[n] = std::fabs(target[0] - (*a[0])[n]);
        for (int k = 1; k < terms; ++k)
            cost[n] = cost[n] + std::fabs(target[k] - (*a[k])[n]);
    }
    return firstMinimum(cost.data(), candidates).index;
}

struct TrcResult {
    double yMax[16], curve[16][3], o, p, e[16], t[16], r[16];
    bool refitted = false;
};

// Adds the change to the present outputs to get targets, searches the nearest candidates, searches
// again where points stay 2 dB off, and applies gains and low cut last. It never clears
// out.refitted, so the caller passes a fresh result.
void referenceTrc(double o, double p, const double e[16], const double t[16], const double r[16], const double m[16],
                  const double in[16], const double ymax0[16], const double change[16][3], double b, TrcResult& out) {
    static const std::vector<double> A[3] = {curveTable(0), curveTable(1), curveTable(2)};
    double Y[16][3], T[16][3];
    bool anyChange = false;
    for (int i = 0; i < 16; ++i) {
        out.e[i] = e[i];
        out.t[i] = t[i];
        out.r[i] = r[i];
        for (int l = 0; l < 3; ++l) {
            Y[i][l] = output(e[i], t[i], r[i], l);
            T[i][l] = Y[i][l] + change[i][l];
            // NaN != 0 holds, so a NaN change starts the search too.
            anyChange = anyChange || change[i][l] != 0;
        }
    }
    auto take = [&](int i, int n) {
        decodeCurve(n, out.e[i], out.t[i], out.r[i]);
        for (int l = 0; l < 3; ++l)
            Y[i][l] = A[l][n - 1];
    };
    if (anyChange) {
        const std::vector<double>* all[3] = {&A[0], &A[1], &A[2]};
        // One nonzero change sends the 16 channels through the search, so an unchanged one can
        // move to an earlier candidate with equal outputs.
        for (int i = 0; i < 16; ++i)
            take(i, best(all, T[i], 3));
        // Collects points where a change of exactly 2 dB is still missed by exactly 2. 3 * i + l
        // packs channel and level: 16 is channel 5, level 1.
        std::vector<int> points;
        for (int i = 0; i < 16; ++i)
            for (int l = 0; l < 3; ++l)
                if (std::fabs(T[i][l] - Y[i][l]) == 2 && std::fabs(change[i][l]) == 2) points.push_back(3 * i + l);
        if (!points.empty()) {
            out.refitted = true;
            // Decided once by the first point and used for the rest: level 0 if that point is at
            // 50 dB, otherwise level 1, even when it is at 80 dB.
            const int Lr = points[0] % 3 == 0 ? 0 : 1;
            for (int point : points) {
                const int i = point / 3;
                const std::vector<double>* pair[2] = {&A[2], &A[Lr]};
                const double target[2] = {T[i][2], T[i][Lr]};
                // Fits two levels and disregards the third. T is not touched, so a channel with
                // two points gets the same result twice.
                take(i, best(pair, target, 2));
            }
        }
    }
    out.o = o;
    out.p = p;
    const double mpo[16] = {-28, -26, -24, -22, -20, -18, -16, -14, -12, -10, -8, -6, -4, -2, 0, 0};
    const double cut[9][7] = {{3},
                              {6, 3},
                              {9, 6, 1},
                              {12, 9, 3},
                              {15, 12, 6, 1},
                              {18, 15, 9, 3},
                              {21, 18, 12, 6, 3},
                              {24, 21, 15, 9, 6, 3},
                              {27, 24, 18, 12, 9, 6, 3}};
    for (int i = 0; i < 16; ++i) {
        out.yMax[i] = ymax0[i] + mpo[static_cast<int>(m[i]) - 1];
        for (int l = 0; l < 3; ++l) {
            // This grouping must stay, as the sums are compared bit by bit.
            out.curve[i][l] = ((Y[i][l] + in[i]) + ((o - 1) - 47)) + 3 * (p - 1);
            if (b >= 1 && b <= 9 && b == std::floor(b) && i < 7) out.curve[i][l] -= cut[static_cast<int>(b) - 1][i];
        }
    }
}

// Stricter than ==: it tells 0.0 from -0.0, yet lets two NaN with the same bits agree.
bool sameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

TEST(KestaKernelsReferenceTest, CurveKernelMatchesPlainSearch) {
    std::mt19937 random(2122);
    // Four of the 19 entries are 2 or -2, the sizes that can lead to a refit.
    const double steps[] = {0, 0, 0, 0, 0, 0, 0.5, -0.5, 1, -1, 2, -2, 2, -2, 2.5, -3, 4, -6, 7};
    std::uniform_int_distribution<int> step(0, sizeof steps / sizeof steps[0] - 1);
    std::uniform_int_distribution<int> gain(1, 21), knee(1, 32), ratio(1, 33), mpo(1, 16), cut(0, 10);
    std::uniform_int_distribution<int> offset(-10, 10);
    int refits = 0;
    for (int call = 0; call < 24; ++call) {
        double e[16], t[16], r[16], m[16], in[16], ymax0[16], change[16][3];
        for (int i = 0; i < 16; ++i) {
            e[i] = gain(random);
            t[i] = knee(random);
            r[i] = ratio(random);
            m[i] = mpo(random);
            in[i] = offset(random) * 0.5;
            ymax0[i] = 100 + offset(random);
            // Calls 5, 11, 17 and 23 ask for no change and take the path without a search.
            for (double& c : change[i])
                c = call % 6 == 5 ? 0 : steps[step(random)];
        }
        // Leaves channel 3 without a numeric cost, so its first search ends at candidate 1.
        if (call == 7) change[3][1] = nan;
        const double o = 40 + offset(random), p = 1 + call % 8, b = cut(random);

        TrcResult expected;
        referenceTrc(o, p, e, t, r, m, in, ymax0, change, b, expected);
        refits += expected.refitted;
        TrcResult got;
        kestaTrcKernel(o, p, e, t, r, m, in, ymax0, change, b, got.yMax, got.curve, got.o, got.p, got.e, got.t, got.r);
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(got.e[i], expected.e[i]) << "call " << call << " channel " << i;
            ASSERT_EQ(got.t[i], expected.t[i]) << "call " << call << " channel " << i;
            ASSERT_EQ(got.r[i], expected.r[i]) << "call " << call << " channel " << i;
            ASSERT_TRUE(sameBits(got.yMax[i], expected.yMax[i])) << "call " << call << " channel " << i;
            for (int l = 0; l < 3; ++l)
                ASSERT_TRUE(sameBits(got.curve[i][l], expected.curve[i][l]))
                    << "call " << call << " channel " << i << " level " << l;
        }
        ASSERT_EQ(got.o, o);
        ASSERT_EQ(got.p, p);
    }
    EXPECT_GT(refits, 0); // the draw must exercise the refit
}

TEST(KestaKernelsReferenceTest, NewFitKernelMatchesPlainSearch) {
    std::vector<double> A[3];
    for (int l = 0; l < 3; ++l) {
        A[l].resize(candidates);
        for (int n = 1; n <= candidates; ++n) {
            double e, t, r;
            decodeNewFit(n, e, t, r);
            const double g = 2 * (e - 1) - 40, K = 2 * (t - 1) + 20, CR = ratioTable[static_cast<int>(r) - 1];
            // Grouped differently from output, hence a table of its own. The 5 is the overall gain
            // of index 43: (43 - 1) - 47 = -5.
            A[l][n - 1] = compressed(t, l) ? (((K - cL[l]) * (CR - 1) / CR + L[l]) + g) - 5 : L[l] + g - 5;
        }
    }
    const std::vector<double>* all[3] = {&A[0], &A[1], &A[2]};
    std::mt19937 random(2123);
    std::uniform_int_distribution<int> level(0, 80);
    std::uniform_int_distribution<int> offset(-10, 10);
    // With 0, G vanishes whatever the target, and the fit depends on level and in alone.
    const double gainPers[] = {1, 0.8, 0.5, 1.25, 0};
    for (double gainPer : gainPers) {
        double target[19][3], in[16];
        for (auto& point : target)
            for (double& x : point)
                x = 20 + level(random) * 0.5;
        for (double& x : in)
            x = offset(random);
        double o, p, e[16], t[16], r[16];
        kestaNewFitKernel(target, gainPer, in, o, p, e, t, r);
        auto P = [&](int n, int l) { return target[n][l]; };
        for (int i = 0; i < 16; ++i) {
            double T[3];
            for (int l = 0; l < 3; ++l) {
                // Spreads 19 points over 16 channels by direct picks, averages of neighbours and
                // fixed shifts; points 1 to 5, 7, 8, 10 and 18 are not read.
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
                // A target of 70 at 50 dB with factor 0.8 and in 0 gives G = 16 and T = 16 + 50 -
                // 18 = 48. The 18 is the gain of preamplifier index 7, 3 * (7 - 1).
                const double G = gainPer * (Y[i] - L[l]);
                T[l] = ((G - in[i]) + L[l]) - 18;
            }
            double eExpected, tExpected, rExpected;
            decodeNewFit(best(all, T, 3), eExpected, tExpected, rExpected);
            ASSERT_EQ(e[i], eExpected) << "gainPer " << gainPer << " channel " << i;
            ASSERT_EQ(t[i], tExpected) << "gainPer " << gainPer << " channel " << i;
            ASSERT_EQ(r[i], rExpected) << "gainPer " << gainPer << " channel " << i;
        }
        EXPECT_EQ(o, 43);
        EXPECT_EQ(p, 7);
    }
}

} // namespace
