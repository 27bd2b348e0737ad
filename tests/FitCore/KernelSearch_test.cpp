#include "FitCore/curve/Kesta/KestaKernelTables.h"
#include "FitCore/curve/kernel/KernelSearch.h"
#include "FitCore/curve/kernel/KernelSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace Algorithm::Kernel;
using Algorithm::Kesta::kestaCandidateCount;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The blocked search must pick what firstMinimum picks from the full list of costs.
class KernelSearchTest : public ::testing::Test {
protected:
    std::vector<double> level[3];

    void fill(int count, std::mt19937& random, double nanShare, double infShare) {
        // Few distinct values, so that equal costs are common.
        std::uniform_int_distribution<int> value(0, 6);
        std::uniform_real_distribution<double> share(0, 1);
        for (auto& table : level) {
            table.resize(count);
            for (double& x : table) {
                const double u = share(random);
                x = u < nanShare ? nan : u < nanShare + infShare ? inf : value(random) * 0.5;
            }
        }
    }

    static int expectedBest(const double* const table[], const double* target, int terms, int count) {
        std::vector<double> cost(count);
        for (int n = 0; n < count; ++n) {
            double c = std::fabs(target[0] - table[0][n]);
            for (int k = 1; k < terms; ++k)
                c = c + std::fabs(target[k] - table[k][n]);
            cost[n] = c;
        }
        return firstMinimum(cost.data(), count).index;
    }

    // Every lane width the processor has, each against the plain list of costs.
    void checkBoth(const double target[][3], int channels, int count) {
        const double* const tables[3] = {level[0].data(), level[1].data(), level[2].data()};
        std::vector<int> best(channels);
        for (SearchLanes lanes : searchLanes()) {
            bestCandidates(tables, target, channels, count, best.data(), lanes);
            for (int i = 0; i < channels; ++i) {
                ASSERT_EQ(best[i], expectedBest(tables, target[i], 3, count))
                    << "channel " << i << " of " << count << ", lanes " << int(lanes);
                const double* const pair[2] = {level[2].data(), level[0].data()};
                const double pairTarget[2] = {target[i][2], target[i][0]};
                ASSERT_EQ(bestTwoLevelCandidate(pair, pairTarget, count, lanes),
                          expectedBest(pair, pairTarget, 2, count))
                    << "pair " << i << " of " << count << ", lanes " << int(lanes);
            }
        }
    }

    static std::vector<SearchLanes> searchLanes() {
        std::vector<SearchLanes> widths{SearchLanes::two};
        if (fourLanesAvailable()) widths.push_back(SearchLanes::four);
        if (eightLanesAvailable()) widths.push_back(SearchLanes::eight);
        return widths;
    }
};

TEST_F(KernelSearchTest, MatchesFirstMinimumOnTiedAndNaNCosts) {
    std::mt19937 random(2123);
    std::uniform_int_distribution<int> value(0, 6);
    const int counts[] = {kestaCandidateCount, 1, 7, 8, 40, 513, 1031, 4096};
    const double shares[][2] = {{0, 0}, {0.3, 0}, {0.2, 0.2}, {0.9, 0.05}};
    for (int count : counts)
        for (const auto& share : shares) {
            fill(count, random, share[0], share[1]);
            double target[16][3];
            for (auto& row : target)
                for (double& x : row)
                    x = value(random) * 0.5;
            target[3][1] = nan; // every cost NaN
            target[4][0] = inf; // every cost infinite or NaN
            checkBoth(target, 16, count);
        }
}

TEST_F(KernelSearchTest, LaterEqualMinimumInAnotherBlockLoses) {
    const int count = 4003; // the last candidate lies past the last full group of eight
    for (auto& table : level)
        table.assign(count, 10);
    for (int n : {4002, 2600, 1500})
        level[0][n] = level[1][n] = level[2][n] = 1;
    const double target[1][3] = {{1, 1, 1}};
    const double* const tables[3] = {level[0].data(), level[1].data(), level[2].data()};
    for (SearchLanes lanes : searchLanes()) {
        for (auto& table : level)
            table.assign(count, 10);
        for (int n : {4002, 2600, 1500})
            level[0][n] = level[1][n] = level[2][n] = 1;
        int best = 0;
        bestCandidates(tables, target, 1, count, &best, lanes);
        EXPECT_EQ(best, 1501);

        for (int n : {2600, 1500})
            level[0][n] = 1.5;
        bestCandidates(tables, target, 1, count, &best, lanes);
        EXPECT_EQ(best, 4003);
    }
}

} // namespace
