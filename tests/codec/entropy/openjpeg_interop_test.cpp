// Code-blocks exchanged with OpenJPEG's command-line tools, run as black
// boxes: an image of one code-block without decomposition levels is coded by
// one side and decoded by the other, and must come back exactly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tier1_test_support.h"

namespace corvane {
namespace {

const char kCompress[] = "/usr/bin/opj_compress";
const char kDecompress[] = "/usr/bin/opj_decompress";
// Guard bits written into the QCD marker. The band's plane count, which the writer and the parser
// both use, is guard bits + depth - 1: for example 2 + 8 - 1 = 9 for an 8-bit image.
constexpr uint32_t kGuardBits = 2;

// A one-component image whose samples hold width * height values in 0 .. 2^depth - 1. It is filled
// by syntheticImage or readPgm and written by writePgm.
struct GreyImage {
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    std::vector<uint32_t> samples;  // row by row
};

// Smooth shading, an edge and noise: every kind of pass has work.
GreyImage syntheticImage(uint32_t width, uint32_t height, uint32_t depth, uint32_t seed) {
    GreyImage image{width, height, depth, {}};
    // Seeded generator, so a given seed always yields the same image and failures repeat.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 0.02);
    // The largest sample value: 255 for depth 8, 4095 for depth 12.
    const double top = (1u << depth) - 1;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Before clamping, the value is 0.5 with a shading of amplitude 0.3, plus Gaussian
            // noise of standard deviation 0.02.
            double value = 0.5 + 0.3 * std::sin(x * 0.15) * std::cos(y * 0.1) + noise(random);
            // Right of the slanted line x = width / 2 + y / 3 the value is flipped and halved,
            // which gives a sharp edge. For width 64 and row 0, the edge starts at column 33.
            if (x > width / 2 + y / 3) value = 1.0 - value * 0.5;
            value = std::min(1.0, std::max(0.0, value));
            // Scales to 0 .. top and rounds to the nearest integer.
            image.samples.push_back(static_cast<uint32_t>(value * top + 0.5));
        }
    }
    return image;
}

std::string scratchPath(const std::string& name) {
    // The process id in the name keeps concurrent runs of the test binary from sharing scratch
    // files in the common temporary directory.
    return ::testing::TempDir() + "entropy_interop_" + std::to_string(getpid()) + "_" + name;
}

void writePgm(const GreyImage& image, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    // Binary PGM header: magic, size and maximum value. One newline follows the maximum and then
    // the raster starts.
    out << "P5\n" << image.width << " " << image.height << "\n" << ((1u << image.depth) - 1) << "\n";
    for (uint32_t sample : image.samples) {
        // Depths above 8 need two bytes per sample, most significant first. For 8-bit images only
        // the low byte is written.
        if (image.depth > 8) out.put(static_cast<char>(sample >> 8));
        out.put(static_cast<char>(sample & 0xFF));
    }
}

// Skips white space and comment lines between the fields of a PNM header.
void skipPnmFiller(std::istream& in) {
    // Also stops when the stream fails, so a truncated header cannot loop forever.
    while (in) {
        const int c = in.peek();
        // A comment runs to the end of its line, and getline consumes that newline too.
        if (c == '#') {
            std::string comment;
            std::getline(in, comment);
        } else if (std::isspace(c)) {
            in.get();
        } else {
            return;
        }
    }
}

// Returns false if the magic is not P5, if any header field fails to parse, or if the raster is
// short. Width, height and samples are overwritten; depth is left untouched.
bool readPgm(const std::string& path, GreyImage* image) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    uint32_t maxValue = 0;
    in >> magic;
    skipPnmFiller(in);
    in >> image->width;
    skipPnmFiller(in);
    in >> image->height;
    skipPnmFiller(in);
    in >> maxValue;
    // Consumes the single whitespace byte after the maximum value, so the raster starts at the
    // next byte.
    in.get();
    if (!in || magic != "P5") return false;
    image->samples.clear();
    for (uint32_t i = 0; i < image->width * image->height; ++i) {
        // An end-of-file read casts to 255 here, but it also sets the stream's fail state, so the
        // final check returns false.
        uint32_t sample = static_cast<uint8_t>(in.get());
        // A maximum above 255 means two bytes per sample, high byte first, which matches writePgm.
        if (maxValue > 255) sample = (sample << 8) | static_cast<uint8_t>(in.get());
        image->samples.push_back(sample);
    }
    return static_cast<bool>(in);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes. A file that cannot be opened yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The image as the single code-block of a tile without decomposition levels:
