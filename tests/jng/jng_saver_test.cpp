// The JNG writer: chunk order, the JHDR of every format, tEXt, PNG-coded
// alpha checked with zlib, JPEG streams checked byte for byte against libjpeg
// called directly with the same settings, and the quality mapping.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "ResourceLoader/Image/LLoader_Image_JPG_Base.h"
#include "jng_file_builder.h"
#include "jng_load_helpers.h"
#include "libjpeg_oracle.h"
#include "test_inputs.h"
#include "zlib_oracle.h"

namespace {

using jngtest::Bytes;

// A smooth picture, so that JPEG at any quality keeps something of it.
Bytes Picture(int width, int height, int channels, int seed) {
    // Each channel is a gradient in x and y offset by the seed; for x = 1, y = 0, channel 0 and
    // seed 1 the byte is 3 + 17 = 20.
    Bytes pixels(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                pixels[(static_cast<size_t>(y) * width + x) * channels + c] =
                    static_cast<uint8_t>((x * (3 + c) + y * (5 - c) + seed * 17) & 0xFF);
            }
        }
    }
    return pixels;
}

// The bytes at `offset` of every `stride`-byte pixel.
Bytes Plane(const Bytes& pixels, size_t stride, size_t offset) {
    Bytes plane;
    // With stride 4 and offset 0 this yields the alpha of four-byte pixels; with stride 2 it picks
    // one of the two grey-alpha bytes.
    for (size_t i = offset; i < pixels.size(); i += stride) plane.push_back(pixels[i]);
    return plane;
}

// Red, green, blue triples of an alpha-blue-green-red or pad-blue-green-red image.
Bytes RgbTriples(const Bytes& fourBytePixels) {
    Bytes rgb;
    for (size_t i = 0; i < fourBytePixels.size(); i += 4) {
        // Bytes 3, 2 and 1 of each pixel, in that order, give red, green, blue; byte 0 is dropped.
        rgb.insert(rgb.end(), {fourBytePixels[i + 3], fourBytePixels[i + 2], fourBytePixels[i + 1]});
    }
    return rgb;
}

std::vector<std::string> ChunkTypes(const Bytes& file) {
    std::vector<std::string> types;
    for (const auto& chunk : jngtest::ListChunks(file)) types.push_back(chunk.type);
    return types;
}

// Returns the data of the first chunk of that type. If there is none it records a failure and
// returns an empty buffer, so the comparison that follows also fails.
Bytes DataOf(const Bytes& file, const std::string& type) {
    for (const auto& chunk : jngtest::ListChunks(file)) {
        if (chunk.type == type) return jngtest::ChunkData(file, chunk);
    }
    ADD_FAILURE() << "no " << type << " chunk";
    return {};
}

void ExpectGoodCrcs(const Bytes& file) {
    for (const auto& chunk : jngtest::ListChunks(file)) {
        // The CRC covers the four type bytes that sit just before the data, then the data itself.
        uLong crc = crc32(0, file.data() + chunk.dataAt - 4, 4 + chunk.length);
        // The stored CRC follows the chunk's data as a big-endian word.
        EXPECT_EQ(jngtest::GetBigEndian32(file.data() + chunk.dataAt + chunk.length), crc) << chunk.type;
    }
}

ovk::JngSaveOptions WithSoftware(const char* software) {
    ovk::JngSaveOptions options;
    options.text[ovk::JngSaveOptions::Software] = software;
    return options;
}

