/*
 * Checks encodeCodeBlock, which turns a block of sign-magnitude coefficient words into MQ-coded
 * bytes plus per-pass records: truncation lengths, distortion reductions and, when passes are
 * terminated, segment lengths. Each test builds an EncoderRig, which places scratch memory and
 * sizes the record arrays, and then calls its encode with a CodeBlockEncoding request. The cases
 * run from an all-zero block and a single coefficient replayed by hand, through per-pass
 * termination and distortion weighting, to the refused requests and the output bound for noise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "entropy/code_block_encoder.h"
#include "entropy/mq_encoder.h"
#include "tier1_test_support.h"

namespace corvane {
namespace {

// Scratch, records and output for one encoding call, each sized as asked.
struct EncoderRig {
    // Backs scratch through the pointer placeCodeBlockScratch receives, so it must not be resized
    // while scratch is in use.
    std::vector<uint8_t> scratchMemory;
    CodeBlockScratch scratch;
    std::vector<uint8_t> output;
    std::vector<uint32_t> lengths;
    std::vector<float> distortions;
    std::vector<uint32_t> segments;
    CodeBlockPassRecords records;

    // Output is filled with 0xEE and the records with 0xDEAD and -1, so a test can tell written
    // entries from untouched ones. Each record array gets 3 * planes + 1 entries, above the 3 *
    // planes - 1 the refusal cases show the encoder needs (9 planes need 26).
    EncoderRig(uint32_t width, uint32_t height, uint32_t planes, uint32_t outputBytes)
        : scratchMemory(codeBlockScratchBytes(width, height)),
          output(outputBytes, 0xEE),
          lengths(3 * planes + 1, 0xDEAD),
          distortions(3 * planes + 1, -1.0f),
          segments(3 * planes + 1, 0xDEAD) {
        placeCodeBlockScratch(&scratch, scratchMemory.data(), scratchMemory.size());
        // The records point into this rig's vectors, and their capacities come from the vector
        // sizes; RefusesWhatItCannotCode lowers them afterwards to provoke refusals.
        records = CodeBlockPassRecords{lengths.data(), distortions.data(), static_cast<uint32_t>(lengths.size()),
                                       segments.data(), static_cast<uint32_t>(segments.size())};
    }

    int32_t encode(const CoefficientBlock& block, uint32_t planes, const CodeBlockStyle& style, float weight,
                   uint32_t* codedBytes) {
        // The pass count is 3 * planes - 2, one cleanup pass for the top plane and three passes
        // for each plane below, so 3 planes give 7. The guard gives zero passes for zero planes
        // instead of letting the unsigned subtraction wrap.
        const CodeBlockEncoding request{block.words.data(), block.width, block.height, planes,
                                        planes ? 3 * planes - 2 : 0, tier1Tables().zeroCoding[0],
                                        tier1Tables().sign, weight, style};
        return encodeCodeBlock(&request, &scratch, output.data(), static_cast<uint32_t>(output.size()), &records, codedBytes);
    }
};

TEST(EncodeCodeBlock, AllZeroBlockHasNoPassesAndNoBytes) {
    CoefficientBlock block = makeBlock(16, 16);
    sampleAt(block, 3, 3) = kSignBit;  // a negative value quantised to zero
    // Only the magnitude bits count toward planes, so a lone sign bit leaves the block with none.
    EXPECT_EQ(0u, significantPlanes(block));
    EncoderRig rig(16, 16, 0, 64);
    // Seeded with a nonzero value so the check shows the encoder writes the zero itself.
    uint32_t codedBytes = 99;
    EXPECT_EQ(0, rig.encode(block, 0, CodeBlockStyle{}, 1.0f, &codedBytes));
    EXPECT_EQ(0u, codedBytes);
}

TEST(EncodeCodeBlock, SingleUnitCoefficientHasOneCleanupPass) {
    // A 1x1 block is a partial stripe: no run mode, one zero-coding decision
    // (no neighbours: context 1) and the sign (context 10, not inverted).
    CoefficientBlock block = makeBlock(1, 1);
    sampleAt(block, 0, 0) = 1;
    EncoderRig rig(1, 1, 1, 64);
    uint32_t codedBytes = 0;
    ASSERT_EQ(0, rig.encode(block, 1, CodeBlockStyle{}, 0.75f, &codedBytes));

    // Replays by hand, on a fresh MQ encoder, the two decisions the encoder is expected to make,
    // giving the bytes its output must match.
    uint8_t expected[16];
    MqEncoder encoder;
    setMqEncoderOutput(&encoder, expected, sizeof expected);
    resetContexts(&encoder);
    start(&encoder);
    encode(&encoder, 1, 1);
    encode(&encoder, kFirstSignContext, 0);
    // Taken before flush: the first pass's truncation length is the bytes written so far plus the
    // estimated flush cost.
    const uint32_t estimate = written(&encoder) + estimateFlushLength(&encoder);
    flush(&encoder);
    EXPECT_EQ(std::vector<uint8_t>(expected, expected + written(&encoder)),
              std::vector<uint8_t>(rig.output.begin(), rig.output.begin() + codedBytes));
    EXPECT_EQ(estimate, rig.lengths[0]);
    // Becoming significant in plane 0 reduces distortion by 9/4 of that plane's square, 2.25 * 1,
    // scaled by the weight 0.75.
    EXPECT_EQ(2.25f * 0.75f, rig.distortions[0]);
    // The entry after the last pass is written as zero length and zero distortion, over the 0xDEAD
    // and -1 fills.
    EXPECT_EQ(0u, rig.lengths[1]);
    EXPECT_EQ(0.0f, rig.distortions[1]);
}

TEST(EncodeCodeBlock, TerminatingEachPassRecordsExactSegments) {
    // The lone sample of a 1x1 block is significant after the first pass, so
    // the next propagation pass codes nothing and leaves an empty segment.
    CoefficientBlock block = makeBlock(1, 1);
    // Magnitude 5 is binary 101, so three planes and 3 * 3 - 2 = 7 passes.
    sampleAt(block, 0, 0) = 5;
    CodeBlockStyle style{};
    style.terminateEachPass = 1;
    EncoderRig rig(1, 1, 3, 256);
    uint32_t codedBytes = 0;
    ASSERT_EQ(0, rig.encode(block, 3, style, 1.0f, &codedBytes));
    const uint32_t passes = 7;
    EXPECT_EQ(0u, rig.segments[1]);
    uint32_t total = 0;
    for (uint32_t pass = 0; pass < passes; ++pass) {
        total += rig.segments[pass];
        // Records are stored last pass first: entry 6 - pass holds the running total through that
        // pass, so entry 6 is the first pass alone and entry 0 covers all seven.
        EXPECT_EQ(total, rig.lengths[3 * 3 - 3 - pass]) << "pass " << pass;
    }
    EXPECT_EQ(codedBytes, total);
}

TEST(EncodeCodeBlock, DistortionsAccumulateInProportionToTheWeight) {
    std::mt19937 random(8);
    const CoefficientBlock block = imageLikeBlock(32, 32, random);
    const uint32_t planes = significantPlanes(block);
    EncoderRig light(32, 32, planes, 1 << 16), heavy(32, 32, planes, 1 << 16);
    uint32_t codedBytes = 0;
    ASSERT_EQ(0, light.encode(block, planes, CodeBlockStyle{}, 1.0f, &codedBytes));
    ASSERT_EQ(0, heavy.encode(block, planes, CodeBlockStyle{}, 4.0f, &codedBytes));
    // Entries run from most passes to fewest, so cumulative distortion reduction must not rise
    // with the index; the range includes the zero entry after the last pass.
    for (uint32_t index = 0; index + 1 < 3 * planes - 1; ++index) {
        EXPECT_GE(light.distortions[index], light.distortions[index + 1]) << "index " << index;
        EXPECT_EQ(4.0f * light.distortions[index], heavy.distortions[index]) << "index " << index;
    }
    // Every coefficient's contribution: its significance at its top plane (9/4 of the plane's
    // square) and one refinement (1/4 of the plane's square) at every plane below.
    double expected = 0;
    for (uint32_t x = 0; x < 32; ++x) {
        for (uint32_t y = 0; y < 32; ++y) {
            const uint32_t magnitude = sampleAt(block, x, y) & kMagnitudeMask;
            if (!magnitude) continue;
            // Index of the highest set bit, so magnitude 5 gives top 2.
            uint32_t top = 31 - static_cast<uint32_t>(__builtin_clz(magnitude));
            expected += 2.25 * std::ldexp(1.0, 2 * static_cast<int>(top));
            // Each plane below the top adds one refinement, 0.25 * 4^plane.
            for (uint32_t plane = 0; plane < top; ++plane) expected += 0.25 * std::ldexp(1.0, 2 * static_cast<int>(plane));
        }
    }
    // Entry 0 covers every pass, so it holds the whole block's reduction.
    EXPECT_FLOAT_EQ(static_cast<float>(expected), light.distortions[0]);
}

TEST(EncodeCodeBlock, RefusesWhatItCannotCode) {
    CoefficientBlock block = makeBlock(8, 8);
    // Magnitude 300 lies between 2^8 and 2^9, so 9 planes and 25 passes.
    sampleAt(block, 1, 1) = 300;
    struct Case {
        const char* what;
        CodeBlockStyle style;
        uint32_t planes;
        uint32_t recordEntries;
        uint32_t segmentEntries;
        uint32_t scratchLess;
        uint32_t outputBytes;
        int32_t status;
    };
    CodeBlockStyle bypass{};
    bypass.bypass = 1;
    CodeBlockStyle terminate{};
    terminate.terminateEachPass = 1;
    // Each case breaks one condition: bypass style, 32 planes, 25 records where 26 are needed, 24
    // segment entries for 25 terminated passes, scratch 8 bytes short, and a 2-byte output.
    const Case cases[] = {
        {"bypass", bypass, 9, 27, 27, 0, 256, -8},
        {"planes above a word", {}, 32, 96, 96, 0, 256, -8},
        {"records short of 3K - 1", {}, 9, 25, 27, 0, 256, -3},
        {"segment list short of the passes", terminate, 9, 27, 24, 0, 256, -3},
        {"scratch too small", {}, 9, 27, 27, 8, 256, -3},
        {"output too small", {}, 9, 27, 27, 0, 2, -3},
    };
    for (const Case& c : cases) {
        // The output vector is 8 bytes longer than the size passed, so writes past the limit can
        // be detected.
        EncoderRig rig(8, 8, c.planes, c.outputBytes + 8);
        rig.records.capacity = c.recordEntries;
        rig.records.segmentCapacity = c.segmentEntries;
        placeCodeBlockScratch(&rig.scratch, rig.scratchMemory.data(), rig.scratchMemory.size() - c.scratchLess);
        // Built directly because rig.encode would pass the whole output vector's size instead of
        // c.outputBytes.
        const CodeBlockEncoding request{block.words.data(), 8, 8, c.planes, 3 * c.planes - 2, tier1Tables().zeroCoding[0],
                                        tier1Tables().sign, 1.0f, c.style};
        uint32_t codedBytes = 7;
        EXPECT_EQ(c.status, encodeCodeBlock(&request, &rig.scratch, rig.output.data(), c.outputBytes, &rig.records, &codedBytes))
            << c.what;
        // The 7 it was seeded with must come back as 0 on every refusal.
        EXPECT_EQ(0u, codedBytes) << c.what;
        for (size_t i = c.outputBytes; i < rig.output.size(); ++i) EXPECT_EQ(0xEE, rig.output[i]) << c.what;
    }
}

TEST(EncodeCodeBlock, CodedBytesStayWithinTheBound) {
    std::mt19937 random(4);
    for (uint32_t planes : {1u, 8u, 16u, 31u}) {
        // Uniform noise over all planes is the costliest content for the coder.
        CoefficientBlock block = makeBlock(64, 64);
        for (uint32_t& word : block.words) word = 0;
        for (uint32_t x = 0; x < 64; ++x) {
            for (uint32_t y = 0; y < 64; ++y) {
                sampleAt(block, x, y) = (static_cast<uint32_t>(random()) & ((planes == 31 ? 0u : 1u << planes) - 1)) |
                                        ((random() & 1u) ? kSignBit : 0);
            }
        }
        // Can fall below planes if no word happens to carry the top bit, so the rig and bound use
        // this count.
        const uint32_t used = significantPlanes(block);
        CodeBlockStyle style{};
        style.terminateEachPass = 1;
        style.segmentationSymbols = 1;
        const uint64_t bound = codeBlockCodedBytesBound(64, 64, used);
        // The output is sized exactly at the bound, so running past it would make encoding fail.
        EncoderRig rig(64, 64, used, static_cast<uint32_t>(bound));
        uint32_t codedBytes = 0;
        ASSERT_EQ(0, rig.encode(block, used, style, 1.0f, &codedBytes)) << planes << " planes";
        EXPECT_LE(codedBytes, bound);
        // Noise should cost more than one bit per coefficient for each plane below the top: for 8
        // planes, 64 * 64 * 7 / 8 = 3584 bytes.
        EXPECT_GT(codedBytes, 64u * 64u * (used - 1) / 8) << "noise does not compress";
    }
}

}  // namespace
}  // namespace corvane
