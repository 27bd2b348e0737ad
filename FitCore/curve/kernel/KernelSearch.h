#pragma once

// Least-cost search over the candidate grid. The cost of candidate n is
// |target[0] - table[0][n]| + |target[1] - table[1][n]| (+ |target[2] - table[2][n]|), summed in
// this order; the answer is the 1-based candidate number that firstMinimum would pick from the
// list of all costs: the first of equal minima, never a NaN cost, candidate 1 when every cost is NaN.
namespace Algorithm::Kernel {

// How many candidates one instruction evaluates: two on every x86-64 processor, four where the
// processor has AVX, eight where it has AVX-512F. Every width gives the same candidates bit for bit.
enum class SearchLanes { two, four, eight };

bool fourLanesAvailable();
bool eightLanesAvailable();
SearchLanes widestLanes();

// best[i] = the candidate for the three targets target[i][0..2] over table[0..2], for
// `channels` rows; count candidates (0 when count < 1). Without `lanes`, the widest available;
// a width the processor lacks falls back to the widest it has.
void bestCandidates(const double* const table[3], const double target[][3], int channels, int count, int best[]);
void bestCandidates(const double* const table[3], const double target[][3], int channels, int count, int best[],
                    SearchLanes lanes);

// The candidate for the two targets target[0..1] over table[0..1].
int bestTwoLevelCandidate(const double* const table[2], const double target[2], int count);
int bestTwoLevelCandidate(const double* const table[2], const double target[2], int count, SearchLanes lanes);

} // namespace Algorithm::Kernel
