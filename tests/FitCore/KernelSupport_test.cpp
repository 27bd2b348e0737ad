/*
 * Pins down the conventions of the small kernel helpers on hand-made lists: positions and cell
 * numbers count from 1, and 0 stands for an empty list or no cell. The minimum search runs as a
 * table of parameterized cases; the list helpers write to buffers the test owns and return how
 * many entries they filled. The tests share just the two constants below and may run in any order.
 */
#include "FitCore/curve/kernel/KernelSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Algorithm::Kernel;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

struct MinimumCase {
    std::vector<double> v;
    // Counts from 1, which leaves 0 to mean an empty list.
    int index;
    double value; // NaN: expect NaN
};

class KernelFirstMinimumTest : public ::testing::TestWithParam<MinimumCase> {};

TEST_P(KernelFirstMinimumTest, FindsFirstSmallestNonNaN) {
    const MinimumCase& c = GetParam();
    const FirstMinimum m = firstMinimum(c.v.data(), static_cast<int>(c.v.size()));
    EXPECT_EQ(m.index, c.index);
    // NaN is unequal even to itself, so EXPECT_EQ could not confirm an expected NaN.
    if (std::isnan(c.value))
        EXPECT_TRUE(std::isnan(m.value));
    else
        EXPECT_EQ(m.value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, KernelFirstMinimumTest,
                         ::testing::Values(MinimumCase{{3, 1, 2, 1}, 2, 1},             // first of equal minima
                                           MinimumCase{{nan, nan, 5, 4, nan, 4}, 4, 4}, // NaN skipped
                                           MinimumCase{{2, nan, 1}, 3, 1},              // NaN in between
                                           MinimumCase{{nan, nan, nan}, 1, nan},        // all NaN: index 1
                                           MinimumCase{{nan, inf, nan}, 2, inf},        // infinity beats NaN
                                           MinimumCase{{7}, 1, 7}, MinimumCase{{}, 0, nan}));

TEST(KernelSupportTest, FindFlagsListsSetFlagsAscending) {
    bool flag[48] = {};
    flag[0] = flag[5] = flag[47] = true;
    int index[48];
    ASSERT_EQ(findFlags(flag, index), 3);
    EXPECT_EQ(index[0], 1);
    EXPECT_EQ(index[1], 6);
    EXPECT_EQ(index[2], 48);

    const bool none[48] = {};
    EXPECT_EQ(findFlags(none, index), 0);
}

TEST(KernelSupportTest, IntersectSortedCommonValuesWithPositions) {
    const double a[] = {1, 3, 3, 5, 8, 9};
    const double b[] = {2, 3, 5, 5, 9, 10};
    double c[6];
    int ia[6], ib[6];
    ASSERT_EQ(intersectSorted(a, 6, b, 6, c, ia, ib), 3);
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(ia[0], 2); // a run counts once, at its first position
    EXPECT_EQ(ib[0], 2);
    EXPECT_EQ(c[1], 5);
    EXPECT_EQ(ia[1], 4);
    EXPECT_EQ(ib[1], 3);
    EXPECT_EQ(c[2], 9);
    EXPECT_EQ(ia[2], 6);
    EXPECT_EQ(ib[2], 5);
}

TEST(KernelSupportTest, IntersectSortedEmptyAndDisjointLists) {
    const double a[] = {1, 2};
    const double b[] = {3, 4};
    double c[2];
    int ia[2], ib[2];
    EXPECT_EQ(intersectSorted(a, 2, b, 2, c, ia, ib), 0);
    EXPECT_EQ(intersectSorted(a, 0, b, 2, c, ia, ib), 0);
    EXPECT_EQ(intersectSorted(a, 2, b, 0, c, ia, ib), 0);
}

TEST(KernelSupportTest, PointToCellThreeRowsStoredColumnByColumn) {
    // Cell k is in row (k - 1) % 3 + 1 and column (k - 1) / 3 + 1: 47 gives 46 % 3 + 1 = 2 and 46
    // / 3 + 1 = 16. The fractional 2.5 names no cell and gives 0, 0.
    const double k[] = {1, 3, 4, 47, 48, 2.5};
    int row[6], column[6];
    pointToCell(k, 6, row, column);
    const int expectedRow[] = {1, 3, 1, 2, 3, 0};
    const int expectedColumn[] = {1, 1, 2, 16, 16, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(row[i], expectedRow[i]) << i;
        EXPECT_EQ(column[i], expectedColumn[i]) << i;
    }
}

TEST(KernelSupportTest, MeanSumOverCount) {
    const double v[] = {1, 2, 3, 4};
    EXPECT_EQ(mean(v, 4), 2.5);
    EXPECT_TRUE(std::isnan(mean(v, 0)));
}

TEST(KernelSupportTest, UniqueSortedSortsRemovesRepeatsKeepsEveryNaN) {
    const double v[] = {3, nan, 1, 3, 2, nan, 1, -1};
    double u[8];
    // Of the eight values the second 3 and the second 1 drop out. Both NaN stay, as neither equals
    // the other, and sort behind the numbers.
    ASSERT_EQ(uniqueSorted(v, 8, u), 6);
    EXPECT_EQ(u[0], -1);
    EXPECT_EQ(u[1], 1);
    EXPECT_EQ(u[2], 2);
    EXPECT_EQ(u[3], 3);
    EXPECT_TRUE(std::isnan(u[4]));
    EXPECT_TRUE(std::isnan(u[5]));
    EXPECT_EQ(uniqueSorted(v, 0, u), 0);
}

} // namespace
