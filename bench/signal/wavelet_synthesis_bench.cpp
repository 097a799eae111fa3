// Throughput of the in-place 9/7 and 5/3 synthesis on a 2048 x 2048 plane
// with five levels, beside a plain separable synthesis of the same plane:
// every row of a level, then every column, each gathered into a line,
// extended, lifted and scattered back.
//   signal_synthesis_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "signal/inverse_wavelet_53.h"
#include "signal/inverse_wavelet_97.h"
#include "plain_wavelet.h"

namespace {

using plain::kLevels;
using plain::kSide;
using plain::randomPlane;

// Undoes the 9/7 lifting over one interleaved line of n samples: the two-way scaling first, then
// the delta, gamma, beta and alpha steps, each reading what the step before wrote, so their order
// cannot change. firstOdd is the parity of x[0]. Only positions 1 to n − 2 are lifted, so the
// caller's extension must supply both ends as neighbours.
void lift97(float* x, int64_t n, int64_t firstOdd) {
    const float alpha = -1.5861343f, beta = -0.052980117f, gamma = 0.8829111f, delta = 0.44350687f;
    const float scale = 1.2301741f, inverse = 1.0f / scale;
    // With firstOdd 0, x[0], x[2], … are multiplied by scale and x[1], x[3], … by its inverse;
    // firstOdd 1 swaps the two.
    for (int64_t k = 0; k < n; ++k) x[k] *= ((k + firstOdd) & 1) ? inverse : scale;
    for (int64_t k = 1 + firstOdd; k + 1 < n; k += 2) x[k] -= delta * (x[k - 1] + x[k + 1]);
    for (int64_t k = 2 - firstOdd; k + 1 < n; k += 2) x[k] -= gamma * (x[k - 1] + x[k + 1]);
    for (int64_t k = 1 + firstOdd; k + 1 < n; k += 2) x[k] -= beta * (x[k - 1] + x[k + 1]);
    for (int64_t k = 2 - firstOdd; k + 1 < n; k += 2) x[k] -= alpha * (x[k - 1] + x[k + 1]);
}

// The integer 5/3 counterpart: the first step, rounded by the added 2, updates the positions
// lift97's delta step does, and the second updates those of its gamma step; the ends again serve
// only as neighbours.
void lift53(int32_t* x, int64_t n, int64_t firstOdd) {
    for (int64_t k = 1 + firstOdd; k + 1 < n; k += 2) x[k] -= (x[k - 1] + x[k + 1] + 2) >> 2;
    for (int64_t k = 2 - firstOdd; k + 1 < n; k += 2) x[k] += (x[k - 1] + x[k + 1]) >> 1;
}

template <typename T, typename Synthesis>
void run(benchmark::State& state, const std::vector<T>& source, Synthesis synthesize) {
    std::vector<T> plane(source.size());
    for (auto _ : state) {
        // Timing pauses for the copy, since each synthesis overwrites its plane and every
        // iteration must start from the same coefficients.
        state.PauseTiming();
        plane = source;
        state.ResumeTiming();
        synthesize(plane.data());
        // Keeps the compiler from dropping the plane's writes as unused.
        benchmark::DoNotOptimize(plane.data());
        benchmark::ClobberMemory();
    }
    // One item is one sample, kSide × kSide per iteration.
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

void InPlace97(benchmark::State& state) {
    const std::vector<float> source = randomPlane<float>(1000);
    // Scratch is sized and allocated once, outside the timed loop.
    std::vector<float> scratch(corvane::inverseWavelet97ScratchFloats(kSide, kSide, kLevels));
    run(state, source, [&](float* plane) {
        corvane::inverseWavelet97(plane, kSide, kSide, 0, 0, kLevels, scratch.data());
    });
}

void PlainSeparable97(benchmark::State& state) {
    const std::vector<float> source = randomPlane<float>(1000);
    run(state, source, [](float* plane) {
        plain::synthesis(plane, 4, lift97);
    });
}

void InPlace53(benchmark::State& state) {
    const std::vector<int32_t> source = randomPlane<int32_t>(1000);
    std::vector<int32_t> scratch(corvane::inverseWavelet53ScratchWords(kSide, kSide, kLevels));
    run(state, source, [&](int32_t* plane) {
        corvane::inverseWavelet53(plane, kSide, kSide, 0, 0, kLevels, scratch.data());
    });
}

void PlainSeparable53(benchmark::State& state) {
    const std::vector<int32_t> source = randomPlane<int32_t>(1000);
    run(state, source, [](int32_t* plane) {
        plain::synthesis(plane, 2, lift53);
    });
}

BENCHMARK(InPlace97)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSeparable97)->Unit(benchmark::kMillisecond);
BENCHMARK(InPlace53)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSeparable53)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
