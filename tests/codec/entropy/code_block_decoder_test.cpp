/*
 * Tests the code-block decoder: parameters it cannot decode are refused with -19 before any output
 * is written, the largest accepted plane and segment counts and damaged data still decode to
 * status 0 or -19, hand-built raw segments and hand-coded arithmetic decisions give the expected
 * samples, and the neighbour flags it leaves in scratch follow stripe boundaries. Requests start
 * from baseRequest; most decoding goes through the support helpers with their own scratch.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "entropy/code_block_decoder.h"
#include "entropy/mq_encoder.h"
#include "tier1_test_support.h"

namespace corvane {
namespace {

// Prefills outputs so that any write the decoder makes can be detected.
constexpr uint32_t kUntouched = 0xAAAAAAAAu;

// Only size, planes, passes and the LL/LH zero-coding and sign tables are set; data, segments,
// style, reconstruction and region shift stay zero.
CodeBlockDecoding baseRequest(uint32_t width, uint32_t height, int32_t planes, uint32_t passes) {
    CodeBlockDecoding request{};
    request.width = width;
    request.height = height;
    request.magnitudePlanes = planes;
    request.passes = passes;
    request.zeroCodingTable = tier1Tables().zeroCoding[kZeroCodingLlLh];
    request.signTable = tier1Tables().sign;
    return request;
}

TEST(DecodeCodeBlock, RefusesWhatItCannotDecodeSafelyAndLeavesTheOutput) {
    // Sixty zero lengths, enough for every case; segmentCount decides how many are offered.
    static const uint32_t sixtySegments[60] = {};
    struct Case {
        const char* what;
        int32_t planes;
        uint8_t roiShift;
        uint8_t reconstruction;
        uint32_t passes;
        CodeBlockStyle style;
        uint32_t segmentCount;
    };
    CodeBlockStyle terminateEachPass{};
    terminateEachPass.terminateEachPass = 1;
    CodeBlockStyle bypass{};
    bypass.bypass = 1;
    // Each case breaks one rule while the rest stays valid: for example 28 planes plus a region
    // shift of 3 make 31, one above the reversible limit of 30.
    const Case cases[] = {
        {"reversible planes above 30", 31, 0, kReconstructReversible, 1, {}, 1},
        {"irreversible planes above 29", 30, 0, kReconstructIrreversible, 1, {}, 1},
        {"region shift lifts the planes above 30", 28, 3, kReconstructReversible, 1, {}, 1},
        {"negative plane count", -1, 0, kReconstructReversible, 1, {}, 1},
        {"zero planes beyond the band's planes and the region shift", -6, 5, kReconstructReversible, 1, {}, 1},
        {"unknown reconstruction", 4, 0, 2, 1, {}, 1},
        {"a pass per segment beyond the list", 21, 0, kReconstructReversible, 61, terminateEachPass, 60},
        {"no segment for the first pass", 4, 0, kReconstructReversible, 1, {}, 0},
        {"bypass needs a third segment", 6, 0, kReconstructReversible, 13, bypass, 2},
    };
    for (const Case& c : cases) {
        CodeBlockDecoding request = baseRequest(8, 8, c.planes, c.passes);
        request.roiShift = c.roiShift;
        request.reconstruction = c.reconstruction;
        request.style = c.style;
        request.segmentLengths = sixtySegments;
        request.segmentCount = c.segmentCount;
        std::vector<uint8_t> scratchMemory(codeBlockScratchBytes(8, 8));
        CodeBlockScratch scratch;
        placeCodeBlockScratch(&scratch, scratchMemory.data(), scratchMemory.size());
        std::vector<uint32_t> output(codeBlockWords(8, 8), kUntouched);
        EXPECT_EQ(-19, decodeCodeBlock(&request, &scratch, output.data(), output.size())) << c.what;
        // A refused request must not have touched a single output word.
        EXPECT_EQ(std::vector<uint32_t>(output.size(), kUntouched), output) << c.what;
    }
}

// Scratch 8 bytes short and output one word short are each refused without writes; the same
// request then succeeds with both at full size.
TEST(DecodeCodeBlock, RefusesScratchOrOutputThatIsTooSmall) {
    const uint32_t segment = 0;
    CodeBlockDecoding request = baseRequest(16, 9, 3, 1);
    request.segmentLengths = &segment;
    request.segmentCount = 1;
    std::vector<uint8_t> scratchMemory(codeBlockScratchBytes(16, 9));
    CodeBlockScratch scratch;
    std::vector<uint32_t> output(codeBlockWords(16, 9), kUntouched);

    placeCodeBlockScratch(&scratch, scratchMemory.data(), scratchMemory.size() - 8);
    EXPECT_EQ(-19, decodeCodeBlock(&request, &scratch, output.data(), output.size()));
    placeCodeBlockScratch(&scratch, scratchMemory.data(), scratchMemory.size());
    EXPECT_EQ(-19, decodeCodeBlock(&request, &scratch, output.data(), output.size() - 1));
    EXPECT_EQ(std::vector<uint32_t>(output.size(), kUntouched), output);
    // A single empty segment with no data still decodes successfully.
    EXPECT_EQ(0, decodeCodeBlock(&request, &scratch, output.data(), output.size()));
}

// The boundary values just inside the refusals: 30 planes reversible with 3 · 30 − 2 = 88 passes,
// 29 irreversible with 85, and 60 terminated passes with the full segment list.
TEST(DecodeCodeBlock, AcceptsTheLargestPlaneCountsAndTheFullSegmentList) {
    std::mt19937 random(3);
    std::vector<uint8_t> garbage(400);
    for (uint8_t& byte : garbage) byte = static_cast<uint8_t>(random());
    std::vector<uint32_t> segments(kCodeBlockSegmentCapacity, 5);
    struct Case {
        int32_t planes;
        uint8_t reconstruction;
        uint32_t passes;
        bool terminateEachPass;
    };
    const Case cases[] = {{30, kReconstructReversible, 88, false},
                          {29, kReconstructIrreversible, 85, false},
                          {21, kReconstructReversible, 60, true}};
    for (const Case& c : cases) {
        CodeBlockDecoding request = baseRequest(8, 8, c.planes, c.passes);
        request.reconstruction = c.reconstruction;
        request.style.terminateEachPass = c.terminateEachPass;
        request.data = garbage.data();
        request.dataLength = static_cast<uint32_t>(garbage.size());
        request.segmentLengths = segments.data();
        request.segmentCount = static_cast<uint32_t>(segments.size());
        std::vector<uint32_t> output;
        EXPECT_EQ(0, decodeWithScratch(request, &output)) << c.planes << " planes";
        // Even at the largest plane counts and with random data, no decoded word reaches bit 30.
        for (uint32_t word : output) EXPECT_EQ(0u, word & 0x40000000u) << "bit 30 stays clear";
    }
}

// Every buffer has its exact size so any read past it can be caught by a memory checker; the only
// accepted outcomes are success or -19.
TEST(DecodeCodeBlock, DamagedDataNeverReadsOutsideItsBytes) {
    // Random bytes, styles, plane and pass counts, and segment lengths that
    // often claim more than there is; every buffer has its exact size.
    std::mt19937 random(11);
    for (int trial = 0; trial < 300; ++trial) {
        const uint32_t width = 1 + random() % 40, height = 1 + random() % 40;
        const int32_t planes = static_cast<int32_t>(random() % 20);
        std::vector<uint8_t> data(random() % 200);
        // One byte in three is 0xFF, to exercise marker and stuffing handling.
        for (uint8_t& byte : data) byte = static_cast<uint8_t>(random() % 3 ? random() : 0xFF);
        std::vector<uint32_t> segments(1 + random() % kCodeBlockSegmentCapacity);
        // One segment length in three is a full 32-bit value, far beyond the data.
        for (uint32_t& length : segments) length = random() % 3 ? random() % 40 : random();
        CodeBlockDecoding request = baseRequest(width, height, planes, random() % 100);
        request.zeroCodingTable = tier1Tables().zeroCoding[random() % 3];
        request.data = data.data();
        request.dataLength = static_cast<uint32_t>(data.size());
        request.segmentLengths = segments.data();
        request.segmentCount = static_cast<uint32_t>(segments.size());
        const uint32_t styleBits = random();
        request.style = CodeBlockStyle{uint8_t(styleBits & 1), uint8_t((styleBits >> 1) & 1), uint8_t((styleBits >> 2) & 1),
                                       uint8_t((styleBits >> 3) & 1), uint8_t((styleBits >> 4) & 1), uint8_t((styleBits >> 5) & 1)};
        request.reconstruction = random() & 1u;
        // One request in four gets a region shift between 0 and 11.
        request.roiShift = static_cast<uint8_t>(random() % 4 == 0 ? random() % 12 : 0);
        std::vector<uint32_t> output;
        const int32_t status = decodeWithScratch(request, &output);
        EXPECT_TRUE(status == 0 || status == -19) << "trial " << trial;
    }
}

// A 4x4 block whose centre is significant from plane 4 on, so that in plane 0
// every other sample is coded by the significance propagation pass, the
// refinement pass covers the centre, and the cleanup pass is left with nothing.
CoefficientBlock rawPassBlock() {
    CoefficientBlock block = makeBlock(4, 4);
    const int32_t values[4][4] = {// [y][x]
                                  {-1, 1, -1, 1},
                                  {-1, 16, -17, 0},
                                  {-1, 18, -19, -1},
                                  {-1, 0, 0, 0}};
    // Values are stored in the decoder's sign-magnitude form.
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) sampleAt(block, x, y) = signMagnitude(values[y][x]);
    }
    return block;
}

// The first ten passes are arithmetic-coded in every style, so the encoder
// stopped after them provides the segments before the raw ones.
EncodedBlock firstTenPasses(const CoefficientBlock& block, const CodeBlockStyle& style) {
    std::vector<uint8_t> scratchMemory(codeBlockScratchBytes(4, 4));
    CodeBlockScratch scratch;
    placeCodeBlockScratch(&scratch, scratchMemory.data(), scratchMemory.size());
    EncodedBlock encoded;
    // Five planes need 3 · 5 − 2 = 13 passes; the first 10 cover the cleanup of plane 4 and all
    // three passes of planes 3, 2 and 1, leaving plane 0 to the raw segments.
    encoded.planes = 5;
    encoded.passes = 10;
    encoded.bytes.resize(1024);
    encoded.lengths.resize(16);
    encoded.distortions.resize(16);
    encoded.segmentLengths.resize(10);
    // Room for 16 pass lengths and distortions and 10 segment lengths.
    CodeBlockPassRecords records{encoded.lengths.data(), encoded.distortions.data(), 16, encoded.segmentLengths.data(), 10};
    const CodeBlockEncoding request{block.words.data(), 4, 4, 5, 10, tier1Tables().zeroCoding[0], tier1Tables().sign,
                                    1.0f, style};
    uint32_t written = 0;
    EXPECT_EQ(0, encodeCodeBlock(&request, &scratch, encoded.bytes.data(), 1024, &records, &written));
    // The encoder's output is trimmed to the bytes it actually wrote.
    encoded.bytes.resize(written);
    return encoded;
}

// The first ten passes come from the encoder; plane 0's propagation and refinement come from
// hand-built raw bytes, with an empty segment for its cleanup.
TEST(DecodeCodeBlock, BypassReadsHandBuiltRawSegments) {
    const CoefficientBlock block = rawPassBlock();
    // Raw bits of plane 0 in scan order (column by column, top to bottom):
    // significance propagation codes the twelve outer samples, each as its bit
    // and, when 1, its sign (1 negative):
    //   column 0: 1 1, 1 1, 1 1, 1 1  -> the byte 0xFF
    //   column 1 rows 0 and 3: 1 0, 0; column 2: 1 1, 0; column 3: 1 0, 0, 1 1, 0
    // then refinement gives the centre's bit 0 in scan order: 0 0 1 1.
    // After 0xFF the top bit of the next byte is a stuffed zero:
    //   0 1001101 -> 0x4D, 00110001 -> 0x31, and the last bit, a 1, comes from
    // the 0xFF supplied past the segment's end.
    const uint8_t rawSegment[] = {0xFF, 0x4D, 0x31};
    struct Case {
        const char* what;
        bool terminateEachPass;
    };
    for (const Case& c : {Case{"bypass", false}, Case{"bypass with termination on each pass", true}}) {
        CodeBlockStyle style{};
        style.terminateEachPass = c.terminateEachPass;
        const EncodedBlock encoded = firstTenPasses(block, style);
        std::vector<uint8_t> data = encoded.bytes;
        std::vector<uint32_t> segments;
        if (c.terminateEachPass) {
            // With termination the encoder's ten segment lengths are kept and the three lengths of
            // plane 0's passes are appended.
            segments = encoded.segmentLengths;
            // Separate raw segments for the two passes, the refinement bits
            // 0 0 1 1 in a byte of their own; an empty cleanup segment.
            const uint8_t significance[] = {0xFF, 0x4D, 0x30};
            const uint8_t refinement[] = {0x30};
            data.insert(data.end(), std::begin(significance), std::end(significance));
            data.insert(data.end(), std::begin(refinement), std::end(refinement));
            segments.insert(segments.end(), {3, 1, 0});
        } else {
            // Without termination the ten arithmetic passes form one segment, the two raw passes
            // share a second, and cleanup has the third.
            segments = {static_cast<uint32_t>(encoded.bytes.size()), 3, 0};
            data.insert(data.end(), std::begin(rawSegment), std::end(rawSegment));
        }
        // 13 passes over 5 planes decode every plane, so the block must come back exactly.
        CodeBlockDecoding request = baseRequest(4, 4, 5, 13);
        request.style = style;
        request.style.bypass = 1;
        request.data = data.data();
        request.dataLength = static_cast<uint32_t>(data.size());
        request.segmentLengths = segments.data();
        request.segmentCount = static_cast<uint32_t>(segments.size());
        std::vector<uint32_t> output;
        ASSERT_EQ(0, decodeWithScratch(request, &output)) << c.what;
        EXPECT_EQ(block.words, output) << c.what;
    }
}

TEST(DecodeCodeBlock, StoppedAfterPropagationEachSampleTakesItsOwnInterval) {
    // Plane by plane: cleanup 5 finds 48, propagation 4 codes its neighbour
    // (0), refinement 4 gives 48 its bit 4, cleanup 4, then propagation 3
    // finds 8. Stopping there, 48 is known down to plane 4 (its refinement in
    // plane 3 was not decoded) and 8 down to plane 3.
    CoefficientBlock block = makeBlock(4, 1);
    sampleAt(block, 0, 0) = 48;
    sampleAt(block, 1, 0) = 8 | kSignBit;
    const EncodedBlock encoded = encodeBlock(block, CodeBlockStyle{});
    struct Case {
        uint8_t mode;
        uint32_t first;
        uint32_t second;
    };
    // Each mode has its own expected reconstruction of the two partly decoded samples; the second
    // also keeps its sign.
    for (const Case& c : {Case{kReconstructReversible, 48 + 6, 8 + 3}, Case{kReconstructIrreversible, 96 + 16, 16 + 8}}) {
        DecodeSetup setup;
        setup.reconstruction = c.mode;
        std::vector<uint32_t> output;
        ASSERT_EQ(0, decodeTruncated(encoded, 4, 1, 5, setup, &output));
        EXPECT_EQ(c.first, output[1 * 3 + 1]);
        EXPECT_EQ(c.second | kSignBit, output[2 * 3 + 1]);
    }
}

TEST(DecodeCodeBlock, RunHitInTheLastRowCodesNothingAboveIt) {
    // Run mode codes a column by: run bit, two position bits, sign; here the
    // only sample is in row 3, positive, found in the first cleanup pass.
    CoefficientBlock block = makeBlock(1, 4);
    sampleAt(block, 0, 3) = 1;
    const EncodedBlock encoded = encodeBlock(block, CodeBlockStyle{});

    // The expected bytes are produced by hand with the MQ encoder from the four decisions the
    // comment above lists.
    uint8_t expected[16] = {};
    MqEncoder encoder;
    setMqEncoderOutput(&encoder, expected, sizeof expected);
    resetContexts(&encoder);
    start(&encoder);
    encode(&encoder, kRunLengthContext, 1);
    // Two uniform bits 1 and 1 give the position: row 3.
    encode(&encoder, kUniformContext, 1);
    encode(&encoder, kUniformContext, 1);
    // Sign 0 means positive.
    encode(&encoder, kFirstSignContext, 0);
    flush(&encoder);
    // The block encoder must produce exactly these bytes, showing nothing was coded for rows 0 to
    // 2.
    EXPECT_EQ(std::vector<uint8_t>(expected, expected + written(&encoder)), encoded.bytes);

    std::vector<uint32_t> output;
    ASSERT_EQ(0, decodeTruncated(encoded, 1, 4, 1, DecodeSetup{}, &output));
    EXPECT_EQ(block.words, output);
}

// Decodes a 3x8 block holding one significant sample at (1, 4), the first row
// of the second stripe, and returns the flags of the first stripe's last row.
std::vector<uint16_t> lastRowFlagsOfFirstStripe(bool verticallyCausal) {
    // Height 8 makes two full stripes of 4 rows; row 4 opens the second.
    CoefficientBlock block = makeBlock(3, 8);
    sampleAt(block, 1, 4) = 1;
    CodeBlockStyle style{};
    style.verticallyCausal = verticallyCausal;
    const EncodedBlock encoded = encodeBlock(block, style);
    const uint32_t length = static_cast<uint32_t>(encoded.bytes.size());
    CodeBlockDecoding request = baseRequest(3, 8, 1, 1);
    request.style = style;
    request.data = encoded.bytes.data();
    request.dataLength = length;
    request.segmentLengths = &length;
    request.segmentCount = 1;
    std::vector<uint8_t> scratchMemory(codeBlockScratchBytes(3, 8));
    CodeBlockScratch scratch;
    placeCodeBlockScratch(&scratch, scratchMemory.data(), scratchMemory.size());
    std::vector<uint32_t> output(codeBlockWords(3, 8));
    EXPECT_EQ(0, decodeCodeBlock(&request, &scratch, output.data(), output.size()));
    EXPECT_EQ(block.words, output);
    // Reads row 3, the bottom row of the first stripe, at each of the three columns.
    const StripeLayout layout = makeStripeLayout(3, 8);
    std::vector<uint16_t> flags;
    for (uint32_t x = 0; x < 3; ++x) flags.push_back(scratch.flags[stripeEntry(layout, x, 3)]);
    return flags;
}

TEST(DecodeCodeBlock, VerticallyCausalStripeNeverSeesTheStripeBelow) {
    // With vertically causal coding, row 3 keeps no trace of the significant sample below it.
    EXPECT_EQ((std::vector<uint16_t>{0, 0, 0}), lastRowFlagsOfFirstStripe(true));
    const std::vector<uint16_t> ordinary = lastRowFlagsOfFirstStripe(false);
    // Without it, the sample at (1, 4) marks its three neighbours above: south-east for column 0,
    // south with a positive vertical sign for column 1, south-west for column 2.
    EXPECT_EQ(kFlagSouthEast, ordinary[0]);
    EXPECT_EQ(kFlagSouth | kFlagVerticalPositive, ordinary[1]);
    EXPECT_EQ(kFlagSouthWest, ordinary[2]);
}

TEST(DecodeCodeBlock, PartialLastStripeIsMarkedOutsideAndStillSeesTheRowAbove) {
    // Height 5: the second stripe holds one row. Its first sample, below a
    // negative one and beside a positive one, gets both neighbours' bits.
    CoefficientBlock block = makeBlock(2, 5);
    sampleAt(block, 0, 3) = 1 | kSignBit;
    sampleAt(block, 1, 4) = 1;
    const EncodedBlock encoded = encodeBlock(block, CodeBlockStyle{});
    const uint32_t length = static_cast<uint32_t>(encoded.bytes.size());
    CodeBlockDecoding request = baseRequest(2, 5, 1, 1);
    request.data = encoded.bytes.data();
    request.dataLength = length;
    request.segmentLengths = &length;
    request.segmentCount = 1;
    std::vector<uint8_t> scratchMemory(codeBlockScratchBytes(2, 5));
    CodeBlockScratch scratch;
    placeCodeBlockScratch(&scratch, scratchMemory.data(), scratchMemory.size());
    std::vector<uint32_t> output(codeBlockWords(2, 5));
    ASSERT_EQ(0, decodeCodeBlock(&request, &scratch, output.data(), output.size()));
    EXPECT_EQ(block.words, output);
    const StripeLayout layout = makeStripeLayout(2, 5);
    const uint16_t* secondStripe = scratch.flags + 2 * layout.stripeStride;
    // Rows 1 to 3 of the second stripe lie below the block's fifth and last row, so each entry
    // there must be marked outside.
    for (uint32_t column = 0; column < 4; ++column) {
        for (uint32_t row = 1; row < 4; ++row) {
            EXPECT_TRUE(secondStripe[column * 4 + row] & kFlagOutside) << column << "," << row;
        }
    }
    // The sample at (0, 4) has a negative neighbour to the north and a positive one to the east;
    // the visited flag is masked out since it depends on which passes ran.
    EXPECT_EQ(kFlagNorth | kFlagVerticalNegative | kFlagEast | kFlagHorizontalPositive,
              scratch.flags[stripeEntry(layout, 0, 4)] & ~kFlagVisited);
}

// A segment claiming 1000 bytes beyond the data is cut at dataLength, and the block still decodes
// to what the helper expects from every pass.
TEST(DecodeCodeBlock, SegmentClaimingMoreThanTheDataIsCutAtTheEnd) {
    std::mt19937 random(21);
    const CoefficientBlock block = randomBlock(8, 8, 5, random);
    const EncodedBlock encoded = encodeBlock(block, CodeBlockStyle{});
    const uint32_t claimed = static_cast<uint32_t>(encoded.bytes.size()) + 1000;
    CodeBlockDecoding request = baseRequest(8, 8, static_cast<int32_t>(encoded.planes), encoded.passes);
    request.data = encoded.bytes.data();
    request.dataLength = static_cast<uint32_t>(encoded.bytes.size());
    request.segmentLengths = &claimed;
    request.segmentCount = 1;
    std::vector<uint32_t> output;
    ASSERT_EQ(0, decodeWithScratch(request, &output));
    EXPECT_EQ(block.words.size(), output.size());
    EXPECT_EQ(expectedDecoding(block, encoded.planes, encoded.passes, false, kReconstructReversible, 0), output);
}

TEST(DecodeCodeBlock, EmptyBlockDecodesNothing) {
    std::vector<uint32_t> output;
    // A zero width or zero height is accepted and decodes nothing, with either dimension being the
    // zero one.
    EXPECT_EQ(0, decodeWithScratch(baseRequest(0, 7, 5, 3), &output));
    EXPECT_EQ(0, decodeWithScratch(baseRequest(7, 0, 5, 3), &output));
}

}  // namespace
}  // namespace corvane
