// A jp2codec run that fails or is interrupted leaves no output behind and
// keeps an older file of that name; inputs that are not JPEG 2000 are called so.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "conformance_cases.h"
#include "jp2codec_fixture.h"
#include "sample_images.h"

using namespace testsupport;
using jp2codectest::Jp2codecTool;

namespace {

// Codestreams written by OpenJPEG from noise, made once for the whole suite.
class PeerCodestreams {
public:
    // A function-local static is built on the first call, so opj_compress runs once per process
    // and the folder is removed when the program exits.
    static const PeerCodestreams& get() {
        static PeerCodestreams streams;
        return streams;
    }
    // Noise large enough that decoding it takes a while.
    std::string large;
    // With PLT segments in its tile-part header, which only decoding refuses.
    std::string withPlt;

private:
    PeerCodestreams() {
        // The process id keeps concurrent test processes from sharing this folder.
        folder_ = std::filesystem::temp_directory_path() / ("corvane-tool-peers-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        large = compress(2048, "", "large.j2k");
        withPlt = compress(128, "-PLT -r 20", "plt.j2k");
    }
    ~PeerCodestreams() { std::filesystem::remove_all(folder_); }

    // The noise is seeded by `size`, so the streams are the same on every run. If opj_compress
    // fails, the exception surfaces in the first test that calls get.
    std::string compress(uint32_t size, const std::string& options, const std::string& name) {
        Plane plane{size, size, 8, false, {}};
        std::mt19937 random(size);
        // Masking to 0xFF keeps every sample inside the 8-bit range of the PGM.
        for (uint32_t i = 0; i < size * size; ++i) plane.samples.push_back(static_cast<int32_t>(random() & 0xFF));
        std::string source = (folder_ / (name + ".pgm")).string();
        std::string target = (folder_ / name).string();
        writePnm(source, {plane});
        int status;
        runCommand("opj_compress -i " + source + " -o " + target + " " + options + " 2>&1", &status);
        if (status != 0) throw std::runtime_error("opj_compress failed for " + name);
        return target;
    }

    std::filesystem::path folder_;
};

TEST_F(Jp2codecTool, FailedDecodeLeavesNoFileAndKeepsAnOlderOne) {
    const std::string plt = PeerCodestreams::get().withPlt;
    std::string output;
    // info must accept the PLT stream, which shows that only decoding refuses it.
    ASSERT_EQ(run("info " + plt, &output), 0) << output;
    for (const char* name : {"x.pgx", "x.pgm"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run("decode " + plt + " " + out(name), &output), 1);
        EXPECT_NE(output.find("status -35"), std::string::npos) << output;
        // A refused decode must leave nothing, whether the target is PGX or PGM.
        EXPECT_EQ(filesInFolder(), std::vector<std::string>{});
    }
    // Decoding to x.pgx would write x_0.pgx, so this older file is the one at risk and must stay
    // unchanged.
    std::ofstream(out("x_0.pgx")) << "older";
    EXPECT_EQ(run("decode " + plt + " " + out("x.pgx")), 1);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"x_0.pgx"});
    EXPECT_EQ(readFile(out("x_0.pgx")), (std::vector<uint8_t>{'o', 'l', 'd', 'e', 'r'}));
}

TEST_F(Jp2codecTool, InterruptedDecodeLeavesNoFile) {
    const std::string large = PeerCodestreams::get().large;
    for (int signal : {SIGINT, SIGTERM}) {
        for (const char* name : {"big.pgm", "big.pgx"}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " " + name);
            EXPECT_EQ(interruptWhileWriting({"decode", large, out(name)}, signal), signal);
            EXPECT_EQ(filesInFolder(), std::vector<std::string>{});
        }
    }
}

TEST_F(Jp2codecTool, HangupIgnoredAtStartStaysIgnored) {
    // SIGHUP ignored before exec stays ignored in the tool, so it finishes and returns 0.
    EXPECT_EQ(interruptWhileWriting({"decode", PeerCodestreams::get().large, out("big.pgm")}, SIGHUP, true), 0);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"big.pgm"});
    // The full output is 2048*2048 one-byte samples plus 17 bytes of PGM header.
    EXPECT_EQ(std::filesystem::file_size(out("big.pgm")), 2048u * 2048 + 17);
}

struct NotJpeg2000 {
    std::string name;
    std::string path;  // empty: written by the test from `bytes`
    std::vector<uint8_t> bytes;
    std::string message;
};

TEST_F(Jp2codecTool, InputsThatAreNotJpeg2000AreCalledSo) {
    std::vector<uint8_t> random(4096);
    std::mt19937 generator(7);
    for (uint8_t& byte : random) byte = static_cast<uint8_t>(generator());
    // Each case must make both info and decode exit 1 with exactly this message, and leave the
    // folder as it was.
    const NotJpeg2000 cases[] = {
        {"png", sharedImage("camera.png"), {}, "is not a JPEG 2000 codestream or JP2 file"},
        {"program", "/bin/ls", {}, "is not a JPEG 2000 codestream or JP2 file"},
        {"random", "", random, "is not a JPEG 2000 codestream or JP2 file"},
        {"text", "", {'h', 'e', 'l', 'l', 'o', '\n'}, "is not a JPEG 2000 codestream or JP2 file"},
        {"one-byte", "", {0xFF}, "is not a JPEG 2000 codestream or JP2 file"},
        {"empty", "", {}, "is empty"},
        {"directory", folder_.string(), {}, "is a directory"},
    };
    for (const NotJpeg2000& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.path;
        if (path.empty()) {
            // The test writes the bytes into its own folder as <name>.j2k, including the
            // zero-length file for "empty".
            path = out(c.name + ".j2k");
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                         static_cast<std::streamsize>(c.bytes.size()));
        }
        // The listing is taken after the file is written, so only files made by the tool would
        // show up as a difference.
        std::vector<std::string> before = filesInFolder();
        for (const std::string& command : {"info " + path, "decode " + path + " " + out("x.pgm")}) {
            std::string output;
            EXPECT_EQ(run(command, &output), 1) << command;
            EXPECT_EQ(output, "jp2codec: " + path + " " + c.message + "\n") << command;
        }
        EXPECT_EQ(filesInFolder(), before);
    }
}

TEST_F(Jp2codecTool, ShortAndLongHelpPrintTheUsage) {
    std::string shortHelp, longHelp;
    // -h and --help must print the same text, which begins with the usage line.
    EXPECT_EQ(run("-h", &shortHelp), 0);
    EXPECT_EQ(run("--help", &longHelp), 0);
    EXPECT_EQ(shortHelp, longHelp);
    EXPECT_EQ(shortHelp.rfind("usage: jp2codec info FILE", 0), 0u) << shortHelp;
    std::string none;
    // Running with no arguments prints that same text but exits with status 2.
    EXPECT_EQ(run("", &none), 2);
    EXPECT_EQ(none, longHelp);
}

}  // namespace
