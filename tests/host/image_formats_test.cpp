// The host's PNG, PNM and PGX readers and writers: round trips, the 16-bit
// convention, remembered depths, and refusals of damaged files. libpng's
// simplified interface reads what we write, as an oracle independent of our reader.
#include <png.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image_io/image_files.h"

namespace {

using namespace plughost;

const Warn kIgnore = [](const std::string&) {};

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A document whose sample (plane, x, y) in the source's range is a fixed pattern.
Document patterned(uint32_t width, uint32_t height, ColourModel colour, int bits, std::size_t planes,
                   uint32_t maximum) {
    Document document(width, height, colour, bits, planes, maximum);
    for (std::size_t p = 0; p < planes; ++p) {
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                document.setSourceSample(p, x, y, static_cast<uint32_t>((x * 37 + y * 101 + p * 53) % (maximum + 1)));
            }
        }
    }
    return document;
}

void expectSameSource(const Document& a, const Document& b) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    ASSERT_EQ(a.planeCount(), b.planeCount());
    ASSERT_EQ(a.sourceMaximum(), b.sourceMaximum());
    for (std::size_t p = 0; p < a.planeCount(); ++p) {
        for (uint32_t y = 0; y < a.height(); ++y) {
            for (uint32_t x = 0; x < a.width(); ++x) {
                ASSERT_EQ(a.sourceSample(p, x, y), b.sourceSample(p, x, y)) << p << " " << x << " " << y;
            }
        }
    }
}

TEST(Document16, SourcesUpTo15BitsSurviveTheMappingExactly) {
    for (uint32_t maximum : {511u, 1023u, 4095u, 32767u, 1000u}) {
        for (uint32_t value = 0; value <= maximum; ++value) {
            uint32_t stored = toDocument16(value, maximum);
            ASSERT_LE(stored, kDocument16Maximum);
            ASSERT_EQ(fromDocument16(stored, maximum), value) << maximum;
        }
    }
    EXPECT_EQ(toDocument16(65535, 65535), kDocument16Maximum);
    EXPECT_EQ(toDocument16(4095, 4095), kDocument16Maximum);
    EXPECT_EQ(toDocument16(5000, 4095), kDocument16Maximum);
}

TEST(Pnm, RoundTripsKeepTheSourceMaximum) {
    struct Case {
        ColourModel colour;
        int bits;
        uint32_t maximum;
    } cases[] = {{ColourModel::Grey, 8, 255}, {ColourModel::Rgb, 8, 255}, {ColourModel::Grey, 8, 15},
                 {ColourModel::Grey, 16, 4095}, {ColourModel::Rgb, 16, 65535}, {ColourModel::Rgb, 16, 1000}};
    for (const Case& c : cases) {
        Document document = patterned(7, 5, c.colour, c.bits, c.colour == ColourModel::Rgb ? 3 : 1, c.maximum);
        std::vector<uint8_t> file = writePnm(document, kIgnore);
        std::string header(file.begin(), file.begin() + 2);
        EXPECT_EQ(header, c.colour == ColourModel::Rgb ? "P6" : "P5");
        Document back = readPnm(file);
        expectSameSource(document, back);
    }
}

TEST(Pnm, HeadersWithCommentsAndBigEndianSamples) {
    std::vector<uint8_t> file = bytesOf("P5 # a comment\n2 # width\n1\n4095\n");
    file.insert(file.end(), {0x0F, 0xFF, 0x00, 0x07});
    Document document = readPnm(file);
    EXPECT_EQ(document.bitsPerSample(), 16);
    EXPECT_EQ(document.sourceMaximum(), 4095u);
    EXPECT_EQ(document.sourceSample(0, 0, 0), 4095u);
    EXPECT_EQ(document.sample(0, 0, 0), kDocument16Maximum);
    EXPECT_EQ(document.sourceSample(0, 1, 0), 7u);
}

TEST(Pnm, DamagedFilesAreRefused) {
    const char* damaged[] = {
        "P4\n1 1\n1\n\x01", "P5\n", "P5\n2 2\n255\n\x01\x02\x03", "P5\n0 2\n255\n", "P5\n1 1\n0\n\x00",
        "P5\n1 1\n65536\n\x00\x00", "P5\n1 1\n255", "P5\n99999999999 1\n255\n", "P6\n1 1\n255\n\x01\x02",
        "P5\n1 1\n10\n\x0B",
    };
    for (const char* text : damaged) {
        EXPECT_THROW(readPnm(bytesOf(text)), ImageFormatError) << text;
    }
}

TEST(Pnm, ExtraPlanesAreDroppedWithAWarning) {
    std::vector<std::string> warnings;
    writePnm(patterned(2, 2, ColourModel::Rgb, 8, 5, 255), [&](const std::string& text) { warnings.push_back(text); });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("2 dropped"), std::string::npos);
}

TEST(Pgx, PlanesRoundTripAtTheirDepth) {
    for (uint32_t maximum : {255u, 15u, 4095u, 65535u}) {
        Document document = patterned(9, 4, ColourModel::Grey, maximum > 255 ? 16 : 8, 1, maximum);
        std::vector<uint8_t> file = writePgxPlane(document, 0);
        Document back = readPgx(file);
        expectSameSource(document, back);
    }
}

