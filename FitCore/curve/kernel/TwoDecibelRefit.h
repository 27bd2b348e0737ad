#pragma once

// The residual check and two-level refit that follow a family's three-level grid search.
// Matrices are [channel][level] with the levels 50, 65 and 80 dB; at most 16 channels.
namespace Algorithm::Kernel {

// The points (3 x channel + level + 1) where the fit y missed its target by exactly 2 dB and
// the request asked for exactly 2 dB, ascending, as 1-based (level row, channel column).
// Returns their count; row and column need room for 3 x channels entries.
int twoDecibelPoints(const double target[][3], const double y[][3], const double change[][3], int channels, int row[],
                     int column[]);

// Refits the channels of those points over the grid output[level][n - 1] of count candidates.
// The refit level is that of the first point, for all points: the cost is
// |target[80] - A_80| + |target[Lr] - A_Lr| with Lr = 50 dB when it is the 50 dB row, else
// 65 dB. refit[i] = the chosen candidate of channel i, 0 when the channel is not refitted.
void twoDecibelRefit(const double* const output[3], int count, const double target[][3], const double y[][3],
                     const double change[][3], int channels, int refit[]);

} // namespace Algorithm::Kernel
