// Saving through the entry with the test host: files OpenJPEG decodes to the
// document as the plug-in reads it, lossy files within their targets,
// tiling from 1538 pixels, 16-bit documents as 15 bits, and failures that
// leave the user told and nothing half-done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "conformance_cases.h"
#include "image_planes.h"
#include "platform/kernel.h"
#include "platform/script_backend.h"
#include "save_support.h"

namespace {

using namespace savetest;
using testhost::TestHost;
namespace script = platform::script;
namespace fs = std::filesystem;

// The exact text the compression-failure message box must show; tests compare it byte for byte.
constexpr char kCompressionFailed[] = "Во время сжатия Quenda-JP2 произошла ошибка.";

// The planes of `file` as OpenJPEG decodes it.
std::vector<testsupport::Plane> openJpegPlanes(const std::vector<uint8_t>& file, std::size_t planes) {
    // A folder named after the process ID keeps concurrent test programs apart; it is removed
    // before returning, whatever the decoder did.
    fs::path folder = fs::temp_directory_path() / ("corvane_saved_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // A JP2 file starts with a signature box whose type "jP  " sits at bytes 4 to 7, so byte 4
    // picks the extension that tells opj_decompress how to parse the input.
    bool jp2 = file.size() > 4 && file[4] == 'j';
    fs::path input = folder / (jp2 ? "in.jp2" : "in.j2k");
    {
        FILE* out = std::fopen(input.c_str(), "wb");
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    int status = 0;
    // A failed decode leaves status nonzero, so no planes are read and the caller gets an empty
    // list.
    testsupport::runCommand(
        "opj_decompress -i " + input.string() + " -o " + (folder / "out.pgx").string() + " >/dev/null 2>&1", &status);
    std::vector<testsupport::Plane> decoded;
    for (std::size_t plane = 0; status == 0 && plane < planes; ++plane) {
        // One plane is looked for as out.pgx and several as out_N.pgx; when the expected name is
        // missing, the indexed name is tried.
        std::string name = planes == 1 ? "out.pgx" : "out_" + std::to_string(plane) + ".pgx";
        if (!fs::exists(folder / name)) name = "out_" + std::to_string(plane) + ".pgx";
        // Only the first plane of each reference image is kept.
        decoded.push_back(testsupport::readReferenceImage((folder / name).string())[0]);
    }
    fs::remove_all(folder);
    return decoded;
}

// What the plug-in reads of a document: 16-bit samples clamped to 15 bits.
uint16_t asRead(const Document& document, std::size_t plane, std::size_t index) {
    uint16_t value = document.planes[plane][index];
    // For example 32768 reads as 32767, while 8-bit values pass unchanged.
    return document.depth == 16 ? std::min<uint16_t>(value, 32767) : value;
}

// XTsiz and YTsiz of the codestream's SIZ segment.
std::pair<uint32_t, uint32_t> tileSize(const std::vector<uint8_t>& file) {
    // Looks for the SOC marker FF 4F followed directly by SIZ FF 51. The bound keeps both
    // tile-size words inside the file: the last byte read is at at + 31.
    for (std::size_t at = 0; at + 36 < file.size(); ++at) {
        if (file[at] == 0xFF && file[at + 1] == 0x4F && file[at + 2] == 0xFF && file[at + 3] == 0x51) {
            // Offsets count from the segment's length field: Lsiz and Rsiz take 4 bytes, then come
            // Xsiz, Ysiz, XOsiz and YOsiz, which puts XTsiz at 20 and YTsiz at 24.
            auto word = [&](std::size_t offset) {
                const uint8_t* p = file.data() + at + 4 + offset;
                // Big-endian, as the codestream stores its integers.
                return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
            };
            return {word(20), word(24)};
        }
    }
    // With no SIZ segment the result is {0, 0}, which fails every tiling expectation.
    return {0, 0};
}

class WriteFlow : public ::testing::Test {
   protected:
    // Script records and actions are kept process-wide, so each test starts by clearing them.
    void SetUp() override {
        script::clearRecords();
        script::clearActions();
    }
};

// When codestream is false, nothing names the format, and the plug-in is expected to write and
// record JP2.
struct LosslessCase {
    const char* name;
    int16_t mode, depth;
    int32_t width, height;
    std::size_t planes;
    bool codestream;
};

void PrintTo(const LosslessCase& c, std::ostream* out) { *out << c.name; }

class LosslessSave : public WriteFlow, public ::testing::WithParamInterface<LosslessCase> {};

TEST_P(LosslessSave, DecodesWithOpenJpegToTheDocumentAsRead) {
    const LosslessCase& c = GetParam();
    Document document = pattern(c.mode, c.depth, c.width, c.height, c.planes);
    // The top value of 16-bit documents reaches the codec as 32767.
    if (c.depth == 16) document.planes[0][0] = 32768;
    // An empty file vector gives the host a fresh, empty temporary file to save into.
    TestHost host({});
    host.setDocument(document);
    std::vector<DescriptorItem> played = {mode(kLossless)};
    if (c.codestream) played.push_back(format(kCodestream));
    host.play(played, plugInDialogSilent);
    ASSERT_EQ(host.save(), noErr);
    std::vector<uint8_t> file = host.fileBytes();
    ASSERT_FALSE(file.empty());
    if (c.codestream) {
        EXPECT_EQ(file[0], 0xFF);
        EXPECT_EQ(file[1], 0x4F);
    } else {
        EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 8), "jP  ");
    }
    std::vector<testsupport::Plane> decoded = openJpegPlanes(file, c.planes);
    ASSERT_EQ(decoded.size(), c.planes);
    for (std::size_t plane = 0; plane < c.planes; ++plane) {
        // 16-bit documents must decode with precision 15 and 8-bit ones with precision 8.
        EXPECT_EQ(decoded[plane].precision, c.depth == 16 ? 15u : 8u);
        ASSERT_EQ(decoded[plane].samples.size(), document.planes[plane].size());
        for (std::size_t i = 0; i < decoded[plane].samples.size(); ++i) {
            // Lossless coding must return exactly what asRead gives, for example 32767 where plane
            // 0 sample 0 was set to 32768.
            ASSERT_EQ(decoded[plane].samples[i], asRead(document, plane, i)) << "plane " << plane << " sample " << i;
        }
    }
    EXPECT_TRUE(script::messageBoxes().empty());
    // The last descriptor written must name the format actually used, even when none was played.
    EXPECT_EQ(host.recorded.back(), format(c.codestream ? kCodestream : kJp2));
}

INSTANTIATE_TEST_SUITE_P(Documents, LosslessSave,
                         ::testing::Values(LosslessCase{"Grey", plugInModeGrayScale, 8, 37, 23, 1, false},
                                           LosslessCase{"RgbCodestream", plugInModeRGBColor, 8, 40, 31, 3, true},
                                           LosslessCase{"RgbWithAlpha", plugInModeRGBColor, 8, 33, 20, 4, false},
                                           LosslessCase{"GreyWithTwoExtraPlanes", plugInModeGrayScale, 8, 20, 20, 3,
                                                        false},
                                           LosslessCase{"Grey16", plugInModeGray16, 16, 29, 17, 1, false},
                                           LosslessCase{"Rgb48", plugInModeRGB48, 16, 21, 19, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Saves, then reads the file back through the plug-in's own read selectors into a second host,
// which is not writing, so advanceState collects its rows into reader.planes.
TEST_F(WriteFlow, ASixteenBitDocumentOpensBackAsSixteenBitsOfFifteen) {
    Document document = pattern(plugInModeGray16, 16, 31, 9, 1);
    document.planes[0][5] = 32768;
    TestHost host({});
    host.setDocument(document);
    host.play({mode(kLossless)}, plugInDialogSilent);
    ASSERT_EQ(host.save(), noErr);

    TestHost reader(host.fileBytes());
    reader.call(formatSelectorReadPrepare);
    ASSERT_EQ(reader.call(formatSelectorReadStart), noErr);
    ASSERT_EQ(reader.call(formatSelectorReadContinue), noErr);
    EXPECT_EQ(reader.record.imageMode, plugInModeGray16);
    EXPECT_EQ(reader.record.depth, 16);
    // A 15-bit file opens in 16-bit mode with maxValue 32767.
    EXPECT_EQ(reader.record.maxValue, 32767);
    ASSERT_EQ(reader.planes.size(), 1u);
    EXPECT_EQ(reader.planes[0][5], 32767);
    for (std::size_t i = 0; i < document.planes[0].size(); ++i) ASSERT_EQ(reader.planes[0][i], asRead(document, 0, i));
}

struct TargetCase {
    const char* name;
    std::vector<DescriptorItem> played;
    uint64_t target;   // for 512 x 512 RGB, 786432 bytes of samples
    uint64_t atLeast;  // rate control fills most of a target the coded image can reach
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class LossySave : public WriteFlow, public ::testing::WithParamInterface<TargetCase> {};

// Every case codes the same 512 x 512 RGB pattern, so the targets differ only by the played
// option.
TEST_P(LossySave, StaysWithinTheTargetItsModeComputes) {
    Document document = pattern(plugInModeRGBColor, 8, 512, 512, 3);
    TestHost host({});
    host.setDocument(document);
    host.play(GetParam().played, plugInDialogSilent);
    ASSERT_EQ(host.save(), noErr);
    std::vector<uint8_t> file = host.fileBytes();
    EXPECT_LE(file.size(), GetParam().target);
    // atLeast checks that rate control used most of the room it had; the last case sets it to 0.
    EXPECT_GE(file.size(), GetParam().atLeast);
    std::vector<testsupport::Plane> decoded = openJpegPlanes(file, 3);
    ASSERT_EQ(decoded.size(), 3u);
    // Decoding back to full width shows the file stays a whole image however small it is.
    EXPECT_EQ(decoded[0].width, 512u);
}

// For example Rate10 gives 786432 / 10 = 78643.2, allowed up to 78644 bytes; Rate500 gives
// 1572.864, allowed up to 1573.
INSTANTIATE_TEST_SUITE_P(Targets, LossySave,
                         ::testing::Values(TargetCase{"Rate10", {integer(kRate, 10)}, 78644, 70000},
                                           TargetCase{"Rate500", {integer(kRate, 500)}, 1573, 1200},
                                           // Quality 100 compresses 1:1, quality 1 1:496.
                                           TargetCase{"Quality100", {integer(kQuality, 100)}, 786432, 300000},
                                           TargetCase{"Quality1", {integer(kQuality, 1)}, 1586, 1200},
                                           TargetCase{"Quality50", {integer(kQuality, 50)}, 3134, 2500},
                                           TargetCase{"Size5000", {integer(kSize, 5000)}, 5000, 4500},
                                           // More than every coding pass takes: the whole image goes in.
                                           TargetCase{"SizeBeyondTheSamples", {integer(kSize, 2000000)}, 2000000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Quality 1 on 64 x 64 RGB leaves too few bytes for the headers, so save must fail with that
// result and exactly one message box.
TEST_F(WriteFlow, ATargetBelowTheHeadersIsToldAsACompressionError) {
    TestHost host({});
    host.setDocument(pattern(plugInModeRGBColor, 8, 64, 64, 3));
    host.play({integer(kQuality, 1)}, plugInDialogSilent);
    // 12288 bytes of samples / 496: 25 bytes, fewer than the headers take (-33).
    EXPECT_EQ(host.save(), 267);
    ASSERT_EQ(script::messageBoxes().size(), 1u);
    EXPECT_EQ(script::messageBoxes()[0].text, kCompressionFailed);
}

// tileColumns is how many tiles span the width; each plane row is reported once per column.
struct TilingCase {
    int32_t width, height;
    uint32_t tileWidth, tileHeight;
    int32_t tileColumns;
};

class Tiling : public WriteFlow, public ::testing::WithParamInterface<TilingCase> {};

// For example 2049 x 3 is cut into tile columns 1024, 1024 and 1 wide, so progress counts 3 x 3 =
// 9 row calls, from (0, 9) to (8, 9).
TEST_P(Tiling, From1538PixelsADirectionIsCutInto1024) {
    const TilingCase& c = GetParam();
    TestHost host({});
    host.setDocument(pattern(plugInModeGrayScale, 8, c.width, c.height, 1));
    host.play({mode(kLossless), format(kCodestream)}, plugInDialogSilent);
    ASSERT_EQ(host.save(), noErr);
    EXPECT_EQ(tileSize(host.fileBytes()), std::make_pair(c.tileWidth, c.tileHeight));
    // One row call per tile column, row and plane, counted from 0 to the total.
    const int32_t total = c.tileColumns * c.height;
    ASSERT_EQ(host.progress.size(), static_cast<std::size_t>(total));
    EXPECT_EQ(host.progress.front(), std::make_pair(0, total));
    EXPECT_EQ(host.progress.back(), std::make_pair(total - 1, total));
}

// 1537 stays a single tile and 1538 is the first size cut, in either direction.
INSTANTIATE_TEST_SUITE_P(Sizes, Tiling,
                         ::testing::Values(TilingCase{1537, 4, 1537, 4, 1}, TilingCase{1538, 4, 1024, 4, 2},
                                           TilingCase{4, 1537, 4, 1537, 1}, TilingCase{4, 1538, 4, 1024, 1},
                                           TilingCase{2049, 3, 1024, 3, 3}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// /dev/full opens for writing but every write fails for lack of space, so the plug-in's output
// fails during the save. useFile comes before setDocument and play, so the whole save targets that
// file.
TEST_F(WriteFlow, AFullDiskGivesTheResultAndTheCompressionMessage) {
    TestHost host({});
    host.useFile(::open("/dev/full", O_WRONLY));
    host.setDocument(pattern(plugInModeRGBColor, 8, 64, 64, 3));
    host.play({mode(kLossless)}, plugInDialogSilent);
    // The output callback's -3, told as a positive result.
    EXPECT_EQ(host.save(), 297);
    ASSERT_EQ(script::messageBoxes().size(), 1u);
    EXPECT_EQ(script::messageBoxes()[0].text, kCompressionFailed);
    EXPECT_EQ(script::messageBoxes()[0].caption, "Ошибка");
}

// The host cancels from the eleventh row call on; save must return userCanceledErr unchanged and
// show no message.
TEST_F(WriteFlow, AHostThatStopsTheRowsKeepsItsOwnAnswer) {
    TestHost host({});
    host.setDocument(pattern(plugInModeGrayScale, 8, 64, 64, 1));
    host.play({mode(kLossless)}, plugInDialogSilent);
    host.cancelAtAdvance = 10;
    EXPECT_EQ(host.save(), userCanceledErr);
    EXPECT_TRUE(script::messageBoxes().empty());
}

// The count is taken before the host exists and again after its scope closes, so blocks freed by
// the host's destructor count as released.
TEST_F(WriteFlow, EveryMovableBlockIsReleased) {
    SIZE_T before = GlobalBlocksInUse();
    {
        TestHost host({});
        host.setDocument(pattern(plugInModeRGBColor, 8, 80, 70, 3));
        host.play({integer(kRate, 20)}, plugInDialogSilent);
        ASSERT_EQ(host.save(), noErr);
    }
    EXPECT_EQ(GlobalBlocksInUse(), before);
}

}  // namespace
