#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "signal/wavelet_loops.h"

namespace corvane {
namespace {

// The synthesis runs on whichever build of its row loops suits the processor;
// the plane tests check that one against the separable synthesis, and these
// check that the other gives exactly the same values, loop by loop.
#if defined(__x86_64__)

bool haveAvx2() {
    return __builtin_cpu_supports("avx2");
}

template <typename T>
std::vector<T> randomValues(std::mt19937* random, size_t count) {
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
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

template <typename T, typename Loops>
void expectSameLoops(const Loops& portable, const Loops& avx2) {
    std::mt19937 random(sizeof(T) * 11);
    for (uint32_t count : {2u, 3u, 9u, 31u, 64u, 257u}) {
        const uint32_t pairs = count / 2 + 6;
        for (uint64_t step : {1u, 2u, 3u, 8u}) {
            const std::vector<T> row = randomValues<T>(&random, 2 * pairs * step + 1);
            std::vector<T> low[2], high[2], packed[2];
            for (int build = 0; build < 2; ++build) {
                low[build].assign(pairs, T(0));
                high[build].assign(pairs, T(0));
                packed[build].assign(2 * pairs, T(0));
                const Loops& loops = build ? avx2 : portable;
                loops.gatherPairs(row.data(), step, pairs, low[build].data(), high[build].data(),
                                  packed[build].data());
            }
            EXPECT_TRUE(sameBits(low[0], low[1]) && sameBits(high[0], high[1])) << "gather, step " << step;
        }
        for (uint32_t parity : {0u, 1u}) {
            const std::vector<T> lowIn = randomValues<T>(&random, pairs), highIn = randomValues<T>(&random, pairs);
            std::vector<T> out[2];
            for (int build = 0; build < 2; ++build) {
                const Loops& loops = build ? avx2 : portable;
                std::vector<T> low = lowIn, high = highIn;
                loops.liftPairs(low.data(), high.data(), pairs);
                out[build].assign(count, T(0));
                loops.interleave(low.data(), high.data(), count, parity, out[build].data());
            }
            EXPECT_TRUE(sameBits(out[0], out[1])) << "lift and interleave, " << count << " samples";
        }
    }
}

TEST(WaveletLoops, BothBuildsOfThe97RowLoopsAgree) {
    if (!haveAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    expectSameLoops<float>(kPortableLoops97, kAvx2Loops97);
    std::mt19937 random(97);
    for (uint64_t step : {1u, 2u, 4u}) {
        const uint32_t columns = 77;
        std::vector<float> out[2];
        for (int build = 0; build < 2; ++build) {
            std::mt19937 same(5);
            std::vector<std::vector<float>> state(4, randomValues<float>(&same, columns));
            float* states[4] = {state[0].data(), state[1].data(), state[2].data(), state[3].data()};
            const std::vector<float> even = randomValues<float>(&same, columns);
            const std::vector<float> odd = randomValues<float>(&same, columns);
            out[build].assign(2 * columns * step, 0.0f);
            const WaveletLoops97& loops = build ? kAvx2Loops97 : kPortableLoops97;
            for (int pair = 0; pair < 3; ++pair) {
                loops.streamColumns(even.data(), odd.data(), states, out[build].data(),
                                    out[build].data() + columns * step, step, columns);
            }
        }
        EXPECT_TRUE(sameBits(out[0], out[1])) << "columns, step " << step;
    }
}

TEST(WaveletLoops, BothBuildsOfThe53RowLoopsAgree) {
    if (!haveAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    expectSameLoops<int32_t>(kPortableLoops53, kAvx2Loops53);
    for (uint64_t step : {1u, 2u, 4u}) {
        const uint32_t columns = 77;
        std::vector<int32_t> out[2];
        for (int build = 0; build < 2; ++build) {
            std::mt19937 same(6);
            std::vector<int32_t> lastOdd = randomValues<int32_t>(&same, columns);
            std::vector<int32_t> lastEven = randomValues<int32_t>(&same, columns);
            const std::vector<int32_t> even = randomValues<int32_t>(&same, columns);
            const std::vector<int32_t> odd = randomValues<int32_t>(&same, columns);
            out[build].assign(2 * columns * step, 0);
            const WaveletLoops53& loops = build ? kAvx2Loops53 : kPortableLoops53;
            for (int pair = 0; pair < 3; ++pair) {
                loops.streamColumns(even.data(), odd.data(), lastOdd.data(), lastEven.data(), out[build].data(),
                                    out[build].data() + columns * step, step, columns);
            }
        }
        EXPECT_TRUE(out[0] == out[1]) << "columns, step " << step;
    }
}

#endif

}  // namespace
}  // namespace corvane
