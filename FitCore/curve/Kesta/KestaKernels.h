#pragma once

// The Kesta grid-search kernels. Channel parameters are 1-based indexes held in doubles:
// gain index e (gain 2 x (e - 1) - 40 dB), kneepoint index t (kneepoint 2 x (t - 1) + 20 dB),
// compression-ratio index r (1..33), MPO index m (1..16), overall-gain parameter o (output
// moves by o - 48 dB), pre-amplifier parameter p (output moves by 3 x (p - 1) dB), low-cut case b.
// Matrices are [channel][level] with the levels 50, 65 and 80 dB.
//
// Not re-entrant: each kernel rewrites its own static candidate tables, so calls of the same
// kernel must not overlap.
namespace Algorithm::Kesta {

// Fits every channel to its current outputs plus change[i][level] (all zero: keeps the
// parameters), then writes the outputs: yMax, curve, the parameters after the fit.
// A ratio index or MPO index with no table entry gives NaN outputs.
void kestaTrcKernel(double o, double p, const double e[16], const double t[16], const double r[16], const double m[16],
                    const double in[16], const double ymax0[16], const double change[16][3], double b, double yMax[16],
                    double curve[16][3], double& oAfter, double& pAfter, double eAfter[16], double tAfter[16],
                    double rAfter[16]);

// New fitting: target[point][row] are the 19 prescription points (rows 50, 65, 80 dB input),
// scaled by gainPer around the input level; in is the model's input offset per channel.
// Writes o = 43, p = 7 and each channel's e, t, r.
void kestaNewFitKernel(const double target[19][3], double gainPer, const double in[16], double& o, double& p,
                       double e[16], double t[16], double r[16]);

} // namespace Algorithm::Kesta
