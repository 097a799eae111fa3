// The readers: hand-made PNM and PGX files of every header form, damaged
// files of each format, and PNG files of every colour type and low depth
// read as libpng's simplified interface reads them.
#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "imagefiles/image_files.h"
#include "scratch_folder.h"

namespace {

using namespace imagefiles;
using imagefilestest::bytesOf;
using imagefilestest::ScratchFolder;

// Reads PNM, PGX and PNG files, both valid and damaged, through the imagefiles readers. Each
// opener takes a ByteSource over memory and returns an ImageReader whose shape() gives the size,
// channel count, maximum and sign, and readRow then gives the interleaved samples of the next row.
// PNG files at low depths are written here with libpng's classic interface and read back both by
// the reader and by libpng's simplified interface, and the two results must match sample for
// sample. openImageReader picks the reader from the file's extension.
std::vector<uint32_t> allRows(ImageReader& reader) {
    // Sized samplesPerRow * height, with readRow called once per row in order, each filling the
    // slice at y * samplesPerRow.
    std::vector<uint32_t> samples(static_cast<std::size_t>(reader.shape().samplesPerRow() * reader.shape().height));
    for (uint32_t y = 0; y < reader.shape().height; ++y) {
        reader.readRow(samples.data() + y * reader.shape().samplesPerRow());
    }
    return samples;
}

using Opener = std::unique_ptr<ImageReader> (*)(ByteSource);

// Opens and reads every row, so that damage anywhere in the file shows.
void readWhole(Opener open, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<ImageReader> reader = open(ByteSource::fromMemory(bytes.data(), bytes.size(), "damaged"));
    // The samples are discarded; only whether an ImageFileError is thrown at open or during any
    // row matters.
    allRows(*reader);
}

TEST(PnmReader, HeadersWithCommentsAndBigEndianSamples) {
    // Comments may follow any header token, and a maxval above 255 takes two bytes per sample,
    // most significant first: 0x0F, 0xFF is 4095 and 0x00, 0x07 is 7.
    std::vector<uint8_t> file = bytesOf("P5 # a comment\n2 # width\n1\n4095\n");
    file.insert(file.end(), {0x0F, 0xFF, 0x00, 0x07});
    std::unique_ptr<ImageReader> reader = openPnmReader(ByteSource::fromMemory(file.data(), file.size(), "x.pgm"));
    EXPECT_EQ(reader->shape().maximum, 4095u);
    EXPECT_EQ(reader->shape().channels, 1u);
    EXPECT_EQ(allRows(*reader), (std::vector<uint32_t>{4095, 7}));
}

TEST(PnmReader, DamagedFilesAreRefused) {
    // Among them: too few data bytes (3 for a 2 by 2 image), a zero width, maxvals 0 and 65536
    // outside 1 to 65535, sample 11 above maxval 10, and sizes far larger than the bytes present.
    const char* damaged[] = {
        "P4\n1 1\n1\n\x01", "P5\n", "P5\n2 2\n255\n\x01\x02\x03", "P5\n0 2\n255\n", "P5\n1 1\n0\n\x00",
        "P5\n1 1\n65536\n\x00\x00", "P5\n1 1\n255", "P5\n99999999999 1\n255\n", "P6\n1 1\n255\n\x01\x02",
        "P5\n1 1\n10\n\x0B",
        // A header claiming 4 x 10^9 by 10^9 samples in a file of a few bytes.
        "P6\n4000000000 1000000000\n65535\n\x01\x02",
    };
    for (const char* text : damaged) {
        EXPECT_THROW(readWhole(openPnmReader, bytesOf(text)), ImageFileError) << text;
    }
}

struct PgxCase {
    std::string header;
    std::vector<uint8_t> samples;
    uint32_t maximum;
    bool isSigned;
    std::vector<uint32_t> values;
};

TEST(PgxReader, HeaderVariantsSignsDepthsAndByteOrders) {
    // ML stores the most significant byte first and LM the least: LM at 12 bits turns 0xFF, 0x0F
    // into 4095. The sign may stand apart from the depth or touch it, CR LF ends a header as LF
    // does, depths above 16 take four bytes, and signed values come back sign-extended, so 0x80 at
    // 8 bits is -128 as a uint32_t.
    PgxCase cases[] = {
        {"PG ML + 8 2 1\n", {0, 255}, 255, false, {0, 255}},
        {"PG ML +8 2 1\n", {3, 4}, 255, false, {3, 4}},
        {"PG LM 12 2 1\n", {0xFF, 0x0F, 0x01, 0x00}, 4095, false, {4095, 1}},
        {"PG ML - 8 3 1\n", {0x80, 0x00, 0x7F}, 255, true, {static_cast<uint32_t>(-128), 0, 127}},
        {"PG ML -12 2 1\n", {0xF8, 0x00, 0x07, 0xFF}, 4095, true, {static_cast<uint32_t>(-2048), 2047}},
        {"PG ML + 1 2 1\r\n", {0, 1}, 1, false, {0, 1}},
        {"PG LM + 20 1 1\n", {0xFF, 0xFF, 0x0F, 0x00}, 0xFFFFF, false, {0xFFFFF}},
        {"PG ML - 28 1 1\n", {0xF8, 0x00, 0x00, 0x00}, 0xFFFFFFF, true, {static_cast<uint32_t>(-(1 << 27))}},
        {"PG ML + 32 1 1\n", {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF, false, {0xFFFFFFFF}},
    };
    for (const PgxCase& c : cases) {
        std::vector<uint8_t> file = bytesOf(c.header);
        file.insert(file.end(), c.samples.begin(), c.samples.end());
        std::unique_ptr<ImageReader> reader = openPgxReader(ByteSource::fromMemory(file.data(), file.size(), "x.pgx"));
        EXPECT_EQ(reader->shape().maximum, c.maximum) << c.header;
        EXPECT_EQ(reader->shape().isSigned, c.isSigned) << c.header;
        EXPECT_EQ(allRows(*reader), c.values) << c.header;
    }
}

TEST(PgxReader, DamagedFilesAreRefused) {
    // Each is refused: a wrong signature or byte-order tag, depths the reader rejects, a zero
    // width, missing data or a missing newline, values beyond the depth (16 at 4 bits, 4096 at 12
    // bits, 8 for signed 4 bits) and a size the file can't hold.
    const char* damaged[] = {"PX ML + 8 1 1\n\x01", "PG XY + 8 1 1\n\x01", "PG ML + 17 1 1\n\x01\x01\x01\x01",
                             "PG ML + 0 1 1\n\x01", "PG ML + 8 0 1\n", "PG ML + 8 2 2\n\x01\x02\x03",
                             "PG ML + 8 1 1", "PG ML + 4 1 1\n\x10", "PG ML + 12 1 1\n\x10\x00",
                             "PG ML + 33 1 1\n\x00\x00\x00\x00", "PG ML - 4 1 1\n\x08",
                             "PG ML + 16 4000000000 4000000000\n\x00\x00"};
    for (const char* text : damaged) {
        EXPECT_THROW(readWhole(openPgxReader, bytesOf(text)), ImageFileError) << text;
    }
}

// A PNG written with libpng's own interface: `values` are the stored
// samples (palette indices for palette images), `palette` and `transparency`
// the PLTE and tRNS entries when there are any.
struct PngSource {
    const char* name;
    int colourType;
    int bitDepth;
    bool interlaced;
    bool transparency;
};

// Collects the encoded bytes in a vector through a write callback, and on a libpng error reports a
// test failure and returns an empty vector. Each pixel is (x + 3y) mod 2^depth, packed most
// significant bit first: at depth 2, pixel x 5 starts at bit 10, byte 1, shifted 8 - 2 - 2 = 4.
std::vector<uint8_t> writeLowDepthPng(const PngSource& source, png_uint_32 width, png_uint_32 height) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng refused to write " << source.name;
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t size) {
            auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, source.bitDepth, source.colourType,
                 source.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    int levels = 1 << source.bitDepth;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    // Palette images get one entry per possible index, with an alpha for each entry when
    // transparency is asked for; grey images instead mark grey value 1 as transparent.
    if (source.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < levels; ++i) {
            // The arithmetic only makes the entries differ, and casting to png_byte wraps it:
            // index 15 gives 555, stored as 43.
            palette.push_back(png_color{static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11),
                                        static_cast<png_byte>(i * 91)});
            alphas.push_back(static_cast<png_byte>(255 - i * 13));
        }
        png_set_PLTE(png, info, palette.data(), levels);
        if (source.transparency) png_set_tRNS(png, info, alphas.data(), levels, nullptr);
    } else if (source.transparency) {
        png_color_16 transparent{};
        transparent.gray = 1;
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    png_write_info(png, info);
    std::vector<uint8_t> rowBytes(png_get_rowbytes(png, info));
    // Gives 7 passes with Adam7 and 1 without; each pass is given every full row, and libpng picks
    // out the pixels that pass needs.
    int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            std::fill(rowBytes.begin(), rowBytes.end(), 0);
            for (png_uint_32 x = 0; x < width; ++x) {
                uint32_t value = (x + 3 * y) % static_cast<uint32_t>(levels);
                uint32_t bit = x * static_cast<uint32_t>(source.bitDepth);
                rowBytes[bit / 8] |= static_cast<uint8_t>(value << (8 - source.bitDepth - bit % 8));
            }
            png_write_row(png, rowBytes.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

class LowDepthPng : public ::testing::TestWithParam<PngSource> {};

// The reader must expand every low depth and palette to 8 bits (maximum 255), and its channel
// count picks the simplified format: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA, so for example a
// palette with transparency must come back as RGBA.
TEST_P(LowDepthPng, ReadsAsLibpngsSimplifiedInterfaceDoes) {
    const PngSource& source = GetParam();
    std::vector<uint8_t> file = writeLowDepthPng(source, 13, 7);
    std::unique_ptr<ImageReader> reader = openPngReader(ByteSource::fromMemory(file.data(), file.size(), "low.png"));
    const ImageShape& shape = reader->shape();
    EXPECT_EQ(shape.maximum, 255u);
    std::vector<uint32_t> ours = allRows(*reader);

    static const png_uint_32 kFormats[] = {PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA};
    ASSERT_GE(shape.channels, 1u);
    ASSERT_LE(shape.channels, 4u);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
    image.format = kFormats[shape.channels - 1];
    std::vector<uint8_t> theirs(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, theirs.data(), 0, nullptr)) << image.message;
    ASSERT_EQ(ours.size(), theirs.size());
    // Each 8-bit value from libpng is compared with the reader's 32-bit sample at the same
    // position.
    for (std::size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], theirs[i]) << "sample " << i;
}

