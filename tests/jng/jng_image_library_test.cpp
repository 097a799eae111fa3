// The image library under the JNG loader: the pixel format table, bitmaps,
// the alpha merge and the quality mapping of the save options.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "ResourceLoader/Image/AlphaMerge.h"
#include "ResourceLoader/Image/JngSaveOptions.h"
#include "ResourceLoader/Image/PixelFormat.h"
#include "ResourceLoader/Image/TypedBitmap.h"
#include "jng_load_helpers.h"
#include "tracking_memory_manager.h"

namespace {

using ovk::PixelFormat;

// One expected table row: bit counts for padding, grey, alpha and the three colour fields, then
// channel count, a 0/1 float flag and the expected byte size.
struct FormatRow {
    PixelFormat code;
    int pad, gray, alpha, c1, c2, c3, channels, isFloat, bytesPerPixel;
};

TEST(PixelFormatTable, EveryRowAsDocumented) {
    // One- and two-channel colour formats fill `c3` first, then `c2`; the byte size is the total
    // of the bits over 8, such as Rgbx8's 8 padding plus 24 colour bits giving 4.
    const FormatRow rows[] = {
        {ovk::Rgba8, 0, 0, 8, 8, 8, 8, 4, 0, 4},     {ovk::Rgbx8, 8, 0, 0, 8, 8, 8, 4, 0, 4},
        {ovk::Rg16, 0, 0, 0, 0, 16, 16, 2, 0, 4},    {ovk::Rgba16, 0, 0, 16, 16, 16, 16, 4, 0, 8},
        {ovk::Alpha8, 0, 0, 8, 0, 0, 0, 1, 0, 1},    {ovk::Gray8, 0, 8, 0, 0, 0, 0, 1, 0, 1},
        {ovk::Gray16, 0, 16, 0, 0, 0, 0, 1, 0, 2},   {ovk::GrayAlpha8, 0, 8, 8, 0, 0, 0, 2, 0, 2},
        {ovk::R16F, 0, 0, 0, 0, 0, 16, 1, 1, 2},     {ovk::Rg16F, 0, 0, 0, 0, 16, 16, 2, 1, 4},
        {ovk::Rgba16F, 0, 0, 16, 16, 16, 16, 4, 1, 8}, {ovk::R32F, 0, 0, 0, 0, 0, 32, 1, 1, 4},
        {ovk::Rg32F, 0, 0, 0, 0, 32, 32, 2, 1, 8},   {ovk::Rgba32F, 0, 0, 32, 32, 32, 32, 4, 1, 16},
    };
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.code);
        const ovk::PixelFormatInfo& info = ovk::GetPixelFormatInfo(row.code);
        EXPECT_EQ(info.code, row.code);
        EXPECT_EQ(info.padBits, row.pad);
        EXPECT_EQ(info.grayBits, row.gray);
        EXPECT_EQ(info.alphaBits, row.alpha);
        EXPECT_EQ(info.c1Bits, row.c1);
        EXPECT_EQ(info.c2Bits, row.c2);
        EXPECT_EQ(info.c3Bits, row.c3);
        EXPECT_EQ(info.channels, row.channels);
        EXPECT_EQ(info.isFloat, row.isFloat);
        EXPECT_EQ(info.BytesPerPixel(), row.bytesPerPixel);
    }
}

TEST(PixelFormatTable, CodesOutsideTheTableGiveAllZeroRows) {
    // Negative and large codes still get a row back by reference, with every field zero.
    for (int32_t code : {14, 15, 1000, -1}) {
        const ovk::PixelFormatInfo& info = ovk::GetPixelFormatInfo(code);
        EXPECT_EQ(info.code, 0);
        EXPECT_EQ(info.TotalBits(), 0);
        EXPECT_EQ(info.channels, 0);
    }
}

TEST(TypedBitmap, ReplacingTheBitmapFreesTheOldOneWithItsPixels) {
    jngtest::TrackingMemoryManager memory;
    {
        ovk::TypedBitmap bitmap;
        // Three by two pixels at 4 bytes each are 24 bytes; the bitmap and its pixels are two live
        // blocks.
        bitmap.ResetBitmap(3, 2).AllocatePixels(24, 0x5A);
        EXPECT_EQ(memory.Live(), 2);
        // Resetting frees the old bitmap together with its pixels, leaving only the new bitmap
        // live.
        ovk::Bitmap& fresh = bitmap.ResetBitmap(5, 7);
        EXPECT_EQ(memory.Live(), 1);
        EXPECT_EQ(fresh.Width(), 5);
        EXPECT_EQ(fresh.Height(), 7);
        EXPECT_FALSE(fresh.HasPixels());
        const uint8_t* pixels = fresh.AllocatePixels(35, 0xFF);
        EXPECT_EQ(fresh.PixelBytes(), 35u);
        EXPECT_EQ(pixels[34], 0xFF);
        // A second allocation replaces the first pixel block, so the live count stays at 2.
        fresh.AllocatePixels(10, 0);
        EXPECT_EQ(memory.Live(), 2);
    }
    EXPECT_EQ(memory.Live(), 0);
}

struct MergeCase {
    const char* name;
    PixelFormat imageFormat;
    std::vector<uint8_t> image;  // two pixels
    PixelFormat alphaFormat;
    std::vector<uint8_t> alpha;  // two samples
    PixelFormat mergedFormat;
    std::vector<uint8_t> merged;
};

// Copies the samples in the machine's own byte order, the way a 16-bit bitmap holds them in
// memory.
std::vector<uint8_t> Sixteen(std::initializer_list<uint16_t> samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.begin(), bytes.size());
    return bytes;
}

