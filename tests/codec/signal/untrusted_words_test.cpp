/*
 * Pushes blocks of arbitrary 32-bit words through the decoder's three paths from dequantized
 * coefficients to packed samples and checks that every sample ends inside its range. The
 * irreversible path dequantizes into float planes, runs the 9/7 synthesis, converts rows to
 * integers, undoes the irreversible colour transform and finishes the samples. The reversible path
 * does the same with integers, the 5/3 synthesis and the reversible colour transform over whole
 * planes. The truncated path dequantizes straight to integers and finishes signed samples.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "signal/component_transform.h"
#include "signal/float_row_conversion.h"
#include "signal/inverse_wavelet_53.h"
#include "signal/inverse_wavelet_97.h"
#include "signal/quantization.h"
#include "signal/sample_conversion.h"

namespace corvane {
namespace {

// Damaged data can hand the signal path any word at all. Whatever arrives,
// the decoder's path from words to packed samples must stay defined and end
// with samples in their range.
constexpr uint32_t kWidth = 37, kHeight = 29;

// The block is (37+2) x (29+2) = 1209 words, more than the 1073 that a 37 x 29 plane reads, all
// drawn from the generator.
std::vector<uint32_t> arbitraryBlock(std::mt19937* random) {
    std::vector<uint32_t> block((kWidth + 2) * (kHeight + 2));
    for (uint32_t& word : block) word = static_cast<uint32_t>((*random)());
    // Words 32 and 33 are forced to the largest positive signed pattern and to all bits set, so
    // each block holds these extremes whatever the generator gives.
    block[kHeight + 3] = 0x7FFFFFFFu;
    block[kHeight + 4] = 0xFFFFFFFFu;
    return block;
}

void expectEightBitSamples(const std::vector<int32_t>& row) {
    for (int32_t v : row) {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 255);
    }
}

TEST(UntrustedWords, IrreversiblePathEndsInRange) {
    std::mt19937 random(7);
    // The largest step a header can give: no guard bits, exponent 0, HH.
    const float largestStep = 4294967296.0f * 2 * 4;
    // Thirty-two levels is far more than a 37 x 29 plane can halve into, so the synthesis must
    // also cope with level counts beyond the plane's size.
    for (uint32_t levels : {1u, 5u, 32u}) {
        std::vector<std::vector<float>> planes(3, std::vector<float>(kWidth * kHeight));
        for (auto& plane : planes) {
            const std::vector<uint32_t> block = arbitraryBlock(&random);
            dequantizeBlockIrreversible(block.data(), kWidth, kHeight, largestStep, plane.data(), 1, kWidth);
            std::vector<float> scratch(inverseWavelet97ScratchFloats(kWidth, kHeight, levels));
            inverseWavelet97(plane.data(), kWidth, kHeight, 3, 1, levels, scratch.data());
        }
        for (uint32_t y = 0; y < kHeight; ++y) {
            std::vector<std::vector<int32_t>> rows(3, std::vector<int32_t>(kWidth));
            // Each of the three planes gives the same row y, truncated to integers, before the
            // colour transform mixes them sample by sample.
            for (int c = 0; c < 3; ++c) truncateFloatRow(&planes[c][y * kWidth], rows[c].data(), kWidth);
            inverseIrreversibleColourTransform(rows[0].data(), rows[1].data(), rows[2].data(), kWidth);
            for (auto& row : rows) {
                finishSamples(row.data(), kWidth, 8, false, 24, true);
                expectEightBitSamples(row);
            }
            // The first plane is checked again as a lone component, rounded instead of truncated
            // and not passed through the colour transform.
            std::vector<int32_t> single(kWidth);
            roundFloatRow(&planes[0][y * kWidth], single.data(), kWidth);
            finishSamples(single.data(), kWidth, 8, false, 24, true);
            expectEightBitSamples(single);
        }
    }
}

TEST(UntrustedWords, ReversiblePathEndsInRange) {
    std::mt19937 random(8);
    for (uint32_t levels : {1u, 5u, 32u}) {
        std::vector<std::vector<int32_t>> planes(3, std::vector<int32_t>(kWidth * kHeight));
        for (auto& plane : planes) {
            const std::vector<uint32_t> block = arbitraryBlock(&random);
            dequantizeBlockReversible(block.data(), kWidth, kHeight, plane.data(), 1, kWidth);
            std::vector<int32_t> scratch(inverseWavelet53ScratchWords(kWidth, kHeight, levels));
            inverseWavelet53(plane.data(), kWidth, kHeight, 2, 5, levels, scratch.data());
        }
        // The reversible colour transform works sample by sample, so all three planes go through
        // it at once as 37 x 29 = 1073 samples.
        inverseReversibleColourTransform(planes[0].data(), planes[1].data(), planes[2].data(), kWidth * kHeight);
        for (auto& plane : planes) {
            finishSamples(plane.data(), kWidth * kHeight, 8, false, 0, false);
            expectEightBitSamples(plane);
        }
    }
}

TEST(UntrustedWords, TruncatedPathEndsInRange) {
    std::mt19937 random(9);
    const std::vector<uint32_t> block = arbitraryBlock(&random);
    std::vector<int32_t> plane(kWidth * kHeight);
    dequantizeBlockTruncated(block.data(), kWidth, kHeight, 4294967296.0f * 8, plane.data(), 1, kWidth);
    // The signed flag is set here, so eight-bit samples must land in -128..127 rather than 0..255.
    finishSamples(plane.data(), kWidth * kHeight, 8, true, 22, true);
    for (int32_t v : plane) {
        ASSERT_GE(v, -128);
        ASSERT_LE(v, 127);
    }
}

}  // namespace
}  // namespace corvane
