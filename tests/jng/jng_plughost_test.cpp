// plughost converting to and from JNG through mirelle.8bi, with the JNG
// options of its command line played into the plug-in's dialog. The files it
// writes are checked against libjpeg called directly, its PNGs read with libpng.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imagemagick_runner.h"
#include "jng_file_builder.h"
#include "libjpeg_oracle.h"

namespace {

using jngtest::Bytes;

// The plughost binary under the build folder named by CORVANE_BINARY_DIR.
const std::string kPlughost = std::string(CORVANE_BINARY_DIR) + "/bin/plughost";

struct ProgramRun {
    // The exit status, or -1 when popen fails or the program did not exit normally.
    int status;
    std::string output;  // standard output and error together
};

// Runs plughost through the shell with its path single-quoted and standard error merged into the
// output. Arguments pass through unchanged, so callers quote paths themselves.
ProgramRun Plughost(const std::string& arguments) {
    const std::string command = "'" + kPlughost + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ProgramRun run{-1, ""};
    if (pipe == nullptr) return run;
    char buffer[512];
    // Reads until fread returns 0, appending only the bytes actually read.
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Picture {
    int width, height, channels;
    Bytes samples;  // interleaved
};

// Writes the picture with libpng's simplified API, choosing RGBA, RGB or grey by channel count;
// any other count is written as grey. With sixteenBits each sample is multiplied by 257, so 255
// becomes 65535 and 0 stays 0.
void WritePng(const std::string& path, const Picture& picture, bool sixteenBits = false) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = (picture.channels == 4 ? PNG_FORMAT_RGBA : picture.channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY) |
                   (sixteenBits ? PNG_FORMAT_FLAG_LINEAR : 0);
    std::vector<uint16_t> wide;
    const void* samples = picture.samples.data();
    if (sixteenBits) {
        for (uint8_t sample : picture.samples) wide.push_back(static_cast<uint16_t>(sample * 257));
        // Taken only after wide is fully built, since push_back may move its storage.
        samples = wide.data();
    }
    // An ASSERT in a void helper returns only from this function, not from the test.
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, samples, 0, nullptr), 0) << image.message;
}

// Reads a PNG converted by libpng to the channel count asked for. On failure it records a test
// failure and returns a 0 × 0 picture with no samples.
Picture ReadPng(const std::string& path, int channels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Picture picture{0, 0, channels, {}};
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "libpng cannot read " << path;
        return picture;
    }
    // The format is set between begin_read and finish_read so libpng converts to it;
    // PNG_IMAGE_SIZE then sizes the buffer for that format.
    image.format = channels == 4 ? PNG_FORMAT_RGBA : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.samples.resize(PNG_IMAGE_SIZE(image));
    EXPECT_NE(png_image_finish_read(&image, nullptr, picture.samples.data(), 0, nullptr), 0);
    return picture;
}

// Colour channels hold x·5 + y·(c + 2) and channel 3 holds x·y, each truncated to 8 bits. At x 2,
// y 3, channel 1 is 10 + 9 = 19.
Picture MakePicture(int width, int height, int channels) {
    Picture picture{width, height, channels, Bytes(static_cast<size_t>(width) * height * channels)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                picture.samples[(static_cast<size_t>(y) * width + x) * channels + c] =
                    static_cast<uint8_t>(c == 3 ? (x * y) & 0xFF : x * 5 + y * (c + 2));
            }
        }
    }
    return picture;
}

// Takes count channels starting at first from each pixel: Channels(p, 0, 3) gives RGB from RGBA,
// and Channels(p, 3, 1) gives the alpha.
Bytes Channels(const Picture& picture, int first, int count) {
    Bytes out;
    for (size_t i = 0; i < picture.samples.size(); i += picture.channels) {
        out.insert(out.end(), picture.samples.begin() + i + first, picture.samples.begin() + i + first + count);
    }
    return out;
}

