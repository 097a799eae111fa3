// plughost as a user runs it: what it says, its exit status, and that a
// refused conversion writes nothing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conformance_cases.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status;
    std::string output;  // standard output and standard error together
};

ProgramRun plughost(const std::string& arguments, const std::string& environment = "") {
    std::string command = environment + " " + std::string(CORVANE_BINARY_DIR) + "/bin/plughost " + arguments + " 2>&1";
    ProgramRun run;
    run.output = testsupport::runCommand(command, &run.status);
    return run;
}

class ScratchFolder {
public:
    ScratchFolder() : path_(fs::temp_directory_path() / ("plughost_test_" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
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
    EXPECT_EQ(scratch.fileCount(), 0u);
}

TEST(PlughostProgram, ARefusedFileShowsThePluginsMessageAndResult) {
    struct Case {
        std::string environment;
        std::string message;
    } cases[] = {
        {"LANG=C", "Ошибка: Этот файл JPEG2000 использует возможности"},
        {"LANG=de_DE.UTF-8", "Ошибка: Diese JPEG2000-Datei benutzt Features"},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        ProgramRun run = plughost("convert " + conformance("p0_03.j2k") + " " + scratch.file("out.pgx"), c.environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.output, c.message)) << run.output;
        EXPECT_TRUE(contains(run.output, "result 265")) << run.output;
        EXPECT_EQ(scratch.fileCount(), 0u);
    }
}

TEST(PlughostProgram, AFileThatEndsEarlyConvertsWithThePluginsWarning) {
    struct Case {
        std::string environment;
        std::string warning;
    } cases[] = {
        {"LANG=C", "plughost: Предупреждение: Файл JPEG2000 обрывается раньше конца"},
        {"LANG=de_DE.UTF-8", "plughost: Предупреждение: Die JPEG2000-Datei endet vorzeitig"},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        std::vector<char> bytes;
        {
            std::ifstream whole(conformance("file6.jp2"), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(whole), std::istreambuf_iterator<char>());
        }
        std::ofstream(scratch.file("cut.jp2"), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
        ProgramRun run = plughost("convert " + scratch.file("cut.jp2") + " " + scratch.file("out.png"), c.environment);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(contains(run.output, c.warning)) << run.output;
        EXPECT_TRUE(fs::exists(scratch.file("out.png")));
    }
}

TEST(PlughostProgram, FilesNoPluginAcceptsAreRefused) {
    ScratchFolder scratch;
    std::ofstream(scratch.file("text.jp2")) << "this is no JPEG 2000 file at all";
    ProgramRun run = plughost("convert " + scratch.file("text.jp2") + " " + scratch.file("out.png"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.output, "no plug-in can open")) << run.output;
    EXPECT_EQ(scratch.fileCount(), 1u);
}

TEST(PlughostProgram, UsageMistakesExitWithTwo) {
    for (const char* arguments : {"", "frobnicate", "convert onlyone", "--plugins", "--memory-limit x info a",
                                  "--dialog \"wiggle 3\" plugins", "--host-signature TOOLONG plugins"}) {
        ProgramRun run = plughost(arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
    }
}

TEST(PlughostProgram, AnEmptyPluginFolderMeansNoPlugins) {
    ScratchFolder scratch;
    ProgramRun run = plughost("--plugins " + scratch.file("") + " plugins");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(contains(run.output, "no plug-ins found")) << run.output;
}

TEST(PlughostProgram, TheHostsOwnFormatsConvertBothWays) {
    ScratchFolder scratch;
    std::string images = std::string(CORVANE_SHARED_DIR) + "/images/";
    ASSERT_EQ(plughost("convert " + images + "coffee.png " + scratch.file("coffee.pgx")).status, 0);
    for (int plane = 0; plane < 3; ++plane) EXPECT_TRUE(fs::exists(scratch.file("coffee_" + std::to_string(plane) + ".pgx")));
    ASSERT_EQ(plughost("convert " + scratch.file("coffee_0.pgx") + " " + scratch.file("coffee.ppm")).status, 0);
    // ImageMagick reads the original and our PPM as the same pixels.
    int status = 0;
    std::string difference = testsupport::runCommand("/usr/bin/compare -metric AE " + images + "coffee.png " +
                                                         scratch.file("coffee.ppm") + " null: 2>&1", &status);
    EXPECT_EQ(difference, "0") << difference;
    ProgramRun unknown = plughost("convert " + images + "coffee.png " + scratch.file("coffee.bmp"));
    EXPECT_EQ(unknown.status, 1);
    EXPECT_FALSE(fs::exists(scratch.file("coffee.bmp")));
}

}  // namespace