TEST(JngSaver, OpaqueColourIsSignatureHeaderTextImageEnd) {
    const Bytes pixels = Picture(33, 17, 4, 1);
    const Bytes file = jngtest::SaveJng(ovk::Rgbx8, 33, 17, pixels, WithSoftware("Adobe Photoshop - mirelle"));
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    // A colour image without alpha has no IDAT or JDAA chunk, and the software text goes between
    // the header and the JPEG data.
    EXPECT_EQ(ChunkTypes(file), (std::vector<std::string>{"JHDR", "tEXt", "JDAT", "IEND"}));
    ExpectGoodCrcs(file);
    // Width 33 and height 17 as big-endian words, colour type 10, three bytes of 8, then four zero
    // alpha fields.
    EXPECT_EQ(DataOf(file, "JHDR"), (Bytes{0, 0, 0, 33, 0, 0, 0, 17, 10, 8, 8, 8, 0, 0, 0, 0}));
    // The \0 splits keyword from text, and sizeof counts the array's final NUL, so the expected
    // chunk data ends in a zero byte.
    const char kText[] = "Software\0Adobe Photoshop - mirelle";
    EXPECT_EQ(DataOf(file, "tEXt"), Bytes(kText, kText + sizeof kText));
    // With default options the colour must match libjpeg's stream at quality 75, byte for byte.
    EXPECT_EQ(DataOf(file, "JDAT"), jngtest::EncodeJpeg(RgbTriples(pixels), 33, 17, 3, JCS_RGB, 75));
    // An empty IEND chunk: zero length, its type, then its fixed CRC.
    EXPECT_EQ(Bytes(file.end() - 12, file.end()), (Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

// Byte 12 of JHDR is the alpha depth and byte 13 the alpha coding: 0 with an IDAT chunk, 8 with a
// JDAA chunk. Formats with no alpha, Alpha8 included, write colour type 8 or 10 and the same
// chunks whichever coding is asked for.
TEST(JngSaver, HeaderOfEveryFormatWithEitherAlphaCoding) {
    const struct {
        ovk::PixelFormat format;
        int bytesPerPixel;
        uint8_t colourType, alphaDepth, pngAlpha, jpegAlpha;
        std::vector<std::string> pngChunks, jpegChunks;
    } rows[] = {
        {ovk::Rgbx8, 4, 10, 0, 0, 0, {"JHDR", "JDAT", "IEND"}, {"JHDR", "JDAT", "IEND"}},
        {ovk::Rgba8, 4, 14, 8, 0, 8, {"JHDR", "IDAT", "JDAT", "IEND"}, {"JHDR", "JDAA", "JDAT", "IEND"}},
        {ovk::Gray8, 1, 8, 0, 0, 0, {"JHDR", "JDAT", "IEND"}, {"JHDR", "JDAT", "IEND"}},
        {ovk::Alpha8, 1, 8, 0, 0, 0, {"JHDR", "JDAT", "IEND"}, {"JHDR", "JDAT", "IEND"}},
        {ovk::GrayAlpha8, 2, 12, 8, 0, 8, {"JHDR", "IDAT", "JDAT", "IEND"}, {"JHDR", "JDAA", "JDAT", "IEND"}},
    };
    for (const auto& row : rows) {
        for (const bool alphaAsJpeg : {false, true}) {
            SCOPED_TRACE(std::to_string(row.format) + (alphaAsJpeg ? " JPEG alpha" : " PNG alpha"));
            ovk::JngSaveOptions options;
            options.alphaAsJpeg = alphaAsJpeg;
            const Bytes file = jngtest::SaveJng(row.format, 20, 10, Picture(20, 10, row.bytesPerPixel, 2), options);
            EXPECT_EQ(DataOf(file, "JHDR"),
                      (Bytes{0, 0, 0, 20, 0, 0, 0, 10, row.colourType, 8, 8, 8, row.alphaDepth,
                             alphaAsJpeg ? row.jpegAlpha : row.pngAlpha, 0, 0}));
            EXPECT_EQ(ChunkTypes(file), alphaAsJpeg ? row.jpegChunks : row.pngChunks);
            ExpectGoodCrcs(file);
        }
    }
}

TEST(JngSaver, PngAlphaIsAZlibStreamOfPaethRows) {
    const Bytes pixels = Picture(45, 29, 4, 3);
    const Bytes alpha = Plane(pixels, 4, 0);
    const Bytes file = jngtest::SaveJng(ovk::Rgba8, 45, 29, pixels);
    const Bytes idat = DataOf(file, "IDAT");
    ASSERT_GT(idat.size(), 6u);
    // A zlib header for deflate with a 32K window and the highest-level flag.
    EXPECT_EQ(idat[0], 0x78);
    EXPECT_EQ(idat[1], 0xDA);
    const Bytes rows = jngtest::PaethFilteredRows(alpha, 45, 29);
    // Skips the two header bytes and the four-byte Adler-32 trailer. Room for one byte more than
    // expected lets an over-long stream show up as a mismatch.
    const auto inflated = jngtest::ZlibRawInflate(idat.data() + 2, idat.size() - 6, rows.size() + 1);
    ASSERT_TRUE(inflated.has_value());
    EXPECT_EQ(*inflated, rows);
    // The Adler-32 of the filtered rows, seeded with 1, stored big-endian at the very end.
    EXPECT_EQ(jngtest::GetBigEndian32(idat.data() + idat.size() - 4), adler32(1, rows.data(), rows.size()));
    // The whole stream, trailer included, as zlib checks it.
    Bytes out(rows.size());
    uLongf outSize = out.size();
    EXPECT_EQ(uncompress(out.data(), &outSize, idat.data(), idat.size()), Z_OK);
    EXPECT_EQ(DataOf(file, "JDAT"), jngtest::EncodeJpeg(RgbTriples(pixels), 45, 29, 3, JCS_RGB, 75));
}

TEST(JngSaver, JpegAlphaIsAGreyJpegAtTheAlphaQuality) {
    const Bytes pixels = Picture(24, 24, 2, 4);
    ovk::JngSaveOptions options;
    options.alphaAsJpeg = true;
    options.alphaCompression = 0.5f;
    options.imageCompression = 0.1f;
    const Bytes file = jngtest::SaveJng(ovk::GrayAlpha8, 24, 24, pixels, options);
    // Alpha compression 0.5 must reach libjpeg as quality 50 and image compression 0.1 as 90, each
    // applied to its own plane of the grey-alpha pixels.
    EXPECT_EQ(DataOf(file, "JDAA"), jngtest::EncodeJpeg(Plane(pixels, 2, 0), 24, 24, 1, JCS_GRAYSCALE, 50));
    EXPECT_EQ(DataOf(file, "JDAT"), jngtest::EncodeJpeg(Plane(pixels, 2, 1), 24, 24, 1, JCS_GRAYSCALE, 90));
}

TEST(JngSaver, SliderPositionsReachTheEncoderAsTheirQualities) {
    const Bytes pixels = Picture(16, 16, 1, 5);
    const struct {
        int position, quality;
    } rows[] = {{75, 75}, {67, 66}, {100, 100}, {0, 1}, {1, 1}, {50, 50}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.position);
        ovk::JngSaveOptions options;
        options.imageCompression = static_cast<float>(100 - row.position) / 100.0f;
        const Bytes file = jngtest::SaveJng(ovk::Gray8, 16, 16, pixels, options);
        EXPECT_EQ(DataOf(file, "JDAT"), jngtest::EncodeJpeg(pixels, 16, 16, 1, JCS_GRAYSCALE, row.quality));
    }
}

TEST(JngSaver, OnePixelAlphaAndFullyOpaqueAlpha) {
    // A 1x1 alpha of 77 filtered with Paeth against zero neighbours stays 77, after filter byte 4.
    const Bytes one = jngtest::SaveJng(ovk::Rgba8, 1, 1, {77, 1, 2, 3});
    const Bytes oneIdat = DataOf(one, "IDAT");
    Bytes rows(2);
    uLongf size = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &size, oneIdat.data(), oneIdat.size()), Z_OK);
    EXPECT_EQ(rows, (Bytes{4, 77}));

    Bytes opaque = Picture(64, 64, 4, 6);
    // Every alpha set to 255. Paeth leaves 255 only in the first byte of the first row, where all
    // neighbours are 0. Every other byte predicts 255 from the left or from above and so becomes
    // 0.
    for (size_t i = 0; i < opaque.size(); i += 4) opaque[i] = 255;
    const Bytes idat = DataOf(jngtest::SaveJng(ovk::Rgba8, 64, 64, opaque), "IDAT");
    Bytes filtered(64 * 65);
    size = filtered.size();
    ASSERT_EQ(uncompress(filtered.data(), &size, idat.data(), idat.size()), Z_OK);
    Bytes expected(64 * 65, 0);
    expected[1] = 255;
    for (size_t y = 0; y < 64; ++y) expected[y * 65] = 4;
    EXPECT_EQ(filtered, expected);
    // These almost all-zero rows must compress to less than a twentieth of their 4160 bytes.
    EXPECT_LT(idat.size() * 20, filtered.size());
}

