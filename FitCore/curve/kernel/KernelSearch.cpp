/*
 * Picks, per row of targets, the candidate with the smallest summed absolute error over two or
 * three tables. A requested width is first lowered to one the processor supports; the matching
 * build of the included block search then fills a Best for the row, and finish turns that into the
 * 1-based answer. The same include is expanded in three namespaces, so a change to it reaches all
 * three widths at once. The overloads without a width start from the widest one available.
 */
#include "FitCore/curve/kernel/KernelSearch.h"

#include "FitCore/curve/kernel/KernelSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Algorithm::Kernel {

namespace {

// Three tables of this many candidates stay in the first-level cache while every channel
// scans them.
constexpr int blockSize = 512;
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr int maxChannelsPerPass = 16;

template <int Terms>
inline double candidateCost(const double* const table[], const double target[], int n) {
    // Terms are added strictly from table 0 upwards. Another grouping of three terms could round
    // differently in the last bit and turn a tie into a win for a later candidate.
    double c = std::fabs(target[0] - table[0][n]);
    for (int k = 1; k < Terms; ++k)
        c = c + std::fabs(target[k] - table[k][n]);
    return c;
}

struct Best {
    double value = infinity;
    int index = -1; // 0-based; -1 while no finite cost was seen
};

namespace pairs {
// The vector size in bytes must equal laneCount times 8, here 16 = 2 x 8. These names have to
// stand before the include and are declared anew in each namespace.
typedef double Lanes __attribute__((vector_size(16)));
typedef long long LaneBits __attribute__((vector_size(16)));
constexpr int laneCount = 2;
#include "FitCore/curve/kernel/KernelSearchBlock.inc"
} // namespace pairs

// The four-lane search is compiled for AVX; it runs only where the processor has it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif
namespace quads {
typedef double Lanes __attribute__((vector_size(32)));
typedef long long LaneBits __attribute__((vector_size(32)));
constexpr int laneCount = 4;
#include "FitCore/curve/kernel/KernelSearchBlock.inc"
} // namespace quads
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// The eight-lane search is compiled for AVX-512F; it runs only where the processor has it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif
namespace octets {
typedef double Lanes __attribute__((vector_size(64)));
typedef long long LaneBits __attribute__((vector_size(64)));
constexpr int laneCount = 8;
#include "FitCore/curve/kernel/KernelSearchBlock.inc"
} // namespace octets
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// The asked width, or the widest the processor has below it.
SearchLanes usableLanes(SearchLanes lanes) {
    // The two tests run in this order so that a request can drop twice: eight becomes four without
    // AVX-512F, and that four becomes two without AVX. Two needs no test on x86-64.
    if (lanes == SearchLanes::eight && !eightLanesAvailable()) lanes = SearchLanes::four;
    if (lanes == SearchLanes::four && !fourLanesAvailable()) lanes = SearchLanes::two;
    return lanes;
}

// Terms must equal the number of tables that were searched, because the fallback loop computes the
// costs again.
template <int Terms>
int finish(const double* const table[], const double target[], int count, const Best& best) {
    // The stored index is 0-based, so index 0 is returned as candidate 1 and 0 stays free to mean
    // "no candidates".
    if (best.index >= 0) return best.index + 1;
    // No finite cost: the first cost that is not NaN (infinite), else candidate 1.
    for (int n = 0; n < count; ++n)
        if (!isNaN(candidateCost<Terms>(table, target, n))) return n + 1;
    return count > 0 ? 1 : 0;
}

} // namespace

bool fourLanesAvailable() {
    // The processor is asked once, on the first call; later calls reuse the stored answer.
    static const bool available = __builtin_cpu_supports("avx");
    return available;
}

bool eightLanesAvailable() {
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}

SearchLanes widestLanes() { return usableLanes(SearchLanes::eight); }

void bestCandidates(const double* const table[3], const double target[][3], int channels, int count, int best[],
                    SearchLanes lanes) {
    lanes = usableLanes(lanes);
    // Channels go in passes of at most 16, the size of state: 20 channels give the passes 0 to 15
    // and 16 to 19.
    for (int first = 0; first < channels; first += maxChannelsPerPass) {
        const int last = std::min(channels, first + maxChannelsPerPass);
        // Declared inside the loop so that every pass starts from infinite cost and index -1, not
        // from the previous pass's winners.
        Best state[maxChannelsPerPass];
        if (lanes == SearchLanes::eight)
            octets::searchChannels(table, target, first, last, count, state);
        else if (lanes == SearchLanes::four)
            quads::searchChannels(table, target, first, last, count, state);
        else
            pairs::searchChannels(table, target, first, last, count, state);
        // Slots of state count from the start of the pass while best counts from channel 0, hence
        // i - first.
        for (int i = first; i < last; ++i)
            best[i] = finish<3>(table, target[i], count, state[i - first]);
    }
}

void bestCandidates(const double* const table[3], const double target[][3], int channels, int count, int best[]) {
    bestCandidates(table, target, channels, count, best, widestLanes());
}

int bestTwoLevelCandidate(const double* const table[2], const double target[2], int count, SearchLanes lanes) {
    Best state;
    lanes = usableLanes(lanes);
    if (lanes == SearchLanes::eight)
        octets::searchTwoLevels(table, target, count, state);
    else if (lanes == SearchLanes::four)
        quads::searchTwoLevels(table, target, count, state);
    else
        pairs::searchTwoLevels(table, target, count, state);
    // Two terms here, matching searchTwoLevels; three would read past both tables and targets.
    return finish<2>(table, target, count, state);
}

int bestTwoLevelCandidate(const double* const table[2], const double target[2], int count) {
    return bestTwoLevelCandidate(table, target, count, widestLanes());
}

} // namespace Algorithm::Kernel
