// plughost saving JPEG 2000 through corvane: files OpenJPEG and Grok decode
// to the document as the plug-in reads it, lossy files within their targets,
// the descriptor printed and played again, bare codestreams, the preview
// picture, and failures that leave no file.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conformance_cases.h"
#include "image_planes.h"
#include "png_oracle.h"
#include "sample_images.h"

namespace {

namespace fs = std::filesystem;

// The outcome of one program run: its exit status and everything it printed.
struct ProgramRun {
    int status;
    std::string output;  // standard output and standard error together
};

ProgramRun run(const std::string& command) {
    ProgramRun result;
    result.output = testsupport::runCommand(command + " 2>&1", &result.status);
    return result;
}

ProgramRun plughost(const std::string& arguments) {
    return run(std::string(CORVANE_BINARY_DIR) + "/bin/plughost " + arguments);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Creates a folder under the temporary directory, named from the process id, and removes it with
// all its contents when destroyed.
class Scratch {
   public:
    Scratch() : path_(fs::temp_directory_path() / ("plughost_j2k_" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~Scratch() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Counts the folder's entries; the failure tests expect zero.
    std::size_t fileCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(path_), fs::directory_iterator()));
    }

   private:
    fs::path path_;
};

// A PNG of `channels` interleaved samples of `depth` bits (8 or 16).
void writePng(const std::string& path, uint32_t width, uint32_t height, int channels, int depth,
              const std::vector<uint32_t>& samples) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // Indexed by channel count from 1 to 4. Entry 0 stands for no channels.
    const int types[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGBA};
    png_set_IHDR(png, info, width, height, depth, types[channels], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::size_t perRow = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    // Each row holds width times channels samples of depth/8 bytes.
    std::vector<uint8_t> row(perRow * static_cast<std::size_t>(depth / 8));
    for (uint32_t y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < perRow; ++i) {
            uint32_t value = samples[y * perRow + i];
            // PNG stores 16-bit samples with the high byte first.
            if (depth == 16) {
                row[2 * i] = static_cast<uint8_t>(value >> 8);
                row[2 * i + 1] = static_cast<uint8_t>(value);
            } else {
                row[i] = static_cast<uint8_t>(value);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Samples with a ramp and some texture, spanning the depth's whole range.
std::vector<uint32_t> samples(uint32_t width, uint32_t height, int channels, int depth) {
    std::vector<uint32_t> values;
    // The generated values use the full range of the chosen depth, and values[0] is set to the
    // top, so the maximum always appears.
    const uint32_t top = depth == 16 ? 65535 : 255;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                uint32_t ramp = (x * 5 + y * 3 + static_cast<uint32_t>(c) * 50) % 256;
                // A 4-bit value taken from the product x*y, added to the ramp as texture.
                uint32_t texture = ((x * y * 2654435761u) >> 27) & 15;
                // The 8-bit value is scaled to the depth. For 16 bits each step becomes 257, so
                // 255 maps to 65535.
                values.push_back(((ramp + texture) % 256) * top / 255);
            }
        }
    }
    values[0] = top;
    return values;
}

// What corvane reads of a sample: 16-bit values in the editors' 0..32768,
// rounded, then lowered to 15 bits.
uint32_t asSaved(uint32_t value, int depth) {
    if (depth == 8) return value;
    // Converts to the 0..32768 range with rounding. For example, 65535 gives 32768, which the next
    // line lowers to 32767.
    uint32_t editor = (value * 32768 + 65535 / 2) / 65535;
    return std::min<uint32_t>(editor, 32767);
}

std::vector<testsupport::Plane> peerDecode(const std::string& tool, const std::string& file, const std::string& stem,
                                           std::size_t planes) {
    // The peer decoder writes one PGX per component, named stem_0.pgx, stem_1.pgx and so on.
    ProgramRun decoded = run(tool + " -i '" + file + "' -o '" + stem + ".pgx'");
    EXPECT_EQ(decoded.status, 0) << decoded.output;
    std::vector<testsupport::Plane> result;
    for (std::size_t c = 0; c < planes; ++c) {
        std::string name = stem + "_" + std::to_string(c) + ".pgx";
        // A single component may be written as stem.pgx with no index.
        if (planes == 1 && !fs::exists(name)) name = stem + ".pgx";
        // Decoding stops at the first missing plane. The caller then sees fewer planes than it
        // asked for.
        if (!fs::exists(name)) break;
        result.push_back(testsupport::readReferenceImage(name).front());
    }
    return result;
}

struct LosslessCase {
    const char* name;
    int channels, depth;
    const char* output;  // the output's name: .jp2, or a bare codestream
};

// Lets the test output show the case's name instead of raw bytes.
void PrintTo(const LosslessCase& c, std::ostream* out) { *out << c.name; }

class LosslessThroughPlughost : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessThroughPlughost, PeersDecodeTheDocumentAsThePluginReadsIt) {
    const LosslessCase& c = GetParam();
    Scratch scratch;
    const uint32_t width = 61, height = 37;
    std::vector<uint32_t> source = samples(width, height, c.channels, c.depth);
    writePng(scratch.file("in.png"), width, height, c.channels, c.depth, source);
    ProgramRun saved = plughost("convert " + scratch.file("in.png") + " " + scratch.file(c.output) + " --j2k-lossless");
    ASSERT_EQ(saved.status, 0) << saved.output;
    // Outputs other than .jp2 are bare codestreams. Their descriptor must record jkfF=jecS instead
    // of jefF.
    bool codestream = fs::path(c.output).extension() != ".jp2";
    EXPECT_TRUE(contains(saved.output, std::string("descriptor: jkmO=jelL,jkfF=") + (codestream ? "jecS" : "jefF")))
        << saved.output;
    for (const std::string tool : {"opj_decompress", "grk_decompress"}) {
        SCOPED_TRACE(tool);
        std::vector<testsupport::Plane> planes =
            peerDecode(tool, scratch.file(c.output), scratch.file(tool), static_cast<std::size_t>(c.channels));
        ASSERT_EQ(planes.size(), static_cast<std::size_t>(c.channels));
        for (int channel = 0; channel < c.channels; ++channel) {
            const testsupport::Plane& plane = planes[static_cast<std::size_t>(channel)];
            // 16-bit documents are saved at 15 bits, as asSaved gives them; 8-bit documents stay
            // at 8 bits.
            EXPECT_EQ(plane.precision, c.depth == 16 ? 15u : 8u);
            ASSERT_EQ(plane.samples.size(), static_cast<std::size_t>(width) * height);
            for (std::size_t i = 0; i < plane.samples.size(); ++i) {
                // The source samples are interleaved, so plane sample i of channel c sits at
                // i*channels+c.
                uint32_t expected = asSaved(source[i * static_cast<std::size_t>(c.channels) + channel], c.depth);
                ASSERT_EQ(static_cast<uint32_t>(plane.samples[i]), expected)
                    << "channel " << channel << " sample " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, LosslessThroughPlughost,
    ::testing::Values(LosslessCase{"Grey", 1, 8, "out.jp2"}, LosslessCase{"GreyWithAlpha", 2, 8, "out.jp2"},
                      LosslessCase{"Rgb", 3, 8, "out.j2k"}, LosslessCase{"RgbWithAlpha", 4, 8, "out.jp2"},
                      LosslessCase{"Grey16", 1, 16, "out.j2c"}, LosslessCase{"Rgb16WithAlpha", 4, 16, "out.jpc"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LossyCase {
    const char* name;
    const char* options;
    uint64_t target;  // camera.png: 512 x 512 grey, 262144 bytes of samples
};

void PrintTo(const LossyCase& c, std::ostream* out) { *out << c.options; }

class LossyThroughPlughost : public ::testing::TestWithParam<LossyCase> {};

TEST_P(LossyThroughPlughost, StaysWithinTheTargetOfItsMode) {
    Scratch scratch;
    ProgramRun saved = plughost("convert " + testsupport::sharedImage("camera.png") + " " + scratch.file("out.jp2") +
                                " " + GetParam().options);
    ASSERT_EQ(saved.status, 0) << saved.output;
    uint64_t size = fs::file_size(scratch.file("out.jp2"));
    // The saved file must land between 80% and 100% of the target. For the rate cases the target
    // is 262144/20, rounded up to 13108, and 262144/40, rounded up to 6554.
    EXPECT_LE(size, GetParam().target);
    EXPECT_GE(size, GetParam().target * 8 / 10);
    EXPECT_EQ(peerDecode("opj_decompress", scratch.file("out.jp2"), scratch.file("opj"), 1).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Targets, LossyThroughPlughost,
                         ::testing::Values(LossyCase{"Rate", "--j2k-rate 20", 13108},
                                           LossyCase{"Quality", "--j2k-quality 90", 5141},
                                           LossyCase{"Size", "--j2k-size 9000", 9000},
                                           LossyCase{"Descriptor", "--descriptor jkmO=jelY,jkrT=40", 6554}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegSaveThroughPlughost, TheRecordedDescriptorPlaysTheSameSaveAgain) {
    Scratch scratch;
    const std::string input = testsupport::sharedImage("camera.png");
    ProgramRun first =
        plughost("convert " + input + " " + scratch.file("a.jp2") + " --j2k-quality 70 --j2k-codestream");
    ASSERT_EQ(first.status, 0) << first.output;
    std::size_t at = first.output.find("descriptor: ");
    ASSERT_NE(at, std::string::npos) << first.output;
    // Skips the 12 characters of "descriptor: " and takes the rest of that line.
    std::string descriptor = first.output.substr(at + 12, first.output.find('\n', at) - at - 12);
    // --j2k-codestream is recorded as jkfF=jecS even though the file is named .jp2.
    EXPECT_EQ(descriptor, "jkmO=jelY,jkqU=70,jkfF=jecS");
    ProgramRun again = plughost("convert " + input + " " + scratch.file("b.jp2") + " --descriptor " + descriptor);
    ASSERT_EQ(again.status, 0) << again.output;
    // Playing back the recorded descriptor must produce the same file byte for byte.
    EXPECT_EQ(testsupport::readFile(scratch.file("a.jp2")), testsupport::readFile(scratch.file("b.jp2")));
}

TEST(JpegSaveThroughPlughost, VerboseTellsTheEstimate) {
    Scratch scratch;
    ProgramRun saved =
        plughost("--verbose convert " + testsupport::sharedImage("camera.png") + " " + scratch.file("out.jp2"));
    ASSERT_EQ(saved.status, 0) << saved.output;
    // Both ends of the estimate are 512 x 512 = 262144, one byte per grey sample.
    EXPECT_TRUE(contains(saved.output, "estimate: 262144 to 262144 bytes")) << saved.output;
    // Without options: the first-use choice, lossy at 1:10 in a JP2 file.
    EXPECT_TRUE(contains(saved.output, "descriptor: jkmO=jelY,jkrT=10,jkfF=jefF")) << saved.output;
}

TEST(JpegSaveThroughPlughost, TheDialogTakesTheUsersActions) {
    Scratch scratch;
    ProgramRun saved = plughost("convert " + testsupport::sharedImage("camera.png") + " " + scratch.file("out.jp2") +
                                " --dialog 'click 107; type 1097 55; click 1109; ok'");
    ASSERT_EQ(saved.status, 0) << saved.output;
    EXPECT_TRUE(contains(saved.output, "descriptor: jkmO=jelY,jkqU=55,jkfF=jecS")) << saved.output;
}

// Each refusal must exit with status 1, print its reason and leave the scratch folder empty. A
// fresh Scratch per case keeps the count from carrying over.
TEST(JpegSaveThroughPlughost, RefusalsLeaveNothing) {
    struct Case {
        const char* options;
        const char* said;
    } cases[] = {
        {"--dialog cancel", "was cancelled in the dialog"},
        {"--descriptor jkmO=jelY", "result 105 (the save options played back leave something open: jkmO=jelY)"},
        {"--descriptor jkmO=jelY --play dont-display --dialog cancel", "was cancelled"},
    };
    for (const Case& c : cases) {
        Scratch scratch;
        ProgramRun saved = plughost("convert " + testsupport::sharedImage("camera.png") + " " +
                                    scratch.file("out.jp2") + " " + c.options);
        EXPECT_EQ(saved.status, 1) << c.options;
        EXPECT_TRUE(contains(saved.output, c.said)) << saved.output;
        EXPECT_EQ(scratch.fileCount(), 0u) << c.options;
    }
}

TEST(JpegSaveThroughPlughost, AWriteThatFailsPartWayIsToldAndLeavesNoFile) {
    Scratch scratch;
    // Files may not grow beyond 8 KiB, and the signal for it is ignored: writes fail instead.
    ProgramRun saved =
        run("bash -c 'trap \"\" XFSZ; ulimit -f 8; " + std::string(CORVANE_BINARY_DIR) + "/bin/plughost convert " +
            testsupport::sharedImage("camera.png") + " " + scratch.file("out.jp2") + " --j2k-lossless'");
    // The lossless save has to fail partway with status 1, print the plug-in's own error message
    // and result 297, and remove the partial file.
    EXPECT_EQ(saved.status, 1);
    EXPECT_TRUE(contains(saved.output, "Ошибка: Во время сжатия Quenda-JP2 произошла ошибка.")) << saved.output;
    EXPECT_TRUE(contains(saved.output, "result 297")) << saved.output;
    EXPECT_EQ(scratch.fileCount(), 0u);
}

TEST(JpegSaveThroughPlughost, UsageMistakesExitWithTwo) {
    Scratch scratch;
    const std::string input = testsupport::sharedImage("camera.png");
    for (const std::string options : {"--j2k-rate 0", "--j2k-quality 101", "--j2k-size 999", "--j2k-rate x",
                                      "--play loud", "--descriptor jkmO", "--descriptor jkmO=toolong"}) {
        // Each option value is malformed, so plughost must exit with status 2 before writing
        // anything.
        EXPECT_EQ(plughost("convert " + input + " " + scratch.file("out.jp2") + " " + options).status, 2) << options;
    }
    // JPEG 2000 options with a PNG output are a usage mistake too.
    EXPECT_EQ(plughost("convert " + input + " " + scratch.file("out.png") + " --j2k-lossless").status, 2);
    EXPECT_EQ(scratch.fileCount(), 0u);
}

TEST(JpegSaveThroughPlughost, ThePreviewPictureIsWhatTheAreaShows) {
    Scratch scratch;
    const std::string input = testsupport::sharedImage("camera.png");
    // Lossless shows the document's own pixels: the rectangle dragged 100 right and 300 down stops at the bottom.
    ProgramRun saved = plughost("convert " + input + " " + scratch.file("out.jp2") + " --j2k-lossless --preview " +
                                scratch.file("preview.png") + " --dialog 'click 1041; drag 1057 -100 -300'");
    ASSERT_EQ(saved.status, 0) << saved.output;
    pngoracle::StoredPng preview, source;
    ASSERT_TRUE(pngoracle::readStored(scratch.file("preview.png"), &preview));
    ASSERT_TRUE(pngoracle::readStored(input, &source));
    // camera.png is 512 x 512. A 472 x 240 rectangle starting at x 40 and y 272 ends exactly at
    // the right and bottom edges.
    ASSERT_EQ(preview.width, 472u);
    ASSERT_EQ(preview.height, 240u);
    for (png_uint_32 y = 0; y < preview.height; ++y) {
        for (png_uint_32 x = 0; x < preview.width; ++x) {
            ASSERT_EQ(preview.at(x, y, 0), source.at(x + 40, y + 272, 0)) << x << ", " << y;
        }
    }
    // A preview left off writes no picture.
    ProgramRun off = plughost("convert " + input + " " + scratch.file("off.jp2") + " --preview " +
                              scratch.file("none.png") + " --dialog ok");
    EXPECT_EQ(off.status, 0);
    EXPECT_TRUE(contains(off.output, "the preview was off when the dialog closed")) << off.output;
    // A preview that is off writes no picture, even though --preview names a file.
    EXPECT_FALSE(fs::exists(scratch.file("none.png")));
}

struct PreviewCase {
    const char* name;
    const char* options;
    // For the rate case the target is 472 x 240 = 113280 samples at 1:20, which is 5664.
    uint64_t target;  // the rectangle's share: 472 x 240 of camera.png's 512 x 512 bytes
};

void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.options; }

class LossyPreviewThroughPlughost : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(LossyPreviewThroughPlughost, IsTheRectangleEncodedAndDecodedByJp2codec) {
    Scratch scratch;
    const std::string input = testsupport::sharedImage("camera.png");
    // The same dialog actions in both runs select the same rectangle, so the lossless run's
    // preview is that rectangle's untouched pixels.
    const std::string dialog = " --dialog 'click 1041; drag 1057 -20 -100'";
    // The untouched rectangle, as a lossless setting shows it, is what jp2codec encodes.
    ASSERT_EQ(plughost("convert " + input + " " + scratch.file("a.jp2") + " --j2k-lossless --preview " +
                       scratch.file("rectangle.png") + dialog)
                  .status,
              0);
    ProgramRun lossy = plughost("convert " + input + " " + scratch.file("b.jp2") + " " + GetParam().options +
                                " --preview " + scratch.file("preview.png") + dialog);
    ASSERT_EQ(lossy.status, 0) << lossy.output;
    const std::string jp2codec = std::string(CORVANE_BINARY_DIR) + "/bin/jp2codec ";
    // jp2codec encodes the untouched rectangle to the case's size with 5 levels. Its decode is the
    // reference the lossy preview must match pixel for pixel.
    ProgramRun encoded = run(jp2codec + "encode " + scratch.file("rectangle.png") + " " + scratch.file("r.j2k") +
                             " --size " + std::to_string(GetParam().target) + " --levels 5");
    ASSERT_EQ(encoded.status, 0) << encoded.output;
    ASSERT_EQ(run(jp2codec + "decode " + scratch.file("r.j2k") + " " + scratch.file("r.pgm")).status, 0);
    pngoracle::StoredPng preview, rectangle;
    ASSERT_TRUE(pngoracle::readStored(scratch.file("preview.png"), &preview));
    ASSERT_TRUE(pngoracle::readStored(scratch.file("rectangle.png"), &rectangle));
    testsupport::Plane decoded = testsupport::readReferenceImage(scratch.file("r.pgm")).front();
    ASSERT_EQ(decoded.samples.size(), preview.samples.size());
    for (std::size_t i = 0; i < decoded.samples.size(); ++i) {
        ASSERT_EQ(static_cast<uint32_t>(decoded.samples[i]), preview.samples[i]) << "pixel " << i;
    }
    // The lossy preview must differ from the untouched pixels, so it cannot pass by showing the
    // original.
    EXPECT_NE(preview.samples, rectangle.samples);
}

INSTANTIATE_TEST_SUITE_P(Settings, LossyPreviewThroughPlughost,
                         ::testing::Values(PreviewCase{"Rate", "--j2k-rate 20", 5664},
                                           PreviewCase{"Quality", "--j2k-quality 90", 2222},
                                           // 113280 x (20000 - 120) / 262144 + 150
                                           PreviewCase{"Size", "--j2k-size 20000", 8740}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
