/*
 * Round-trips code blocks through encodeBlock and decodeTruncated from the shared tier-1 test
 * support, checking each decode against expectedDecoding, the values a decoder should hold after a
 * given number of passes. RoundTrip runs every size in kSizes under each of the 16 styles
 * encoderStyles builds, on random and image-like content, truncating after every pass in both
 * reconstruction modes. The RoundTripRoi tests add an ROI shift on decoding: one checks that
 * scaled region coefficients and small background values come back, the other that a shift too
 * small for unscaled data is refused.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tier1_test_support.h"

namespace corvane {
namespace {

struct BlockSize {
    uint32_t width;
    uint32_t height;
};

// Square and oblong sizes up to the largest block, the two extreme shapes, and
// heights that leave the last stripe partly outside the block.
const BlockSize kSizes[] = {{4, 4},   {8, 8},   {16, 16},  {32, 32}, {64, 64}, {64, 16}, {16, 64},
                            {1024, 4}, {4, 1024}, {1, 1},   {3, 1},   {1, 7},   {5, 5},   {7, 13},
                            {33, 6},  {64, 63}, {2, 2},    {17, 3}};

// Every combination of the styles the encoder accepts (bypass is not offered).
std::vector<CodeBlockStyle> encoderStyles() {
    std::vector<CodeBlockStyle> styles;
    // Four bits select the four flags, so bits 5 sets reset and verticallyCausal only.
    for (unsigned bits = 0; bits < 16; ++bits) {
        CodeBlockStyle style{};
        style.reset = bits & 1u;
        style.terminateEachPass = (bits >> 1) & 1u;
        style.verticallyCausal = (bits >> 2) & 1u;
        style.segmentationSymbols = (bits >> 3) & 1u;
        // Predictable termination is only signalled; let it ride along half the time.
        style.predictableTermination = bits & 1u;
        styles.push_back(style);
    }
    return styles;
}

class RoundTrip : public ::testing::TestWithParam<CodeBlockStyle> {};

// Encodes once, then decodes every prefix from one pass up to all of them, in both modes,
// requiring exact agreement with expectedDecoding; the zero-coding table index goes to both sides.
void checkEveryTruncation(const CoefficientBlock& block, const CodeBlockStyle& style, int zeroCodingTable) {
    const EncodedBlock encoded = encodeBlock(block, style, zeroCodingTable);
    for (uint32_t passes = 1; passes <= encoded.passes; ++passes) {
        for (uint8_t mode : {kReconstructReversible, kReconstructIrreversible}) {
            DecodeSetup setup;
            setup.style = style;
            setup.zeroCodingTable = zeroCodingTable;
            setup.reconstruction = mode;
            std::vector<uint32_t> decoded;
            ASSERT_EQ(0, decodeTruncated(encoded, block.width, block.height, passes, setup, &decoded));
            ASSERT_EQ(expectedDecoding(block, encoded.planes, passes, style.verticallyCausal, mode, 0), decoded)
                << block.width << "x" << block.height << " " << describeStyle(style) << " passes " << passes
                << " of " << encoded.passes << " mode " << int(mode);
        }
    }
}

TEST_P(RoundTrip, RandomBlocksDecodeAfterEveryPass) {
    std::mt19937 random(1234);
    int zeroCodingTable = 0;
    for (const BlockSize& size : kSizes) {
        // Between 1 and 7 planes of random content per size.
        const uint32_t planes = 1 + random() % 7;
        checkEveryTruncation(randomBlock(size.width, size.height, planes, random), GetParam(), zeroCodingTable);
        // Cycles the table through 0, 1 and 2 so each table meets several block shapes.
        zeroCodingTable = (zeroCodingTable + 1) % 3;
    }
}

TEST_P(RoundTrip, ImageLikeBlocksDecodeAfterEveryPass) {
    std::mt19937 random(99);
    int zeroCodingTable = 0;
    for (const BlockSize& size : kSizes) {
        checkEveryTruncation(imageLikeBlock(size.width, size.height, random), GetParam(), zeroCodingTable);
        zeroCodingTable = (zeroCodingTable + 1) % 3;
    }
}

// The parameter name is built from describeStyle with spaces and dashes turned into underscores,
// and the index suffix keeps the names distinct.
INSTANTIATE_TEST_SUITE_P(EncoderStyles, RoundTrip, ::testing::ValuesIn(encoderStyles()),
                         [](const ::testing::TestParamInfo<CodeBlockStyle>& info) {
                             std::string name = describeStyle(info.param);
                             for (char& c : name) {
                                 if (c == ' ' || c == '-') c = '_';
                             }
                             return name + std::to_string(info.index);
                         });

TEST(RoundTripRoi, BackgroundKeepsItsValuesAndTheRegionIsShiftedDown) {
    // Region coefficients arrive scaled up by the shift; background ones stay below 2^shift.
    const uint8_t shift = 3;
    std::mt19937 random(7);
    CoefficientBlock block = makeBlock(16, 13);
    for (uint32_t x = 0; x < 16; ++x) {
        for (uint32_t y = 0; y < 13; ++y) {
            // The region is the 7 by 7 square with x in 4..10 and y in 2..8.
            const bool inRegion = x >= 4 && x < 11 && y >= 2 && y < 9;
            const uint32_t sign = (random() & 1u) ? kSignBit : 0;
            // Region magnitudes are 1..40 shifted up by 3, so 8 to 320 in steps of 8; background
            // ones are 0..7, below 2^3.
            const uint32_t value = inRegion ? (1 + random() % 40) << shift : random() % 8;
            sampleAt(block, x, y) = value | sign;
        }
    }
    const CodeBlockStyle style{};
    const EncodedBlock encoded = encodeBlock(block, style);
    for (uint8_t mode : {kReconstructReversible, kReconstructIrreversible}) {
        for (uint32_t passes = 1; passes <= encoded.passes; ++passes) {
            DecodeSetup setup;
            setup.reconstruction = mode;
            setup.roiShift = shift;
            std::vector<uint32_t> decoded;
            ASSERT_EQ(0, decodeTruncated(encoded, 16, 13, passes, setup, &decoded));
            // Passing the shift makes expectedDecoding give the values shifted back down.
            ASSERT_EQ(expectedDecoding(block, encoded.planes, passes, false, mode, shift), decoded)
                << "passes " << passes << " mode " << int(mode);
        }
        // Decoded in full, the reversible path gives back the unscaled values.
        if (mode != kReconstructReversible) continue;
        DecodeSetup setup;
        setup.roiShift = shift;
        std::vector<uint32_t> decoded;
        ASSERT_EQ(0, decodeTruncated(encoded, 16, 13, encoded.passes, setup, &decoded));
        for (uint32_t x = 0; x < 16; ++x) {
            for (uint32_t y = 0; y < 13; ++y) {
                const uint32_t word = sampleAt(block, x, y);
                const uint32_t magnitude = word & kMagnitudeMask;
                // A magnitude at or above 2^shift is region and loses the shift, so 24 gives 3;
                // anything smaller is background and stays.
                const uint32_t unscaled = magnitude >= (1u << shift) ? magnitude >> shift : magnitude;
                // A zero magnitude decodes as plain 0, dropping any sign bit the word carried.
                const uint32_t expected = unscaled ? unscaled | (word & kSignBit) : 0;
                // The decoded buffer has a one-sample border: its stride is 13 + 2 = 15, so (x, y)
                // sits at (x + 1) * 15 + y + 1.
                EXPECT_EQ(expected, decoded[(x + 1) * 15 + y + 1]) << x << "," << y;
            }
        }
    }
}

TEST(RoundTripRoi, UnscaledValuesDecodeUnderAShiftAboveThemAndAreRefusedUnderOneBelow) {
    // A block coded without scaling whose zero bit-planes still count the shift,
    // as a peer writes it: the plane count less the shift goes below zero.
    std::mt19937 random(5);
    CoefficientBlock block = makeBlock(12, 9);
    for (uint32_t x = 0; x < 12; ++x) {
        // Magnitudes 0..44 with a random sign.
        for (uint32_t y = 0; y < 9; ++y) sampleAt(block, x, y) = (random() % 45) | ((random() & 1u) ? kSignBit : 0);
    }
    const EncodedBlock encoded = encodeBlock(block, CodeBlockStyle{});
    // 44 lies below 2^6, so six planes.
    ASSERT_EQ(6u, encoded.planes);
    struct Case {
        uint8_t shift;
        int32_t status;
    };
    // Values up to 44 lie below 2^6, so shifts of 6 and more leave them all
    // background; below that, values above 2^shift carry bits under it.
    for (const Case& c : {Case{6, 0}, Case{20, 0}, Case{40, 0}, Case{5, -19}, Case{1, -19}}) {
        for (uint8_t mode : {kReconstructReversible, kReconstructIrreversible}) {
            DecodeSetup setup;
            setup.reconstruction = mode;
            setup.roiShift = c.shift;
            std::vector<uint32_t> decoded;
            ASSERT_EQ(c.status, decodeTruncated(encoded, 12, 9, encoded.passes, setup, &decoded))
                << "shift " << int(c.shift) << " mode " << int(mode);
            // A refused decode leaves no values to compare.
            if (c.status != 0) continue;
            // Under these shifts every value is background, so the expected output is the
            // unshifted decoding.
            EXPECT_EQ(expectedDecoding(block, encoded.planes, encoded.passes, false, mode, 0), decoded)
                << "shift " << int(c.shift) << " mode " << int(mode);
        }
    }
}

}  // namespace
}  // namespace corvane
