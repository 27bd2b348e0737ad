#pragma once

// Ties between candidates are decided by the last bit of IEEE arithmetic in the written order.
#if defined(__FAST_MATH__)
#error "The curve kernels must be compiled without -ffast-math"
#endif

// The three input levels of every family's kernels. Matrices of per-channel values are
// [channel][level], level 0 = 50 dB; the point number of a value is 3 x channel + level + 1.
namespace Algorithm::Kernel {

constexpr int levelCount = 3;
constexpr int level50 = 0, level65 = 1, level80 = 2;
constexpr double inputLevelDb[levelCount] = {50, 65, 80};

// Room for the points of the largest family (16 channels).
constexpr int maxChannelCount = 16;
constexpr int maxPointCount = maxChannelCount * levelCount;

} // namespace Algorithm::Kernel
