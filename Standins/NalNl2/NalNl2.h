#pragma once
// Stand-in for the NAL-NL2 prescription library: the ten functions the fitting
// library binds by name, as plain C functions with undecorated names.
//
// Arrays are owned by the caller and hold 19 entries; audiogram arrays hold 9
// thresholds (dB HL). A null array is read as zeros and never written.
//
// Behaviour (deterministic, so tests can predict every output):
// - Setters: SetAdultChild keeps its flag for GainAt_NL2; the others only
//   record their argument. Of all arguments only the child flag, freq, ac, bc,
//   level and haType change a result; the rest are recorded only.
// - CrossOverFrequencies_NL2: for i < n, n = channels clamped to 0..19:
//   crossOver[i] = 100 * (i + 1), freqInChannel[i] = i + 1; later entries are
//   left as they are.
// - setBWC: records only.
// - CompressionThreshold_NL2: threshold[i] = a4 where channelSelect[i] is
//   nonzero, else 0, for all 19 entries.
// - CenterFrequencies: centre[i] = (int)crossOver[i] + 5 for all 19 entries
//   (a non-finite or out-of-range crossover gives 5). With 18 channels the
//   centres are 105, 205, ..., 1805 and 5 for the last entry.
// - GainAt_NL2: with k = freq / 250 (integer division) clamped to 0..8,
//     gain = ac[k] / 2 + bc[k] / 4 + (65 - level) / 4 + freq / 64
//            + haType + (2 when the last SetAdultChild flag was nonzero)
//   evaluated left to right in double. Integer thresholds give exact
//   multiples of 1/64.
//
// Every call is recorded for tests (see StandinCallLog.h).
#include "Platform/Export.h"

extern "C" {

VARNELO_EXPORT void SetAdultChild(int childFlag, int dateOfBirth);
VARNELO_EXPORT void SetExperience(int experience);
VARNELO_EXPORT void SetCompSpeed(int compSpeed);
VARNELO_EXPORT void SetTonalLanguage(int tonal);
VARNELO_EXPORT void SetGender(int gender);

VARNELO_EXPORT void CrossOverFrequencies_NL2(double* crossOver, int channels, double* ac, double* bc,
                                             int* freqInChannel);
#ifndef NALNL2_OMIT_SETBWC
VARNELO_EXPORT void setBWC(int channels, double* crossOver);
#endif
VARNELO_EXPORT void CompressionThreshold_NL2(double* threshold, int a2, int a3, int a4, int haType, int a6, int a7,
                                             int* channelSelect);
VARNELO_EXPORT void CenterFrequencies(int* centre, double* crossOver, int channels);

VARNELO_EXPORT double GainAt_NL2(int freq, int a2, double* ac, double* bc, double level, int a6, int channels, int a8,
                                 int a9, double* ac2, int a11, int a12, int a13, int haType, int a15, int a16, int a17);

} // extern "C"
