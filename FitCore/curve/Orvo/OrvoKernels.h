#pragma once

// The Orvo kernels. Parameters are 1-based indexes held in doubles: overall-gain parameter o
// (output moves by 1 - o dB), pre-amplifier parameter p (1..8), equaliser index e (gain
// -2 x (e - 1) dB), compression-threshold index t (1..7), band compression-ratio index c (1..7),
// MPO parameter m (maximum output moves by -4 x (m - 1) dB). An index with no table entry gives
// NaN where it is used. Matrices are [channel][level] with the levels 50, 65 and 80 dB.
// Channels 0-1, 2-3, 4-7 and 8-11 form bands 0 to 3.
//
// Re-entrant: every table belongs to the call.
namespace Algorithm::Orvo {

// Fits every channel to its current outputs plus change[i][level] (all zero: keeps the
// parameters), merges the channel ratios into the band ratios, then writes yMax, curve,
// after = (o, p, t, band ratio 0..3) and eAfter. Outputs may share storage with inputs.
void orvoTrcKernel(double o, double p, const double e[12], double t, const double c[4], double m,
                   const double change[12][3], const double in[12], const double ymax0[12], double yMax[12],
                   double curve[12][3], double after[7], double eAfter[12]);

// New fitting: target[point][level] are the 19 prescription points, scaled by gainPer around the
// input level; in is the model's input offset per channel (ymax0 is not used). Writes o, p, the
// 12 equaliser indexes, t, the 4 band ratio indexes and m = 1.
void orvoNewFitKernel(const double target[19][3], double gainPer, const double in[12], const double ymax0[12],
                      double& o, double& p, double e[12], double& t, double c[4], double& m);

// Lowers curve[0][0] by 5 dB in place, interpolates a 65-point fine curve between the channels,
// applies low cut 1..7 and high cut 1..6 (other values cut nothing) and samples the channels
// back: plotCurve, and the gains (output minus input level) plotGain and fineGain.
void orvoPlotKernel(double curve[12][3], double lowcut, double hightcut, double plotGain[12][3], double fineGain[65][3],
                    double plotCurve[12][3], double fineCurve[65][3]);

} // namespace Algorithm::Orvo
