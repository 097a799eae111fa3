// jp2codec encode end to end: every input kind coded losslessly comes back
// exactly from OpenJPEG's decoder; lossy targets are kept; every option
// reaches the codestream; failures and interrupts leave nothing behind.
#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>

#include "conformance_cases.h"
#include "image_planes.h"
#include "jp2codec_fixture.h"
#include "sample_images.h"

using namespace testsupport;
using jp2codectest::Jp2codecTool;

namespace {

// Fills width*height samples spread over the whole range of the precision: unsigned runs from 0 to
// 2^p−1, signed from −2^(p−1) to 2^(p−1)−1 (precision 12 signed gives −2048..2047). The same seed
// always gives the same plane, so every case is reproducible.
Plane randomPlane(uint32_t width, uint32_t height, uint32_t precision, bool isSigned, uint32_t seed) {
    Plane plane{width, height, precision, isSigned, {}};
    std::mt19937_64 random(seed);
    // For a signed 20-bit plane this is −(1<<19) = −524288, and the span below is 2^20, so samples
    // end at 524287.
    int64_t lowest = isSigned ? -(int64_t{1} << (precision - 1)) : 0;
    uint64_t span = uint64_t{1} << precision;
    for (uint32_t i = 0; i < width * height; ++i)
        plane.samples.push_back(static_cast<int32_t>(lowest + static_cast<int64_t>(random() % span)));
    return plane;
}

// PGX of any depth, in either byte order.
void writePgxFile(const std::string& path, const Plane& plane, bool mostSignificantFirst) {
    std::ofstream file(path, std::ios::binary);
    // The header reads, for example, "PG ML +8 37 29": byte order, sign, depth, width and height,
    // followed by raw samples.
    file << "PG " << (mostSignificantFirst ? "ML" : "LM") << ' ' << (plane.isSigned ? '-' : '+') << plane.precision
         << ' ' << plane.width << ' ' << plane.height << '\n';
    // Bytes per sample: up to 8 bits take 1, up to 16 take 2, and anything wider takes 4, so the
    // 20- and 28-bit cases use four bytes.
    uint32_t bytes = plane.precision <= 8 ? 1 : plane.precision <= 16 ? 2 : 4;
    for (int32_t sample : plane.samples) {
        // Casting to unsigned writes negatives as two's complement, and only the low `bytes` bytes
        // are put, so −5 at 12 bits becomes 0xFF 0xFB.
        auto value = static_cast<uint32_t>(sample);
        for (uint32_t b = 0; b < bytes; ++b) {
            // With 2 bytes and most significant first, b=0 shifts by 8 and b=1 by 0; least
            // significant first reverses this.
            uint32_t shift = 8 * (mostSignificantFirst ? bytes - 1 - b : b);
            file.put(static_cast<char>(value >> shift));
        }
    }
}

// A PNG of 1 to 4 channels (grey, grey and alpha, RGB, RGBA) at 8 or 16 bits, by libpng.
void writePngFile(const std::string& path, const std::vector<Plane>& planes, int bitDepth, bool interlaced) {
    // Indexed by channel count minus one: 1 is grey, 2 is grey with alpha, 3 is RGB and 4 is RGBA.
    static const int kColourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                       PNG_COLOR_TYPE_RGB_ALPHA};
    FILE* file = std::fopen(path.c_str(), "wb");
    // An ASSERT in a void helper only returns from this function, so callers keep running after a
    // failure here.
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    const Plane& first = planes.front();
    // The size comes from the first plane, and every plane is indexed with that width, so all
    // planes must share one size.
    png_set_IHDR(png, info, first.width, first.height, bitDepth, kColourTypes[planes.size() - 1],
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    size_t bytes = bitDepth / 8;
    // One buffer per image row, with the channels of each pixel interleaved.
    std::vector<std::vector<png_byte>> rows(first.height, std::vector<png_byte>(first.width * planes.size() * bytes));
    std::vector<png_bytep> pointers;
    for (uint32_t y = 0; y < first.height; ++y) {
        for (uint32_t x = 0; x < first.width; ++x) {
            for (size_t c = 0; c < planes.size(); ++c) {
                auto value = static_cast<uint32_t>(planes[c].samples[y * first.width + x]);
                // The offset is (x*channels + c)*bytes; for 16-bit RGB at x=2, c=1 this gives
                // (2*3+1)*2 = 14.
                png_byte* at = &rows[y][(x * planes.size() + c) * bytes];
                // PNG keeps 16-bit samples high byte first, so the high byte goes before the low
                // one.
                if (bytes == 2) *at++ = static_cast<png_byte>(value >> 8);
                *at = static_cast<png_byte>(value);
            }
        }
        // The row buffers never move once `rows` is built, so these pointers stay valid through
        // png_write_image.
        pointers.push_back(rows[y].data());
    }
    // libpng takes whole rows and makes the Adam7 passes itself when interlacing was set in the
    // header.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Channel c is seeded with seed+c, so the channels differ from one another; all of them are
// unsigned.
std::vector<Plane> randomPlanes(size_t count, uint32_t width, uint32_t height, uint32_t precision, uint32_t seed) {
    std::vector<Plane> planes;
    for (size_t c = 0; c < count; ++c)
        planes.push_back(randomPlane(width, height, precision, false, seed + static_cast<uint32_t>(c)));
    return planes;
}

// Writes the input files into the folder; returns the planes they hold, and
// the input arguments in `inputs`.
using InputMaker = std::function<std::vector<Plane>(const std::string& folder, std::string* inputs)>;

// One row of the lossless table: the name gives the test its name, and `make` writes the files
// when the test runs.
struct InputCase {
    const char* name;
    InputMaker make;
};

// gtest calls this to print a parameter, so failures show the case name instead of raw bytes.
void PrintTo(const InputCase& c, std::ostream* out) {
    *out << c.name;
}

// A 37x29 noise image at the given depth, 12 bits included, saved as .ppm for three channels and
// .pgm otherwise.
InputMaker pnm(size_t channels, uint32_t precision) {
    return [=](const std::string& folder, std::string* inputs) {
        std::vector<Plane> planes = randomPlanes(channels, 37, 29, precision, 11);
        *inputs = folder + (channels == 3 ? "/in.ppm" : "/in.pgm");
        writePnm(*inputs, planes);
        return planes;
    };
}

// A 41x23 image whose sample precision equals the PNG bit depth, so the encoder must keep 8 or 16
// bits.
InputMaker png(size_t channels, int bitDepth, bool interlaced) {
    return [=](const std::string& folder, std::string* inputs) {
        std::vector<Plane> planes = randomPlanes(channels, 41, 23, static_cast<uint32_t>(bitDepth), 21);
        *inputs = folder + "/in.png";
        writePngFile(*inputs, planes, bitDepth, interlaced);
        return planes;
    };
}

// In numbered mode only in_0.pgx is passed as input, and the lossless check still expects every
// plane back, so the encoder has to find in_1, in_2 and so on by itself. Otherwise each file
// (parta, partb…) is passed as a separate argument.
InputMaker pgx(std::vector<Plane> planes, bool numbered, bool mostSignificantFirst) {
    return [=](const std::string& folder, std::string* inputs) {
        inputs->clear();
        for (size_t c = 0; c < planes.size(); ++c) {
            std::string path = folder + (numbered ? "/in_" + std::to_string(c) : "/part" + std::string(1, 'a' + c)) + ".pgx";
            writePgxFile(path, planes[c], mostSignificantFirst);
            if (numbered && c > 0) continue;
            *inputs += (inputs->empty() ? "" : " ") + path;
        }
        return planes;
    };
}

// The pgx planes are made when this table is initialised, but no file is written until a test
// calls `make` with its own folder.
const InputCase kInputCases[] = {
    {"Pgm8", pnm(1, 8)},
    {"Pgm12", pnm(1, 12)},
    {"Pgm16", pnm(1, 16)},
    {"Ppm8", pnm(3, 8)},
    {"Ppm16", pnm(3, 16)},
    {"PngGrey8", png(1, 8, false)},
    {"PngGreyAlpha8", png(2, 8, false)},
    {"PngRgb8", png(3, 8, false)},
    {"PngRgba8", png(4, 8, false)},
    {"PngGrey16", png(1, 16, false)},
    {"PngRgba16", png(4, 16, false)},
    {"PngRgbInterlaced", png(3, 8, true)},
    {"Pgx1Bit", pgx({randomPlane(33, 17, 1, false, 1)}, true, true)},
    {"Pgx12BitSignedLeastFirst", pgx({randomPlane(33, 17, 12, true, 2)}, true, false)},
    {"Pgx20BitSigned", pgx({randomPlane(19, 13, 20, true, 3)}, true, true)},
    {"Pgx28Bit", pgx({randomPlane(19, 13, 28, false, 4)}, true, true)},
    {"PgxNumberedComponents",
     pgx({randomPlane(30, 20, 8, false, 5), randomPlane(30, 20, 8, false, 6), randomPlane(30, 20, 8, false, 7)}, true,
         true)},
    {"PgxSeveralInputsOfDifferentDepths",
     pgx({randomPlane(30, 20, 10, false, 8), randomPlane(30, 20, 6, true, 9)}, false, true)},
    // Not sampled 1, 2, 2: OpenJPEG's decoder takes three such components for
    // YCbCr 4:2:0 and hands them back as RGB.
    {"PgxSubsampledComponents",
     pgx({randomPlane(40, 30, 8, false, 10), randomPlane(20, 15, 8, false, 11), randomPlane(40, 15, 8, false, 12)},
         true, true)},
};

class EncodeTest : public Jp2codecTool {
protected:
    // OpenJPEG's decoding of `file`, one plane per component.
    std::vector<Plane> peerDecode(const std::string& file) {
        int status;
        // Given the name peer.pgx, opj_decompress writes one file per component, peer_0.pgx,
        // peer_1.pgx and so on, which the loop below collects.
        std::string text = runCommand("opj_decompress -i " + file + " -o " + out("peer.pgx") + " 2>&1", &status);
        EXPECT_EQ(status, 0) << text;
        std::vector<Plane> planes;
        // The loop stops at the first missing index. Each file is removed after reading, so a
        // later decode in the same test cannot pick up leftover components from an earlier one.
        for (size_t c = 0; std::filesystem::exists(out("peer_" + std::to_string(c) + ".pgx")); ++c) {
            std::string path = out("peer_" + std::to_string(c) + ".pgx");
            planes.push_back(readReferenceImage(path).front());
            std::filesystem::remove(path);
        }
        return planes;
    }
};

// Compares geometry, precision, signedness and every sample. The ASSERT on the count returns
// early, so indexing `decoded` by c never runs past its end.
void expectSameSamples(const std::vector<Plane>& decoded, const std::vector<Plane>& source) {
    ASSERT_EQ(decoded.size(), source.size());
    for (size_t c = 0; c < source.size(); ++c) {
        SCOPED_TRACE("component " + std::to_string(c));
        EXPECT_EQ(decoded[c].width, source[c].width);
        EXPECT_EQ(decoded[c].height, source[c].height);
        EXPECT_EQ(decoded[c].precision, source[c].precision);
        EXPECT_EQ(decoded[c].isSigned, source[c].isSigned);
        EXPECT_EQ(decoded[c].samples, source[c].samples);
    }
}

class EncodeInput : public EncodeTest, public ::testing::WithParamInterface<InputCase> {};

// Each input kind is encoded both as a raw codestream and as JP2. A successful encode must print
// nothing, and OpenJPEG must return exactly the source planes.
TEST_P(EncodeInput, LosslessComesBackExactlyThroughOpenJpeg) {
    std::string inputs;
    std::vector<Plane> planes = GetParam().make(folder_.string(), &inputs);
    for (const char* name : {"out.j2k", "out.jp2"}) {
        SCOPED_TRACE(name);
        std::string output;
        // `inputs` may hold several space-separated paths, as in the pgx cases with separate
        // inputs.
        ASSERT_EQ(run("encode " + inputs + " " + out(name), &output), 0) << output;
        EXPECT_EQ(output, "");
        expectSameSamples(peerDecode(out(name)), planes);
    }
}

// Test names come from the case names, so these must stay letters and digits only.
INSTANTIATE_TEST_SUITE_P(Table, EncodeInput, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST_F(EncodeTest, OutputKindFollowsTheExtension) {
    writePnm(out("in.pgm"), {randomPlane(16, 16, 8, false, 1)});
    // Files named .j2k, .j2c and .jpc are expected to start with these bytes, and .jp2 with the
    // longer sequence below.
    const std::vector<uint8_t> codestream{0xFF, 0x4F, 0xFF, 0x51};
    const std::vector<uint8_t> jp2{0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    for (const char* name : {"a.j2k", "a.j2c", "a.jpc", "a.jp2"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run("encode " + out("in.pgm") + " " + out(name)), 0);
        std::vector<uint8_t> bytes = readFile(out(name));
        const std::vector<uint8_t>& start = std::string(name) == "a.jp2" ? jp2 : codestream;
        // Checking the size first keeps std::equal from reading past the end of a short file.
        ASSERT_GE(bytes.size(), start.size());
        EXPECT_TRUE(std::equal(start.begin(), start.end(), bytes.begin()));
    }
}

// Three equal 8-bit components must report "colour", while four-channel RGBA reports "grey", so an
// extra component changes what info prints.
TEST_F(EncodeTest, ThreeEqualComponentsUseTheColourTransformAndOthersDoNot) {
    writePnm(out("rgb.ppm"), randomPlanes(3, 20, 20, 8, 3));
    writePngFile(out("rgba.png"), randomPlanes(4, 20, 20, 8, 3), 8, false);
    ASSERT_EQ(run("encode " + out("rgb.ppm") + " " + out("rgb.j2k")), 0);
    ASSERT_EQ(run("encode " + out("rgba.png") + " " + out("rgba.j2k")), 0);
    std::string info;
    ASSERT_EQ(run("info " + out("rgb.j2k"), &info), 0);
    EXPECT_NE(info.find("colour space: colour"), std::string::npos) << info;
    ASSERT_EQ(run("info " + out("rgba.j2k"), &info), 0);
    EXPECT_NE(info.find("colour space: grey"), std::string::npos) << info;
}

// A detailed part of the kodak sample, from (900, 700), as a PPM.
std::vector<Plane> writeKodakPart(const std::string& path, uint32_t width, uint32_t height) {
    // Each channel is cropped at the same offset, so the sample image must be at least 900+width
    // wide and 700+height high.
    std::vector<Plane> planes;
    for (const Plane& plane : readPng(sharedImage("kodak.png"))) {
        Plane part{width, height, plane.precision, false, {}};
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) part.samples.push_back(plane.samples[(700 + y) * plane.width + 900 + x]);
        planes.push_back(part);
    }
    writePnm(path, planes);
    return planes;
}

TEST_F(EncodeTest, LossyTargetsKeepTheirSize) {
    std::vector<Plane> planes = writeKodakPart(out("in.ppm"), 256, 192);
    // Three 8-bit channels take 256*192*3 = 147456 bytes, which every target below is measured
    // against.
    const uint64_t uncompressed = 256 * 192 * 3;
    struct Target {
        std::string options;
        uint64_t bytes;
        double leastPsnr;
        bool filled;  // false: every coding pass fits
    };
    // The limits are rounded up: --rate 20 allows 7373 bytes, --lossy 14746 (the same as rate 10),
    // and --quality 80 allows (147456+100)/101 = 1460. --quality 100 only has to stay under the
    // raw size.
    const Target targets[] = {
        {"--rate 20", (uncompressed + 19) / 20, 32, true},
        {"--lossy", (uncompressed + 9) / 10, 34, true},
        {"--size 5000", 5000, 30, true},
        {"--quality 80", (uncompressed + 100) / 101, 28, true},
        {"--quality 100", uncompressed, 50, false},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.options);
        std::string output;
        ASSERT_EQ(run("encode " + out("in.ppm") + " " + out("lossy.jp2") + " " + target.options, &output), 0)
            << output;
        // Each target overwrites lossy.jp2, so this size always belongs to the run just made.
        uint64_t size = std::filesystem::file_size(out("lossy.jp2"));
        EXPECT_LE(size, target.bytes);
        if (target.filled) {
            // A filled target must reach at least 90% of its limit; for --size 5000 that is 4500
            // bytes.
            EXPECT_GE(size, target.bytes * 9 / 10);
        }
        std::vector<Plane> decoded = peerDecode(out("lossy.jp2"));
        ASSERT_EQ(decoded.size(), 3u);
        EXPECT_GE(psnr(planes, decoded), target.leastPsnr);
    }
}

TEST_F(EncodeTest, TilesAcrossAndDownReadTheInputRightAndComeBackExactly) {
    std::vector<Plane> planes = writeKodakPart(out("in.ppm"), 200, 150);
    std::string output;
    // 200x150 in 64x48 tiles gives 4 tiles across (the last one 8 wide) and 4 down (the last one 6
    // high), 16 in all. Exact samples show that the partial edge tiles read the right pixels.
    ASSERT_EQ(run("encode " + out("in.ppm") + " " + out("tiled.j2k") + " --tile 64x48", &output), 0) << output;
    expectSameSamples(peerDecode(out("tiled.j2k")), planes);
    std::string info;
    ASSERT_EQ(run("info " + out("tiled.j2k"), &info), 0);
    EXPECT_NE(info.find("tiles: 16\n"), std::string::npos) << info;
}

TEST_F(EncodeTest, EveryCodingOptionReachesTheCodestream) {
    std::vector<Plane> planes = writeKodakPart(out("in.ppm"), 150, 100);
    std::string output;
    ASSERT_EQ(run("encode " + out("in.ppm") + " " + out("coded.j2k") +
                      " --levels 3 --image-offset 13,7 --tile 64x64 --tile-offset 5,3 --block 32x16 --block-style 46"
                      " --precincts 64x64,32x32 --order RPCL --sop --eph --guard-bits 3",
                  &output),
              0)
        << output;
    // Even with every option set, the coding stays reversible, so the decode must match exactly.
    expectSameSamples(peerDecode(out("coded.j2k")), planes);
    std::string info;
    ASSERT_EQ(run("info " + out("coded.j2k"), &info), 0);
    // The grid of 163x107 is the 150x100 image plus the 13,7 image offset. Style 46 is a bit set
    // that info must spell out as the four flags listed.
    for (const char* line :
         {"grid: 163 x 107\n", "image offset: 13 7\n", "tile size: 64 x 64\n", "tile offset: 5 3\n",
          "tile 0: progression RPCL, layers 1, SOP yes, EPH yes\n",
          "tile 0 component 0: levels 3, reversible 5/3, code-blocks 32 x 16, style 46 "
          "(reset,terminate-each-pass,vertically-causal,segmentation-symbols), guard bits 3\n",
          "  precincts: 5x5 5x5 5x5 6x6\n"}) {
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    }
}

TEST_F(EncodeTest, QuantizationStyleAndRegionOfInterestReachTheCodestream) {
    writeKodakPart(out("in.ppm"), 128, 128);
    std::string output;
    ASSERT_EQ(run("encode " + out("in.ppm") + " " + out("roi.j2k") + " --rate 10 --quant-style 1 --roi 250,250,500,500",
                  &output),
              0)
        << output;
    int status;
    std::string dump = runCommand("opj_dump -i " + out("roi.j2k") + " 2>&1", &status);
    ASSERT_EQ(status, 0) << dump;
    // OpenJPEG's own dump is used here because the lines must show quantisation style 1 and a
    // region shift that is not zero.
    EXPECT_NE(dump.find("qntsty=1"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("roishift=0"), std::string::npos) << dump;
    EXPECT_NE(dump.find("roishift="), std::string::npos) << dump;
}

TEST_F(EncodeTest, RefusedEncodingLeavesNoFileAndKeepsAnOlderOne) {
    writePnm(out("in.pgm"), {randomPlane(64, 64, 8, false, 1)});
    // An older file named like the output must survive a refused encode byte for byte.
    std::ofstream(out("out.j2k")) << "older";
    std::string output;
    // --size 20 is too small for the headers, so the encoder must exit with status 1 and name
    // status -33.
    EXPECT_EQ(run("encode " + out("in.pgm") + " " + out("out.j2k") + " --size 20", &output), 1);
    EXPECT_EQ(output, "jp2codec: cannot encode " + out("out.j2k") +
                          ": status -33 (target size below the bytes of the headers)\n");
    // The folder must hold only the input and the untouched older file, with no temporary left
    // over.
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"in.pgm", "out.j2k"}));
    EXPECT_EQ(readFile(out("out.j2k")), (std::vector<uint8_t>{'o', 'l', 'd', 'e', 'r'}));
}