TEST(JngSaver, ReadingBackGivesPngAlphaExactlyAndTheJpegColour) {
    const Bytes pixels = Picture(50, 31, 4, 7);
    const Bytes file = jngtest::SaveJng(ovk::Rgba8, 50, 31, pixels);
    const jngtest::LoadOutcome loaded = jngtest::LoadJng(file);
    ASSERT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.format, ovk::Rgba8);
    // The PNG-coded alpha is lossless and must come back exactly. The colour is compared with
    // libjpeg's decoding of the stored JDAT stream.
    EXPECT_EQ(Plane(loaded.pixels, 4, 0), Plane(pixels, 4, 0));
    EXPECT_EQ(RgbTriples(loaded.pixels), jngtest::DecodeJpeg(DataOf(file, "JDAT")).samples);
}

TEST(JngSaver, TheFormatOfAColourImageWithAlphaIsRestored) {
    ovk::TypedBitmap bitmap;
    jngtest::FillBitmap(bitmap, ovk::Rgba8, 4, 4, Picture(4, 4, 4, 8));
    jngtest::SaveJng(bitmap, ovk::JngSaveOptions());
    // After saving, the caller's bitmap must still report Rgba8.
    EXPECT_EQ(bitmap.Format(), ovk::Rgba8);
}

class SilentStream : public ovk::UOutputStream {
public:
    // Accepts nothing and counts calls, so a test can see how far a save goes before it stops.
    int64_t Write(const void*, int64_t) override {
        ++writes;
        return 0;
    }
    bool Close() override { return true; }
    bool IsOpen() const override { return true; }
    void GetName(ovk::String& name) const override { name = "silent"; }
    int64_t GetSize() const override { return 0; }
    int64_t GetPosition() const override { return 0; }
    int writes = 0;
};

