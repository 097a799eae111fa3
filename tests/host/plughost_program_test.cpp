// plughost as a user runs it: what it says, its exit status, and that a
// refused conversion writes nothing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conformance_cases.h"
#include "png_oracle.h"

namespace {

namespace fs = std::filesystem;

// Runs the built plughost binary through the shell, with standard error folded into the output,
// and checks its exit status, its text and the files it leaves behind. These tests expect 0 for
// success, 1 for a refused file or conversion and 2 for a usage mistake. Inputs come from the
// conformance set or the shared images folder, or are made on the spot with opj_compress and
// ImageMagick convert. Outputs are compared with jp2codec's decode of the same codestream, with
// ImageMagick compare and with the PNG oracle. A ScratchFolder holds each test's outputs, so
// counting its entries shows whether a refused run wrote anything.
struct ProgramRun {
    int status;
    std::string output;  // standard output and standard error together
};

// The environment text goes in front of the command, so the shell sets those variables for this
// one run only; an empty environment just leaves a leading space.
ProgramRun plughost(const std::string& arguments, const std::string& environment = "") {
    std::string command = environment + " " + std::string(CORVANE_BINARY_DIR) + "/bin/plughost " + arguments + " 2>&1";
    ProgramRun run;
    run.output = testsupport::runCommand(command, &run.status);
    return run;
}

class ScratchFolder {
public:
    // The path depends only on the process id, so two ScratchFolders alive at once would share a
    // folder, and the first one destroyed would remove it for both.
    ScratchFolder() : path_(fs::temp_directory_path() / ("plughost_test_" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Counts only the direct entries of the folder. Tests use this count to prove that a refused
    // run left no output behind.
    std::size_t fileCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(path_), fs::directory_iterator()));
    }

private:
    fs::path path_;
};

