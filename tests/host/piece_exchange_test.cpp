// The continue protocol with a plug-in that never calls advance state but
// leaves one row in `data` after each selector: the host copies each row in
// while reading and fills it while writing, until the plug-in clears `data`.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "conformance_cases.h"
#include "hostapi/results.h"
#include "hostapi/selectors.h"
#include "plugin_reading.h"

namespace {

using namespace plughost;
namespace fs = std::filesystem;

// Drives the host's continue protocol against the row_stream test plug-in. SetUp loads that
// plug-in as the only entry of host_.plugins, so index 0 names it. Reading goes through findReader
// and readWithPlugin, which return the opened document. Writing builds a FormatSession by hand: it
// fills the record's mode, size, depth and planes, attaches the document, and only then calls the
// start selector and the continue selector, in that order. Each test works in a temporary folder
// named after the process id, and TearDown removes that folder with everything in it.
class PieceExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_.plugins.push_back(
            std::make_unique<PluginLibrary>(std::string(CORVANE_BINARY_DIR) + "/test-plugins/row_stream.8bi"));
        folder_ = fs::temp_directory_path() / ("piece_exchange_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string writeRowsFile(uint8_t width, uint8_t height, uint8_t planes, uint8_t bits,
                              const std::vector<uint8_t>& samples) {
        std::string path = (folder_ / "image.rows").string();
        // This is the file layout the plug-in reads and writes: four tag bytes, then width,
        // height, plane count and bits as one byte each, then the samples as given. Sizes above
        // 255 therefore cannot be written by this helper.
        std::vector<uint8_t> bytes = {'R', 'O', 'W', 'S', width, height, planes, bits};
        bytes.insert(bytes.end(), samples.begin(), samples.end());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    HostContext host_;
    fs::path folder_;
};

TEST_F(PieceExchangeTest, RowsLeftInDataAreCopiedIntoTheDocument) {
    // Three pixels a row, two planes interleaved.
    std::string path = writeRowsFile(3, 2, 2, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const PluginLibrary* reader = findReader(host_, path);
    ASSERT_NE(reader, nullptr);
    OpenedDocument opened = readWithPlugin(host_, *reader, path);
    const Document& document = *opened.document;
    ASSERT_EQ(document.planeCount(), 2u);
    EXPECT_EQ(document.sample(0, 0, 0), 1u);
    EXPECT_EQ(document.sample(1, 0, 0), 2u);
    // Row 0 holds the pixel pairs (1,2), (3,4), (5,6), so plane 0 of column 2 is 5. Row 1 starts
    // at 7, so plane 0 of column 1 is 9 and plane 1 of column 2 is 12.
    EXPECT_EQ(document.sample(0, 2, 0), 5u);
    EXPECT_EQ(document.sample(1, 2, 1), 12u);
    EXPECT_EQ(document.sample(0, 1, 1), 9u);
}

TEST_F(PieceExchangeTest, SixteenBitRowsWithoutAMaximumAreKeptAtFullRange) {
    std::string path = writeRowsFile(2, 1, 1, 16, {0xFF, 0xFF, 0x01, 0x80});
    OpenedDocument opened = readWithPlugin(host_, *findReader(host_, path), path);
    EXPECT_EQ(opened.document->maximum(), 65535u);
    EXPECT_EQ(opened.document->sample(0, 0, 0), 65535u);
    // The bytes 0x01, 0x80 become 0x8001, so each 16-bit sample is taken low byte first. With no
    // maximum given, the document keeps 65535.
    EXPECT_EQ(opened.document->sample(0, 1, 0), 0x8001u);
}

TEST_F(PieceExchangeTest, RowsLeftInDataAreFilledFromTheDocument) {
    Document document(4, 3, ColourModel::Grey, 8, 1, 255);
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 4; ++x) document.setSample(0, x, y, 10 * y + x);
    }
    std::string path = (folder_ / "out.rows").string();
    int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    {
        FormatSession session(*host_.plugins[0], host_.identity, file, path, nullptr);
        FormatRecord& record = session.record();
        record.imageMode = plugInModeGrayScale;
        // The size is given as 3 then 4, and it comes back in the header as width 4, height 3.
        record.imageSize = HostSize{3, 4};
        record.depth = 8;
        record.planes = 1;
        session.attachForWriting(&document);
        ASSERT_EQ(session.call(formatSelectorWriteStart), noErr);
        ASSERT_EQ(session.callContinue(formatSelectorWriteContinue), noErr);
        // A null data pointer here shows that the continue loop ended because the plug-in cleared
        // it.
        EXPECT_EQ(record.data, nullptr);
    }
    ::close(file);
    std::vector<uint8_t> written = testsupport::readFile(path);
    // The header is followed by rows y = 0..2, each sample being 10 * y + x, so row 1, column 2
    // holds 12, exactly as set above.
    std::vector<uint8_t> expected = {'R', 'O', 'W', 'S', 4, 3, 1, 8, 0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};
    EXPECT_EQ(written, expected);
}

TEST_F(PieceExchangeTest, OptionsContinueExchangesNothing) {
    Document document(1, 1, ColourModel::Grey, 8, 1, 255);
    FormatSession session(*host_.plugins[0], host_.identity, -1, "", nullptr);
    uint8_t untouched = 77;
    session.record().data = &untouched;
    session.record().theRect = HostRect{0, 0, 1, 1};
    session.record().planeBytes = 1;
    session.attachForWriting(&document);
    // data, the rectangle and planeBytes together describe a one-byte piece, yet the options
    // selector must exchange nothing, so the byte keeps its 77.
    EXPECT_EQ(session.callContinue(formatSelectorOptionsContinue), noErr);
    EXPECT_EQ(untouched, 77);
}

}  // namespace
