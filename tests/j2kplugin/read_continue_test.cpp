// Read continue: the rows handed to the host, the progress that reaches its
// total, cancellation through advance state, and decoding errors. OpenJPEG's
// decoder, run as a black box, says what the pixels must be.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "codestream_builder.h"
#include "conformance_cases.h"
#include "jp2_codec.h"
#include "hostapi/results.h"
#include "hostapi/selectors.h"
#include "platform/kernel.h"
#include "platform/script_backend.h"
#include "test_host.h"

namespace {

using testhost::TestHost;
namespace script = platform::script;
namespace fs = std::filesystem;

// A PGX file's samples, signs kept.
std::vector<int32_t> pgxSamples(const std::string& path) {
    // Reads the whole PGX file into memory; the header is the text up to the first newline, and
    // the samples follow it as raw bytes.
    std::vector<uint8_t> bytes = testsupport::readFile(path);
    std::string text(bytes.begin(), bytes.end());
    std::size_t lineEnd = text.find('\n');
    std::string header = text.substr(0, lineEnd);
    // A minus sign anywhere in the header marks every sample as signed.
    bool isSigned = header.find('-') != std::string::npos;
    // The first five characters are skipped and sign characters are blanked, so the stream reads
    // depth, width and height as three plain integers; a remainder such as " +12 64 32" becomes "
    // 12 64 32", giving depth 12, width 64 and height 32.
    std::string numbers = header.substr(5);
    for (char& c : numbers) {
        if (c == '+' || c == '-') c = ' ';
    }
    std::istringstream fields(numbers);
    int depth = 0;
    uint32_t width = 0, height = 0;
    fields >> depth >> width >> height;
    std::vector<int32_t> samples;
    // Samples start on the byte right after the header's newline.
    const uint8_t* sample = bytes.data() + lineEnd + 1;
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        // Depths above 8 take two bytes per sample, most significant byte first; depths of 8 or
        // less take one.
        uint32_t raw = depth > 8 ? (sample[0] << 8 | sample[1]) : sample[0];
        sample += depth > 8 ? 2 : 1;
        // Signed samples are sign-extended through int16_t or int8_t, so raw 0xF800 at depth 12
        // becomes -2048; unsigned samples keep their raw value.
        samples.push_back(isSigned ? (depth > 8 ? static_cast<int16_t>(raw) : static_cast<int8_t>(raw))
                                   : static_cast<int32_t>(raw));
    }
    return samples;
}