std::string conformance(const std::string& file) {
    return testsupport::conformanceInput(file);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(PlughostProgram, ListsThePluginsFromTheirPipls) {
    ProgramRun run = plughost("plugins");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(contains(run.output, "corvane.8bi: Quenda.jp2, version 1.0.0")) << run.output;
    EXPECT_TRUE(contains(run.output, "reads: jp2 jpc; writes: jp2")) << run.output;
    EXPECT_TRUE(contains(run.output, "modes: greyscale, RGB, 16-bit greyscale, 48-bit RGB")) << run.output;
    EXPECT_TRUE(contains(run.output, "limits: 32767 x 32767 pixels, 16 channels in every mode")) << run.output;
    EXPECT_TRUE(contains(run.output, "jkqU \"Quality\": integer - Compression quality (1..100)")) << run.output;
}

TEST(PlughostProgram, SaysWhoItIsToThePlugins) {
    ProgramRun plain = plughost("--version");
    EXPECT_EQ(plain.status, 0);
    EXPECT_TRUE(contains(plain.output, "host signature 8BIM, format record version 1")) << plain.output;
    ProgramRun other = plughost("--host-signature PSPI --record-version 0 --version");
    EXPECT_TRUE(contains(other.output, "host signature PSPI, format record version 0")) << other.output;
}

TEST(PlughostProgram, ShowsTheAboutBox) {
    ProgramRun run = plughost("about corvane");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(contains(run.output, "Version 1.1.2.4 - 09/2001")) << run.output;
    // An unknown plug-in name makes the about command exit with 1.
    EXPECT_EQ(plughost("about nothing").status, 1);
}

TEST(PlughostProgram, DescribesWhatThePluginSaysTheDocumentIs) {
    ProgramRun twelveBit = plughost("info " + conformance("file6.jp2"));
    EXPECT_EQ(twelveBit.status, 0);
    EXPECT_TRUE(contains(twelveBit.output, "opened by: corvane.8bi (Quenda.jp2)")) << twelveBit.output;
    EXPECT_TRUE(contains(twelveBit.output, "size: 768 x 512")) << twelveBit.output;
    EXPECT_TRUE(contains(twelveBit.output, "mode: 16-bit greyscale")) << twelveBit.output;
    EXPECT_TRUE(contains(twelveBit.output, "samples up to 4095")) << twelveBit.output;

    ProgramRun manyComponents = plughost("info " + conformance("p0_13.j2k"));
    // The 257 planes are 3 colour planes plus 254 extra ones, far over the limit of 16, so the
    // info output also reports the refusal.
    EXPECT_TRUE(contains(manyComponents.output, "planes: 257 (3 colour, 254 extra)")) << manyComponents.output;
    EXPECT_TRUE(contains(manyComponents.output, "refused:")) << manyComponents.output;
    EXPECT_TRUE(contains(manyComponents.output, "257 channels exceed the 16 that Quenda.jp2 allows for RGB documents"))
        << manyComponents.output;
}

TEST(PlughostProgram, ATwelveBitImageKeepsItsValuesInPnm) {
    ScratchFolder scratch;
    ASSERT_EQ(plughost("convert " + conformance("file6.jp2") + " " + scratch.file("host.pgm")).status, 0);
    int status = 0;
    testsupport::runCommand(std::string(CORVANE_BINARY_DIR) + "/bin/jp2codec decode " + conformance("file6.jp2") + " " +
                                scratch.file("codec.pgm"),
                            &status);
    ASSERT_EQ(status, 0);
    std::vector<uint8_t> host = testsupport::readFile(scratch.file("host.pgm"));
    std::vector<uint8_t> codec = testsupport::readFile(scratch.file("codec.pgm"));
    std::string header = "P5\n768 512\n4095\n";
    ASSERT_GE(host.size(), header.size());
    EXPECT_EQ(std::string(host.begin(), host.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
    // Both hold 768 x 512 big-endian samples after their headers.
    std::size_t samples = 768 * 512 * 2;
    ASSERT_GE(codec.size(), samples);
    EXPECT_TRUE(std::equal(host.end() - static_cast<std::ptrdiff_t>(samples), host.end(),
                           codec.end() - static_cast<std::ptrdiff_t>(samples)));
    EXPECT_EQ(host.size(), header.size() + samples);
}

TEST(PlughostProgram, TooManyChannelsAreRefusedAndNothingIsWritten) {
    ScratchFolder scratch;
    ProgramRun run = plughost("convert " + conformance("p0_13.j2k") + " " + scratch.file("out.png"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.output, "257 channels exceed the 16")) << run.output;
    // An empty folder shows that a refused conversion leaves no partial file.
    EXPECT_EQ(scratch.fileCount(), 0u);
}

TEST(PlughostProgram, ARefusedFileShowsThePluginsMessageAndResult) {
    struct Case {
        std::string environment;
        std::string message;
    } cases[] = {
        {"LC_ALL= LC_MESSAGES= LANG=C", "Ошибка: Этот файл JPEG2000 использует возможности"},
        {"LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8", "Ошибка: Diese JPEG2000-Datei benutzt Features"},
        // The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
        {"LC_ALL=de_DE.UTF-8 LC_MESSAGES=C LANG=C", "Ошибка: Diese JPEG2000-Datei benutzt Features"},
        {"LC_ALL= LC_MESSAGES=de_AT LANG=C", "Ошибка: Diese JPEG2000-Datei benutzt Features"},
        {"LC_ALL=C LC_MESSAGES= LANG=de_DE.UTF-8", "Ошибка: Этот файл JPEG2000 использует возможности"},
        {"LC_ALL= LC_MESSAGES=C.UTF-8 LANG=de_DE.UTF-8", "Ошибка: Этот файл JPEG2000 использует возможности"},
    };
    // Each case gets a fresh folder, destroyed at the end of its iteration, so the file count
    // covers that run alone.
    for (const Case& c : cases) {
        ScratchFolder scratch;
        ProgramRun run = plughost("convert " + conformance("p0_03.j2k") + " " + scratch.file("out.pgx"), c.environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.output, c.message)) << run.output;
        EXPECT_TRUE(contains(run.output, "result 265")) << run.output;
        EXPECT_EQ(scratch.fileCount(), 0u);
    }
}

TEST(PlughostProgram, FilesNoPluginAcceptsAreRefused) {
    ScratchFolder scratch;
    std::ofstream(scratch.file("text.jp2")) << "this is no JPEG 2000 file at all";
    ProgramRun run = plughost("convert " + scratch.file("text.jp2") + " " + scratch.file("out.png"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.output, "no plug-in can open")) << run.output;
    // Only the input file remains afterwards, so the count is 1.
    EXPECT_EQ(scratch.fileCount(), 1u);
}

TEST(PlughostProgram, UsageMistakesExitWithTwo) {
    // Each argument set is one usage mistake: no command, an unknown command, convert with one
    // path, --plugins without a folder, a non-numeric memory limit, an unreadable dialog argument,
    // and an over-long signature.
    for (const char* arguments : {"", "frobnicate", "convert onlyone", "--plugins", "--memory-limit x info a",
                                  "--dialog \"wiggle 3\" plugins", "--host-signature TOOLONG plugins"}) {
        ProgramRun run = plughost(arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
    }
}

TEST(PlughostProgram, AnEmptyPluginFolderMeansNoPlugins) {
    ScratchFolder scratch;
    // file("") yields the folder's own path, which is an empty folder.
    ProgramRun run = plughost("--plugins " + scratch.file("") + " plugins");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(contains(run.output, "no plug-ins found")) << run.output;
}

TEST(PlughostProgram, TheHostsOwnFormatsConvertBothWays) {
    ScratchFolder scratch;
    std::string images = std::string(CORVANE_SHARED_DIR) + "/images/";
    ASSERT_EQ(plughost("convert " + images + "coffee.png " + scratch.file("coffee.pgx")).status, 0);
    // PGX output is split into one file per plane, with _0, _1 and _2 added to the base name.
    for (int plane = 0; plane < 3; ++plane) EXPECT_TRUE(fs::exists(scratch.file("coffee_" + std::to_string(plane) + ".pgx")));
    ASSERT_EQ(plughost("convert " + scratch.file("coffee_0.pgx") + " " + scratch.file("coffee.ppm")).status, 0);
    // ImageMagick reads the original and our PPM as the same pixels.
    int status = 0;
    std::string difference = testsupport::runCommand("/usr/bin/compare -metric AE " + images + "coffee.png " +
                                                         scratch.file("coffee.ppm") + " null: 2>&1", &status);
    // The AE metric prints the number of differing pixels, so "0" means every pixel matches.
    EXPECT_EQ(difference, "0") << difference;
    ProgramRun unknown = plughost("convert " + images + "coffee.png " + scratch.file("coffee.bmp"));
    EXPECT_EQ(unknown.status, 1);
    // An unknown output extension exits with 1 and creates no file.
    EXPECT_FALSE(fs::exists(scratch.file("coffee.bmp")));
}

// Messages a user can act on: the reason a file cannot be written, the
// extensions that are known, the name of a file that is not what its name
// says, and what happened to options that do not apply.
TEST(PlughostProgram, MessagesSayWhatTheUserCanDo) {
    ScratchFolder scratch;
    std::string images = std::string(CORVANE_SHARED_DIR) + "/images/";
    // The file has a PNG name but holds PGM bytes, so the host must reject it as not being a PNG.
    std::ofstream(scratch.file("fake.png")) << "P5\n1 1\n255\n\x07";
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        std::string says;
        std::string neverSays;
    } cases[] = {
        {"a missing folder", "convert " + images + "coffee.png " + scratch.file("missing/out.pgm"), 1,
         "cannot write " + scratch.file("missing/out.pgm") + ": No such file or directory", "partial"},
        {"a missing folder for a plug-in", "convert " + images + "coffee.png " + scratch.file("missing/out.jng"), 1,
         "cannot write " + scratch.file("missing/out.jng") + ": No such file or directory", "partial"},
        {"no extension", "convert " + images + "coffee.png " + scratch.file("out"), 1,
         scratch.file("out") + ": the name has no extension; the known ones are .png .pnm .pgm .ppm .pgx", ". is none"},
        {"an unknown extension", "convert " + images + "coffee.png " + scratch.file("out.bmp"), 1,
         ".bmp is no known extension; the known ones are .png .pnm .pgm .ppm .pgx", "none of them"},
        {"not a PNG file", "convert " + scratch.file("fake.png") + " " + scratch.file("out.pgm"), 1,
         scratch.file("fake.png") + ": not a PNG file", "\nplughost: not a PNG"},
        {"alpha options without alpha",
         "convert " + images + "coffee.png " + scratch.file("coffee.jng") + " --jng-alpha jpeg --jng-alpha-quality 50", 0,
         "coffee.png has no alpha channel: the --jng-alpha options are ignored", "control is disabled"},
    };
    for (const Case& c : cases) {
        ProgramRun run = plughost(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, c.says)) << c.name << "\n" << run.output;
        EXPECT_FALSE(contains(run.output, c.neverSays)) << c.name << "\n" << run.output;
    }
    // Only the alpha case succeeds; it writes coffee.jng beside the fake input, and every other
    // case writes nothing.
    EXPECT_EQ(scratch.fileCount(), 2u);  // fake.png and coffee.jng
}

// A JPEG 2000 image of `depth` bits, one component, written by OpenJPEG from
// raw samples: a ramp over the whole range, row after row.
std::string lowDepthCodestream(const ScratchFolder& scratch, int depth) {
    const int width = 64, height = 8;
    std::string raw = scratch.file("ramp" + std::to_string(depth) + ".raw");
    std::ofstream samples(raw, std::ios::binary);
    // levels is 2^depth, so for depth 3 each value stays in 0..7 after the modulo.
    uint32_t levels = 1u << depth;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t value = static_cast<uint32_t>((x + y * width) * 2654435761u % levels);
            // Samples wider than 8 bits go out as two bytes, high byte first.
            if (depth > 8) samples.put(static_cast<char>(value >> 8));
            samples.put(static_cast<char>(value));
        }
    }
    samples.close();
    std::string codestream = scratch.file("ramp" + std::to_string(depth) + ".j2k");
    int status = 0;
    // -F tells opj_compress the raw layout: width, height, one component, the depth, and unsigned
    // samples.
    std::string output = testsupport::runCommand("opj_compress -n 2 -i " + raw + " -o " + codestream + " -F " +
                                                     std::to_string(width) + "," + std::to_string(height) + ",1," +
                                                     std::to_string(depth) + ",u 2>&1", &status);
    EXPECT_EQ(status, 0) << output;
    return codestream;
}

