// Advance state as the host carries it out: the piece the exchange fields
// describe, with plane maps, steps and the 16-bit mapping, and the pieces it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hostapi/results.h"
#include "pixel_exchange.h"

namespace {

using namespace plughost;

// Checks copyIntoDocument and copyFromDocument on hand-built records. pieceOf fills the data
// pointer, the rectangle, the plane range and the column, row and plane strides, and sets an
// identity plane map; each test then changes only the fields it checks. Copying into the document
// stores samples exactly as delivered. Copying out takes a value mapping: an empty one gives raw
// samples, and editorValues gives the editor's range. Invalid pieces make both directions return
// paramErr, while an empty rectangle succeeds.
FormatRecord pieceOf(void* data, HostRect rect, int16_t lo, int16_t hi, int16_t colBytes, int32_t rowBytes,
                     int32_t planeBytes) {
    FormatRecord record{};
    record.data = data;
    record.theRect = rect;
    record.loPlane = lo;
    record.hiPlane = hi;
    record.colBytes = colBytes;
    record.rowBytes = rowBytes;
    record.planeBytes = planeBytes;
    for (int16_t i = 0; i < kPlaneMapEntries; ++i) record.planeMap[i] = i;
    return record;
}

TEST(PixelExchange, OneRowPieceOfOnePlane) {
    Document document(5, 3, ColourModel::Rgb, 8, 3, 255);
    uint8_t row[3] = {10, 20, 30};
    // The rectangle reads top, left, bottom, right, so this piece is row 1, columns 2 to 4, of
    // plane 2. The three bytes land at x 2..4, while column 1 and plane 0 stay 0.
    FormatRecord record = pieceOf(row, {1, 2, 2, 5}, 2, 2, 1, 3, 1);
    ASSERT_EQ(copyIntoDocument(record, document), noErr);
    EXPECT_EQ(document.sample(2, 2, 1), 10u);
    EXPECT_EQ(document.sample(2, 4, 1), 30u);
    EXPECT_EQ(document.sample(0, 2, 1), 0u);
    EXPECT_EQ(document.sample(2, 1, 1), 0u);
}

TEST(PixelExchange, InterleavedPixelsWithAPlaneMap) {
    // Four bytes a pixel, blue, green, red and a pad byte, handed over from
    // the blue byte on with the map red 2, green 1, blue 0.
    Document document(2, 2, ColourModel::Rgb, 8, 3, 255);
    std::vector<uint8_t> pixels = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    // colBytes 4 steps over one whole pixel and rowBytes 8 over two of them, while planeBytes 1
    // moves a single byte from one plane to the next.
    FormatRecord record = pieceOf(pixels.data(), {0, 0, 2, 2}, 0, 2, 4, 8, 1);
    record.planeMap[0] = 2;
    record.planeMap[1] = 1;
    // Plane p reads the byte at offset planeMap[p] inside the pixel, so plane 0 takes byte 2. That
    // gives 3 for the first pixel, and 12 at x 1, y 1, whose pixel starts at byte 12.
    record.planeMap[2] = 0;
    ASSERT_EQ(copyIntoDocument(record, document), noErr);
    EXPECT_EQ(document.sample(0, 0, 0), 3u);
    EXPECT_EQ(document.sample(1, 0, 0), 2u);
    EXPECT_EQ(document.sample(2, 0, 0), 1u);
    EXPECT_EQ(document.sample(0, 1, 1), 12u);

    std::vector<uint8_t> back(16, 0xAA);
    record.data = back.data();
    ASSERT_EQ(copyFromDocument(record, document, {}), noErr);
    // Only the mapped bytes are written back, so each pad byte keeps its 0xAA fill.
    std::vector<uint8_t> expected = {1, 2, 3, 0xAA, 4, 5, 6, 0xAA, 7, 8, 9, 0xAA, 10, 11, 12, 0xAA};
    EXPECT_EQ(back, expected);
}

TEST(PixelExchange, SixteenBitSamplesAreKeptAsDeliveredAndShownInTheEditorsRange) {
    Document document(4, 1, ColourModel::Grey, 16, 1, 65535);
    std::vector<uint16_t> row = {0, 1, 32769, 65535};
    FormatRecord record = pieceOf(row.data(), {0, 0, 1, 4}, 0, 0, 2, 8, 2);
    ASSERT_EQ(copyIntoDocument(record, document), noErr);
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(document.sample(0, x, 0), row[x]) << x;

    std::vector<uint16_t> shown(4, 0xAAAA);
    record.data = shown.data();
    ASSERT_EQ(copyFromDocument(record, document, editorValues(document)), noErr);
    // With maximum 65535, the sample 32769 becomes 32769 * 32768 / 65535 = 16384.75, which rounds
    // to 16385, and 65535 becomes 32768.
    EXPECT_EQ(shown, (std::vector<uint16_t>{0, 1, 16385, 32768}));
}

// What a plug-in reading the document sees: 8-bit planes in 0..255 and
// 16-bit planes in 0..32768, scaled from the document's maximum with rounding.
TEST(PixelExchange, SavingShowsTheEditorsConvention) {
    // For 5 bits, 16 becomes 16 * 255 / 31 = 131.6, which is shown as 132. For 12 bits, 2048
    // becomes 2048 * 32768 / 4095 = 16388.0.
    struct Case {
        const char* name;
        int bits;
        uint32_t maximum;
        std::vector<uint16_t> stored;
        std::vector<uint16_t> shown;
    } cases[] = {
        {"8 bits", 8, 255, {0, 7, 255}, {0, 7, 255}},
        {"2 bits", 8, 3, {0, 1, 2, 3}, {0, 85, 170, 255}},
        {"1 bit", 8, 1, {0, 1}, {0, 255}},
        {"5 bits", 8, 31, {0, 1, 16, 31}, {0, 8, 132, 255}},
        {"12 bits", 16, 4095, {0, 1, 2048, 4095}, {0, 8, 16388, 32768}},
        {"15 bits", 16, 32767, {0, 1, 16384, 32767}, {0, 1, 16385, 32768}},
    };
    for (const Case& c : cases) {
        auto width = static_cast<uint32_t>(c.stored.size());
        Document document(width, 1, ColourModel::Grey, c.bits, 1, c.maximum);
        for (uint32_t x = 0; x < width; ++x) document.setSample(0, x, 0, c.stored[x]);
        std::vector<uint8_t> buffer(2 * width, 0xAA);
        // The sample width follows the document's bits, and the row and plane strides are sized to
        // match it.
        int16_t bytes = c.bits == 16 ? 2 : 1;
        FormatRecord record = pieceOf(buffer.data(), {0, 0, 1, static_cast<int32_t>(width)}, 0, 0, bytes,
                                      static_cast<int32_t>(width) * bytes, bytes);
        ASSERT_EQ(copyFromDocument(record, document, editorValues(document)), noErr) << c.name;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t value = buffer[x];
            if (c.bits == 16) {
                uint16_t wide;
                // 16-bit results are read in the machine's own byte order, the same order in which
                // they were written through the uint16_t buffer.
                std::memcpy(&wide, &buffer[2 * x], 2);
                value = wide;
            }
            EXPECT_EQ(value, c.shown[x]) << c.name << " sample " << x;
        }
    }
}

