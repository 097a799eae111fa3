// The compressor's block layout, its match finder on runs, its code lengths,
// and the checksums' fixed points.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <queue>
#include <string>
#include <vector>

#include "ResourceLoader/Image/Adler32.h"
#include "ResourceLoader/Image/Crc32.h"
#include "ResourceLoader/Image/Deflater.h"
#include "ResourceLoader/Image/HuffmanCodeLengths.h"
#include "ResourceLoader/Image/MatchFinder.h"
#include "test_inputs.h"
#include "zlib_oracle.h"

namespace {

using jngtest::Bytes;

// Runs the Deflater over the whole input in one call and copies its output array into a Bytes
// vector.
Bytes OurDeflate(const Bytes& input) {
    ovk::Deflater deflater;
    ovk::UArray<uint8_t> output;
    deflater.Deflate(input.data(), input.size(), output);
    return Bytes(output.Data(), output.Data() + output.Num());
}

// outputSoFar is the number of decompressed bytes when a block ended.
struct BlockEnd {
    size_t outputSoFar;
    bool wasFinal;
};

// Where zlib sees each block end, decoding block by block.
std::vector<BlockEnd> BlockEnds(const Bytes& stream, size_t outputSize) {
    // Window bits -15 make zlib read raw deflate data, with no zlib header or trailer.
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    // One spare byte of room means a stream that decodes to more than outputSize does not stop at
    // exactly the expected total.
    Bytes output(outputSize + 1);
    z.next_in = const_cast<uint8_t*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    std::vector<BlockEnd> ends;
    for (;;) {
        // Z_BLOCK makes inflate return at each block boundary, so every block end is seen on its
        // own.
        const int status = inflate(&z, Z_BLOCK);
        // After a block's end code, bit 7 of data_type is set, and bit 6 when
        // that block was marked final.
        const bool atBlockEnd = (z.data_type & 128) != 0;
        // The final block's end is added here only if the last recorded boundary was not already
        // marked final, so it is never listed twice.
        if (status == Z_STREAM_END) {
            if (ends.empty() || !ends.back().wasFinal) {
                ends.push_back({z.total_out, true});
            }
            break;
        }
        if (status != Z_OK) {
            ADD_FAILURE() << "zlib stopped with " << status;
            break;
        }
        if (atBlockEnd) {
            ends.push_back({z.total_out, (z.data_type & 64) != 0});
        }
    }
    inflateEnd(&z);
    return ends;
}

// Blocks hold one mebibyte each; for example 1048577 bytes give a full block ending at 1048576 and
// then a one-byte final block.
TEST(DeflaterBlocks, OneBlockPerMebibyteOnlyTheLastFinal) {
    const struct {
        size_t size;
        std::vector<size_t> blockEnds;
    } cases[] = {
        {1048576, {1048576}},
        {1048577, {1048576, 1048577}},
        {2 * 1048576 + 10, {1048576, 2 * 1048576, 2 * 1048576 + 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const Bytes input = jngtest::RandomBytes(c.size, 21);
        const std::vector<BlockEnd> ends = BlockEnds(OurDeflate(input), input.size());
        ASSERT_EQ(ends.size(), c.blockEnds.size());
        for (size_t i = 0; i < ends.size(); ++i) {
            EXPECT_EQ(ends[i].outputSoFar, c.blockEnds[i]);
            EXPECT_EQ(ends[i].wasFinal, i + 1 == ends.size());
        }
    }
}

TEST(DeflaterBlocks, EveryBlockHasDynamicCodes) {
    // Bits 1-2 of the first byte are BTYPE: 2 for dynamic Huffman codes.
    for (const Bytes& input : {Bytes{}, Bytes{7}, jngtest::RepetitiveText(1000)}) {
        const Bytes stream = OurDeflate(input);
        ASSERT_FALSE(stream.empty());
        // Bit 0 is BFINAL: each of these inputs fits in one final block.
        EXPECT_EQ(stream[0] & 1, 1);
        EXPECT_EQ((stream[0] >> 1) & 3, 2);
    }
}

// The first byte has nothing earlier to match, so it stays a literal. Every later token copies the
// previous byte at distance 1, and each match except the last is 258 long.
TEST(MatchFinder, LongRunBecomesOneLiteralAndDistanceOneMatchesOf258) {
    for (int32_t length : {1000, 70000, 258 * 100 + 1, 258 * 100 + 3}) {
        SCOPED_TRACE(length);
        const Bytes run(static_cast<size_t>(length), 0xAB);
        std::vector<uint32_t> tokens(static_cast<size_t>(length));
        ovk::deflate::MatchFinder finder;
        const int32_t count = finder.Tokenize(run.data(), length, tokens.data());
        ASSERT_GE(count, 2);
        EXPECT_EQ(tokens[0], 0xABu);
        int32_t covered = 1;
        for (int32_t i = 1; i < count; ++i) {
            if (tokens[i] < ovk::deflate::kFirstMatchToken) {
                // Only the run's last few bytes may be left as literals.
                EXPECT_EQ(tokens[i], 0xABu);
                // A literal may appear only among the last three bytes, where too little remains
                // for a full match.
                EXPECT_GE(covered, length - 3);
                ++covered;
                continue;
            }
            EXPECT_EQ(ovk::deflate::MatchDistance(tokens[i]), 1u);
            const bool last = i == count - 1 || tokens[i + 1] < ovk::deflate::kFirstMatchToken;
            if (!last) {
                EXPECT_EQ(ovk::deflate::MatchLength(tokens[i]), 258u);
            }
            covered += static_cast<int32_t>(ovk::deflate::MatchLength(tokens[i]));
        }
        EXPECT_EQ(covered, length);
        // For example 70000 bytes allow 1 literal plus (69999 + 257) / 258 = 272 matches, plus up
        // to 3 tokens for a split tail.
        EXPECT_LE(count, 1 + (length - 1 + 257) / 258 + 3);
    }
}

// Up to three bytes yield one literal token per byte, since after the first byte fewer than three
// bytes remain to match.
TEST(MatchFinder, ShortSegmentsAreLiteralsOnly) {
    for (int32_t length : {0, 1, 2, 3}) {
        const Bytes bytes(static_cast<size_t>(length), 5);
        std::vector<uint32_t> tokens(4);
        ovk::deflate::MatchFinder finder;
        ASSERT_EQ(finder.Tokenize(bytes.data(), length, tokens.data()), length);
        for (int32_t i = 0; i < length; ++i) {
            EXPECT_EQ(tokens[i], 5u);
        }
    }
}

TEST(MatchFinder, FindsNothingFartherThanTheWindow) {
    // A block repeated at exactly 32768 bytes is out of reach; at 32767 it is found.
    for (size_t gap : {size_t{32767}, size_t{32768}}) {
        Bytes bytes = jngtest::RandomBytes(gap + 64, 22);
        // The first 64 bytes are copied to offset gap, so the only long repeat lies exactly gap
        // bytes back.
        std::copy(bytes.begin(), bytes.begin() + 64, bytes.begin() + gap);
        std::vector<uint32_t> tokens(bytes.size());
        ovk::deflate::MatchFinder finder;
        const int32_t count = finder.Tokenize(bytes.data(), static_cast<int32_t>(bytes.size()), tokens.data());
        uint32_t longest = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (tokens[i] >= ovk::deflate::kFirstMatchToken) {
                EXPECT_LE(ovk::deflate::MatchDistance(tokens[i]), 32767u);
                longest = std::max(longest, ovk::deflate::MatchLength(tokens[i]));
            }
        }
        if (gap == 32767) {
            EXPECT_GE(longest, 60u);
        } else {
            // Random data may still give short chance matches, hence a bound of 10 instead of
            // none.
            EXPECT_LT(longest, 10u);
        }
    }
}

// Total bits of symbol data under the given lengths: each frequency times its symbol's code
// length.
uint64_t CodeCost(const std::vector<uint32_t>& frequencies, const std::vector<uint8_t>& lengths) {
    uint64_t cost = 0;
    for (size_t i = 0; i < frequencies.size(); ++i) {
        cost += uint64_t{frequencies[i]} * lengths[i];
    }
    return cost;
}

// Cost of an unrestricted Huffman code, by the textbook merging of the two
// lightest weights.
uint64_t HuffmanCost(const std::vector<uint32_t>& frequencies) {
    std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<uint64_t>> weights;
    for (uint32_t f : frequencies) {
        if (f != 0) weights.push(f);
    }
    uint64_t cost = 0;
    // Each merge adds the merged weight, and the sum equals frequency times depth over all
    // symbols; fewer than two used symbols cost 0.
    while (weights.size() > 1) {
        const uint64_t a = weights.top();
        weights.pop();
        const uint64_t b = weights.top();
        weights.pop();
        cost += a + b;
        weights.push(a + b);
    }
    return cost;
}

TEST(DeflateCodeLengths, StayWithinTheLimitFormCompleteCodesAndCostNoMoreThanNeeded) {
    struct Case {
        std::string name;
        std::vector<uint32_t> frequencies;
        int limit;
    };
    std::vector<Case> cases;
    // Fibonacci frequencies give the most lopsided Huffman tree, n symbols reaching depth n - 1,
    // so 30 symbols need lengths far beyond 15.
    std::vector<uint32_t> fibonacci(30);
    fibonacci[0] = fibonacci[1] = 1;
    for (size_t i = 2; i < fibonacci.size(); ++i) fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
    cases.push_back({"Fibonacci, 30 symbols, limit 15", fibonacci, 15});
    cases.push_back({"Fibonacci, 19 symbols, limit 7",
                     std::vector<uint32_t>(fibonacci.begin(), fibonacci.begin() + 19), 7});
    std::vector<uint32_t> literals(288, 0);
    // The last two of the 288 entries stay zero, so they must get no code.
    for (size_t i = 0; i < 286; ++i) literals[i] = 100 + (i * 7919) % 1000;
    cases.push_back({"286 varied symbols, limit 15", literals, 15});
    std::vector<uint32_t> wide(288, 0);
    for (size_t i = 0; i < 286; ++i) wide[i] = 1 + (i * 7919) % 1000;
    cases.push_back({"286 symbols whose Huffman code needs 16 bits, limit 15", wide, 15});
    std::vector<uint32_t> skewed(288, 0);
    // The first 20 symbols weigh 1, 2, 4 up to 2^19, and the rest 1 or 0 by whether their index
    // divides by 3.
    for (size_t i = 0; i < 288; ++i) skewed[i] = i < 20 ? (1u << (i % 20)) : (i % 3 == 0 ? 1 : 0);
    cases.push_back({"powers of two and sparse tail, limit 15", skewed, 15});
    cases.push_back({"two symbols", {0, 5, 0, 9}, 15});
    cases.push_back({"one symbol", {0, 0, 3}, 15});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> lengths(c.frequencies.size());
        ovk::deflate::BuildLimitedCodeLengths(c.frequencies.data(), static_cast<int>(c.frequencies.size()),
                                              c.limit, lengths.data());
        int used = 0;
        double kraft = 0;
        for (size_t i = 0; i < lengths.size(); ++i) {
            // A symbol gets a code exactly when it occurs.
            EXPECT_EQ(lengths[i] == 0, c.frequencies[i] == 0) << "symbol " << i;
            EXPECT_LE(lengths[i], c.limit);
            if (lengths[i] != 0) {
                ++used;
                // Kraft sum of 2^-length over used symbols; exactly 1.0 means the code is
                // complete, with no bit pattern left unused.
                kraft += std::ldexp(1.0, -lengths[i]);
            }
        }
        if (used == 1) {
            EXPECT_EQ(kraft, 0.5);  // a lone symbol gets one bit
            continue;
        }
        EXPECT_EQ(kraft, 1.0);
        const uint64_t unrestricted = HuffmanCost(c.frequencies);
        const uint64_t cost = CodeCost(c.frequencies, lengths);
        // A length-limited code can never beat the unrestricted Huffman optimum.
        EXPECT_GE(cost, unrestricted);
        if (c.name == "286 varied symbols, limit 15") {
            EXPECT_EQ(cost, unrestricted);  // the limit does not bind here
        }
        if (c.name == "286 symbols whose Huffman code needs 16 bits, limit 15") {
            EXPECT_LE(cost, unrestricted + unrestricted / 1000);  // the limit costs very little
        }
    }
}

TEST(DeflaterOutput, LongCodesStayWithinFifteenBitsAndZlibAgrees) {
    // Byte i occurs Fibonacci(i) times: an unrestricted Huffman code would need
    // lengths far above 15. Shuffled so that matches stay rare.
    std::vector<uint8_t> bytes;
    // Symbol i appears Fibonacci(i) times, from 1 up to 121393 for the 26th, which makes 317810
    // bytes in all; symbol * 9 stays within a byte.
    uint32_t a = 1, b = 1;
    for (int symbol = 0; symbol < 26; ++symbol) {
        bytes.insert(bytes.end(), a, static_cast<uint8_t>(symbol * 9));
        const uint32_t next = a + b;
        a = b;
        b = next;
    }
    const Bytes noise = jngtest::RandomBytes(bytes.size(), 23);
    // Fisher-Yates shuffle, each index drawn from three noise bytes modulo i + 1.
    for (size_t i = bytes.size() - 1; i > 0; --i) {
        const size_t j = (noise[i] * 65536u + noise[i - 1] * 256u + noise[(i * 31) % bytes.size()]) % (i + 1);
        std::swap(bytes[i], bytes[j]);
    }
    // At 317810 bytes the input is under one mebibyte, so min keeps it whole and it fits in one
    // block.
    const Bytes input(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 1048576));
    const auto decoded = jngtest::ZlibRawInflate(OurDeflate(input), input.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == input);
}