TEST(JngSaver, NothingToSaveOrASignatureThatWillNotGoOutSavesNothing) {
    ovk::JngLoader saver;
    const ovk::JngSaveOptions options;
    {
        ovk::TypedBitmap empty;
        ovk::UMemoryOutputStream stream;
        // An empty bitmap, and one with a size but no pixels, must fail before a single byte is
        // written.
        EXPECT_FALSE(saver.Save(stream, empty, options));
        EXPECT_EQ(stream.GetSize(), 0);
    }
    {
        ovk::TypedBitmap noPixels;
        noPixels.ResetBitmap(4, 4);
        noPixels.SetFormat(ovk::Gray8);
        ovk::UMemoryOutputStream stream;
        EXPECT_FALSE(saver.Save(stream, noPixels, options));
        EXPECT_EQ(stream.GetSize(), 0);
    }
    {
        ovk::TypedBitmap tooFew;
        // 63 bytes where a 4x4 Rgbx8 image needs 64.
        jngtest::FillBitmap(tooFew, ovk::Rgbx8, 4, 4, Bytes(63, 1));
        ovk::UMemoryOutputStream stream;
        EXPECT_FALSE(saver.Save(stream, tooFew, options));
    }
    {
        ovk::TypedBitmap wide;
        jngtest::FillBitmap(wide, ovk::Rg16, 2, 2, Bytes(16, 1));
        ovk::UMemoryOutputStream stream;
        EXPECT_FALSE(saver.Save(stream, wide, options));
    }
    ovk::TypedBitmap good;
    jngtest::FillBitmap(good, ovk::Gray8, 2, 2, Bytes(4, 1));
    SilentStream silent;
    EXPECT_FALSE(saver.Save(silent, good, options));
    // Only the first write, the signature, is tried. A save stops as soon as a write comes back
    // short.
    EXPECT_EQ(silent.writes, 1);
}

