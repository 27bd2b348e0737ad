/*
 * Checks how an overall gain is split into a fine and a coarse code, and how two clamps limit
 * their input. The typed suite runs the same split tests on the Orvo and the Kesta record. The
 * rule throughout is overGain = fine - 6 * coarse + 42 with both codes in 0..7, which spans 0
 * (fine 0, coarse 7) to 49 (fine 7, coarse 0).
 */
#include "Tools/Protocol/Utils/TransferHelper.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

template <typename Conf>
class TransferHelperGainCodeTest : public ::testing::Test {};
using Records = ::testing::Types<protocol::Orvo::ModeConf, protocol::Kesta::ModeConf>;
TYPED_TEST_SUITE(TransferHelperGainCodeTest, Records);

// Some gains have two pairs: 42 is 0 - 0 + 42 but also 6 - 6 + 42, and 7 is 1 - 36 + 42 but also 7
// - 42 + 42. The smaller fine code wins.
TYPED_TEST(TransferHelperGainCodeTest, SplitFindsTheFirstPairWithTheSmallerFineCode) {
    struct Case {
        int overGain, fine, coarse;
    };
    for (const Case& c : {Case{42, 0, 0}, Case{0, 0, 7}, Case{49, 7, 0}, Case{33, 3, 2}, Case{48, 6, 0}, Case{7, 1, 6},
                          Case{1, 1, 7}}) {
        TypeParam conf{};
        // -5 is no valid code, so a split that writes nothing can't pass.
        conf.overGainFine = conf.overGainCoarse = -5;
        conf.overGain = c.overGain;
        TransferHelper::SplitOverGain(conf);
        EXPECT_EQ(conf.overGainFine, c.fine) << c.overGain;
        EXPECT_EQ(conf.overGainCoarse, c.coarse) << c.overGain;
    }
}

TYPED_TEST(TransferHelperGainCodeTest, EveryGainInRangeSplitsIntoCodesThatGiveItBack) {
    for (int overGain = 0; overGain <= 49; ++overGain) {
        TypeParam conf{};
        conf.overGain = overGain;
        TransferHelper::SplitOverGain(conf);
        EXPECT_EQ(conf.overGainFine - 6 * conf.overGainCoarse + 42, overGain);
        EXPECT_GE(conf.overGainFine, 0);
        EXPECT_LE(conf.overGainFine, 7);
        EXPECT_GE(conf.overGainCoarse, 0);
        EXPECT_LE(conf.overGainCoarse, 7);
        // No other pair with a smaller fine code fits.
        for (int fine = 0; fine < conf.overGainFine; ++fine) {
            for (int coarse = 0; coarse <= 7; ++coarse)
                EXPECT_NE(fine - 6 * coarse + 42, overGain);
        }
    }
}

TYPED_TEST(TransferHelperGainCodeTest, GainOutsideTheCodesLeavesThemUnchanged) {
    // 50 and -1 lie just outside the range at either end.
    for (int overGain : {50, -1, 1000}) {
        TypeParam conf{};
        conf.overGainFine = 5;
        conf.overGainCoarse = 4;
        conf.overGain = overGain;
        TransferHelper::SplitOverGain(conf);
        EXPECT_EQ(conf.overGainFine, 5);
        EXPECT_EQ(conf.overGainCoarse, 4);
    }
}

TEST(TransferHelperClampTest, KestaMpoAndZunaAgco) {
    struct Case {
        int in, mpo, agco;
    };
    // The first clamp keeps 0..15 and the second -24..0, so -30 gives 0 and -24. The INT_MIN and
    // INT_MAX rows cover the ends of the input type.
    for (const Case& c : {Case{-30, 0, -24}, Case{-24, 0, -24}, Case{-3, 0, -3}, Case{0, 0, 0}, Case{5, 5, 0},
                          Case{15, 15, 0}, Case{20, 15, 0}, Case{INT_MIN, 0, -24}, Case{INT_MAX, 15, 0}}) {
        EXPECT_EQ(TransferHelper::ClampKestaMpo(c.in), c.mpo) << c.in;
        EXPECT_EQ(TransferHelper::ClampZunaAgco(c.in), c.agco) << c.in;
    }
}

} // namespace
