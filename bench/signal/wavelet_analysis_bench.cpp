// Throughput of the streaming 9/7 and 5/3 analysis on a 2048 x 2048
// tile-component with five levels, fed row by row with finished strips copied
// out (as the encoder's quantizer reads them), beside a plain separable
// analysis of the whole plane: every column of a level, then every row, each
// gathered into a line, extended, lifted and scattered back. Reported in rows
// per second, with the memory each holds: the streaming window (two strips of
// 32 rows for 5/3, four for 9/7, plus lifting lines) against the whole plane.
//   signal_analysis_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plain_wavelet.h"
#include "signal/forward_wavelet.h"

namespace {

using plain::kLevels;
using plain::kSide;

void lift97(float* x, int64_t n, int64_t firstOdd) {
    const float alpha = -1.5861343f, beta = -0.052980117f, gamma = 0.8829111f, delta = 0.44350687f;
    const float scale = 1.2301741f;
    for (int64_t k = 1 + firstOdd; k + 1 < n; k += 2) x[k] += alpha * (x[k - 1] + x[k + 1]);
    for (int64_t k = 2 - firstOdd; k + 1 < n; k += 2) x[k] += beta * (x[k - 1] + x[k + 1]);
    for (int64_t k = 1 + firstOdd; k + 1 < n; k += 2) x[k] += gamma * (x[k - 1] + x[k + 1]);
    for (int64_t k = 2 - firstOdd; k + 1 < n; k += 2) x[k] += delta * (x[k - 1] + x[k + 1]);
    for (int64_t k = 0; k < n; ++k) x[k] = ((k + firstOdd) & 1) ? x[k] * scale : x[k] / scale;
}

void lift53(int32_t* x, int64_t n, int64_t firstOdd) {
    for (int64_t k = 1 + firstOdd; k + 1 < n; k += 2) x[k] -= (x[k - 1] + x[k + 1]) >> 1;
    for (int64_t k = 2 - firstOdd; k + 1 < n; k += 2) x[k] += (x[k - 1] + x[k + 1] + 2) >> 2;
}

template <typename T>
struct Destination {
    std::vector<T> plane;
};

template <typename T>
int32_t copyRows(void* context, const void* rows, uint64_t rowStride, uint32_t firstRow, uint32_t rowCount) {
    auto* destination = static_cast<Destination<T>*>(context);
    const T* values = static_cast<const T*>(rows);
    for (uint32_t r = 0; r < rowCount; ++r) {
        std::copy(values + r * rowStride, values + r * rowStride + kSide,
                  destination->plane.begin() + uint64_t{firstRow + r} * kSide);
    }
    return 0;
}

template <typename T>
void Streaming(benchmark::State& state, bool reversible) {
    const std::vector<int32_t> samples = plain::randomPlane<int32_t>(1000);
    const corvane::ForwardWaveletShape shape{0, 0, kSide, kSide, kLevels, reversible};
    const uint64_t bytes = corvane::forwardWaveletBytes(&shape);
    void* memory = std::aligned_alloc(64, (bytes + 63) & ~uint64_t{63});
    Destination<T> destination;
    destination.plane.resize(samples.size());
    for (auto _ : state) {
        corvane::ForwardWavelet wavelet;
        corvane::forwardWaveletStart(&wavelet, memory, &shape, corvane::ForwardWaveletSink{copyRows<T>, &destination});
        for (uint32_t r = 0; r < kSide; ++r) corvane::forwardWaveletPushRow(&wavelet, samples.data() + r * kSide);
        benchmark::DoNotOptimize(destination.plane.data());
        benchmark::ClobberMemory();
    }
    std::free(memory);
    state.SetItemsProcessed(state.iterations() * int64_t{kSide});
    state.counters["memory_kib"] = static_cast<double>(bytes) / 1024;
}

void Streaming97(benchmark::State& state) {
    Streaming<float>(state, false);
}

void Streaming53(benchmark::State& state) {
    Streaming<int32_t>(state, true);
}

template <typename T, typename Lift>
void WholePlane(benchmark::State& state, int64_t margin, Lift lift) {
    const std::vector<int32_t> samples = plain::randomPlane<int32_t>(1000);
    std::vector<T> plane(samples.size());
    for (auto _ : state) {
        std::copy(samples.begin(), samples.end(), plane.begin());
        plain::analysis(plane.data(), margin, lift);
        benchmark::DoNotOptimize(plane.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide});
    state.counters["memory_kib"] = static_cast<double>(plane.size() * sizeof(T)) / 1024;
}

void PlainSeparable97(benchmark::State& state) {
    WholePlane<float>(state, 4, lift97);
}

void PlainSeparable53(benchmark::State& state) {
    WholePlane<int32_t>(state, 2, lift53);
}

BENCHMARK(Streaming97)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSeparable97)->Unit(benchmark::kMillisecond);
BENCHMARK(Streaming53)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSeparable53)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
