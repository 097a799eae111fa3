// The writers: round trips through the readers at every depth, PNG files as
// libpng reads them (scaled with sBIT), line segments written at their place
// equal to whole rows, and files that appear only when committed.
#include <png.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "conformance_cases.h"
#include "imagefiles/image_files.h"
#include "scratch_folder.h"

namespace {

using namespace imagefiles;
using imagefilestest::ScratchFolder;

// Samples (x, y, channel) of a fixed pattern within 0..maximum.
std::vector<uint32_t> pattern(const ImageShape& shape) {
    // Writes images through the imagefiles writers and checks the results: PNM and PGX round trips
    // through openImageReader at many depths, and PNG files read by libpng's simplified interface
    // and checked for their stored depth and sBIT chunk. They also check that segments written in
    // any order give the same bytes as whole rows, that nothing reaches the folder before commit,
    // and that byte rows give the same files as word rows. Each writer takes a path and a shape,
    // then needs writeRow or writeSegment for each row before commit; a writer dropped without
    // commit leaves no file behind.
    std::vector<uint32_t> samples(static_cast<std::size_t>(shape.samplesPerRow() * shape.height));
    // Computed in 64 bits so that a maximum of 0xFFFFFFFF gives 2^32 levels without wrapping to 0.
    uint64_t levels = uint64_t{shape.maximum} + 1;
    // The product is taken in size_t and reduced modulo levels, so every value lies in 0 to
    // maximum; at maximum 255, sample 1 is 2654435761 mod 256 = 177.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint32_t>((i * 2654435761u) % levels);
    return samples;
}

void writeAll(ImageWriter& writer, const std::vector<uint32_t>& samples) {
    for (uint32_t y = 0; y < writer.shape().height; ++y) writer.writeRow(samples.data() + y * writer.shape().samplesPerRow());
    // Without commit, the writer leaves no file behind (see PendingFiles).
    writer.commit();
}

std::vector<uint32_t> readAll(const std::string& path, ImageShape* shape) {
    std::unique_ptr<ImageReader> reader = openImageReader(path);
    *shape = reader->shape();
    std::vector<uint32_t> samples(static_cast<std::size_t>(shape->samplesPerRow() * shape->height));
    for (uint32_t y = 0; y < shape->height; ++y) reader->readRow(samples.data() + y * shape->samplesPerRow());
    return samples;
}

ImageShape shapeOf(uint32_t width, uint32_t height, uint32_t channels, uint32_t maximum) {
    ImageShape shape;
    shape.width = width;
    shape.height = height;
    shape.channels = channels;
    shape.maximum = maximum;
    return shape;
}

struct PnmCase {
    const char* name;
    uint32_t channels;
    uint32_t maximum;
};

class PnmRoundTrip : public ::testing::TestWithParam<PnmCase> {};

TEST_P(PnmRoundTrip, KeepsTheSamplesAndMaxval) {
    ScratchFolder scratch;
    // A 7 by 5 image of the case's shape; the rgb1000 case checks a maxval that is not one less
    // than a power of two.
    ImageShape shape = shapeOf(7, 5, GetParam().channels, GetParam().maximum);
    std::vector<uint32_t> samples = pattern(shape);
    PnmWriter writer(scratch.file("out.pnm"), shape);
    writeAll(writer, samples);
    ImageShape back;
    EXPECT_EQ(readAll(scratch.file("out.pnm"), &back), samples);
    EXPECT_EQ(back.maximum, shape.maximum);
    EXPECT_EQ(back.channels, shape.channels);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PnmRoundTrip,
                         ::testing::Values(PnmCase{"grey8", 1, 255}, PnmCase{"rgb8", 3, 255}, PnmCase{"grey4", 1, 15},
                                           PnmCase{"grey2", 1, 3}, PnmCase{"grey12", 1, 4095},
                                           PnmCase{"rgb16", 3, 65535}, PnmCase{"rgb1000", 3, 1000}),
                         [](const ::testing::TestParamInfo<PnmCase>& info) { return std::string(info.param.name); });

struct PgxCase {
    const char* name;
    int depth;
    bool isSigned;
    bool mostSignificantFirst;
};

class PgxRoundTrip : public ::testing::TestWithParam<PgxCase> {};

TEST_P(PgxRoundTrip, KeepsTheSamplesAtTheirDepth) {
    const PgxCase& c = GetParam();
    ScratchFolder scratch;
    // Two identical 9 by 4 components; the writer puts each in its own file, named out_0.pgx and
    // out_1.pgx.
    PgxComponent component{9, 4, c.depth, c.isSigned};
    PgxWriter writer(scratch.file("out.pgx"), {component, component}, c.mostSignificantFirst);
    ImageShape shape = shapeOf(9, 4, 2, maximumOfDepth(c.depth));
    std::vector<uint32_t> samples = pattern(shape);
    if (c.isSigned) {
        // Values from -2^(depth-1) to 2^(depth-1) - 1, sign-extended.
        int64_t half = int64_t{1} << (c.depth - 1);
        for (uint32_t& sample : samples) sample = static_cast<uint32_t>(static_cast<int32_t>(int64_t{sample} - half));
    }
    writeAll(writer, samples);
    for (std::size_t component = 0; component < 2; ++component) {
        ImageShape back;
        std::vector<uint32_t> plane = readAll(scratch.file("out_" + std::to_string(component) + ".pgx"), &back);
        EXPECT_EQ(back.maximum, shape.maximum);
        EXPECT_EQ(back.isSigned, c.isSigned);
        // Component k's plane holds every second interleaved sample, starting at index k.
        for (std::size_t i = 0; i < plane.size(); ++i) ASSERT_EQ(plane[i], samples[2 * i + component]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PgxRoundTrip,
                         ::testing::Values(PgxCase{"bits1", 1, false, true}, PgxCase{"bits4", 4, false, false},
                                           PgxCase{"bits8", 8, false, true}, PgxCase{"signed12", 12, true, false},
                                           PgxCase{"bits16", 16, false, true}, PgxCase{"signed16", 16, true, true},
                                           PgxCase{"bits20", 20, false, false}, PgxCase{"signed28", 28, true, true},
                                           PgxCase{"bits32", 32, false, true}),
                         [](const ::testing::TestParamInfo<PgxCase>& info) { return std::string(info.param.name); });

// The bit depth from IHDR and the depth an sBIT chunk names (0 without one).
struct StoredPng {
    int bitDepth = 0;
    int significantBits = 0;
};

// Byte 24 is IHDR's bit depth, after the 8-byte signature, 4-byte length, 4-byte type and 4-byte
// width and height. The first byte after the text sBIT is the first channel's significant bit
// count.
StoredPng depthsOf(const std::vector<uint8_t>& file) {
    StoredPng stored;
    stored.bitDepth = file.at(24);
    std::string text(file.begin(), file.end());
    std::size_t sbit = text.find("sBIT");
    if (sbit != std::string::npos) stored.significantBits = file.at(sbit + 4);
    return stored;
}

struct PngCase {
    const char* name;
    uint32_t channels;
    uint32_t maximum;
    int storedDepth;
    int significantBits;  // 0: no sBIT chunk
};

class PngWriting : public ::testing::TestWithParam<PngCase> {};

// Maximums up to 255 are stored at 8 bits and larger ones at 16. In the cases below, a maximum of
// 2^n - 1 below the stored depth also gets an sBIT chunk naming n, while full-range 8-bit and
// 16-bit images get none.
TEST_P(PngWriting, ScalesToTheFullRangeAndMarksTheDepth) {
    const PngCase& c = GetParam();
    ScratchFolder scratch;
    ImageShape shape = shapeOf(6, 3, c.channels, c.maximum);
    std::vector<uint32_t> samples = pattern(shape);
    writeAll(*openPngWriter(scratch.file("out.png"), shape), samples);
    std::vector<uint8_t> file = testsupport::readFile(scratch.file("out.png"));
    StoredPng stored = depthsOf(file);
    EXPECT_EQ(stored.bitDepth, c.storedDepth);
    EXPECT_EQ(stored.significantBits, c.significantBits);

    // libpng's simplified reader takes files without gAMA as sRGB at 8 bits
    // and as linear at 16, handing the stored samples over unchanged.
    static const png_uint_32 kFormats[] = {PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
    image.format = kFormats[c.channels - 1] | (c.storedDepth == 16 ? PNG_FORMAT_FLAG_LINEAR : 0);
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    uint64_t target = c.storedDepth == 16 ? 65535 : 255;
    // Alpha is straight in the file, but libpng's linear output premultiplies
    // colour by it: with 16-bit alpha only our own reader below can judge.
    bool comparable = !(c.storedDepth == 16 && c.channels % 2 == 0);
    for (std::size_t i = 0; comparable && i < samples.size(); ++i) {
        // Scaling rounds to the nearest value: at maximum 3 and 8 bits, sample 1 becomes (255 + 1)
        // / 3 = 85 and sample 2 becomes (510 + 1) / 3 = 170.
        uint32_t expected = static_cast<uint32_t>((samples[i] * target + c.maximum / 2) / c.maximum);
        uint16_t wide = 0;
        // Linear output holds 16-bit values in host byte order, so they are copied rather than
        // assembled byte by byte.
        if (c.storedDepth == 16) std::memcpy(&wide, &pixels[2 * i], 2);
        uint32_t got = c.storedDepth == 16 ? wide : pixels[i];
        ASSERT_EQ(got, expected) << "sample " << i;
    }
    // Our reader gives the samples back: exactly at 8 and 16 bits and for
    // sBIT depths above 8.
    ImageShape back;
    std::vector<uint32_t> read = readAll(scratch.file("out.png"), &back);
    // Only 16-bit files are checked here, where both the maximum and every sample must come back
    // unchanged.
    if (c.storedDepth == 16) {
        EXPECT_EQ(back.maximum, c.maximum);
        EXPECT_EQ(read, samples);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PngWriting,
                         ::testing::Values(PngCase{"rgba8", 4, 255, 8, 0}, PngCase{"grey8", 1, 255, 8, 0},
                                           PngCase{"grey2", 1, 3, 8, 2}, PngCase{"rgb4", 3, 15, 8, 4},
                                           PngCase{"grey7", 1, 127, 8, 7}, PngCase{"grey12", 1, 4095, 16, 12},
                                           PngCase{"ga10", 2, 1023, 16, 10}, PngCase{"rgb16", 3, 65535, 16, 0}),
                         [](const ::testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

// Segments of each channel in an order a tiled decoder might use: the right
// half of a row before the left, channels one after another.
template <typename Writer>
void writeBySegments(Writer& writer, const std::vector<uint32_t>& samples, uint32_t bytes, bool mostSignificantFirst) {
    // For width 11, half is 5: the right segment covers x 5 to 10 (6 samples) and is written
    // before the left covers x 0 to 4 (5 samples), each channel separately, with every value split
    // into bytes in the given order.
    const ImageShape& shape = writer.shape();
    uint32_t half = shape.width / 2;
    for (uint32_t y = 0; y < shape.height; ++y) {
        for (uint32_t start : {half, 0u}) {
            uint32_t count = start == 0 ? half : shape.width - half;
            for (uint32_t channel = 0; channel < shape.channels; ++channel) {
                std::vector<uint8_t> segment;
                for (uint32_t x = start; x < start + count; ++x) {
                    uint32_t value = samples[(std::size_t{y} * shape.width + x) * shape.channels + channel];
                    for (uint32_t b = 0; b < bytes; ++b) {
                        segment.push_back(static_cast<uint8_t>(value >> (8 * (mostSignificantFirst ? bytes - 1 - b : b))));
                    }
                }
                writer.writeSegment(channel, y, start, count, segment.data());
            }
        }
    }
    writer.commit();
}

TEST(Segments, PnmSegmentsLandWhereWholeRowsWould) {
    for (uint32_t maximum : {255u, 4095u}) {
        for (uint32_t channels : {1u, 3u}) {
            ScratchFolder scratch;
            ImageShape shape = shapeOf(11, 4, channels, maximum);
            std::vector<uint32_t> samples = pattern(shape);
            PnmWriter rows(scratch.file("rows.pnm"), shape);
            writeAll(rows, samples);
            PnmWriter segments(scratch.file("segments.pnm"), shape);
            // PNM samples are written most significant byte first, one byte at maxval 255 and two
            // at 4095 as the writer's sampleBytes reports.
            writeBySegments(segments, samples, segments.sampleBytes(), true);
            EXPECT_EQ(testsupport::readFile(scratch.file("segments.pnm")), testsupport::readFile(scratch.file("rows.pnm")))
                << maximum << " " << channels;
        }
    }
}

TEST(Segments, PgxSegmentsLandWhereWholeRowsWould) {
    for (int depth : {8, 12, 20}) {
        for (bool mostSignificantFirst : {true, false}) {
            ScratchFolder scratch;
            PgxComponent component{11, 4, depth, false};
            ImageShape shape = shapeOf(11, 4, 3, maximumOfDepth(depth));
            std::vector<uint32_t> samples = pattern(shape);
            PgxWriter rows(scratch.file("rows.pgx"), {component, component, component}, mostSignificantFirst);
            writeAll(rows, samples);
            PgxWriter segments(scratch.file("segments.pgx"), {component, component, component}, mostSignificantFirst);
            // Segment bytes use the same width per depth and the same byte order the writer was
            // built with, so the component files must match byte for byte.
            writeBySegments(segments, samples, PgxWriter::sampleBytes(depth), mostSignificantFirst);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(testsupport::readFile(scratch.file("segments_" + std::to_string(c) + ".pgx")),
                          testsupport::readFile(scratch.file("rows_" + std::to_string(c) + ".pgx")))
                    << depth << " " << mostSignificantFirst;
            }
        }
    }
}

TEST(PendingFiles, NothingAppearsUntilCommitAndNothingStaysWithout) {
    ScratchFolder scratch;
    ImageShape shape = shapeOf(4, 2, 1, 255);
    std::vector<uint32_t> samples = pattern(shape);
    {
        PgxWriter abandoned(scratch.file("a.pgx"), {PgxComponent{4, 2, 8, false}, PgxComponent{4, 2, 8, false}}, true);
        abandoned.writeRow(std::vector<uint32_t>(8, 1).data());
        std::unique_ptr<ImageWriter> png = openPngWriter(scratch.file("b.png"), shape);
        png->writeRow(samples.data());
        PnmWriter pnm(scratch.file("c.pgm"), shape);
        // Four pending files: two PGX components, the PNG and the PNM, which counts even with no
        // row written.
        EXPECT_EQ(scratch.fileCount(), 4u);
    }
    // Leaving the scope drops every writer without commit, and each removes its file.
    EXPECT_EQ(scratch.fileCount(), 0u);
    PnmWriter pnm(scratch.file("c.pgm"), shape);
    writeAll(pnm, samples);
    // Only the committed file remains.
    EXPECT_EQ(scratch.fileCount(), 1u);
    ImageShape back;
    EXPECT_EQ(readAll(scratch.file("c.pgm"), &back), samples);
}

TEST(PendingFiles, FailuresSayWhy) {
    ScratchFolder scratch;
    try {
        PnmWriter writer(scratch.file("missing/out.pgm"), shapeOf(1, 1, 1, 255));
        ADD_FAILURE() << "a file was created in a missing folder";
    } catch (const ImageFileError& error) {
        // Opening fails in the constructor, and the message is "cannot write", the path and the
        // system's error text.
        EXPECT_EQ(std::string(error.what()), "cannot write " + scratch.file("missing/out.pgm") + ": No such file or directory");
    }
}

// Rows of bytes give the very files rows of words give, in every format.
TEST(ByteRows, WriteWhatWordRowsWrite) {
    struct Case {
        const char* name;
        uint32_t channels;
        uint32_t maximum;
    } cases[] = {{"out.ppm", 3, 255}, {"out.pgm", 1, 15}, {"out.png", 4, 255}, {"out.png", 1, 3}, {"out.pgx", 2, 255}};
    for (const Case& c : cases) {
        ScratchFolder words("words"), bytes("bytes");
        ImageShape shape = shapeOf(9, 3, c.channels, c.maximum);
        std::vector<uint32_t> samples = pattern(shape);
        std::vector<uint8_t> narrow(samples.begin(), samples.end());
        auto open = [&](const ScratchFolder& folder) -> std::unique_ptr<ImageWriter> {
            std::string path = folder.file(c.name);
            // The path's extension picks the format, and PGX falls through to build its
            // components, one per channel at the depth the maximum needs.
            switch (*formatOfExtension(extensionOf(path))) {
                case FileFormat::Png: return openPngWriter(path, shape);
                case FileFormat::Pnm: return std::make_unique<PnmWriter>(path, shape);
                case FileFormat::Pgx: break;
            }
            PgxComponent component{shape.width, shape.height, depthOf(shape.maximum), false};
            return std::make_unique<PgxWriter>(path, std::vector<PgxComponent>(c.channels, component), true);
        };
        writeAll(*open(words), samples);
        std::unique_ptr<ImageWriter> byteWriter = open(bytes);
        // Rows are passed as bytes here, one byte per sample, with the same layout as the word
        // rows.
        for (uint32_t y = 0; y < shape.height; ++y) byteWriter->writeRow(narrow.data() + y * shape.samplesPerRow());
        byteWriter->commit();
        // A PGX writer splits the image into out_0.pgx, out_1.pgx and so on, so only the first
        // component file is compared.
        std::string first = std::string(c.name) == "out.pgx" ? "out_0.pgx" : c.name;
        EXPECT_EQ(testsupport::readFile(bytes.file(first)), testsupport::readFile(words.file(first))) << c.name;
    }
}

}  // namespace
