/*
 * Tests three sample conversions: finishSamples turns decoded values back into stored samples,
 * packSamples writes them out as bytes, and prepareSamples reads bytes into working values. Each
 * table case feeds one input through a call and checks the result against an expected value, with
 * sentinel entries past the processed count to catch writes beyond the row. The last test chains
 * the three: samples are packed, prepared, finished and packed again, and must come back unchanged
 * for each precision, sign, scale and byte order listed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "signal/sample_conversion.h"

namespace corvane {
namespace {

// One finishSamples input: a working value, the component's precision B and sign, the shift S,
// whether the irreversible scale applies, and the sample expected afterwards.
struct FinishCase {
    int32_t value;
    uint32_t precision;
    bool isSigned;
    int32_t shift;
    bool irreversible;
    int32_t expected;
};

TEST(FinishSamples, DescaleShiftRoundAndClamp) {
    const int32_t quarter = 1 << 20;  // a quarter of a sample at the scale 2^22
    // For unsigned 8-bit reversible samples the expectations add 128 and clamp to [0, 255]: -128
    // gives 0, 127 gives 255, 200 clamps to 255. With S = 22, (100 << 22) - (1 << 21) is 99.5 at
    // scale, and 99.5 + 128 = 227.5 is expected to round to 228. One unit less falls below the
    // half and gives 227.
    const FinishCase cases[] = {
        // Unsigned 8-bit, reversible.
        {-128, 8, false, 0, false, 0},
        {127, 8, false, 0, false, 255},
        {200, 8, false, 0, false, 255},
        {-129, 8, false, 0, false, 0},
        // Signed 16-bit, reversible.
        {-40000, 16, true, 0, false, -32768},
        {40000, 16, true, 0, false, 32767},
        {-1234, 16, true, 0, false, -1234},
        // Irreversible 8-bit with two guard bits: S = 22.
        {(100 << 22) - (1 << 21), 8, false, 22, true, 228},  // 99.5 rounds up
        {(100 << 22) - (1 << 21) - 1, 8, false, 22, true, 227},
        {0, 8, false, 22, true, 128},
        {127 << 22, 8, false, 22, true, 255},
        {INT32_MAX, 8, false, 22, true, 255},
        {INT32_MIN, 8, false, 22, true, 0},
        // Negative samples of a signed component round to the nearest value too.
        {-(3 << 22), 8, true, 22, true, -3},
        {-(3 << 22) + quarter, 8, true, 22, true, -3},
        {-(3 << 22) - quarter, 8, true, 22, true, -3},
        {-(3 << 22) + 2 * quarter, 8, true, 22, true, -2},
        {-(3 << 22) - 2 * quarter - 1, 8, true, 22, true, -4},
        {-(200 << 22), 8, true, 22, true, -128},
        // No guard bits, unsigned: the offset is 2^31 at scale and must not wrap.
        {0, 8, false, 24, true, 128},
        {-(1 << 30), 8, false, 24, true, 64},
        {0, 1, false, 31, true, 1},
        {-(1 << 30) - 1, 1, false, 31, true, 0},
        // A negative shift scales up: B + G above 32.
        {-5, 28, false, -3, true, (1 << 27) - 40},
        {5, 30, true, -2, true, 20},
        // 32 bits: no clamp, the unsigned sample as its bit pattern.
        {-5, 32, false, 0, false, static_cast<int32_t>(0x7FFFFFFBu)},
        {INT32_MAX, 32, false, 0, false, -1},
        {INT32_MIN, 32, true, 0, false, INT32_MIN},
        // Beyond 32 bits: finished as 32.
        {7, 38, true, 0, false, 7},
    };
    // The row holds three copies but only two are finished, so row[2] must keep its input while
    // row[0] and row[1] must both match.
    for (const FinishCase& c : cases) {
        int32_t row[3] = {c.value, c.value, c.value};
        finishSamples(row, 2, c.precision, c.isSigned, c.shift, c.irreversible);
        EXPECT_EQ(c.expected, row[0]) << c.value << ", B " << c.precision << (c.isSigned ? " signed" : "")
                                      << ", S " << c.shift << (c.irreversible ? " irreversible" : "");
        EXPECT_EQ(c.expected, row[1]);
        EXPECT_EQ(c.value, row[2]);
    }
}

// Widths expected from the precision: up to 8 bits one byte, up to 16 two, up to 32 four, and
// nothing above that.
TEST(PackSamples, WritesBytesWordsAndDoubleWordsInEitherOrder) {
    const int32_t row[] = {0x12345678, -2};
    uint8_t out[9];
    // Fills the buffer with 0xAA before each call, so the byte just past the expected length shows
    // whether packSamples wrote too far.
    auto packed = [&](uint32_t precision, bool swap, size_t bytes) {
        std::memset(out, 0xAA, sizeof out);
        packSamples(row, 2, precision, swap, out);
        EXPECT_EQ(0xAA, out[bytes]) << "written past the row at " << precision << " bits";
        return std::vector<uint8_t>(out, out + bytes);
    };
    // Builds the expected bytes with memcpy in host order, so the unswapped cases hold on either
    // endianness and the swapped cases expect each word byte-reversed.
    auto native16 = [](uint16_t a, uint16_t b) {
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &a, 2);
        std::memcpy(bytes.data() + 2, &b, 2);
        return bytes;
    };
    auto native32 = [](uint32_t a, uint32_t b) {
        std::vector<uint8_t> bytes(8);
        std::memcpy(bytes.data(), &a, 4);
        std::memcpy(bytes.data() + 4, &b, 4);
        return bytes;
    };
    // Single-byte samples keep only the low byte: 0x12345678 gives 0x78 and -2 gives 0xFE, and
    // swapping has no effect on one byte.
    EXPECT_EQ((std::vector<uint8_t>{0x78, 0xFE}), packed(8, false, 2));
    EXPECT_EQ((std::vector<uint8_t>{0x78, 0xFE}), packed(1, true, 2));
    EXPECT_EQ(native16(0x5678, 0xFFFE), packed(16, false, 4));
    EXPECT_EQ(native16(0x7856, 0xFEFF), packed(12, true, 4));
    EXPECT_EQ(native32(0x12345678u, 0xFFFFFFFEu), packed(32, false, 8));
    EXPECT_EQ(native32(0x78563412u, 0xFEFFFFFFu), packed(17, true, 8));
    // At 33 bits no byte may be written, not even the first.
    EXPECT_EQ(std::vector<uint8_t>{}, packed(33, false, 0));
}

// One prepareSamples input: the raw bytes of a single sample, the component's precision, sign,
// byte swap, shift and scale flag, and the working value expected.
struct PrepareCase {
    std::vector<uint8_t> input;
    uint32_t precision;
    bool isSigned;
    bool swap;
    int32_t shift;
    bool irreversible;
    int32_t expected;
};

// Bytes of a 16-bit value in host order, the order packSamples uses when it does not swap.
std::vector<uint8_t> bytesOf16(uint16_t v) {
    std::vector<uint8_t> bytes(2);
    std::memcpy(bytes.data(), &v, 2);
    return bytes;
}

std::vector<uint8_t> bytesOf32(uint32_t v) {
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &v, 4);
    return bytes;
}

TEST(PrepareSamples, ReadWrapShiftAndScale) {
    // For unsigned 8-bit input 200 the expectation is 200 - 128 = 72. Irreversibly, 228 becomes
    // (228 - 128) << 22 and 28 becomes -(100 << 22). With S = -3 on 28 signed bits, 15 >> 3 = 1,
    // while 0xFFFFFFF1 keeps 0xFFFFFF1, which is -15, and -15 >> 3 floors to -2.
    const PrepareCase cases[] = {
        {{200}, 8, false, false, 0, false, 200 - 128},  // the byte is read signed, then wrapped back
        {{0}, 8, false, false, 0, false, -128},
        {{0xFF}, 8, true, false, 0, false, -1},
        {{0x7F}, 7, true, false, 0, false, -1},  // 127 does not fit 7 signed bits
        {{0x3F}, 7, true, false, 0, false, 63},
        {{0x1F}, 4, false, false, 0, false, 15 - 8},  // bits above the precision are dropped
        {bytesOf16(40000), 16, false, false, 0, false, 40000 - 32768},
        {bytesOf16(0x3412), 16, false, true, 0, false, 0x1234 - 32768},
        {bytesOf16(0xFFFF), 12, true, false, 0, false, -1},
        {bytesOf32(0x80000000u), 32, false, false, 0, false, 0},
        {bytesOf32(0x00000080u), 32, true, true, 0, false, INT32_MIN},
        {bytesOf32(0x00012345u), 20, false, false, 0, false, 0x12345 - (1 << 19)},
        // Irreversible scale: left by S, or right by -S dropping the low bits.
        {{228}, 8, false, false, 22, true, 100 << 22},
        {{28}, 8, false, false, 22, true, -(100 << 22)},
        {{228}, 8, false, false, 22, false, 100},
        {bytesOf32(0x0000000Fu), 28, true, false, -3, true, 1},
        {bytesOf32(0xFFFFFFF1u), 28, true, false, -3, true, -2},
    };
    for (const PrepareCase& c : cases) {
        // Only one sample is prepared, so row[1] must keep its sentinel 99.
        int32_t row[2] = {99, 99};
        EXPECT_EQ(0, prepareSamples(c.input.data(), row, 1, c.precision, c.isSigned, c.swap, c.shift, c.irreversible));
        EXPECT_EQ(c.expected, row[0]) << "B " << c.precision << (c.isSigned ? " signed" : "") << ", S " << c.shift;
        EXPECT_EQ(99, row[1]);
    }
}

// Precisions 0 and 33 must be refused with -27 before anything is written to the row.
TEST(PrepareSamples, RefusesPrecisionsItCannotRead) {
    const uint8_t input[8] = {};
    int32_t row[2] = {99, 99};
    EXPECT_EQ(-27, prepareSamples(input, row, 2, 33, false, false, 0, false));
    EXPECT_EQ(-27, prepareSamples(input, row, 2, 0, false, false, 0, false));
    EXPECT_EQ(99, row[0]);
}

// Preparing and then finishing gives every sample back, at each precision and
// either scale, for both signs; byte order too.
TEST(SampleConversion, PreparedSamplesFinishAndPackToThemselves) {
    for (uint32_t precision : {1u, 5u, 8u, 9u, 12u, 16u, 17u, 24u, 28u, 31u}) {
        for (bool isSigned : {false, true}) {
            for (bool irreversible : {false, true}) {
                const uint32_t guardBits = 2;
                // The shift leaves two guard bits, B + 2 + S = 32: at 8 bits S = 22. At 31 bits S
                // would be -1, so that irreversible case is skipped.
                const int32_t shift = irreversible ? 32 - static_cast<int32_t>(guardBits + precision) : 0;
                if (irreversible && shift < 0) continue;
                // Sample range for the precision: 5 signed bits span -16 to 15, and 5 unsigned
                // bits 0 to 31.
                const int64_t lowest = isSigned ? -(int64_t{1} << (precision - 1)) : 0;
                const int64_t highest = lowest + (int64_t{1} << precision) - 1;
                std::vector<int32_t> samples;
                // Candidate samples at both ends, zero and a middle value. At small precisions
                // several coincide, and the duplicates are kept.
                for (int64_t v : {lowest, lowest + 1, int64_t{0}, highest / 3, highest - 1, highest}) {
                    if (v >= lowest && v <= highest) samples.push_back(static_cast<int32_t>(v));
                }
                // Same byte widths as in the packing test: 1, 2 or 4 bytes per sample.
                const uint32_t width = precision <= 8 ? 1 : (precision <= 16 ? 2 : 4);
                std::vector<uint8_t> input(samples.size() * width);
                // Packs with the byte swap and prepares with it too, so a correct swap on both
                // sides cancels out.
                packSamples(samples.data(), static_cast<uint32_t>(samples.size()), precision, true, input.data());
                std::vector<int32_t> row(samples.size());
                ASSERT_EQ(0, prepareSamples(input.data(), row.data(), static_cast<uint32_t>(row.size()), precision,
                                            isSigned, true, shift, irreversible));
                finishSamples(row.data(), static_cast<uint32_t>(row.size()), precision, isSigned, shift, irreversible);
                std::vector<uint8_t> output(input.size());
                packSamples(row.data(), static_cast<uint32_t>(row.size()), precision, true, output.data());
                // Compares packed bytes rather than working values, so any rounding or clamping
                // error shows up as a byte difference.
                EXPECT_EQ(input, output) << "B " << precision << (isSigned ? " signed" : "")
                                         << (irreversible ? " irreversible" : "");
            }
        }
    }
}

}  // namespace
}  // namespace corvane
