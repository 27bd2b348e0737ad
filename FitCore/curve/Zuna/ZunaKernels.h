#pragma once

// The Zuna grid-search kernels. A band setting is a lower threshold T (dB input), a low-level
// gain g (dB) and a slope s (1 / compression ratio). Matrices are [band][level] with the levels
// 50, 65 and 80 dB.
//
// Not re-entrant: each kernel rewrites its own static candidate tables, so calls of the same
// kernel must not overlap.
namespace Algorithm::Zuna {

// Fits every band to its current outputs plus change[band][level] (all zero: keeps the band
// values), then writes yMax, curve (limited to 120 + agco, then in and eq added), the band
// values after the fit and the program values (kept when phase is above 80, else 81 and 16).
void zunaTrcKernel(const double T[16], const double g[16], const double s[16], double phase, double mag,
                   const double change[16][3], const double in[16], const double ymax0[16], const double eq[16],
                   const double agco[16], double yMax[16], double curve[16][3], double TAfter[16], double gAfter[16],
                   double sAfter[16], double& phaseAfter, double& magAfter);

// New fitting: target[point][row] are the 19 prescription points (rows 50, 65, 80 dB input),
// scaled by gainPer around the input level; in is the model's input offset per band.
// Writes eq = 0, agco = 0, mag = 16, phase = 81 and each band's g, T and s.
void zunaNewFitKernel(const double target[19][3], double gainPer, const double in[16], double eq[16], double& mag,
                      double& phase, double agco[16], double g[16], double T[16], double s[16]);

} // namespace Algorithm::Zuna
