// The deflate codec judged by zlib: what our compressor writes, zlib reads
// back; what zlib writes at any setting, our decompressor reads back; the
// checksums agree with zlib's.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "ResourceLoader/Image/Adler32.h"
#include "ResourceLoader/Image/Crc32.h"
#include "ResourceLoader/Image/Deflater.h"
#include "ResourceLoader/Image/Inflater.h"
#include "test_inputs.h"
#include "zlib_oracle.h"

namespace {

using jngtest::Bytes;

struct NamedInput {
    std::string name;
    Bytes bytes;
};

Bytes Run(size_t size, uint8_t value) { return Bytes(size, value); }

std::vector<NamedInput> CompressorInputs() {
    return {
        {"empty", {}},
        {"one byte", {0x42}},
        {"three bytes", {1, 2, 3}},
        {"four equal bytes", Run(4, 9)},
        {"random 100000", jngtest::RandomBytes(100000, 1)},
        {"repetitive 200000", jngtest::RepetitiveText(200000)},
        {"image-like 300000", jngtest::ImageLikeBytes(300000, 2)},
        {"run of 70000", Run(70000, 0xFF)},
        {"image-like 1048576", jngtest::ImageLikeBytes(1048576, 3)},
        {"random 1048577", jngtest::RandomBytes(1048577, 4)},
        {"image-like 2500000", jngtest::ImageLikeBytes(2500000, 5)},
    };
}

Bytes OurDeflate(const Bytes& input) {
    ovk::Deflater deflater;
    ovk::UArray<uint8_t> output;
    const size_t written = deflater.Deflate(input.data(), input.size(), output);
    EXPECT_EQ(written, static_cast<size_t>(output.Num()));
    return Bytes(output.Data(), output.Data() + output.Num());
}

// Each compressor input goes through our deflater and then zlib's raw inflate, which is told the
// expected output length; the assertion stops at the first input for which zlib's inflate gives no
// value.
TEST(DeflaterAgainstZlib, EveryOutputInflatesWithZlibToTheInput) {
    for (const NamedInput& input : CompressorInputs()) {
        SCOPED_TRACE(input.name);
        const Bytes compressed = OurDeflate(input.bytes);
        const auto decoded = jngtest::ZlibRawInflate(compressed, input.bytes.size());
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(*decoded == input.bytes);
    }
}

// Two bytes are already in the destination before Deflate runs. The returned count covers only the
// bytes Deflate appended, so the array's length must be that count plus 2.
TEST(DeflaterAgainstZlib, AppendsAfterWhatTheDestinationHolds) {
    // The JNG writer puts the zlib header first and the Adler-32 last; zlib's
    // own uncompress checks both.
    const Bytes input = jngtest::ImageLikeBytes(150000, 6);
    ovk::Deflater deflater;
    ovk::UArray<uint8_t> stream;
    stream.AddItem(0x78);
    stream.AddItem(0xDA);
    const size_t written = deflater.Deflate(input.data(), input.size(), stream);
    EXPECT_EQ(written + 2, static_cast<size_t>(stream.Num()));
    const uint32_t adler = ovk::Adler32(input.data(), input.size());
    // Appends the Adler-32 most significant byte first: shifts 24, 16, 8 and 0 take bytes 3, 2, 1
    // and 0 of the sum in that order.
    for (int shift = 24; shift >= 0; shift -= 8) {
        stream.AddItem(static_cast<uint8_t>(adler >> shift));
    }
    Bytes decoded(input.size());
    // uncompress reads decodedSize as the room in the buffer and writes back the length it
    // produced, so the buffer is sized to the input exactly.
    uLongf decodedSize = decoded.size();
    ASSERT_EQ(uncompress(decoded.data(), &decodedSize, stream.Data(), stream.Num()), Z_OK);
    EXPECT_EQ(decodedSize, input.size());
    EXPECT_TRUE(decoded == input);
}

struct ZlibInput {
    std::string name;
    Bytes bytes;
};

// These inputs are smaller than the compressor's because the next test runs each one under 10
// levels × 5 strategies × 2 memory levels × 2 flush settings, which is 200 settings per input and
// 1200 streams in all.
std::vector<ZlibInput> DecompressorInputs() {
    return {
        {"empty", {}},
        {"one byte", {0x42}},
        {"random 20000", jngtest::RandomBytes(20000, 7)},
        {"repetitive 50000", jngtest::RepetitiveText(50000)},
        {"image-like 60000", jngtest::ImageLikeBytes(60000, 8)},
        {"run of 40000", Run(40000, 0)},
    };
}

// The output buffer is exactly the original's length. BytesRead must equal the whole compressed
// size, so the inflater must stop exactly at the stream's end. The second call reuses the same
// inflater with one byte less room. For an empty original, size minus 1 would wrap around, so that
// call is skipped.
void ExpectOurInflaterReads(const Bytes& compressed, const Bytes& original) {
    ovk::Inflater inflater;
    Bytes decoded(original.size());
    ASSERT_TRUE(inflater.Inflate(compressed.data(), compressed.size(), decoded.data(), decoded.size()));
    EXPECT_EQ(inflater.BytesWritten(), original.size());
    EXPECT_EQ(inflater.BytesRead(), compressed.size());
    EXPECT_TRUE(decoded == original);
    if (!original.empty()) {
        // One byte less room than the data needs is a failure, not an overrun.
        EXPECT_FALSE(inflater.Inflate(compressed.data(), compressed.size(), decoded.data(),
                                      decoded.size() - 1));
    }
}

TEST(InflaterAgainstZlib, ReadsWhatZlibWritesAtEveryLevelAndStrategy) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    const std::vector<ZlibInput> inputs = DecompressorInputs();
    for (int level = 0; level <= 9; ++level) {
        for (int strategy : strategies) {
            for (int memoryLevel : {8, 1}) {
                // The flushEvery values 0 and 4096 go to the oracle unchanged through
                // ZlibSettings.
                for (size_t flushEvery : {size_t{0}, size_t{4096}}) {
                    for (const ZlibInput& input : inputs) {
                        SCOPED_TRACE(input.name + ", level " + std::to_string(level) +
                                     ", strategy " + std::to_string(strategy) + ", memLevel " +
                                     std::to_string(memoryLevel) + ", flush every " +
                                     std::to_string(flushEvery));
                        jngtest::ZlibSettings settings;
                        settings.level = level;
                        settings.strategy = strategy;
                        settings.memoryLevel = memoryLevel;
                        settings.flushEvery = flushEvery;
                        ExpectOurInflaterReads(jngtest::ZlibRawDeflate(input.bytes, settings),
                                               input.bytes);
                    }
                }
            }
        }
    }
}

