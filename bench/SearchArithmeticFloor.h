#pragma once
// The floor of a grid search: only its arithmetic, channels (at most 16) x count sums of three
// absolute differences over ready tables, in a plain loop the compiler vectorises.
#include "FitCore/curve/kernel/KernelLevels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

// The grid's size is a constant, as in the kernels, so that the compiler vectorises the loop
// at every optimisation level.
template <int count, int channels = 16>
void searchArithmetic(const double* __restrict a50, const double* __restrict a65, const double* __restrict a80,
                      const double (*target)[3], double* __restrict cost) {
    for (int i = 0; i < channels; ++i) {
        const double t50 = target[i][0], t65 = target[i][1], t80 = target[i][2];
        for (int n = 0; n < count; ++n)
            cost[n] = std::fabs(t50 - a50[n]) + std::fabs(t65 - a65[n]) + std::fabs(t80 - a80[n]);
        benchmark::DoNotOptimize(cost);
        benchmark::ClobberMemory();
    }
}

template <int count, int channels = 16>
void runSearchArithmeticFloor(benchmark::State& state) {
    std::vector<double> a[3], cost(count);
    for (int level = 0; level < 3; ++level) {
        a[level].resize(count);
        for (int n = 0; n < count; ++n)
            a[level][n] = Algorithm::Kernel::inputLevelDb[level] + (n % 997) * 0.1 - 60;
    }
    double target[16][3];
    for (int i = 0; i < 16; ++i)
        for (int level = 0; level < 3; ++level)
            target[i][level] = 20 + 15 * level + i;
    for (auto _ : state)
        searchArithmetic<count, channels>(a[0].data(), a[1].data(), a[2].data(), target, cost.data());
}

// The floor's median time in microseconds over a number of runs, for whole calls to be read
// against; measured once per grid.
template <int count, int channels = 16>
double floorMicroseconds() {
    std::vector<double> a[3], cost(count);
    for (int level = 0; level < 3; ++level) {
        a[level].resize(count);
        for (int n = 0; n < count; ++n)
            a[level][n] = Algorithm::Kernel::inputLevelDb[level] + (n % 997) * 0.1 - 60;
    }
    double target[16][3];
    for (int i = 0; i < 16; ++i)
        for (int level = 0; level < 3; ++level)
            target[i][level] = 20 + 15 * level + i;
    // Short grids repeat the loop so that one sample is long enough for the clock.
    constexpr int repeats = std::max(1, 2000000 / (count * channels));
    std::vector<double> samples;
    for (int run = 0; run < 51; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < repeats; ++r)
            searchArithmetic<count, channels>(a[0].data(), a[1].data(), a[2].data(), target, cost.data());
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        samples.push_back(took.count() / repeats);
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// One sample of the floor in microseconds, for a loop that alternates it with whole calls.
// Short grids repeat the search so that a sample is long enough for the clock.
template <int count, int channels = 16>
double floorSampleMicroseconds() {
    struct Tables {
        std::vector<double> a[3], cost = std::vector<double>(count);
        double target[16][3];
        Tables() {
            for (int level = 0; level < 3; ++level) {
                a[level].resize(count);
                for (int n = 0; n < count; ++n)
                    a[level][n] = Algorithm::Kernel::inputLevelDb[level] + (n % 997) * 0.1 - 60;
            }
            for (int i = 0; i < 16; ++i)
                for (int level = 0; level < 3; ++level)
                    target[i][level] = 20 + 15 * level + i;
        }
    };
    static Tables tables;
    constexpr int repeats = std::max(1, 100000 / (count * channels));
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r)
        searchArithmetic<count, channels>(tables.a[0].data(), tables.a[1].data(), tables.a[2].data(), tables.target,
                                          tables.cost.data());
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / repeats;
}
