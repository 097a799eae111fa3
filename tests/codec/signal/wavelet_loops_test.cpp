/*
 * Checks that the portable and AVX2 builds of the wavelet loops give identical bits for each of
 * the four loop sets: 9/7 and 5/3 synthesis and analysis. Each build gets the same input. The row
 * loop transformRow runs over many lengths, spacings, parities and scales. Each column lifting
 * step runs alone, with a kept-values buffer at keptStep. Then liftSteps runs for three rounds
 * over a set of rows and liftLoneRow runs after it. It compiles only on x86-64, and each test
 * skips when the processor lacks AVX2, since the AVX2 build could not run there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "signal/wavelet_loops.h"

namespace corvane {
namespace {

// The transforms run on whichever build of their loops suits the processor;
// the plane tests check that one against the separable transforms, and these
// check that the other gives exactly the same values, loop by loop, for the
// synthesis and the analysis of both filters.
#if defined(__x86_64__)

bool haveAvx2() {
    return __builtin_cpu_supports("avx2");
}

template <typename T>
std::vector<T> randomValues(std::mt19937* random, size_t count) {
    // Integers lie in ±100000; for floats they are divided by 7, which gives values with inexact
    // fractions that exercise the rounding of each build.
    std::uniform_int_distribution<int32_t> value(-100000, 100000);
    std::vector<T> values(count);
    for (T& v : values) {
        if constexpr (std::is_floating_point<T>::value) {
            v = static_cast<T>(value(*random)) / 7;
        } else {
            v = value(*random);
        }
    }
    return values;
}

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    // memcmp compares the stored bits rather than values, so -0.0 and 0.0 count as different.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

template <typename T>
void expectSameRowLoops(const WaveletLoops<T>& portable, const WaveletLoops<T>& avx2) {
    std::mt19937 random(sizeof(T) * 11);
    // Counts from 1 up to 257 cover rows shorter than a vector, exact multiples and ragged tails,
    // and steps other than 1 cover samples spread apart in memory.
    for (uint32_t count : {1u, 2u, 3u, 4u, 9u, 31u, 64u, 257u}) {
        for (uint64_t step : {1u, 2u, 3u, 8u}) {
            for (uint32_t parity : {0u, 1u}) {
                for (RowScale scale : {kRowScaleNone, kRowScaleLow, kRowScaleHigh}) {
                    const std::vector<T> row = randomValues<T>(&random, count * step);
                    std::vector<T> out[2];
                    for (int build = 0; build < 2; ++build) {
                        const WaveletLoops<T>& loops = build ? avx2 : portable;
                        // Each build starts from its own copy of the same row and gets its own
                        // scratch of rowScratchValues(count) values.
                        out[build] = row;
                        std::vector<T> scratch(rowScratchValues(count));
                        loops.transformRow(out[build].data(), step, count, parity, scale, scratch.data());
                    }
                    ASSERT_TRUE(sameBits(out[0], out[1])) << "row of " << count << " samples " << step
                                                          << " apart, parity " << parity << ", scale " << scale;
                }
            }
        }
    }
}

template <typename T>
void expectSameColumnLoops(const WaveletLoops<T>& portable, const WaveletLoops<T>& avx2) {
    const uint32_t columns = 77;
    for (uint64_t step : {1u, 2u, 4u}) {
        for (uint32_t k = 0; k < portable.steps; ++k) {
            std::vector<T> out[2], kept[2];
            for (int build = 0; build < 2; ++build) {
                // The generator is seeded the same way for each build, so both builds draw
                // identical before, after and target rows.
                std::mt19937 same(5 + k);
                const WaveletLoops<T>& loops = build ? avx2 : portable;
                // For the step right after keptStep, the neighbour rows are laid out with spacing
                // 1 instead of step, as that step reads them from the kept buffer.
                const bool neighboursKept = loops.keptStep + 1 == k;
                const uint64_t neighbourStep = neighboursKept ? 1 : step;
                const std::vector<T> before = randomValues<T>(&same, columns * neighbourStep);
                const std::vector<T> after = randomValues<T>(&same, columns * neighbourStep);
                out[build] = randomValues<T>(&same, columns * step);
                // Kept values start at zero in both builds, and only the step at keptStep gets the
                // buffer; the others get null.
                kept[build].assign(columns, T(0));
                loops.liftStep(k, out[build].data(), before.data(), after.data(),
                               k == loops.keptStep ? kept[build].data() : nullptr, step, columns);
            }
            EXPECT_TRUE(sameBits(out[0], out[1]) && sameBits(kept[0], kept[1])) << "step " << k << ", " << step;
        }
        std::vector<T> rows[2], kept[2];
        for (int build = 0; build < 2; ++build) {
            std::mt19937 same(6);
            const WaveletLoops<T>& loops = build ? avx2 : portable;
            const uint64_t rowValues = columns * step;
            // steps + 2 rows lie back to back, each columns × step values long, and row j is
            // reached through rowPointers[j].
            rows[build] = randomValues<T>(&same, (loops.steps + 2) * rowValues);
            kept[build] = randomValues<T>(&same, 2 * columns);
            T* rowPointers[kMaxColumnSteps + 2];
            for (uint32_t j = 0; j < loops.steps + 2; ++j) rowPointers[j] = rows[build].data() + j * rowValues;
            T* keptPointers[2] = {kept[build].data(), kept[build].data() + columns};
            // Three rounds run over the same rows and kept buffers, so the values each round
            // leaves behind feed the next one as well.
            for (int round = 0; round < 3; ++round) loops.liftSteps(rowPointers, keptPointers, step, columns);
            loops.liftLoneRow(rows[build].data(), step, columns);
        }
        EXPECT_TRUE(sameBits(rows[0], rows[1]) && sameBits(kept[0], kept[1])) << "all steps, " << step;
    }
}

TEST(WaveletLoops, BothBuildsOfThe97SynthesisLoopsAgree) {
    if (!haveAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    expectSameRowLoops(kPortableSynthesis97, kAvx2Synthesis97);
    expectSameColumnLoops(kPortableSynthesis97, kAvx2Synthesis97);
}

TEST(WaveletLoops, BothBuildsOfThe53SynthesisLoopsAgree) {
    if (!haveAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    expectSameRowLoops(kPortableSynthesis53, kAvx2Synthesis53);
    expectSameColumnLoops(kPortableSynthesis53, kAvx2Synthesis53);
}

TEST(WaveletLoops, BothBuildsOfThe97AnalysisLoopsAgree) {
    if (!haveAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    expectSameRowLoops(kPortableAnalysis97, kAvx2Analysis97);
    expectSameColumnLoops(kPortableAnalysis97, kAvx2Analysis97);
}

TEST(WaveletLoops, BothBuildsOfThe53AnalysisLoopsAgree) {
    if (!haveAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    expectSameRowLoops(kPortableAnalysis53, kAvx2Analysis53);
    expectSameColumnLoops(kPortableAnalysis53, kAvx2Analysis53);
}

#endif

}  // namespace
}  // namespace corvane