TEST(AlphaMerge, EachImageFormatTakesTheAlphaAsDocumented) {
    // Rgbx8 keeps its padding byte first in each pixel; that byte is where the merged alpha lands.
    const std::vector<uint8_t> rgbx = {0xFF, 1, 2, 3, 0xFF, 4, 5, 6};
    // 8-bit alpha widens by 257: 200 becomes 0x0101 * 200 = 51400 and 255 becomes 0xFFFF.
    std::vector<uint8_t> rgba16Merged = Sixteen({0x0101 * 200, 11, 12, 13, 0xFFFF, 14, 15, 16});
    const MergeCase cases[] = {
        {"Rgbx8 with 8-bit alpha", ovk::Rgbx8, rgbx, ovk::Gray8, {200, 17}, ovk::Rgba8,
         {200, 1, 2, 3, 17, 4, 5, 6}},
        {"Rgbx8 with 16-bit alpha, divided by 257 and cut", ovk::Rgbx8, rgbx, ovk::Gray16,
         Sixteen({0xFFFF, 0x0100}), ovk::Rgba8, {255, 1, 2, 3, 0, 4, 5, 6}},
        {"Rgba16 with 8-bit alpha, times 257", ovk::Rgba16, Sixteen({0, 11, 12, 13, 0, 14, 15, 16}),
         ovk::Gray8, {200, 255}, ovk::Rgba16, rgba16Merged},
        {"Rgba16 with 16-bit alpha", ovk::Rgba16, Sixteen({0, 11, 12, 13, 0, 14, 15, 16}), ovk::Gray16,
         Sixteen({0x1234, 0x0101}), ovk::Rgba16, Sixteen({0x1234, 11, 12, 13, 0x0101, 14, 15, 16})},
        {"Gray8 becomes alpha, gray", ovk::Gray8, {90, 91}, ovk::Gray8, {7, 8}, ovk::GrayAlpha8,
         {7, 90, 8, 91}},
        {"Alpha8 with 16-bit alpha", ovk::Alpha8, {90, 91}, ovk::Gray16, Sixteen({0x0101, 0x0202}),
         ovk::GrayAlpha8, {1, 90, 2, 91}},
        {"GrayAlpha8 is left alone", ovk::GrayAlpha8, {1, 2, 3, 4}, ovk::Gray8, {9, 9}, ovk::GrayAlpha8,
         {1, 2, 3, 4}},
        {"Rg16 is left alone", ovk::Rg16, {1, 2, 3, 4, 5, 6, 7, 8}, ovk::Gray8, {9, 9}, ovk::Rg16,
         {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ovk::TypedBitmap image;
        ovk::TypedBitmap alpha;
        jngtest::FillBitmap(image, c.imageFormat, 2, 1, c.image);
        jngtest::FillBitmap(alpha, c.alphaFormat, 2, 1, c.alpha);
        // The merge works in place and may change the image's format, such as Gray8 becoming
        // GrayAlpha8.
        ovk::MergeAlpha(image, alpha);
        EXPECT_EQ(image.Format(), c.mergedFormat);
        const ovk::Bitmap& merged = *image.GetBitmap();
        EXPECT_EQ(std::vector<uint8_t>(merged.Pixels(), merged.Pixels() + merged.PixelBytes()), c.merged);
    }
}

TEST(QualityMapping, SliderPositionsGiveTheQualitiesOfTheFloatArithmetic) {
    // Positions where float arithmetic on the compression value yields a quality one below the
    // slider position.
    const std::set<int> oneLess = {1, 2, 3, 7, 8, 9, 14, 15, 20, 21, 27, 28, 34, 40, 46, 53, 54, 67};
    for (int position = 0; position <= 100; ++position) {
        SCOPED_TRACE(position);
        // The slider maps to compression as (100 − position) / 100, computed in float the way a
        // caller would.
        const float compression = static_cast<float>(100 - position) / 100.0f;
        const int expected = oneLess.count(position) ? position - 1 : position;
        EXPECT_EQ(ovk::JngSaveOptions::QualityFor(compression), expected);
    }
}

TEST(QualityMapping, DefaultsAndValuesOutsideTheRange) {
    const ovk::JngSaveOptions defaults;
    EXPECT_EQ(defaults.imageCompression, 0.25f);
    EXPECT_EQ(defaults.alphaCompression, 0.25f);
    EXPECT_FALSE(defaults.alphaAsJpeg);
    EXPECT_FALSE(defaults.HasText());
    EXPECT_EQ(ovk::JngSaveOptions::QualityFor(0.25f), 75);
    // Out-of-range values clamp: below 0 gives quality 100, above 1 gives 0, and NaN also gives 0.
    EXPECT_EQ(ovk::JngSaveOptions::QualityFor(-3.0f), 100);
    EXPECT_EQ(ovk::JngSaveOptions::QualityFor(7.0f), 0);
    EXPECT_EQ(ovk::JngSaveOptions::QualityFor(std::nanf("")), 0);
}

TEST(SaveOptionsText, EntriesInKeywordOrderEachEndedByZero) {
    ovk::JngSaveOptions options;
    options.text[ovk::JngSaveOptions::Software] = "plughost";
    options.text[ovk::JngSaveOptions::Title] = "Sea";
    options.text[ovk::JngSaveOptions::CreationTime] = "now";
    ASSERT_TRUE(options.HasText());
    const ovk::UArray<uint8_t> block = options.TextBlock();
    // Entries come out as Title, Creation Time, Software whatever the order they were set in; each
    // keyword is followed by a zero byte and then its value.
    const char kExpected[] = "Title\0Sea\0Creation Time\0now\0Software\0plughost";
    // `sizeof` counts the literal's closing zero, so the expected block ends with a zero after the
    // last value.
    const std::string expected(kExpected, sizeof kExpected);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.Data()), block.Num()), expected);
}

}  // namespace