// samples less the DC offset, as sign and magnitude.
CoefficientBlock blockOf(const GreyImage& image) {
    CoefficientBlock block = makeBlock(image.width, image.height);
    // DC offset of 2^(depth - 1). For 8-bit samples it is 128, so sample 0 becomes -128 and sample
    // 255 becomes 127.
    const int32_t offset = 1 << (image.depth - 1);
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            // Each coefficient is the sample less the offset, converted by signMagnitude and
            // stored at (x, y) of the block.
            sampleAt(block, x, y) = signMagnitude(static_cast<int32_t>(image.samples[y * image.width + x]) - offset);
        }
    }
    return block;
}

// Packet-header bits, most significant first; after a 0xFF byte the next one
// carries seven bits.
struct BitReader {
    // The codestream being read; position is the index of the next byte to load.
    const std::vector<uint8_t>* bytes;
    size_t position;
    // Bits of current not yet returned. Zero makes the next bit() load a byte.
    int bitsLeft = 0;
    uint8_t current = 0;

    uint32_t bit() {
        if (bitsLeft == 0) {
            // The count is chosen from the byte about to be replaced. After 0xFF only seven bits
            // are read, starting at bit 6, so the stuffed top bit of the new byte is skipped.
            bitsLeft = current == 0xFF ? 7 : 8;
            current = (*bytes)[position++];
        }
        // Bits come from the most significant end down.
        return (current >> --bitsLeft) & 1u;
    }
    uint32_t bits(int count) {
        uint32_t value = 0;
        while (count-- > 0) value = (value << 1) | bit();
        return value;
    }
    void align() {
        // Drops the unread rest of the current byte. When that byte was 0xFF, the next byte only
        // carries stuffing and is skipped, so position lands on the first byte of the packet body.
        bitsLeft = 0;
        if (current == 0xFF) ++position;
        current = 0;
    }
};

// Writes packet-header bits with the same 0xFF stuffing rule that BitReader undoes.
struct BitWriter {
    std::vector<uint8_t> bytes;
    int bitsUsed = 0;
    uint8_t current = 0;

    void bit(uint32_t value) {
        // A byte that follows a written 0xFF holds only seven bits, which keeps its top bit zero.
        const int capacity = !bytes.empty() && bytes.back() == 0xFF ? 7 : 8;
        current = static_cast<uint8_t>((current << 1) | value);
        // The byte is pushed as soon as it holds capacity bits.
        if (++bitsUsed == capacity) flushByte();
    }
    void bits(uint32_t value, int count) {
        while (count-- > 0) bit((value >> count) & 1u);
    }
    void flushByte() {
        bytes.push_back(current);
        current = 0;
        bitsUsed = 0;
    }
    void align() {
        const int capacity = !bytes.empty() && bytes.back() == 0xFF ? 7 : 8;
        if (bitsUsed > 0) {
            // Moves the bits already written to the top of the byte and pads the rest with zeros.
            // In a seven-bit byte the top bit still stays zero.
            current = static_cast<uint8_t>(current << (capacity - bitsUsed));
            flushByte();
        }
        // A header that ends in 0xFF gets one zero byte after it, so the body never directly
        // follows 0xFF. BitReader::align skips this byte.
        if (!bytes.empty() && bytes.back() == 0xFF) bytes.push_back(0);
    }
};

