// PNG-coded alpha planes of every depth, interlaced and not, under every
// filter type: the loader must give back exactly the samples that were put
// in, scaled to eight bits as the format says. libpng reads the same data as
// a check that the test made it right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jng_file_builder.h"
#include "jng_load_helpers.h"
#include "libjpeg_oracle.h"
#include "png_alpha_builder.h"
#include "test_inputs.h"

namespace {

using jngtest::Bytes;

// A value that no PNG filter type can take, so Describe and the row lambda in the first test can
// tell "mixed" apart from a real filter.
constexpr int kMixedFilters = -1;  // each row its own filter, cycling 0 to 4

// One alpha plane under test: size in pixels, sample depth in bits (1, 2, 4, 8 or 16), Adam7 or
// not, and a PNG filter type 0 to 4, a type above 4, or kMixedFilters.
struct Plane {
    int width, height, depth;
    bool interlaced;
    int filter;
};

// Two noise bytes per sample are joined big-endian and reduced modulo 2^depth, so every sample
// fits the depth; for depth 2, bytes 0x01 and 0x07 give 263 % 4 = 3.
std::vector<uint16_t> RandomSamples(const Plane& plane, uint32_t seed) {
    const Bytes noise = jngtest::RandomBytes(static_cast<size_t>(plane.width) * plane.height * 2, seed);
    std::vector<uint16_t> samples(static_cast<size_t>(plane.width) * plane.height);
    const uint32_t limit = 1u << plane.depth;
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<uint16_t>((noise[2 * i] << 8 | noise[2 * i + 1]) % limit);
    }
    // Both ends of the range, where scaling errors show.
    samples[0] = static_cast<uint16_t>(limit - 1);
    // On a 1x1 plane the first and last sample are the same element, so only the 0 survives there.
    samples.back() = 0;
    return samples;
}

// Integer scaling to eight bits: 16-bit samples are divided by 257, so 0x8080 = 32896 gives 128.
// Lower depths are multiplied by 255 / (2^depth - 1), which divides exactly: 255 for depth 1, 85
// for 2, 17 for 4, 1 for 8.
uint8_t EightBitAlpha(uint16_t sample, int depth) {
    if (depth == 16) {
        return static_cast<uint8_t>(sample / 257);
    }
    return static_cast<uint8_t>(sample * (255 / ((1 << depth) - 1)));
}

// A JNG with JHDR colour type 12, the PNG-coded alpha in one IDAT chunk and the grey JPEG stream
// after it in one JDAT chunk.
Bytes GreyAlphaJng(const Plane& plane, const Bytes& idat, const Bytes& grey) {
    jngtest::JhdrFields fields;
    fields.width = static_cast<uint32_t>(plane.width);
    fields.height = static_cast<uint32_t>(plane.height);
    fields.colourType = 12;
    fields.alphaDepth = static_cast<uint8_t>(plane.depth);
    fields.alphaInterlace = plane.interlaced ? 1 : 0;
    return jngtest::JngFileBuilder().Header(fields).Chunk("IDAT", idat).Chunk("JDAT", grey).End().File();
}

std::string Describe(const Plane& p) {
    return std::to_string(p.width) + "x" + std::to_string(p.height) + ", depth " + std::to_string(p.depth) +
           (p.interlaced ? ", Adam7" : ", not interlaced") + ", filter " +
           (p.filter == kMixedFilters ? std::string("mixed") : std::to_string(p.filter));
}

// 4 sizes x 5 depths x 2 interlace modes x 6 filter choices give 240 planes. On the 1x1 size only
// the first Adam7 pass has a pixel, and the narrow sizes leave some passes with no columns or no
// rows.
TEST(PngAlpha, EveryDepthInterlaceAndFilterDecodesExactly) {
    std::vector<Plane> planes;
    const int sizes[][2] = {{13, 11}, {1, 1}, {9, 3}, {3, 17}};
    for (const auto& size : sizes) {
        for (int depth : {1, 2, 4, 8, 16}) {
            for (bool interlaced : {false, true}) {
                for (int filter : {0, 1, 2, 3, 4, kMixedFilters}) {
                    planes.push_back({size[0], size[1], depth, interlaced, filter});
                }
            }
        }
    }
    // Each plane gets its own seed, so the noise differs between planes but repeats from run to
    // run.
    uint32_t seed = 1;
    for (const Plane& plane : planes) {
        SCOPED_TRACE(Describe(plane));
        const std::vector<uint16_t> samples = RandomSamples(plane, seed++);
        const Bytes rows = jngtest::FilteredGreyRows(samples, plane.width, plane.height, plane.depth,
                                                     plane.interlaced, [&](int row) {
                                                         // The row index counts across all rows of all
                                                         // passes, so with mixed filters the cycle does not
                                                         // restart at each Adam7 pass.
                                                         return plane.filter == kMixedFilters ? row % 5 : plane.filter;
                                                     });
        const Bytes idat = jngtest::ZlibCompress(rows);
        // The hand-made data is checked against libpng first, so a failure here blames the
        // builder, not the loader under test.
        ASSERT_EQ(jngtest::LibpngGreySamples(idat, plane.width, plane.height, plane.depth, plane.interlaced),
                  samples);

        const Bytes greyPlane(static_cast<size_t>(plane.width) * plane.height, 140);
        const Bytes grey = jngtest::EncodeJpeg(greyPlane, plane.width, plane.height, 1, JCS_GRAYSCALE, 90);
        // The grey samples are judged against libjpeg's decoding of this same stream, not against
        // 140, so any JPEG rounding is shared by both sides.
        const jngtest::DecodedJpeg expectedGrey = jngtest::DecodeJpeg(grey);

        const jngtest::LoadOutcome loaded = jngtest::LoadJng(GreyAlphaJng(plane, idat, grey));
        ASSERT_TRUE(loaded.loaded) << loaded.error;
        ASSERT_EQ(loaded.format, ovk::GrayAlpha8);
        // Pixels are interleaved alpha first, then grey, two bytes each; this size check keeps the
        // indexing below in range.
        ASSERT_EQ(loaded.pixels.size(), samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            ASSERT_EQ(loaded.pixels[2 * i], EightBitAlpha(samples[i], plane.depth)) << "pixel " << i;
            ASSERT_EQ(loaded.pixels[2 * i + 1], expectedGrey.samples[i]) << "pixel " << i;
        }
    }
}