// Every component of `file` as OpenJPEG decodes it.
std::vector<std::vector<int32_t>> openJpegComponents(const std::string& file, int components) {
    // A folder named after the process id keeps test processes running at the same time from
    // reading each other's output.
    fs::path folder = fs::temp_directory_path() / ("corvane_oracle_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    int status = 0;
    // Runs OpenJPEG's command-line decoder on the conformance input with its output and errors
    // discarded; the loop below reads back out_<n>.pgx for each component from the folder it
    // writes to.
    testsupport::runCommand("opj_decompress -i " + testsupport::conformanceInput(file) + " -o " +
                                (folder / "out.pgx").string() + " >/dev/null 2>&1", &status);
    std::vector<std::vector<int32_t>> planes;
    for (int component = 0; component < components; ++component) {
        planes.push_back(pgxSamples((folder / ("out_" + std::to_string(component) + ".pgx")).string()));
    }
    // The folder is removed once every plane is in memory, so nothing is left between tests.
    fs::remove_all(folder);
    return planes;
}

// Drives the read sequence a host uses: prepare, start, continue. If start fails, continue is
// never called and start's result is returned. Prepare's result is checked but never returned.
int16_t open(TestHost& host) {
    EXPECT_EQ(host.call(formatSelectorReadPrepare), noErr);
    int16_t result = host.call(formatSelectorReadStart);
    if (result != noErr) return result;
    return host.call(formatSelectorReadContinue);
}

class ReadContinueTest : public ::testing::Test {
protected:
    // Message boxes and other script records are process-wide, so each test starts with none
    // before it counts them.
    void SetUp() override { script::clearRecords(); }
};

TEST_F(ReadContinueTest, ATwelveBitImageArrivesWithItsValuesInTwoBytes) {
    TestHost host(testsupport::readFile(testsupport::conformanceInput("file6.jp2")));
    ASSERT_EQ(open(host), noErr);
    // A 12-bit component reports maxValue 4095, which is 2^12 - 1.
    EXPECT_EQ(host.record.maxValue, 4095);
    // After continue returns, the record holds no data pointer, because the rows were handed over
    // piece by piece.
    EXPECT_EQ(host.record.data, nullptr);
    ASSERT_FALSE(host.pieces.empty());
    // 12-bit samples reach the host as two bytes per column and two bytes per plane.
    EXPECT_EQ(host.pieces[0].planeBytes, 2);
    EXPECT_EQ(host.pieces[0].colBytes, 2);
    std::vector<int32_t> expected = openJpegComponents("file6.jp2", 1)[0];
    ASSERT_EQ(host.planes.size(), 1u);
    ASSERT_EQ(host.planes[0].size(), expected.size());
    // The index is streamed on failure, so the first sample that differs is named.
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(host.planes[0][i], expected[i]) << i;
    EXPECT_TRUE(script::messageBoxes().empty());
}

TEST_F(ReadContinueTest, SignedComponentsAreMovedUpByHalfTheirRange) {
    TestHost host(testsupport::readFile(testsupport::conformanceInput("p0_08.j2k")));
    ASSERT_EQ(open(host), noErr);
    ASSERT_EQ(host.planes.size(), 3u);
    std::vector<std::vector<int32_t>> components = openJpegComponents("p0_08.j2k", 3);
    for (int component = 0; component < 3; ++component) {
        const std::vector<int32_t>& expected = components[static_cast<std::size_t>(component)];
        ASSERT_EQ(host.planes[static_cast<std::size_t>(component)].size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The offset 2048 is half of a 12-bit range, so a signed -2048 from OpenJPEG arrives
            // as 0 and 2047 arrives as 4095.
            ASSERT_EQ(host.planes[static_cast<std::size_t>(component)][i], expected[i] + 2048) << component << " " << i;
        }
    }
}

TEST_F(ReadContinueTest, ProgressCountsTheTileColumnsPresentAndReachesItsTotal) {
    // 512 pixels wide in tiles 37 wide whose grid starts 9 pixels left of the
    // image: 15 tile columns, where 512 / 37 would make 14.
    TestHost host(testsupport::readFile(testsupport::conformanceInput("p1_05.j2k")));
    ASSERT_EQ(open(host), noErr);
    // 15 tile columns × 3 planes × 512 = 23040 progress calls.
    const int32_t total = 15 * 3 * 512;
    ASSERT_EQ(host.progress.size(), static_cast<std::size_t>(total));
    for (std::size_t call = 0; call < host.progress.size(); ++call) {
        // Each call passes its own index as the amount done and the fixed total as the whole, so
        // the last call reports total - 1 of total.
        ASSERT_EQ(host.progress[call], std::make_pair(static_cast<int32_t>(call), total)) << call;
    }
    // Each progress call goes with exactly one piece.
    EXPECT_EQ(host.pieces.size(), static_cast<std::size_t>(total));
}

TEST_F(ReadContinueTest, EveryRowPieceDescribesOneRowOfOnePlane) {
    TestHost host(testsupport::readFile(testsupport::conformanceInput("a3_mono.j2c")));
    ASSERT_EQ(open(host), noErr);
    // Holds one counter per pixel of the image.
    std::vector<int> covered(static_cast<std::size_t>(host.record.imageSize.h * host.record.imageSize.v));
    for (const testhost::Piece& piece : host.pieces) {
        // Each piece is one row tall and covers one plane at one byte per sample, with rowBytes
        // equal to its width, so pieces carry no padding.
        ASSERT_EQ(piece.rect.bottom, piece.rect.top + 1);
        ASSERT_EQ(piece.loPlane, piece.hiPlane);
        ASSERT_EQ(piece.colBytes, 1);
        ASSERT_EQ(piece.planeBytes, 1);
        ASSERT_EQ(piece.rowBytes, piece.rect.right - piece.rect.left);
        for (int32_t x = piece.rect.left; x < piece.rect.right; ++x) {
            // Counter index is row × image width + column.
            ++covered[static_cast<std::size_t>(piece.rect.top * host.record.imageSize.h + x)];
        }
    }
    // Each pixel must be covered exactly once: a gap leaves 0 and an overlap leaves 2 or more.
    for (int count : covered) ASSERT_EQ(count, 1);
}

TEST_F(ReadContinueTest, CancellingThroughAdvanceStateStopsQuietlyAndReleasesEverything) {
    // The count is taken before the host exists, so the check after its scope shows whether
    // everything allocated in between was freed.
    SIZE_T before = GlobalBlocksInUse();
    {
        TestHost host(testsupport::readFile(testsupport::conformanceInput("p1_05.j2k")));
        // The host answers cancel at its advance call numbered 10. The expected 11 pieces mean the
        // piece for that call is delivered before the cancellation takes effect.
        host.cancelAtAdvance = 10;
        EXPECT_EQ(open(host), userCanceledErr);
        EXPECT_EQ(host.pieces.size(), 11u);
        // A user cancel leaves no data pointer and shows no message box.
        EXPECT_EQ(host.record.data, nullptr);
        EXPECT_TRUE(script::messageBoxes().empty());
        // Read finish still succeeds after a cancel, and it is the step that frees the decoder.
        EXPECT_EQ(host.call(formatSelectorReadFinish), noErr);
    }
    // The host's scope has ended, so its own memory is gone as well.
    EXPECT_EQ(GlobalBlocksInUse(), before);
}

TEST_F(ReadContinueTest, ADecodingErrorBecomesAToldResult) {
    // A tile-part for tile 3 of an image of one tile: the main header is
    // sound, so read start succeeds; decoding finds the codestream malformed.
    testsupport::ByteWriter writer = testsupport::mainHeader();
    // The argument 3 makes the tile-part name tile 3, after a main header that describes a single
    // tile.
    std::vector<uint8_t> file = testsupport::finishCodestream(writer, 3).data();
    SIZE_T before = GlobalBlocksInUse();
    {
        TestHost host(file);
        // A decoding error comes back as 300 plus the decoder's error code, the same offset that
        // gives 298 for a truncated header in the read-start tests.
        EXPECT_EQ(open(host), 300 + JP2_ERROR_MALFORMED);
        ASSERT_EQ(script::messageBoxes().size(), 1u);
        // The decompression-error text appears once, in the neutral language.
        EXPECT_EQ(script::messageBoxes().back().text, "Во время распаковки Quenda-JP2 произошла ошибка.");
    }
    // A failed continue must release all of its memory too.
    EXPECT_EQ(GlobalBlocksInUse(), before);
}

TEST_F(ReadContinueTest, ATruncatedFileStillOpensWithWhatItHoldsAndAWarning) {
    const std::vector<uint8_t> whole = testsupport::readFile(testsupport::conformanceInput("file6.jp2"));
    struct Case {
        const char* name;
        std::size_t bytes;
        bool warned;
    };
    // The whole file opens with no warning; its first half still opens with noErr and exactly one
    // warning.
    for (const Case& c : {Case{"whole", whole.size(), false}, Case{"half", whole.size() / 2, true}}) {
        SCOPED_TRACE(c.name);
        // Message boxes accumulate across both cases, so the records are cleared for each case.
        script::clearRecords();
        // Only the first c.bytes bytes of the file are given to the host.
        TestHost host(std::vector<uint8_t>(whole.begin(), whole.begin() + c.bytes));
        EXPECT_EQ(open(host), noErr);
        ASSERT_EQ(script::messageBoxes().size(), c.warned ? 1u : 0u);
        // Only the truncated case has a warning to check.
        if (!c.warned) continue;
        EXPECT_EQ(script::messageBoxes().back().caption, "Предупреждение");
        EXPECT_EQ(script::messageBoxes().back().text,
                  "Файл JPEG2000 обрывается раньше конца: прочитана только дошедшая часть изображения.");
    }
}

}  // namespace