uint32_t floorLog2(uint32_t value) {
    // value must be nonzero, since __builtin_clz(0) is undefined. For example, floorLog2(10) is 3.
    return 31 - static_cast<uint32_t>(__builtin_clz(value));
}

// Passes of the next segment and their count of length bits, for a block
// first included in this packet.
uint32_t passesInSegment(const CodeBlockStyle& style, uint32_t before, uint32_t left) {
    // With termination on each pass, every pass is its own segment.
    if (style.terminateEachPass) return 1;
    // Without bypass, all remaining passes form one segment.
    if (!style.bypass) return left;
    // In bypass mode, the first segment runs up to pass 10. For example, before = 0 and left = 14
    // gives 10; before = 4 and left = 3 gives 3.
    if (before < 10) return before + left >= 10 ? 10 - before : left;
    // After the first ten passes, segments go two passes, then one, then two again. A two-pass
    // segment starts where (before - 10) is a multiple of 3. For example, before = 10 gives 2 and
    // before = 12 gives 1; a lone remaining pass is always 1.
    return (before - 10) % 3 == 0 && left >= 2 ? 2 : 1;
}

struct ParsedBlock {
    // Band planes less the zero bit-planes that the packet header signals.
    int32_t magnitudePlanes;
    uint32_t passes;
    // Segment lengths in codeword order. data is their concatenation, taken from just after the
    // header.
    std::vector<uint32_t> segmentLengths;
    std::vector<uint8_t> data;
};

uint32_t readUint16(const std::vector<uint8_t>& bytes, size_t at) {
    // Big-endian 16-bit value at index at. The caller keeps at + 1 within the stream.
    return (uint32_t{bytes[at]} << 8) | bytes[at + 1];
}

// Reads the one packet of a single-tile, single-code-block codestream.
bool parseSingleBlock(const std::vector<uint8_t>& stream, const CodeBlockStyle& style, ParsedBlock* parsed) {
    // Starts after the two SOC bytes and skips marker segments until SOD. Each step passes the
    // marker plus its length field, which counts itself.
    size_t at = 2;
    uint32_t bandPlanes = 0;
    while (at + 4 <= stream.size() && readUint16(stream, at) != 0xFF93) {
        const uint32_t marker = readUint16(stream, at);
        // SOT's length field is taken as 10 without reading it.
        const uint32_t length = marker == 0xFF90 ? 10 : readUint16(stream, at + 2);
        // From QCD: the top three bits of Sqcd are the guard bits and the top five bits of the
        // first SPqcd byte are the exponent. For example, 2 guard bits and exponent 8 give 9
        // planes.
        if (marker == 0xFF5C) bandPlanes = (stream[at + 4] >> 5) + (stream[at + 5] >> 3) - 1;
        at += 2 + length;
    }
    // Fails when no SOD was found within the stream or no QCD was seen before it.
    if (at + 4 > stream.size() || bandPlanes == 0) return false;
    // The packet header begins right after the two SOD bytes.
    BitReader reader{&stream, at + 2};
    if (!reader.bit() || !reader.bit()) return false;  // a packet that is not empty, the block included
    uint32_t zeroPlanes = 0;
    while (!reader.bit()) ++zeroPlanes;
    // Codeword for the number of passes: 0 means 1 and 10 means 2. 11xx means 3 to 5; 1111
    // followed by five bits means 6 to 36; nine ones followed by seven bits means 37 or more. For
    // example, the bits 1, 1, 0, 1 give 3 + 1 = 4 passes.
    uint32_t passes = 1;
    if (reader.bit()) {
        passes = 2;
        if (reader.bit()) {
            const uint32_t two = reader.bits(2);
            passes = 3 + two;
            if (two == 3) {
                const uint32_t five = reader.bits(5);
                passes = 6 + five;
                if (five == 31) passes = 37 + reader.bits(7);
            }
        }
    }
    // Lblock starts at 3, and each leading 1 bit raises it by one until a 0 ends the run.
    uint32_t lengthBits = 3;
    while (reader.bit()) ++lengthBits;
    parsed->magnitudePlanes = static_cast<int32_t>(bandPlanes - zeroPlanes);
    parsed->passes = passes;
    parsed->segmentLengths.clear();
    for (uint32_t done = 0; done < passes;) {
        const uint32_t inSegment = passesInSegment(style, done, passes - done);
        // Each segment's length takes Lblock + floorLog2(passes in segment) bits. For example,
        // Lblock 3 with a ten-pass segment gives 6 bits.
        parsed->segmentLengths.push_back(reader.bits(static_cast<int>(lengthBits + floorLog2(inSegment))));
        done += inSegment;
    }
    // The body starts on a byte boundary, past any stuffing byte.
    reader.align();
    size_t total = 0;
    for (uint32_t length : parsed->segmentLengths) total += length;
    // Fails if the signalled lengths run past the end of the stream.
    if (reader.position + total > stream.size()) return false;
    parsed->data.assign(stream.begin() + reader.position, stream.begin() + reader.position + total);
    return true;
}