// After Paeth filtering, a 640 x 480 plane of 255 gives filter byte 4, a first sample kept as 255
// with no neighbours to predict it, and 0 for the later samples checked, including the next row's
// first.
TEST(DeflaterOutput, OpaqueAlphaShrinksToAFraction) {
    const size_t width = 640, height = 480;
    const Bytes rows = jngtest::PaethFilteredRows(Bytes(width * height, 255), width, height);
    ASSERT_EQ(rows[0], 4);
    ASSERT_EQ(rows[1], 255);
    ASSERT_EQ(rows[2], 0);
    ASSERT_EQ(rows[width + 2], 0);
    const Bytes stream = OurDeflate(rows);
    // The stream must be smaller than one hundredth of the 480 x 641 = 307680 filtered bytes.
    EXPECT_LT(stream.size() * 100, rows.size());
    const auto decoded = jngtest::ZlibRawInflate(stream, rows.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == rows);
}

TEST(DeflateChecksums, KnownValues) {
    const auto bytes = [](const char* text) { return reinterpret_cast<const uint8_t*>(text); };
    EXPECT_EQ(ovk::Crc32(bytes("IEND"), 4, 0), 0xAE426082u);
    // A zero length with seed 0 gives 0.
    EXPECT_EQ(ovk::Crc32(bytes("IEND"), 0, 0), 0u);
    EXPECT_EQ(ovk::Crc32(bytes("123456789"), 9, 0), 0xCBF43926u);
    // Adler-32 starts from 1, so no bytes give 1.
    EXPECT_EQ(ovk::Adler32(bytes(""), 0), 1u);
    EXPECT_EQ(ovk::Adler32(bytes("Wikipedia"), 9), 0x11E60398u);
}

}  // namespace