std::vector<uint8_t> tail(const std::vector<uint8_t>& bytes, std::size_t count) {
    // std::min guards against a vector shorter than count, in which case the whole vector is
    // returned.
    return std::vector<uint8_t>(bytes.end() - static_cast<std::ptrdiff_t>(std::min(count, bytes.size())), bytes.end());
}

class SourceDepths : public ::testing::TestWithParam<int> {};

// Values are never lost: PNM with maxval 2^depth - 1 and PGX at the source
// depth hold exactly what jp2codec decodes; an 8- or 16-bit PNG holds them
// scaled to its full range with sBIT naming the depth, as libpng reads it.
TEST_P(SourceDepths, ConvertKeepsTheDecodedValues) {
    int depth = GetParam();
    ScratchFolder scratch;
    std::string codestream = lowDepthCodestream(scratch, depth);
    std::string jp2codec = std::string(CORVANE_BINARY_DIR) + "/bin/jp2codec decode " + codestream + " ";
    int status = 0;
    testsupport::runCommand(jp2codec + scratch.file("codec.pgm"), &status);
    ASSERT_EQ(status, 0);
    testsupport::runCommand(jp2codec + scratch.file("codec.pgx") + " --byte-order big", &status);
    ASSERT_EQ(status, 0);
    for (const char* output : {"host.pgm", "host.pgx", "host.png"}) {
        ProgramRun run = plughost("convert " + codestream + " " + scratch.file(output));
        ASSERT_EQ(run.status, 0) << run.output;
    }
    std::vector<uint8_t> pgm = testsupport::readFile(scratch.file("host.pgm"));
    // For depth 5 the header must give maxval 31; for depth 16 it must give 65535.
    std::string header = "P5\n64 8\n" + std::to_string((1u << depth) - 1) + "\n";
    EXPECT_EQ(std::string(pgm.begin(), pgm.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
    EXPECT_EQ(pgm, testsupport::readFile(scratch.file("codec.pgm")));

    std::vector<uint8_t> pgx = testsupport::readFile(scratch.file("host_0.pgx"));
    std::string pgxHeader(pgx.begin(), std::find(pgx.begin(), pgx.end(), '\n'));
    int pgxDepth = 0, width = 0, height = 0;
    char order[3] = {};
    // The host's PGX must parse as the order marker followed by depth, width and height, and the
    // marker must be ML with the source depth.
    ASSERT_EQ(std::sscanf(pgxHeader.c_str(), "PG %2s + %d %d %d", order, &pgxDepth, &width, &height), 4) << pgxHeader;
    EXPECT_EQ(std::string(order), "ML");
    EXPECT_EQ(pgxDepth, depth);
    // Each image has 512 samples, at two bytes each once the depth exceeds 8.
    std::size_t sampleBytes = 64 * 8 * (depth > 8 ? 2 : 1);
    EXPECT_EQ(pgx.size(), pgxHeader.size() + 1 + sampleBytes);
    EXPECT_EQ(tail(pgx, sampleBytes), tail(testsupport::readFile(scratch.file("codec_0.pgx")), sampleBytes));

    pngoracle::StoredPng png;
    ASSERT_TRUE(pngoracle::readStored(scratch.file("host.png"), &png));
    EXPECT_EQ(png.bitDepth, depth > 8 ? 16 : 8);
    // PNG depth rounds up to 8 or 16. sBIT is expected only when the source depth differs from
    // that, so depth 5 gives an 8-bit PNG with 5 significant bits, and depths 8 and 16 give none.
    EXPECT_EQ(png.significantBits, depth == 8 || depth == 16 ? 0 : depth);
    std::vector<uint8_t> decoded = tail(testsupport::readFile(scratch.file("codec.pgm")), sampleBytes);
    uint64_t maximum = (1u << depth) - 1, target = (1u << png.bitDepth) - 1;
    for (uint32_t i = 0; i < 64 * 8; ++i) {
        // The decoded samples come from jp2codec's PGM, which holds them big-endian once the depth
        // exceeds 8.
        uint64_t value = depth > 8 ? (decoded[2 * i] << 8 | decoded[2 * i + 1]) : decoded[i];
        // Samples are scaled with rounding. For depth 3, value 5 becomes (5 * 255 + 3) / 7 = 1278
        // / 7 = 182. The index i maps to x = i % 64 and y = i / 64.
        ASSERT_EQ(png.at(i % 64, i / 64, 0), (value * target + maximum / 2) / maximum) << "sample " << i;
    }
}

// Test names become the depth followed by "bits", for example 5bits.
INSTANTIATE_TEST_SUITE_P(Depths, SourceDepths, ::testing::Values(2, 3, 5, 7, 16),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "bits"; });

// A plug-in reading the document sees 8-bit planes in the full 0..255 range,
// whatever depth the source had: a JNG of a low-depth image looks like it.
struct SavedSource {
    const char* name;
    std::string make;  // the command making `source.png` or `source.j2k` in the folder
    std::string source;
};

// Failure output names a parameter by its name field instead of dumping the whole struct.
void PrintTo(const SavedSource& source, std::ostream* out) {
    *out << source.name;
}

class SavingLowDepths : public ::testing::TestWithParam<SavedSource> {};

TEST_P(SavingLowDepths, AJngLooksLikeItsSource) {
    ScratchFolder scratch;
    const SavedSource& c = GetParam();
    std::string source = scratch.file(c.source);
    int status = 0;
    std::string made;
    // The marker "j2k" builds a 3-bit codestream and takes plughost's own PNG of it as the
    // reference. Any other make string is passed as options to ImageMagick convert to draw a 64 x
    // 32 gradient, and the reference is ImageMagick's PNG of that source.
    if (c.make == "j2k") {
        source = lowDepthCodestream(scratch, 3);
        ASSERT_EQ(plughost("convert " + source + " " + scratch.file("reference.png")).status, 0);
    } else {
        made = testsupport::runCommand("/usr/bin/convert -size 64x32 gradient: " + c.make + " " + source + " 2>&1", &status);
        ASSERT_EQ(status, 0) << made;
        testsupport::runCommand("/usr/bin/convert " + source + " " + scratch.file("reference.png"), &status);
    }
    ProgramRun run = plughost("convert " + source + " " + scratch.file("saved.jng") + " --jng-quality 100");
    ASSERT_EQ(run.status, 0) << run.output;
    std::string psnr = testsupport::runCommand("/usr/bin/compare -metric PSNR " + scratch.file("reference.png") + " " +
                                                   scratch.file("saved.jng") + " null: 2>&1", &status);
    // Identical images make compare print a PSNR starting with "inf". That is mapped to 1e9 so it
    // passes the 30 dB bound.
    double decibels = psnr.rfind("inf", 0) == 0 ? 1e9 : std::atof(psnr.c_str());
    EXPECT_GT(decibels, 30.0) << psnr;
}

// Four PNG sources of 1, 2 or 4 bits, one of them a palette image, plus one 3-bit codestream.
INSTANTIATE_TEST_SUITE_P(
    Sources, SavingLowDepths,
    ::testing::Values(SavedSource{"grey1", "-depth 1 -define png:bit-depth=1 -define png:color-type=0", "source.png"},
                      SavedSource{"grey2", "-depth 2 -define png:bit-depth=2 -define png:color-type=0", "source.png"},
                      SavedSource{"grey4", "-depth 4 -define png:bit-depth=4 -define png:color-type=0", "source.png"},
                      SavedSource{"palette2", "-colors 4 -define png:bit-depth=2 -define png:color-type=3", "source.png"},
                      SavedSource{"jpeg2000_3bits", "j2k", "source.j2k"}),
    [](const ::testing::TestParamInfo<SavedSource>& info) { return std::string(info.param.name); });

}  // namespace