void put16(std::vector<uint8_t>* out, uint32_t value) {
    // Big-endian, as codestream marker fields are.
    out->push_back(static_cast<uint8_t>(value >> 8));
    out->push_back(static_cast<uint8_t>(value));
}

void put32(std::vector<uint8_t>* out, uint32_t value) {
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
}

std::vector<uint8_t> styleBytes(const CodeBlockStyle& style) {
    // Code-block style byte. Bit 0 is bypass, 1 reset, 2 termination on each pass, 3 vertically
    // causal context, 4 predictable termination and 5 segmentation symbols. styleFromBits reads
    // the same bit order, and -M takes the same value.
    return {static_cast<uint8_t>(style.bypass | style.reset << 1 | style.terminateEachPass << 2 |
                                 style.verticallyCausal << 3 | style.predictableTermination << 4 |
                                 style.segmentationSymbols << 5)};
}

// A codestream of one tile, one component, no decomposition levels, one
// 64x64 code-block holding the encoded block in one layer.
std::vector<uint8_t> singleBlockCodestream(const GreyImage& image, const CodeBlockStyle& style,
                                           const EncodedBlock& encoded) {
    // Must equal what parseSingleBlock derives from the QCD written below: kGuardBits + depth - 1.
    const uint32_t bandPlanes = kGuardBits + image.depth - 1;
    BitWriter header;
    header.bit(1);  // the packet is not empty
    header.bit(1);  // inclusion tree, included in layer 0
    // Zero bit-planes as a tag tree of a single leaf: one 0 for each band plane the encoding
    // lacks, then a 1. For example, 7 encoded planes of 9 give 0, 0, 1.
    for (uint32_t zero = encoded.planes; zero < bandPlanes; ++zero) header.bit(0);
    header.bit(1);
    const uint32_t passes = encoded.passes;
    // The codeword for the number of passes, written exactly as parseSingleBlock reads it.
    if (passes == 1) {
        header.bit(0);
    } else if (passes == 2) {
        header.bits(2, 2);
    } else if (passes <= 5) {
        // 11 followed by two bits: for example, 4 passes give 1101.
        header.bits(0xC | (passes - 3), 4);
    } else if (passes <= 36) {
        // 1111 escapes to five more bits holding passes - 6.
        header.bits(0xF, 4);
        header.bits(passes - 6, 5);
    } else {
        // Nine ones escape to seven more bits holding passes - 37.
        header.bits(0x1FF, 9);
        header.bits(passes - 37, 7);
    }
    std::vector<uint32_t> segments = encoded.segmentLengths;
    // Unless each pass is terminated, the whole block goes as a single segment of all coded bytes.
    if (!style.terminateEachPass) segments = {static_cast<uint32_t>(encoded.bytes.size())};
    const uint32_t passesPerSegment = style.terminateEachPass ? 1 : passes;
    // Finds the smallest Lblock from 3 up at which every length fits in Lblock + floorLog2(passes
    // per segment) bits. For example, a length of 200 in one segment of 12 passes needs 8 bits, so
    // Lblock becomes 5.
    uint32_t lengthBits = 3;
    for (uint32_t length : segments) {
        while (length >> (lengthBits + floorLog2(passesPerSegment))) ++lengthBits;
    }
    // One 1 bit for each step of Lblock above 3, then the ending 0.
    for (uint32_t grow = 3; grow < lengthBits; ++grow) header.bit(1);
    header.bit(0);
    for (uint32_t length : segments) header.bits(length, static_cast<int>(lengthBits + floorLog2(passesPerSegment)));
    header.align();

    std::vector<uint8_t> out;
    // SOC.
    put16(&out, 0xFF4F);
    put16(&out, 0xFF51);  // SIZ
    // Lsiz is 38 bytes plus 3 for one component.
    put16(&out, 41);
    put16(&out, 0);
    // Image size, image offset, tile size and tile offset: one tile covers the whole image.
    for (uint32_t value : {image.width, image.height, 0u, 0u, image.width, image.height, 0u, 0u}) put32(&out, value);
    put16(&out, 1);
    // Ssiz holds depth - 1 for unsigned samples, followed by subsampling 1 by 1.
    out.insert(out.end(), {static_cast<uint8_t>(image.depth - 1), 1, 1});
    put16(&out, 0xFF52);  // COD: LRCP, one layer, no transform, no levels, 64x64 blocks, 5/3
    put16(&out, 12);
    // The Scod byte, progression and layer fields, then the level count and block size exponents.
    // An exponent of 4 means 2^(4 + 2) = 64 samples.
    out.insert(out.end(), {0, 0, 0, 1, 0, 0, 4, 4});
    const std::vector<uint8_t> styleByte = styleBytes(style);
    out.insert(out.end(), styleByte.begin(), styleByte.end());
    // Transform byte 1 selects the reversible 5/3 filter.
    out.push_back(1);
    put16(&out, 0xFF5C);  // QCD: no quantisation, one band
    put16(&out, 4);
    // Guard bits in the top three bits; quantisation style 0.
    out.push_back(static_cast<uint8_t>(kGuardBits << 5));
    // Exponent equal to the depth, in the top five bits.
    out.push_back(static_cast<uint8_t>(image.depth << 3));
    // Psot counts the 12 bytes of the SOT segment, the 2 bytes of SOD, the packet header and the
    // body.
    const uint32_t tilePart = 12 + 2 + static_cast<uint32_t>(header.bytes.size() + encoded.bytes.size());
    put16(&out, 0xFF90);  // SOT
    put16(&out, 10);
    // Tile index 0.
    put16(&out, 0);
    put32(&out, tilePart);
    // Tile-part 0 of 1.
    out.insert(out.end(), {0, 1});
    put16(&out, 0xFF93);
    out.insert(out.end(), header.bytes.begin(), header.bytes.end());
    out.insert(out.end(), encoded.bytes.begin(), encoded.bytes.end());
    // EOC.
    put16(&out, 0xFFD9);
    return out;
}

