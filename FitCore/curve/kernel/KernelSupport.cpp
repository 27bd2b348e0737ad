/*
 * Supplies the list, index and table helpers that the grid searches build on. Positions handed out
 * are 1-based, with 0 for "none", while the arrays themselves are read 0-based. NaN is handled
 * explicitly throughout, mostly by writing comparisons so that a NaN falls on the intended side.
 * Nothing is allocated and no state is kept: results go into the caller's arrays.
 */
#include "FitCore/curve/kernel/KernelSupport.h"

#include <cmath>
#include <limits>

namespace Algorithm::Kernel {

namespace {

// Equal when closer than the spacing of doubles at half the second value's magnitude.
bool sameValue(double x, double y) {
    // Settles equal infinities, whose difference would be NaN and fail the test below.
    if (x == y) return true;
    const double half = std::fabs(y) / 2;
    // For y = 4 the limit is the spacing at 2, which is 2^-51. The next double below 4 is exactly
    // that far away, so it still counts as different.
    const double spacing = std::nextafter(half, std::numeric_limits<double>::infinity()) - half;
    return std::fabs(x - y) < spacing;
}

// Ascending order with NaN after every number.
bool before(double x, double y) { return isNaN(y) ? !isNaN(x) : x < y; }

} // namespace

// NaN is the one value unequal to itself; a build that assumes there are no NaNs would reduce this
// to false.
bool isNaN(double x) { return x != x; }

FirstMinimum firstMinimum(const double v[], int count) {
    if (count <= 0) return {std::numeric_limits<double>::quiet_NaN(), 0};
    int start = 0;
    // Leading NaNs must be skipped, since no later value would compare below a NaN held as best.
    while (start < count && isNaN(v[start]))
        ++start;
    if (start == count) return {v[0], 1};
    FirstMinimum best{v[start], start + 1};
    // The strict comparison keeps the earlier of equal values and rejects NaN: {NaN, 5, 3, 3}
    // gives value 3 at index 3.
    for (int n = start + 1; n < count; ++n)
        if (v[n] < best.value) best = {v[n], n + 1};
    return best;
}

int findFlags(const bool flag[48], int index[48]) {
    int count = 0;
    for (int k = 0; k < 48; ++k)
        if (flag[k]) index[count++] = k + 1;
    return count;
}

int intersectSorted(const double a[], int na, const double b[], int nb, double c[], int ia[], int ib[]) {
    int i = 0, j = 0, nc = 0;
    while (i < na && j < nb) {
        if (sameValue(a[i], b[j])) {
            // Both runs are compared with this copy, because a[i] changes as i moves on.
            const double value = a[i];
            c[nc] = value;
            ia[nc] = i + 1;
            ib[nc] = j + 1;
            ++nc;
            while (i < na && sameValue(a[i], value))
                ++i;
            while (j < nb && sameValue(b[j], value))
                ++j;
        } else if (a[i] < b[j]) {
            ++i;
        } else {
            // Also taken when either value is NaN, so the loop still advances.
            ++j;
        }
    }
    return nc;
}

void pointToCell(const double k[], int n, int row[], int column[]) {
    for (int i = 0; i < n; ++i) {
        const double point = k[i];
        // The negated range test catches NaN too, and it comes before the cast, which is undefined
        // for values out of range.
        if (!(point >= -2147483647.0 && point <= 2147483647.0) || point != std::floor(point)) {
            row[i] = 0;
            column[i] = 0;
            continue;
        }
        const long long offset = static_cast<long long>(point) - 1;
        long long r = offset % 3;
        // The C++ remainder takes the sign of the dividend. Point 0 has offset -1 and remainder
        // -1, corrected to 2, giving row 3 of column 0; point 5 gives row 2, column 2.
        if (r < 0) r += 3;
        row[i] = static_cast<int>(r + 1);
        column[i] = static_cast<int>((offset - r) / 3 + 1);
    }
}

double mean(const double v[], int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += v[i];
    return sum / n;
}

int uniqueSorted(const double v[], int n, double u[]) {
    // Insertion sort: stable and needs no work storage.
    for (int i = 0; i < n; ++i) {
        const double value = v[i];
        int j = i;
        // Equal values are not moved past each other, which keeps the sort stable.
        while (j > 0 && before(value, u[j - 1])) {
            u[j] = u[j - 1];
            --j;
        }
        u[j] = value;
    }
    int nu = 0;
    double previous = 0;
    for (int i = 0; i < n; ++i) {
        const double value = u[i];
        // Compares with the neighbour just before, not the last value kept. NaN equals nothing, so
        // each one stays.
        if (i == 0 || !sameValue(value, previous)) u[nu++] = value;
        previous = value;
    }
    return nu;
}

// A change of -0 counts as zero, a NaN does not.
bool allZero(const double change[][3], int channels) {
    for (int i = 0; i < channels; ++i)
        for (int level = 0; level < 3; ++level)
            if (change[i][level] != 0) return false;
    return true;
}

double tableEntry(const double* table, int count, double index) {
    if (!(index >= 1 && index <= count) || index != std::floor(index)) return std::numeric_limits<double>::quiet_NaN();
    return table[static_cast<int>(index) - 1];
}

// P counts points from 0, so P(6) is point 7. With P(16) = 80 and P(17) = 78, channels 11 to 15
// get 79, 79.5, 77.5, 78 and 79.
double prescriptionChannelTarget(const double point[19][3], int channel, int row) {
    auto P = [&](int n) { return point[n][row]; };
    switch (channel) {
    case 0:
        return P(0);
    case 1:
        return P(6);
    case 2:
        return P(9);
    case 3:
        return P(11);
    case 4:
        return P(12);
    case 5:
        return P(13);
    case 6:
        return P(14);
    case 7:
        return (P(15) + P(14)) * 0.5;
    case 8:
        return P(15);
    case 9:
        return (P(16) + P(15)) * 0.5;
    case 10:
        return P(16);
    case 11:
        return (P(17) + P(16)) * 0.5;
    case 12:
        return (P(17) + P(16)) * 0.5 + 0.5;
    case 13:
        return P(17) - 0.5;
    case 14:
        return P(17);
    default:
        return P(17) + 1;
    }
}

} // namespace Algorithm::Kernel