const PngSource kLowDepthSources[] = {
    {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
    {"grey2", PNG_COLOR_TYPE_GRAY, 2, false, false},
    {"grey4", PNG_COLOR_TYPE_GRAY, 4, false, false},
    {"grey2_interlaced", PNG_COLOR_TYPE_GRAY, 2, true, false},
    {"grey1_transparent", PNG_COLOR_TYPE_GRAY, 1, false, true},
    {"grey4_transparent", PNG_COLOR_TYPE_GRAY, 4, false, true},
    {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
    {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
    {"palette4", PNG_COLOR_TYPE_PALETTE, 4, true, false},
    {"palette4_transparent", PNG_COLOR_TYPE_PALETTE, 4, false, true},
};

// Each instance is named by the source's name field, so failures read as, for example,
// EveryLowDepth/LowDepthPng.ReadsAsLibpngsSimplifiedInterfaceDoes/palette4.
INSTANTIATE_TEST_SUITE_P(EveryLowDepth, LowDepthPng, ::testing::ValuesIn(kLowDepthSources),
                         [](const ::testing::TestParamInfo<PngSource>& info) { return std::string(info.param.name); });

TEST(PngReader, DamagedFilesAreRefusedByName) {
    // Made big enough (300 by 200) that cutting the file in half or flipping a middle byte lands
    // in the image data.
    std::vector<uint8_t> good = writeLowDepthPng({"grey4", PNG_COLOR_TYPE_GRAY, 4, false, false}, 300, 200);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::vector<uint8_t> corrupted = good;
    corrupted[good.size() / 2] ^= 0xFF;
    std::vector<uint8_t> notPng = bytesOf("GIF89a....");
    // A header claiming 65536 x 65536 pixels in a file of a few hundred bytes.
    std::vector<uint8_t> huge = good;
    // Bytes 16 to 23 are the IHDR width and height, each stored big-endian after the 8-byte
    // signature, chunk length and type; 00 01 00 00 is 65536.
    huge[16] = 0x00; huge[17] = 0x01; huge[18] = 0x00; huge[19] = 0x00;
    huge[20] = 0x00; huge[21] = 0x01; huge[22] = 0x00; huge[23] = 0x00;
    for (const auto* file : {&truncated, &corrupted, &notPng, &huge}) {
        try {
            readWhole(openPngReader, *file);
            ADD_FAILURE() << "a damaged PNG was read";
        } catch (const ImageFileError& error) {
            // Every kind of damage must produce a message that begins with "damaged: ", and a read
            // that succeeds is itself a failure.
            EXPECT_EQ(std::string(error.what()).rfind("damaged: ", 0), 0u) << error.what();
        }
    }
}

TEST(ImageFiles, ReadersAreChosenByExtensionAndNameTheFile) {
    ScratchFolder scratch;
    scratch.write("grey.PGM", bytesOf("P5\n1 1\n255\n\x07"));
    scratch.write("fake.png", bytesOf("P5\n1 1\n255\n\x07"));
    // The extension is matched whatever its case, since .PGM opens as PNM.
    EXPECT_EQ(allRows(*openImageReader(scratch.file("grey.PGM"))), std::vector<uint32_t>{7});
    try {
        openImageReader(scratch.file("fake.png"));
        ADD_FAILURE() << "a PNM file was read as PNG";
    } catch (const ImageFileError& error) {
        // The reader comes from the extension, not the content, so PNM bytes named .png fail with
        // the path followed by ": not a PNG file".
        EXPECT_EQ(std::string(error.what()), scratch.file("fake.png") + ": not a PNG file");
    }
    try {
        openImageReader(scratch.file("missing.pgx"));
        ADD_FAILURE() << "a missing file was opened";
    } catch (const ImageFileError& error) {
        // A file that can't be opened reports the system's error text.
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos) << error.what();
    }
    // An extension that no reader handles throws as well.
    EXPECT_THROW(openImageReader(scratch.file("grey.bmp")), ImageFileError);
}

}  // namespace