// Depth 8 makes the scale factor 1, so the loaded alpha must equal the raw samples. The builder
// writes the filter byte as given but leaves the row bytes unfiltered for any type above 4.
TEST(PngAlpha, FilterTypesAboveFourLeaveTheRowAsItIs) {
    const Plane plane{11, 6, 8, false, 0};
    const std::vector<uint16_t> samples = RandomSamples(plane, 77);
    for (int filter : {5, 6, 200, 255}) {
        SCOPED_TRACE(filter);
        const Bytes rows = jngtest::FilteredGreyRows(samples, plane.width, plane.height, 8, false,
                                                     [&](int) { return filter; });
        // 66 bytes = 11 x 6 grey samples.
        const Bytes grey = jngtest::EncodeJpeg(Bytes(66, 10), 11, 6, 1, JCS_GRAYSCALE, 90);
        const jngtest::LoadOutcome loaded = jngtest::LoadJng(GreyAlphaJng(plane, jngtest::ZlibCompress(rows), grey));
        ASSERT_TRUE(loaded.loaded);
        for (size_t i = 0; i < samples.size(); ++i) {
            ASSERT_EQ(loaded.pixels[2 * i], samples[i]);
        }
    }
}

// 0xFFFF / 257 = 255, 0x0100 = 256 gives 0, 0x0101 = 257 gives 1, 0x8080 = 32896 gives 128: the
// division truncates and does not round. Only the even bytes, the alpha, are checked.
TEST(PngAlpha, SixteenBitSamplesAreCutToEightBitsByIntegerDivision) {
    const Plane plane{4, 1, 16, false, 0};
    const std::vector<uint16_t> samples = {0xFFFF, 0x0100, 0x0101, 0x8080};
    const Bytes rows = jngtest::FilteredGreyRows(samples, 4, 1, 16, false, [](int) { return 0; });
    const Bytes grey = jngtest::EncodeJpeg(Bytes(4, 10), 4, 1, 1, JCS_GRAYSCALE, 90);
    const jngtest::LoadOutcome loaded = jngtest::LoadJng(GreyAlphaJng(plane, jngtest::ZlibCompress(rows), grey));
    ASSERT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.pixels[0], 255);
    EXPECT_EQ(loaded.pixels[2], 0);
    EXPECT_EQ(loaded.pixels[4], 1);
    EXPECT_EQ(loaded.pixels[6], 128);
}

TEST(PngAlpha, LowDepthsScaleTheirTopValueTo255) {
    for (int depth : {1, 2, 4}) {
        SCOPED_TRACE(depth);
        const Plane plane{2, 1, depth, false, 0};
        // The two ends of each depth's range: 0 and 1, 3 or 15.
        const std::vector<uint16_t> samples = {0, static_cast<uint16_t>((1 << depth) - 1)};
        const Bytes rows = jngtest::FilteredGreyRows(samples, 2, 1, depth, false, [](int) { return 0; });
        const Bytes grey = jngtest::EncodeJpeg(Bytes(2, 10), 2, 1, 1, JCS_GRAYSCALE, 90);
        const jngtest::LoadOutcome loaded =
            jngtest::LoadJng(GreyAlphaJng(plane, jngtest::ZlibCompress(rows), grey));
        ASSERT_TRUE(loaded.loaded);
        EXPECT_EQ(loaded.pixels[0], 0);
        EXPECT_EQ(loaded.pixels[2], 255);
    }
}

// Eight rows of one filter byte plus 8 samples make 72 bytes. One byte fewer or one byte more must
// each be refused with a plain failure and no exception.
TEST(PngAlpha, DataThatEndsEarlyOrRunsOnIsRefused) {
    const Plane plane{8, 8, 8, false, 0};
    const std::vector<uint16_t> samples = RandomSamples(plane, 5);
    const Bytes rows = jngtest::FilteredGreyRows(samples, 8, 8, 8, false, [](int) { return 1; });
    const Bytes grey = jngtest::EncodeJpeg(Bytes(64, 10), 8, 8, 1, JCS_GRAYSCALE, 90);
    const Bytes shortRows(rows.begin(), rows.end() - 1);
    Bytes longRows = rows;
    longRows.push_back(0);
    for (const Bytes& wrong : {shortRows, longRows}) {
        const jngtest::LoadOutcome loaded =
            jngtest::LoadJng(GreyAlphaJng(plane, jngtest::ZlibCompress(wrong), grey));
        EXPECT_FALSE(loaded.loaded);
        EXPECT_FALSE(loaded.threw);
    }
}

}  // namespace