// Data of the first chunk of that type. A missing chunk and an empty one both give an empty
// result.
Bytes ChunkNamed(const Bytes& file, const std::string& type) {
    for (const auto& chunk : jngtest::ListChunks(file)) {
        if (chunk.type == type) return jngtest::ChunkData(file, chunk);
    }
    return {};
}

class PlughostJng : public ::testing::Test {
protected:
    // Each test gets its own folder for the files it writes.
    jngtest::ScratchFolder folder_;
};

TEST_F(PlughostJng, ColourWithAlphaGoesToJngAndBackWithItsAlphaExactly) {
    const Picture source = MakePicture(45, 30, 4);
    const std::string png = folder_.File("in.png");
    const std::string jng = folder_.File("out.jng");
    const std::string back = folder_.File("back.png");
    WritePng(png, source);
    const ProgramRun save = Plughost("convert '" + png + "' '" + jng + "'");
    ASSERT_EQ(save.status, 0) << save.output;
    EXPECT_NE(save.output.find("written by mirelle.8bi"), std::string::npos) << save.output;

    const Bytes file = jngtest::ReadBytes(jng);
    // The first eight bytes are width 45 and height 30, big-endian, followed by colour type 14.
    EXPECT_EQ(ChunkNamed(file, "JHDR"), (Bytes{0, 0, 0, 45, 0, 0, 0, 30, 14, 8, 8, 8, 8, 0, 0, 0}));
    // With no options the quality is 75, and the JDAT must match libjpeg's own output byte for
    // byte.
    EXPECT_EQ(ChunkNamed(file, "JDAT"), jngtest::EncodeJpeg(Channels(source, 0, 3), 45, 30, 3, JCS_RGB, 75));
    EXPECT_FALSE(ChunkNamed(file, "IDAT").empty());

    const ProgramRun open = Plughost("convert '" + jng + "' '" + back + "'");
    ASSERT_EQ(open.status, 0) << open.output;
    const Picture reread = ReadPng(back, 4);
    // Alpha must come back exactly. Colour is compared with the decoded JDAT, since JPEG does not
    // keep the source samples.
    EXPECT_EQ(Channels(reread, 3, 1), Channels(source, 3, 1));
    EXPECT_EQ(Channels(reread, 0, 3), jngtest::DecodeJpeg(ChunkNamed(file, "JDAT")).samples);
}

TEST_F(PlughostJng, CommandLineOptionsBecomeTheDialogsChoices) {
    const Picture source = MakePicture(32, 24, 4);
    const std::string png = folder_.File("in.png");
    WritePng(png, source);
    // The expected qualities are the ones the streams must match, not always the numbers given: 67
    // gives 66, 20 gives 19, 100 stays 100 and alpha quality 0 gives 1. JPEG alpha without its own
    // quality uses 75.
    const struct {
        const char* options;
        int imageQuality;
        bool jpegAlpha;
        int alphaQuality;
    } rows[] = {
        {"--jng-quality 67 --jng-alpha jpeg --jng-alpha-quality 0", 66, true, 1},
        {"--jng-quality 100 --jng-alpha jpeg", 100, true, 75},
        {"--jng-alpha png --jng-quality 20", 19, false, 0},
        {"--dialog 'trackbar 672 53; ok'", 52, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options);
        // Every row writes to the same name, so each run replaces the previous file.
        const std::string jng = folder_.File("out.jng");
        const ProgramRun save = Plughost("convert '" + png + "' '" + jng + "' " + row.options);
        ASSERT_EQ(save.status, 0) << save.output;
        const Bytes file = jngtest::ReadBytes(jng);
        EXPECT_EQ(ChunkNamed(file, "JDAT"), jngtest::EncodeJpeg(Channels(source, 0, 3), 32, 24, 3, JCS_RGB, row.imageQuality));
        if (row.jpegAlpha) {
            EXPECT_EQ(ChunkNamed(file, "JDAA"),
                      jngtest::EncodeJpeg(Channels(source, 3, 1), 32, 24, 1, JCS_GRAYSCALE, row.alphaQuality));
        } else {
            EXPECT_FALSE(ChunkNamed(file, "IDAT").empty());
        }
    }
}