TEST(JngSaver, OptionsOfAnotherKindLeaveTheDefaults) {
    const Bytes pixels = Picture(8, 8, 1, 9);
    ovk::TypedBitmap bitmap;
    jngtest::FillBitmap(bitmap, ovk::Gray8, 8, 8, pixels);
    ovk::JngLoader saver;
    ovk::UMemoryOutputStream stream;
    // Options of the base kind carry no JNG settings, so the default quality of 75 must apply.
    ASSERT_TRUE(saver.Save(stream, bitmap, ovk::ImageSaveOptions()));
    const Bytes file(stream.Data(), stream.Data() + stream.GetSize());
    EXPECT_EQ(DataOf(file, "JDAT"), jngtest::EncodeJpeg(pixels, 8, 8, 1, JCS_GRAYSCALE, 75));
}

// Lifts the protected JPEG encoder into public reach for direct tests.
class EncoderProbe : public ovk::LLoader_Image_JPG_Base {
public:
    using LLoader_Image_JPG_Base::EncodeJpeg;
};

TEST(JpegEncoder, OptionTextsTravelInOneCommentMarker) {
    ovk::TypedBitmap bitmap;
    jngtest::FillBitmap(bitmap, ovk::Gray8, 8, 8, Picture(8, 8, 1, 10));
    ovk::JngSaveOptions options = WithSoftware("plughost");
    options.text[ovk::JngSaveOptions::Comment] = "a test";
    EncoderProbe encoder;
    ovk::UArray<uint8_t> stream;
    ASSERT_TRUE(encoder.EncodeJpeg(bitmap, options, stream));
    const Bytes jpeg(stream.Data(), stream.Data() + stream.Num());
    // Keyword and value pairs joined by NULs in a single COM marker; sizeof again counts the final
    // NUL.
    const char kBlock[] = "Software\0plughost\0Comment\0a test";
    EXPECT_EQ(jngtest::CommentMarkers(jpeg), std::vector<Bytes>{Bytes(kBlock, kBlock + sizeof kBlock)});
    EXPECT_EQ(jngtest::DecodeJpeg(jpeg).width, 8);
}

TEST(JpegEncoder, LargeStreamsGrowTheirArrayToExactlyTheirSize) {
    const int side = 700;
    ovk::TypedBitmap bitmap;
    // Random noise at compression 0 compresses badly, so the stream passes 409,600 bytes and the
    // output array must grow many times.
    jngtest::FillBitmap(bitmap, ovk::Rgbx8, side, side, jngtest::RandomBytes(side * side * 4, 11));
    EncoderProbe encoder;
    ovk::UArray<uint8_t> stream;
    ovk::JngSaveOptions best;
    best.imageCompression = 0.0f;
    ASSERT_TRUE(encoder.EncodeJpeg(bitmap, best, stream));
    const Bytes jpeg(stream.Data(), stream.Data() + stream.Num());
    EXPECT_GT(jpeg.size(), 4096u * 100);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    // The array's last two bytes are the EOI marker, so its length ends exactly where the stream
    // does.
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    EXPECT_EQ(jngtest::DecodeJpeg(jpeg).width, side);
}

}  // namespace