CodeBlockStyle styleFromBits(unsigned bits) {
    // Bits 0 to 5 are passed in order to CodeBlockStyle's initialiser.
    return CodeBlockStyle{uint8_t(bits & 1), uint8_t((bits >> 1) & 1), uint8_t((bits >> 2) & 1),
                          uint8_t((bits >> 3) & 1), uint8_t((bits >> 4) & 1), uint8_t((bits >> 5) & 1)};
}

bool peersAvailable() {
    // Both tests skip unless both tools exist and are executable.
    return access(kCompress, X_OK) == 0 && access(kDecompress, X_OK) == 0;
}

int run(const std::string& command) {
    // Tool output is discarded. The result is system()'s status, which is 0 when the tool exits
    // successfully.
    return std::system((command + " >/dev/null 2>&1").c_str());
}

struct ImageCase {
    uint32_t width;
    uint32_t height;
    uint32_t depth;
};

// Heights that are not a multiple of four leave a partial last stripe.
const ImageCase kImages[] = {{64, 61, 8}, {37, 64, 12}};

TEST(OpenJpegInterop, TheirBlocksDecodeExactlyInEveryStyle) {
    if (!peersAvailable()) GTEST_SKIP() << "OpenJPEG tools not installed";
    for (const ImageCase& image : kImages) {
        // The depth serves as the seed, so the two image cases differ.
        const GreyImage original = syntheticImage(image.width, image.height, image.depth, image.depth);
        const std::string input = scratchPath("in.pgm"), coded = scratchPath("their.j2k");
        writePgm(original, input);
        // All 64 combinations of the six style bits.
        for (unsigned bits = 0; bits < 64; ++bits) {
            const CodeBlockStyle style = styleFromBits(bits);
            // One resolution (no decomposition levels) and 64x64 blocks make the whole image a
            // single code-block. The style bits go in as the -M mode value.
            ASSERT_EQ(0, run(std::string(kCompress) + " -i " + input + " -o " + coded + " -n 1 -b 64,64 -M " +
                             std::to_string(bits)));
            ParsedBlock parsed;
            ASSERT_TRUE(parseSingleBlock(readFile(coded), style, &parsed)) << describeStyle(style);
            CodeBlockDecoding request{};
            request.width = image.width;
            request.height = image.height;
            request.magnitudePlanes = parsed.magnitudePlanes;
            request.passes = parsed.passes;
            // The lone band of a tile without levels is LL, so the LL/LH zero-coding table
            // applies.
            request.zeroCodingTable = tier1Tables().zeroCoding[kZeroCodingLlLh];
            request.signTable = tier1Tables().sign;
            request.data = parsed.data.data();
            request.dataLength = static_cast<uint32_t>(parsed.data.size());
            request.segmentLengths = parsed.segmentLengths.data();
            request.segmentCount = static_cast<uint32_t>(parsed.segmentLengths.size());
            request.style = style;
            std::vector<uint32_t> decoded;
            ASSERT_EQ(0, decodeWithScratch(request, &decoded));
            // Decoded coefficients must equal the sign-magnitude image word for word.
            EXPECT_EQ(blockOf(original).words, decoded)
                << image.depth << "-bit, " << describeStyle(style) << ", " << parsed.passes << " passes";
        }
        std::remove(input.c_str());
        std::remove(coded.c_str());
    }
}