TEST(PixelExchange, PiecesOutsideTheDocumentAreRefused) {
    Document document(4, 4, ColourModel::Grey, 8, 2, 255);
    uint8_t bytes[64] = {};
    // Each case breaks one rule against a 4 x 4, two-plane, 8-bit document: a null data pointer, a
    // rectangle past an edge, a negative top or an inverted rectangle, a plane index of 2, a
    // reversed plane range, or two-byte samples.
    struct Case {
        const char* name;
        FormatRecord record;
    } cases[] = {
        {"no data", pieceOf(nullptr, {0, 0, 1, 1}, 0, 0, 1, 1, 1)},
        {"rows beyond the bottom", pieceOf(bytes, {3, 0, 5, 1}, 0, 0, 1, 1, 1)},
        {"columns beyond the right", pieceOf(bytes, {0, 2, 1, 5}, 0, 0, 1, 3, 1)},
        {"negative top", pieceOf(bytes, {-1, 0, 1, 1}, 0, 0, 1, 1, 1)},
        {"inverted rectangle", pieceOf(bytes, {2, 0, 1, 1}, 0, 0, 1, 1, 1)},
        {"plane beyond the document", pieceOf(bytes, {0, 0, 1, 1}, 2, 2, 1, 1, 1)},
        {"planes the wrong way round", pieceOf(bytes, {0, 0, 1, 1}, 1, 0, 1, 1, 1)},
        {"two-byte samples for an 8-bit document", pieceOf(bytes, {0, 0, 1, 1}, 0, 0, 2, 2, 2)},
    };
    for (Case& c : cases) {
        EXPECT_EQ(copyIntoDocument(c.record, document), paramErr) << c.name;
        EXPECT_EQ(copyFromDocument(c.record, document, {}), paramErr) << c.name;
    }
    FormatRecord negativeMap = pieceOf(bytes, {0, 0, 1, 1}, 0, 0, 1, 1, 1);
    negativeMap.planeMap[0] = -1;
    // A negative plane map entry is refused as well.
    EXPECT_EQ(copyIntoDocument(negativeMap, document), paramErr);
    FormatRecord empty = pieceOf(bytes, {1, 1, 1, 1}, 0, 0, 1, 1, 1);
    // Top equals bottom and left equals right, so no sample moves and the call still succeeds.
    EXPECT_EQ(copyIntoDocument(empty, document), noErr);
}

}  // namespace
