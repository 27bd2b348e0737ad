#include "FitCore/curve/kernel/KernelSearch.h"

#include "FitCore/curve/kernel/KernelSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Algorithm::Kernel {

namespace {

// Two candidates at a time; each lane does exactly the scalar arithmetic of its candidate.
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairBits __attribute__((vector_size(16)));

// Three tables of this many candidates stay in the first-level cache while every channel
// scans them.
constexpr int blockSize = 512;
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr int maxChannelsPerPass = 16;

inline Pair loadPair(const double* p)
{
    Pair v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline Pair absPair(Pair v) { return (Pair)((PairBits)v & 0x7fffffffffffffffLL); }

// c when it is smaller, else m (a NaN c keeps m).
inline Pair smallerPair(Pair c, Pair m) { return c < m ? c : m; }

template <int Terms>
inline double candidateCost(const double* const table[], const double target[], int n)
{
    double c = std::fabs(target[0] - table[0][n]);
    for (int k = 1; k < Terms; ++k) c = c + std::fabs(target[k] - table[k][n]);
    return c;
}

template <int Terms>
inline Pair costPair(const double* const table[], const Pair target[], int n)
{
    Pair c = absPair(target[0] - loadPair(table[0] + n));
    for (int k = 1; k < Terms; ++k) c = c + absPair(target[k] - loadPair(table[k] + n));
    return c;
}

// Costs of the candidates [begin, end) into cost[0..end - begin); returns the smallest that is
// not NaN, infinity when there is none.
template <int Terms>
double blockCosts(const double* const table[], const double target[], int begin, int end, double cost[])
{
    Pair t[Terms];
    for (int k = 0; k < Terms; ++k) t[k] = Pair{target[k], target[k]};
    Pair m0 = {infinity, infinity}, m1 = m0, m2 = m0, m3 = m0;
    int n = begin;
    for (; n + 8 <= end; n += 8) {
        const Pair c0 = costPair<Terms>(table, t, n), c1 = costPair<Terms>(table, t, n + 2);
        const Pair c2 = costPair<Terms>(table, t, n + 4), c3 = costPair<Terms>(table, t, n + 6);
        __builtin_memcpy(cost + (n - begin), &c0, sizeof c0);
        __builtin_memcpy(cost + (n - begin) + 2, &c1, sizeof c1);
        __builtin_memcpy(cost + (n - begin) + 4, &c2, sizeof c2);
        __builtin_memcpy(cost + (n - begin) + 6, &c3, sizeof c3);
        m0 = smallerPair(c0, m0);
        m1 = smallerPair(c1, m1);
        m2 = smallerPair(c2, m2);
        m3 = smallerPair(c3, m3);
    }
    double least = infinity;
    for (const Pair& m : {m0, m1, m2, m3})
        for (int lane = 0; lane < 2; ++lane)
            if (m[lane] < least) least = m[lane];
    for (; n < end; ++n) {
        const double c = cost[n - begin] = candidateCost<Terms>(table, target, n);
        if (c < least) least = c;
    }
    return least;
}

struct Best {
    double value = infinity;
    int index = -1;  // 0-based; -1 while no finite cost was seen
};

// Takes the block's first minimum when it is strictly below the best so far, so the first of
// equal minima over the whole grid wins.
template <int Terms>
void searchBlock(const double* const table[], const double target[], int begin, int end, Best& best)
{
    alignas(64) double cost[blockSize];
    const double least = blockCosts<Terms>(table, target, begin, end, cost);
    if (!(least < best.value)) return;
    // The least cost is one of the block's costs; find its first position, eight at a time.
    const int count = end - begin;
    const Pair l = {least, least};
    int n = 0;
    for (; n + 8 <= count; n += 8) {
        const PairBits found = (loadPair(cost + n) == l) | (loadPair(cost + n + 2) == l) |
                               (loadPair(cost + n + 4) == l) | (loadPair(cost + n + 6) == l);
        if (found[0] | found[1]) break;
    }
    for (; n < count; ++n)
        if (cost[n] == least) {
            best.value = least;
            best.index = begin + n;
            return;
        }
}

template <int Terms>
int finish(const double* const table[], const double target[], int count, const Best& best)
{
    if (best.index >= 0) return best.index + 1;
    // No finite cost: the first cost that is not NaN (infinite), else candidate 1.
    for (int n = 0; n < count; ++n)
        if (!isNaN(candidateCost<Terms>(table, target, n))) return n + 1;
    return count > 0 ? 1 : 0;
}

}  // namespace

void bestCandidates(const double* const table[3], const double target[][3], int channels, int count, int best[])
{
    for (int first = 0; first < channels; first += maxChannelsPerPass) {
        const int last = std::min(channels, first + maxChannelsPerPass);
        Best state[maxChannelsPerPass];
        for (int begin = 0; begin < count; begin += blockSize) {
            const int end = std::min(count, begin + blockSize);
            for (int i = first; i < last; ++i) searchBlock<3>(table, target[i], begin, end, state[i - first]);
        }
        for (int i = first; i < last; ++i) best[i] = finish<3>(table, target[i], count, state[i - first]);
    }
}

int bestTwoLevelCandidate(const double* const table[2], const double target[2], int count)
{
    Best state;
    for (int begin = 0; begin < count; begin += blockSize)
        searchBlock<2>(table, target, begin, std::min(count, begin + blockSize), state);
    return finish<2>(table, target, count, state);
}

}  // namespace Algorithm::Kernel
