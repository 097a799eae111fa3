// Throughput of the in-place 9/7 and 5/3 synthesis on a 2048 x 2048 plane
// with five levels, beside a plain separable synthesis of the same plane:
// every row of a level, then every column, each gathered into a line,
// extended, lifted and scattered back.
//   signal_synthesis_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "signal/inverse_wavelet_53.h"
#include "signal/inverse_wavelet_97.h"

namespace {

constexpr uint32_t kSide = 2048;
constexpr uint32_t kLevels = 5;

template <typename T>
std::vector<T> randomPlane(T magnitude) {
    std::mt19937 random(2048);
    std::uniform_int_distribution<int32_t> value(-static_cast<int32_t>(magnitude), static_cast<int32_t>(magnitude));
    std::vector<T> plane(uint64_t{kSide} * kSide);
    for (T& v : plane) v = static_cast<T>(value(random));
    return plane;
}

int64_t mirrored(int64_t i, int64_t count) {
    const int64_t period = 2 * (count - 1);
    int64_t m = i % period;
    if (m < 0) m += period;
    return m < count ? m : period - m;
}

// One line of `count` samples `step` apart whose first sample has position
// parity `parity`: gathered with `margin` mirrored samples on each side into
// `line`, lifted in place by `lift`, scattered back.
template <typename T, typename Lift>
void synthesizeLine(T* first, uint64_t step, int64_t count, int64_t parity, int64_t margin, std::vector<T>* line,
                    Lift lift) {
    line->resize(count + 2 * margin);
    for (int64_t i = -margin; i < count + margin; ++i) (*line)[i + margin] = first[mirrored(i, count) * step];
    lift(line->data(), count + 2 * margin, (parity + margin) & 1);
    for (int64_t i = 0; i < count; ++i) first[i * step] = (*line)[i + margin];
}

// The levels of a plane at the grid origin whose side is a multiple of 2^kLevels:
// every line starts on an even position and has at least two samples.
template <typename T, typename Lift>
void plainSynthesis(T* plane, int64_t margin, Lift lift) {
    std::vector<T> line;
    for (uint32_t s = kLevels; s-- > 0;) {
        const uint64_t step = uint64_t{1} << s;
        const int64_t count = (kSide + step - 1) >> s;
        for (int64_t v = 0; v < count; ++v) synthesizeLine(plane + v * step * kSide, step, count, 0, margin, &line, lift);
        for (int64_t u = 0; u < count; ++u) synthesizeLine(plane + u * step, step * kSide, count, 0, margin, &line, lift);
    }
}

void lift97(float* x, int64_t n, int64_t firstOdd) {
    const float alpha = -1.5861343f, beta = -0.052980117f, gamma = 0.8829111f, delta = 0.44350687f;
    const float scale = 1.2301741f, inverse = 1.0f / scale;
    for (int64_t k = 0; k < n; ++k) x[k] *= ((k + firstOdd) & 1) ? inverse : scale;
    for (int64_t k = 1 + firstOdd; k + 1 < n; k += 2) x[k] -= delta * (x[k - 1] + x[k + 1]);
    for (int64_t k = 2 - firstOdd; k + 1 < n; k += 2) x[k] -= gamma * (x[k - 1] + x[k + 1]);
    for (int64_t k = 1 + firstOdd; k + 1 < n; k += 2) x[k] -= beta * (x[k - 1] + x[k + 1]);
    for (int64_t k = 2 - firstOdd; k + 1 < n; k += 2) x[k] -= alpha * (x[k - 1] + x[k + 1]);
}

void lift53(int32_t* x, int64_t n, int64_t firstOdd) {
    for (int64_t k = 1 + firstOdd; k + 1 < n; k += 2) x[k] -= (x[k - 1] + x[k + 1] + 2) >> 2;
    for (int64_t k = 2 - firstOdd; k + 1 < n; k += 2) x[k] += (x[k - 1] + x[k + 1]) >> 1;
}

template <typename T, typename Synthesis>
void run(benchmark::State& state, const std::vector<T>& source, Synthesis synthesize) {
    std::vector<T> plane(source.size());
    for (auto _ : state) {
        state.PauseTiming();
        plane = source;
        state.ResumeTiming();
        synthesize(plane.data());
        benchmark::DoNotOptimize(plane.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

void InPlace97(benchmark::State& state) {
    const std::vector<float> source = randomPlane<float>(1000);
    std::vector<float> scratch(corvane::inverseWavelet97ScratchFloats(kSide, kSide, kLevels));
    run(state, source, [&](float* plane) {
        corvane::inverseWavelet97(plane, kSide, kSide, 0, 0, kLevels, scratch.data());
    });
}

void PlainSeparable97(benchmark::State& state) {
    const std::vector<float> source = randomPlane<float>(1000);
    run(state, source, [](float* plane) {
        plainSynthesis(plane, 4, lift97);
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
        plainSynthesis(plane, 2, lift53);
    });
}

BENCHMARK(InPlace97)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSeparable97)->Unit(benchmark::kMillisecond);
BENCHMARK(InPlace53)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSeparable53)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