TEST_F(PlughostJng, GreyDocumentsAndSixteenBitOnesAreSavedAsEightBitGrey) {
    const Picture grey = MakePicture(20, 10, 1);
    const std::string png = folder_.File("grey.png");
    const std::string wide = folder_.File("wide.png");
    WritePng(png, grey);
    WritePng(wide, grey, true);
    for (const std::string& input : {png, wide}) {
        SCOPED_TRACE(input);
        const std::string jng = folder_.File("grey.jng");
        const ProgramRun save = Plughost("convert '" + input + "' '" + jng + "'");
        ASSERT_EQ(save.status, 0) << save.output;
        const Bytes file = jngtest::ReadBytes(jng);
        // Byte 8 of the JHDR data is the colour type, right after width and height; 8 means grey.
        EXPECT_EQ(ChunkNamed(file, "JHDR")[8], 8);
        EXPECT_EQ(ChunkNamed(file, "JDAT"), jngtest::EncodeJpeg(grey.samples, 20, 10, 1, JCS_GRAYSCALE, 75));
    }
    // A further conversion of the 16-bit input must print the 8-bit notice. Only the output is
    // checked, not the status.
    const ProgramRun widened = Plughost("convert '" + wide + "' '" + folder_.File("again.jng") + "'");
    EXPECT_NE(widened.output.find("takes 8-bit documents only"), std::string::npos) << widened.output;
}

// Usage errors exit with status 2 and a message naming the fault. JNG options given with an output
// that is not .jng are refused the same way.
TEST_F(PlughostJng, UsageErrorsAndRefusedFiles) {
    const std::string png = folder_.File("in.png");
    WritePng(png, MakePicture(8, 8, 3));
    const struct {
        const char* arguments;
        int status;
        const char* says;
    } rows[] = {
        {"--jng-quality 101", 2, "--jng-quality takes a number from 0 to 100"},
        {"--jng-alpha gif", 2, "--jng-alpha takes png or jpeg"},
        {"--jng-alpha-quality 10", 2, "add --jng-alpha jpeg"},
        {"--jng-alphaquality 10", 2, "unknown option --jng-alphaquality"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments);
        const ProgramRun run = Plughost("convert '" + png + "' '" + folder_.File("x.jng") + "' " + row.arguments);
        EXPECT_EQ(run.status, row.status);
        EXPECT_NE(run.output.find(row.says), std::string::npos) << run.output;
    }
    const ProgramRun wrongOutput = Plughost("convert '" + png + "' '" + folder_.File("x.png") + "' --jng-quality 10");
    EXPECT_EQ(wrongOutput.status, 2);
    EXPECT_NE(wrongOutput.output.find("belong to convert with a .jng output"), std::string::npos);

    // A JNG file whose alpha is corrupt: the plug-in's result, exit status 1, nothing written.
    const std::string bad = folder_.File("bad.jng");
    jngtest::JhdrFields fields;
    fields.width = fields.height = 8;
    fields.colourType = 12;
    fields.alphaDepth = 8;
    // IDAT holds the zlib header 78 DA followed by a single byte that cannot be decoded as deflate
    // data.
    jngtest::WriteBytes(bad, jngtest::JngFileBuilder()
                                 .Header(fields)
                                 .Chunk("IDAT", {0x78, 0xDA, 0xFF})
                                 .Chunk("JDAT", jngtest::EncodeJpeg(Bytes(64, 1), 8, 8, 1, JCS_GRAYSCALE, 90))
                                 .End());
    const ProgramRun refused = Plughost("convert '" + bad + "' '" + folder_.File("bad.png") + "'");
    EXPECT_EQ(refused.status, 1);
    // The plug-in's result code must appear in the output, the exit status must be 1, and no PNG
    // may be left behind.
    EXPECT_NE(refused.output.find("result -23"), std::string::npos) << refused.output;
    EXPECT_NE(access(folder_.File("bad.png").c_str(), F_OK), 0);
}

}  // namespace