TEST_F(EncodeTest, AnInputThatBreaksOffStopsTheEncodingAndWritesNothing) {
    writePngFile(out("whole.png"), randomPlanes(3, 300, 200, 8, 4), 8, false);
    std::vector<uint8_t> bytes = readFile(out("whole.png"));
    // Keeping only the first half of the bytes cuts the PNG off in the middle of its image data.
    std::ofstream(out("half.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() / 2));
    // The whole file is removed so that the listing below shows only the half file and anything
    // the failed run left.
    std::filesystem::remove(out("whole.png"));
    std::string output;
    EXPECT_EQ(run("encode " + out("half.png") + " " + out("half.jp2"), &output), 1);
    // rfind at position 0 returning 0 means the output begins with this prefix; the detail that
    // follows is not fixed.
    EXPECT_EQ(output.rfind("jp2codec: " + out("half.png") + ": bad PNG file: ", 0), 0u) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"half.png"});
}

TEST_F(EncodeTest, InterruptedEncodingLeavesNoFile) {
    // A 2048x2048 image makes writing take long enough for the signal to arrive while the
    // temporary file exists.
    writePnm(out("big.pgm"), {randomPlane(2048, 2048, 8, false, 1)});
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        // The run must end by the signal itself, and for each signal the folder must go back to
        // holding only the input.
        EXPECT_EQ(interruptWhileWriting({"encode", out("big.pgm"), out("big.j2k")}, signal), signal);
        EXPECT_EQ(filesInFolder(), std::vector<std::string>{"big.pgm"});
    }
}

}  // namespace