TEST(OpenJpegInterop, OurBlocksDecodeExactlyInEveryEncoderStyle) {
    if (!peersAvailable()) GTEST_SKIP() << "OpenJPEG tools not installed";
    for (const ImageCase& image : kImages) {
        // Seeded with depth + 1, so this test uses images different from those of the other test.
        const GreyImage original = syntheticImage(image.width, image.height, image.depth, image.depth + 1);
        const CoefficientBlock block = blockOf(original);
        const std::string coded = scratchPath("ours.j2k"), output = scratchPath("out.pgm");
        // Only even values, so bypass is never on. That matches singleBlockCodestream, which
        // writes one segment for every style without termination on each pass.
        for (unsigned bits = 0; bits < 64; bits += 2) {
            const CodeBlockStyle style = styleFromBits(bits);
            const EncodedBlock encoded = encodeBlock(block, style);
            const std::vector<uint8_t> stream = singleBlockCodestream(original, style, encoded);
            std::ofstream(coded, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()),
                                                        static_cast<std::streamsize>(stream.size()));
            // OpenJPEG decodes the generated codestream to a PGM file.
            ASSERT_EQ(0, run(std::string(kDecompress) + " -i " + coded + " -o " + output)) << describeStyle(style);
            GreyImage decoded;
            ASSERT_TRUE(readPgm(output, &decoded));
            // The round trip must reproduce every sample.
            EXPECT_EQ(original.samples, decoded.samples) << image.depth << "-bit, " << describeStyle(style);
        }
        std::remove(coded.c_str());
        std::remove(output.c_str());
    }
}

}  // namespace
}  // namespace corvane
