// Every JPEG 2000 file of the conformance set that the codec decodes, opened
// in plughost through corvane.8bi: the PGX planes it writes hold the values
// jp2codec decodes (signed components moved up by half their range), the PNG
// holds the same pixels at 8 bits or scaled to 16 bits, and p0_13.j2k is
// refused for its 257 channels.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "conformance_cases.h"
#include "png_oracle.h"

namespace {

namespace fs = std::filesystem;

// A PGX file's header and samples as numbers, signs kept.
struct Pgx {
    bool isSigned = false;
    int depth = 0;
    uint32_t width = 0, height = 0;
    std::vector<int32_t> samples;
};

// Parses a PGX file into its header fields and one int32 per sample. The header is the text before
// the first newline, and the samples are the raw bytes after it. For example, "PG ML -12 2 1" is
// big-endian and signed, with depth 12, width 2 and height 1.
Pgx readPgxFile(const std::string& path) {
    std::vector<uint8_t> bytes = testsupport::readFile(path);
    std::string text(bytes.begin(), bytes.end());
    std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string::npos) throw std::runtime_error(path + ": no PGX header");
    std::string header = text.substr(0, lineEnd);
    Pgx pgx;
    // "ML" means the high byte comes first in each two-byte sample. Any other byte-order tag is
    // read low byte first.
    bool bigEndian = header.find("ML") != std::string::npos;
    // A '-' anywhere in the header marks the samples as signed.
    pgx.isSigned = header.find('-') != std::string::npos;
    // Skips the five characters "PG ML" or "PG LM". Signs become spaces, so " -12 2 1" streams as
    // depth 12, width 2, height 1.
    std::string numbers = header.substr(5);
    for (char& c : numbers) {
        if (c == '+' || c == '-') c = ' ';
    }
    std::istringstream fields(numbers);
    fields >> pgx.depth >> pgx.width >> pgx.height;
    // Samples of more than 8 bits take two bytes each, so depth 12 gives 2 bytes and depth 8 gives
    // 1.
    std::size_t sampleBytes = pgx.depth > 8 ? 2 : 1;
    const uint8_t* sample = bytes.data() + lineEnd + 1;
    std::size_t count = static_cast<std::size_t>(pgx.width) * pgx.height;
    // The bytes after the header must hold at least width times height samples. A shorter file
    // throws instead of being read past its end.
    if (bytes.size() - lineEnd - 1 < count * sampleBytes) throw std::runtime_error(path + ": short PGX");
    for (std::size_t i = 0; i < count; ++i, sample += sampleBytes) {
        uint32_t raw = sampleBytes == 1 ? sample[0] : bigEndian ? (sample[0] << 8 | sample[1]) : (sample[1] << 8 | sample[0]);
        int32_t value = static_cast<int32_t>(raw);
        // Signed samples are sign-extended from their byte width. For example, raw 0xF800 becomes
        // -2048 through int16_t.
        if (pgx.isSigned) value = sampleBytes == 1 ? static_cast<int8_t>(raw) : static_cast<int16_t>(raw);
        pgx.samples.push_back(value);
    }
    return pgx;
}

// Builds the path of a program in the build tree's bin folder.
std::string bin(const std::string& program) {
    return std::string(CORVANE_BINARY_DIR) + "/bin/" + program;
}

// Runs a command with standard error merged into the captured text and returns the exit status.
int run(const std::string& command, std::string* output) {
    int status = 0;
    *output = testsupport::runCommand(command + " 2>&1", &status);
    return status;
}