TEST(InflaterAgainstZlib, ReadsLargeMultiBlockStreams) {
    const Bytes input = jngtest::ImageLikeBytes(2500000, 9);
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        jngtest::ZlibSettings settings;
        settings.level = level;
        ExpectOurInflaterReads(jngtest::ZlibRawDeflate(input, settings), input);
    }
}

// Four bytes follow a stream made with default settings. The test passes only if BytesRead stops
// at the stream's own size rather than counting those four bytes.
TEST(InflaterAgainstZlib, IgnoresWhatFollowsTheFinalBlock) {
    const Bytes input = jngtest::RepetitiveText(5000);
    Bytes compressed = jngtest::ZlibRawDeflate(input, {});
    const size_t streamSize = compressed.size();
    compressed.insert(compressed.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    ovk::Inflater inflater;
    Bytes decoded(input.size());
    ASSERT_TRUE(inflater.Inflate(compressed.data(), compressed.size(), decoded.data(), decoded.size()));
    EXPECT_EQ(inflater.BytesRead(), streamSize);
    EXPECT_TRUE(decoded == input);
}

// A round trip through both halves of our codec, on every input the compressor is judged on.
TEST(InflaterAgainstZlib, ReadsOurOwnOutput) {
    for (const NamedInput& input : CompressorInputs()) {
        SCOPED_TRACE(input.name);
        ExpectOurInflaterReads(OurDeflate(input.bytes), input.bytes);
    }
}

// Offsets 1, 3 and 7 start the reads away from the vector's base address. The largest length,
// 299990, plus offset 7 ends at 299997, inside the 300000 bytes. zlib's crc32 is seeded with 0 and
// its adler32 with 1.
TEST(ChecksumsAgainstZlib, Crc32AndAdler32EqualZlibs) {
    const Bytes data = jngtest::RandomBytes(300000, 10);
    const size_t lengths[] = {0, 1, 3, 7, 8, 9, 15, 16, 17, 63, 1000, 5551, 5552, 5553, 65536, 299990};
    for (size_t offset : {size_t{0}, size_t{1}, size_t{3}, size_t{7}}) {
        for (size_t length : lengths) {
            SCOPED_TRACE("offset " + std::to_string(offset) + ", length " + std::to_string(length));
            const uint8_t* start = data.data() + offset;
            EXPECT_EQ(ovk::Crc32(start, length, 0), crc32(0, start, static_cast<uInt>(length)));
            EXPECT_EQ(ovk::Adler32(start, length), adler32(1, start, static_cast<uInt>(length)));
        }
    }
    // All-0xFF input drives the Adler sums to their largest before reduction.
    const Bytes ones(200000, 0xFF);
    EXPECT_EQ(ovk::Adler32(ones.data(), ones.size()), adler32(1, ones.data(), static_cast<uInt>(ones.size())));
}

// Split 0 makes the first piece empty and split 10000 makes the second piece empty. The CRC of the
// first piece is passed as the running value for the rest, and the result must equal zlib's CRC of
// the whole buffer.
TEST(ChecksumsAgainstZlib, Crc32ContinuesAcrossPieces) {
    const Bytes data = jngtest::RandomBytes(10000, 11);
    const uint32_t whole = crc32(0, data.data(), static_cast<uInt>(data.size()));
    for (size_t split : {size_t{0}, size_t{4}, size_t{4097}, size_t{10000}}) {
        const uint32_t first = ovk::Crc32(data.data(), split, 0);
        EXPECT_EQ(ovk::Crc32(data.data() + split, data.size() - split, first), whole) << split;
    }
}

}  // namespace
