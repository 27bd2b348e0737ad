#pragma once

// Small routines of the grid-search kernels of every family.
namespace Algorithm::Kernel {

struct FirstMinimum {
    double value;
    int index; // 1-based
};

bool isNaN(double x);

// Smallest element; the first of equal minima wins and NaN never wins. When every element is
// NaN: index 1 with the first element. An empty list gives index 0 and NaN.
FirstMinimum firstMinimum(const double v[], int count);

// 1-based positions of the set flags, ascending, in index[]; returns their count.
int findFlags(const bool flag[48], int index[48]);

// Values common to two ascending lists, ascending, with their 1-based positions in a and b.
// A run of equal values counts once (its first position). c, ia and ib need room for
// min(na, nb) entries; returns the count.
int intersectSorted(const double a[], int na, const double b[], int nb, double c[], int ia[], int ib[]);

// 1-based (row, column) of 1-based point numbers of a matrix of 3 rows stored column by column.
// A point number that is not a whole number in int range gives (0, 0).
void pointToCell(const double k[], int n, int row[], int column[]);

// Sum of the values in order, divided by n (NaN for n = 0).
double mean(const double v[], int n);

// The values ascending (stable; NaN after every number) with runs of equal values reduced to
// one; every NaN is kept. u needs room for n entries; returns the count.
int uniqueSorted(const double v[], int n, double u[]);

// True when every change[i][level] of the first channels is 0.
bool allZero(const double change[][3], int channels);

// Entry of a 1-based index into a table of count values; NaN when the index has no entry.
double tableEntry(const double* table, int count, double index);

// Target of a 16-channel device from the 19 prescription points of one row
// (points 1-5, 7, 8, 10 and 18 are unused); shared by the new fittings.
double prescriptionChannelTarget(const double point[19][3], int channel, int row);

} // namespace Algorithm::Kernel