class ConformanceConvert : public ::testing::TestWithParam<testsupport::ConformanceCase> {
protected:
    void SetUp() override {
        // The folder name carries the process id and the case's file name, so each case writes
        // into its own empty folder. TearDown removes the folder again.
        folder_ = fs::temp_directory_path() / ("plughost_conformance_" + std::to_string(::getpid()) + "_" + GetParam().file);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string file(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

TEST_P(ConformanceConvert, PlanesAndPixelsMatchTheCodec) {
    const testsupport::ConformanceCase& c = GetParam();
    std::string input = testsupport::conformanceInput(c.file);
    std::string output;
    // This file must be refused. It expects exit status 1, the channel-count message, and no
    // output file at all.
    if (c.file == "p0_13.j2k") {
        EXPECT_EQ(run(bin("plughost") + " convert " + input + " " + file("out.pgx"), &output), 1);
        EXPECT_NE(output.find("257 channels exceed the 16"), std::string::npos) << output;
        EXPECT_TRUE(fs::is_empty(folder_));
        return;
    }
    // jp2codec's decode gives the reference planes, written as codec_0.pgx, codec_1.pgx and so on.
    ASSERT_EQ(run(bin("jp2codec") + " decode " + input + " " + file("codec.pgx"), &output), 0) << output;
    ASSERT_EQ(run(bin("plughost") + " convert " + input + " " + file("host.pgx"), &output), 0) << output;
    ASSERT_EQ(run(bin("plughost") + " convert " + input + " " + file("host.png"), &output), 0) << output;

    pngoracle::StoredPng png;
    ASSERT_TRUE(pngoracle::readStored(file("host.png"), &png));
    // Counts the codec's planes by probing codec_0.pgx, codec_1.pgx and so on until one is
    // missing.
    std::size_t planes = 0;
    while (fs::exists(file("codec_" + std::to_string(planes) + ".pgx"))) ++planes;
    ASSERT_GT(planes, 0u);
    // plughost must not write a plane past the codec's last one.
    EXPECT_FALSE(fs::exists(file("host_" + std::to_string(planes) + ".pgx")));
    for (std::size_t plane = 0; plane < planes; ++plane) {
        Pgx codec = readPgxFile(file("codec_" + std::to_string(plane) + ".pgx"));
        Pgx host = readPgxFile(file("host_" + std::to_string(plane) + ".pgx"));
        ASSERT_EQ(host.width, codec.width);
        ASSERT_EQ(host.height, codec.height);
        EXPECT_EQ(host.depth, codec.depth);
        EXPECT_FALSE(host.isSigned);
        // Signed planes are expected moved up by half their range. At depth 12 the offset is 2048,
        // so -2048 maps to 0 and 2047 maps to 4095.
        int32_t offset = codec.isSigned ? 1 << (codec.depth - 1) : 0;
        uint32_t maximum = (1u << codec.depth) - 1;
        // Planes past the PNG's channel count are checked only in the PGX output.
        bool inPng = static_cast<int>(plane) < png.channels;
        for (std::size_t i = 0; i < codec.samples.size(); ++i) {
            int32_t expected = codec.samples[i] + offset;
            ASSERT_EQ(host.samples[i], expected) << "plane " << plane << " sample " << i;
            if (!inPng) continue;
            uint32_t target = png.bitDepth == 16 ? 65535 : 255;
            // Values are copied unchanged when the depth already fills the PNG's range, and
            // rescaled with rounding otherwise. For example, depth 12 into 8 bits turns 2048 into
            // (2048*255+2047)/4095 = 128.
            uint32_t scaled = maximum == target ? static_cast<uint32_t>(expected)
                                                : (static_cast<uint32_t>(expected) * target + maximum / 2) / maximum;
            uint32_t x = static_cast<uint32_t>(i % codec.width), y = static_cast<uint32_t>(i / codec.width);
            ASSERT_EQ(png.at(x, y, static_cast<int>(plane)), scaled) << "PNG plane " << plane << " sample " << i;
        }
        // A depth that does not fill 8 or 16 bits must be recorded in the PNG's significant-bits
        // field.
        if (maximum != 255 && maximum != 65535) {
            EXPECT_EQ(png.significantBits, codec.depth);
        }
    }
}

// Only cases whose expect field is "decode" become parameters of the test.
std::vector<testsupport::ConformanceCase> decodableCases() {
    std::vector<testsupport::ConformanceCase> cases;
    for (const auto& c : testsupport::conformanceCases()) {
        if (c.expect == "decode") cases.push_back(c);
    }
    return cases;
}

// Test names may hold only letters, digits and underscores, so "p0_13.j2k" becomes "p0_13_j2k".
std::string caseName(const ::testing::TestParamInfo<testsupport::ConformanceCase>& info) {
    std::string name = info.param.file;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryDecodableFile, ConformanceConvert, ::testing::ValuesIn(decodableCases()), caseName);

}  // namespace