TEST(Pgx, HeaderVariantsSignsAndByteOrders) {
    struct Case {
        std::string header;
        std::vector<uint8_t> samples;
        uint32_t maximum;
        std::vector<uint32_t> values;
    } cases[] = {
        {"PG ML + 8 2 1\n", {0, 255}, 255, {0, 255}},
        {"PG ML +8 2 1\n", {3, 4}, 255, {3, 4}},
        {"PG LM 12 2 1\n", {0xFF, 0x0F, 0x01, 0x00}, 4095, {4095, 1}},
        {"PG ML - 8 3 1\n", {0x80, 0x00, 0x7F}, 255, {0, 128, 255}},
        {"PG ML -12 2 1\n", {0xF8, 0x00, 0x07, 0xFF}, 4095, {0, 4095}},
        {"PG ML + 1 2 1\r\n", {0, 1}, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = bytesOf(c.header);
        file.insert(file.end(), c.samples.begin(), c.samples.end());
        Document document = readPgx(file);
        EXPECT_EQ(document.sourceMaximum(), c.maximum) << c.header;
        for (std::size_t x = 0; x < c.values.size(); ++x) {
            EXPECT_EQ(document.sourceSample(0, static_cast<uint32_t>(x), 0), c.values[x]) << c.header;
        }
    }
}

TEST(Pgx, DamagedFilesAreRefused) {
    const char* damaged[] = {"PX ML + 8 1 1\n\x01", "PG XY + 8 1 1\n\x01", "PG ML + 17 1 1\n\x01\x01\x01\x01",
                             "PG ML + 0 1 1\n\x01", "PG ML + 8 0 1\n", "PG ML + 8 2 2\n\x01\x02\x03",
                             "PG ML + 8 1 1", "PG ML + 4 1 1\n\x10", "PG ML + 12 1 1\n\x10\x00"};
    for (const char* text : damaged) {
        EXPECT_THROW(readPgx(bytesOf(text)), ImageFormatError) << text;
    }
}

// libpng's simplified reader: the image as 8-bit or 16-bit linear samples.
std::vector<uint8_t> readWithLibpng(const std::vector<uint8_t>& file, png_uint_32 format, png_image* image) {
    *image = png_image{};
    image->version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(image, file.data(), file.size())) << image->message;
    image->format = format;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(*image));
    EXPECT_TRUE(png_image_finish_read(image, nullptr, pixels.data(), 0, nullptr)) << image->message;
    return pixels;
}

TEST(Png, EightBitDocumentsAsLibpngReadsThem) {
    Document document = patterned(6, 3, ColourModel::Rgb, 8, 4, 255);
    png_image image;
    std::vector<uint8_t> pixels = readWithLibpng(writePng(document, kIgnore), PNG_FORMAT_RGBA, &image);
    ASSERT_EQ(image.width, 6u);
    ASSERT_EQ(image.height, 3u);
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 6; ++x) {
            for (std::size_t c = 0; c < 4; ++c) {
                ASSERT_EQ(pixels[(y * 6 + x) * 4 + c], document.sample(c, x, y));
            }
        }
    }
    expectSameSource(document, readPng(writePng(document, kIgnore)));
}

TEST(Png, TwelveBitSourcesAreScaledTo16BitsAndMarkedWithSbit) {
    Document document = patterned(5, 2, ColourModel::Grey, 16, 1, 4095);
    std::vector<uint8_t> file = writePng(document, kIgnore);
    // The sBIT chunk says 12 significant bits.
    std::string text(file.begin(), file.end());
    std::size_t sbit = text.find("sBIT");
    ASSERT_NE(sbit, std::string::npos);
    EXPECT_EQ(file[sbit + 4], 12);
    Document back = readPng(file);
    EXPECT_EQ(back.sourceMaximum(), 4095u);
    expectSameSource(document, back);
    // A 16-bit PNG sample is the 12-bit value scaled to 0..65535 (libpng takes
    // 16-bit files without gAMA as linear and hands their samples over unchanged).
    png_image image;
    std::vector<uint8_t> raw = readWithLibpng(file, PNG_FORMAT_GRAY | PNG_FORMAT_FLAG_LINEAR, &image);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 5; ++x) {
            uint16_t sample;
            std::memcpy(&sample, raw.data() + 2 * (y * 5 + x), 2);
            uint32_t value = document.sourceSample(0, x, y);
            EXPECT_EQ(sample, (value * 65535 + 2047) / 4095) << x << " " << y;
        }
    }
}

TEST(Png, GreyWithAlphaKeepsOneExtraPlaneAndDropsTheRest) {
    std::vector<std::string> warnings;
    Document document = patterned(4, 4, ColourModel::Grey, 8, 3, 255);
    Document back = readPng(writePng(document, [&](const std::string& text) { warnings.push_back(text); }));
    EXPECT_EQ(back.planeCount(), 2u);
    EXPECT_EQ(warnings.size(), 1u);
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(back.sample(1, x, 2), document.sample(1, x, 2));
}

TEST(Png, DamagedFilesAreRefused) {
    std::vector<uint8_t> good = writePng(patterned(16, 16, ColourModel::Rgb, 8, 3, 255), kIgnore);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::vector<uint8_t> corrupted = good;
    corrupted[40] ^= 0xFF;
    std::vector<uint8_t> notPng = bytesOf("GIF89a....");
    // A header claiming 65536 x 65536 pixels in a file of a few dozen bytes.
    std::vector<uint8_t> huge = good;
    huge[16] = 0x00; huge[17] = 0x01; huge[18] = 0x00; huge[19] = 0x00;
    huge[20] = 0x00; huge[21] = 0x01; huge[22] = 0x00; huge[23] = 0x00;
    for (const auto* file : {&truncated, &corrupted, &notPng, &huge}) {
        EXPECT_THROW(readPng(*file), ImageFormatError);
    }
}

}  // namespace
