// Advance state as the host carries it out: the piece the exchange fields
// describe, with plane maps, steps and the 16-bit mapping, and the pieces it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "hostapi/results.h"
#include "pixel_exchange.h"

namespace {

using namespace plughost;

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
    FormatRecord record = pieceOf(row, {1, 2, 2, 5}, 2, 2, 1, 3, 1);
    ASSERT_EQ(copyIntoDocument(record, document, 255), noErr);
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
    FormatRecord record = pieceOf(pixels.data(), {0, 0, 2, 2}, 0, 2, 4, 8, 1);
    record.planeMap[0] = 2;
    record.planeMap[1] = 1;
    record.planeMap[2] = 0;
    ASSERT_EQ(copyIntoDocument(record, document, 255), noErr);
    EXPECT_EQ(document.sample(0, 0, 0), 3u);
    EXPECT_EQ(document.sample(1, 0, 0), 2u);
    EXPECT_EQ(document.sample(2, 0, 0), 1u);
    EXPECT_EQ(document.sample(0, 1, 1), 12u);

    std::vector<uint8_t> back(16, 0xAA);
    record.data = back.data();
    ASSERT_EQ(copyFromDocument(record, document), noErr);
    std::vector<uint8_t> expected = {1, 2, 3, 0xAA, 4, 5, 6, 0xAA, 7, 8, 9, 0xAA, 10, 11, 12, 0xAA};
    EXPECT_EQ(back, expected);
}

TEST(PixelExchange, SixteenBitSamplesAreMappedOntoTheDocumentRange) {
    Document document(3, 1, ColourModel::Grey, 16, 1, 4095);
    std::vector<uint16_t> row = {0, 2048, 4095};
    FormatRecord record = pieceOf(row.data(), {0, 0, 1, 3}, 0, 0, 2, 6, 2);
    ASSERT_EQ(copyIntoDocument(record, document, 4095), noErr);
    EXPECT_EQ(document.sample(0, 0, 0), 0u);
    EXPECT_EQ(document.sample(0, 1, 0), 16388u);
    EXPECT_EQ(document.sample(0, 2, 0), 32768u);
    EXPECT_EQ(document.sourceSample(0, 1, 0), 2048u);
}

TEST(PixelExchange, PiecesOutsideTheDocumentAreRefused) {
    Document document(4, 4, ColourModel::Grey, 8, 2, 255);
    uint8_t bytes[64] = {};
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
        EXPECT_EQ(copyIntoDocument(c.record, document, 255), paramErr) << c.name;
        EXPECT_EQ(copyFromDocument(c.record, document), paramErr) << c.name;
    }
    FormatRecord negativeMap = pieceOf(bytes, {0, 0, 1, 1}, 0, 0, 1, 1, 1);
    negativeMap.planeMap[0] = -1;
    EXPECT_EQ(copyIntoDocument(negativeMap, document, 255), paramErr);
    FormatRecord empty = pieceOf(bytes, {1, 1, 1, 1}, 0, 0, 1, 1, 1);
    EXPECT_EQ(copyIntoDocument(empty, document, 255), noErr);
}

}  // namespace
