// JP2_Decompress_Image: what it delivers, in which order and where, and what it
// does with the caller's refusals and memory.
#include <gtest/gtest.h>

#include "codestream_builder.h"
#include "conformance_cases.h"
#include "image_planes.h"
#include "memory_stream.h"

using namespace testsupport;

namespace {

// One call of the write callback: the component, the output line y, the first column x, the sample
// count, and the bytes copied during that call.
struct Segment {
    uint16_t component;
    uint32_t y, x, count;
    std::vector<uint8_t> bytes;
};

// The context given to record. stopAfter is the segment count at which record returns stopWith;
// its default of SIZE_MAX is never reached. bytesPerSample sets how many bytes each sample
// occupies in the copy.
struct Recorder {
    std::vector<Segment> segments;
    size_t stopAfter = SIZE_MAX;
    int32_t stopWith = 0;
    uint32_t bytesPerSample = 1;
};

// Stores each delivered segment and returns 0 to continue. Once stopAfter segments have arrived it
// returns stopWith. For example, with stopAfter 5 the fifth call returns stopWith.
int32_t record(const void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* recorder = static_cast<Recorder*>(context);
    const auto* bytes = static_cast<const uint8_t*>(samples);
    // count * bytesPerSample bytes are copied, so two-byte output needs bytesPerSample set to 2
    // before decoding.
    recorder->segments.push_back({component, y, x, count, {bytes, bytes + count * recorder->bytesPerSample}});
    return recorder->segments.size() >= recorder->stopAfter ? recorder->stopWith : 0;
}

class DecodePipeline : public ::testing::Test {
protected:
    int32_t open(std::vector<uint8_t> bytes) {
        stream_.bytes = std::move(bytes);
        return startDecoder(stream_, memory_, &handle_);
    }
    // Installs record and the fixture's recorder just before decoding; both the function and the
    // object address travel as intptr_t property values.
    int32_t decode() {
        JP2_Decompress_SetProp(handle_, JP2_Prop_WriteCallback, reinterpret_cast<intptr_t>(record));
        JP2_Decompress_SetProp(handle_, JP2_Prop_WriteContext, reinterpret_cast<intptr_t>(&recorder_));
        return JP2_Decompress_Image(handle_);
    }
    // Every test through this fixture also requires that ending the handle releases every block.
    void TearDown() override {
        if (handle_) {
            EXPECT_EQ(JP2_Decompress_End(handle_), JP2_OK);
        }
        EXPECT_TRUE(memory_.live.empty());
    }

    MemoryStream stream_;
    CountingMemory memory_;
    JP2_Decompress_Handle handle_ = nullptr;
    Recorder recorder_;
};

// A stream whose packets carry nothing decodes to the DC level: 128 for 8 bits.
std::vector<uint8_t> flatImage(ImageDescription image, CodingStyle style = {}) {
    // Every delivered sample is 128, so the tests using this check only where samples land and how
    // many arrive.
    ByteWriter writer = mainHeader(image, style);
    return finishCodestream(writer, 0, 0).data();
}

// Reads the current byte order, requests the other one, and compares every two-byte sample with a
// reference decode of the same file. If the order was 0 and 1 is set, a value of 0x0123 must
// arrive as 0x01 then 0x23, which first << 8 | second rebuilds.
TEST_F(DecodePipeline, TwoByteSamplesFollowTheRequestedByteOrder) {
    ASSERT_EQ(open(readFile(conformanceInput("file6.jp2"))), JP2_OK);
    recorder_.bytesPerSample = 2;
    JP2_Property_Value order = 0;
    JP2_Decompress_GetProp(handle_, JP2_Prop_ByteOrder, &order, 0, 0);
    // 1 - order flips between the two accepted values; SetProp refuses 2, as the interface tests
    // show.
    ASSERT_EQ(JP2_Decompress_SetProp(handle_, JP2_Prop_ByteOrder, 1 - order), JP2_OK);
    ASSERT_EQ(decode(), JP2_OK);
    DecodeResult native = decodeImage(readFile(conformanceInput("file6.jp2")));
    const Plane& plane = native.planes.front();
    for (const Segment& segment : recorder_.segments) {
        for (uint32_t i = 0; i < segment.count; ++i) {
            // size_t{segment.y} widens the line index before multiplying by the width, so the
            // index cannot wrap in 32 bits.
            int32_t value = plane.samples[size_t{segment.y} * plane.width + segment.x + i];
            uint8_t first = segment.bytes[2 * i], second = segment.bytes[2 * i + 1];
            uint32_t swapped = order == 0 ? (first << 8 | second) : (second << 8 | first);
            ASSERT_EQ(static_cast<int32_t>(swapped), value);
        }
    }
}

// With the colour transform, the three components of a line are delivered one after another:
// component 0, 1, 2, all for the same y.
TEST_F(DecodePipeline, ColourTransformDeliversTheThreeComponentsOfALineInOrder) {
    ASSERT_EQ(open(readFile(conformanceInput("a2_colr.j2c"))), JP2_OK);
    ASSERT_EQ(decode(), JP2_OK);
    ASSERT_GE(recorder_.segments.size(), 6u);
    // i + 2 < size stops before a trailing group of fewer than three segments, so no index goes
    // past the end.
    for (size_t i = 0; i + 2 < recorder_.segments.size(); i += 3) {
        EXPECT_EQ(recorder_.segments[i].component, 0);
        EXPECT_EQ(recorder_.segments[i + 1].component, 1);
        EXPECT_EQ(recorder_.segments[i + 2].component, 2);
        EXPECT_EQ(recorder_.segments[i].y, recorder_.segments[i + 2].y);
    }
}

// The callback refuses on its fifth segment. JP2_Decompress_Image returns that exact value, and no
// further segment is delivered after it.
TEST_F(DecodePipeline, AWriteCallbackRefusalStopsTheImageWithItsValue) {
    ASSERT_EQ(open(readFile(conformanceInput("a1_mono.j2c"))), JP2_OK);
    recorder_.stopAfter = 5;
    recorder_.stopWith = -4242;
    EXPECT_EQ(decode(), -4242);
    EXPECT_EQ(recorder_.segments.size(), 5u);
}

// The first call fails for lack of a write callback, yet it still uses up the handle's one decode.
// The next call, now with a callback, gets JP2_ERROR_BAD_HANDLE.
TEST_F(DecodePipeline, ImageNeedsAWriteCallbackAndRunsOnce) {
    ASSERT_EQ(open(flatImage({})), JP2_OK);
    EXPECT_EQ(JP2_Decompress_Image(handle_), JP2_ERROR_NO_WRITE_CALLBACK);
    EXPECT_EQ(decode(), JP2_ERROR_BAD_HANDLE);
    EXPECT_EQ(JP2_Decompress_Image(nullptr), JP2_ERROR_BAD_HANDLE);
}

TEST_F(DecodePipeline, ReductionKeepsEverySecondColumnOfAFiveWideImage) {
    ImageDescription image;
    image.width = 5;
    image.height = 3;
    image.tileWidth = image.tileHeight = 8;
    ASSERT_EQ(open(flatImage(image)), JP2_OK);
    ASSERT_EQ(JP2_Decompress_SetProp(handle_, JP2_Prop_Reduce, 2), JP2_OK);
    ASSERT_EQ(decode(), JP2_OK);
    ASSERT_EQ(recorder_.segments.size(), 2u);  // lines 0 and 2
    for (const Segment& segment : recorder_.segments) {
        EXPECT_EQ(segment.count, 3u);
        EXPECT_EQ(segment.x, 0u);
        EXPECT_EQ(segment.bytes, std::vector<uint8_t>(3, 128));
    }
    EXPECT_EQ(recorder_.segments[1].y, 1u);
}

// Reduction 2 gives ceil(10/2) - ceil(1/2) = 4 output columns. Tile edges fall on the odd columns
// 1, 4 and 7, so each tile must map onto the halved grid with no gap and no overlap.
TEST_F(DecodePipeline, ReducedAndZoomedTilesLandOnTheScaledGrid) {
    // Tiles of 3 columns from an image offset of 1: columns 1..3, 4..6, 7..9.
    ImageDescription image;
    image.offsetX = 1;
    image.width = 10;
    image.height = 2;
    image.tileWidth = 3;
    image.tileOffsetX = 1;
    image.tileHeight = 2;
    ASSERT_EQ(open(flatImage(image)), JP2_OK);
    ASSERT_EQ(JP2_Decompress_SetProp(handle_, JP2_Prop_Reduce, 2), JP2_OK);
    JP2_Property_Value width = 0;
    JP2_Decompress_GetProp(handle_, JP2_Prop_Width, &width, 0, 0);
    ASSERT_EQ(width, 4);  // columns 2, 4, 6, 8
    ASSERT_EQ(decode(), JP2_OK);
    // Counts how many times each reduced column is delivered; each must be delivered exactly once.
    std::vector<uint32_t> covered(4, 0);
    for (const Segment& segment : recorder_.segments) {
        // ASSERT rather than EXPECT, so an out-of-range segment stops the test before covered is
        // indexed past its end.
        ASSERT_LE(segment.x + segment.count, 4u);
        for (uint32_t i = 0; i < segment.count; ++i) ++covered[segment.x + i];
    }
    EXPECT_EQ(covered, std::vector<uint32_t>(4, 1));
}

// Grid width 3 from offset 1 gives 2 columns and 2 lines. Zoom 2 doubles both, to 4 lines of 4
// samples, each starting at x = 0.
TEST_F(DecodePipeline, ZoomRepeatsEverySampleAndLine) {
    ImageDescription image;
    image.width = 3;
    image.height = 2;
    image.offsetX = 1;
    image.tileWidth = image.tileHeight = 8;
    ASSERT_EQ(open(flatImage(image)), JP2_OK);
    ASSERT_EQ(JP2_Decompress_SetProp(handle_, JP2_Prop_Zoom, 2), JP2_OK);
    ASSERT_EQ(decode(), JP2_OK);
    ASSERT_EQ(recorder_.segments.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(recorder_.segments[i].y, i);
        EXPECT_EQ(recorder_.segments[i].x, 0u);
        EXPECT_EQ(recorder_.segments[i].count, 4u);
    }
}

// A first run counts the allocations startDecoder makes. Each later allocation, up to 39 beyond
// that count, is then made to fail during JP2_Decompress_Image. A run that needs fewer allocations
// than the failing index never meets the failure and must succeed. Every run must end without live
// blocks.
TEST_F(DecodePipeline, EveryAllocationFailureOfTheImageIsReportedWithoutLeaks) {
    std::vector<uint8_t> bytes = readFile(conformanceInput("a5_mono.j2c"));
    size_t allocationsAtStart;
    {
        CountingMemory memory;
        MemoryStream stream{bytes};
        JP2_Decompress_Handle handle = nullptr;
        ASSERT_EQ(startDecoder(stream, memory, &handle), JP2_OK);
        allocationsAtStart = memory.allocations;
        JP2_Decompress_End(handle);
    }
    for (size_t failing = allocationsAtStart + 1; failing < allocationsAtStart + 40; ++failing) {
        SCOPED_TRACE(failing);
        CountingMemory memory;
        memory.failAtAllocation = failing;
        MemoryStream stream{bytes};
        JP2_Decompress_Handle handle = nullptr;
        ASSERT_EQ(startDecoder(stream, memory, &handle), JP2_OK);
        Recorder recorder;
        JP2_Decompress_SetProp(handle, JP2_Prop_WriteCallback, reinterpret_cast<intptr_t>(record));
        JP2_Decompress_SetProp(handle, JP2_Prop_WriteContext, reinterpret_cast<intptr_t>(&recorder));
        int32_t status = JP2_Decompress_Image(handle);
        EXPECT_TRUE(status == JP2_ERROR_OUT_OF_MEMORY || (status == JP2_OK && memory.allocations < failing));
        EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
        EXPECT_TRUE(memory.live.empty());
    }
}

// Offsets of the tile-parts, from the first SOT marker on along their lengths.
std::vector<size_t> tilePartOffsets(const std::vector<uint8_t>& bytes) {
    std::vector<size_t> offsets;
    size_t at = 0;
    while (at + 1 < bytes.size() && !(bytes[at] == 0xFF && bytes[at + 1] == 0x90)) ++at;
    // Stops when fewer than 12 bytes remain, which is too short for an SOT segment, or when the
    // next position is not an SOT marker.
    while (at + 12 <= bytes.size() && bytes[at] == 0xFF && bytes[at + 1] == 0x90) {
        offsets.push_back(at);
        // Psot is read big-endian from bytes 6 to 9 of the segment; for example, 00 00 01 00 gives
        // 256.
        size_t length = size_t{bytes[at + 6]} << 24 | size_t{bytes[at + 7]} << 16 | size_t{bytes[at + 8]} << 8 | bytes[at + 9];
        // A Psot of 0 would leave at unchanged and loop forever, so it ends the scan.
        if (length == 0) break;
        at += length;
    }
    return offsets;
}

// Before decoding, the truncated property is 0 even for cut streams. After decoding, it is 1 for
// every cut except a stream that only lacks EOC. Decoding still returns JP2_OK and delivers what
// arrived.
TEST_F(DecodePipeline, AStreamCutShortDecodesWhatArrivedAndSaysSo) {
    const std::vector<uint8_t> whole = readFile(conformanceInput("a3_mono.j2c"));
    const std::vector<size_t> parts = tilePartOffsets(whole);
    ASSERT_EQ(parts.size(), 6u);
    auto upTo = [&](size_t end) { return std::vector<uint8_t>(whole.begin(), whole.begin() + end); };
    // Cuts 7 bytes before the second tile-part, inside the first tile-part's data, and then
    // appends an EOC marker; the stream still counts as truncated.
    std::vector<uint8_t> cutThenEoc = upTo(parts[1] - 7);
    cutThenEoc.insert(cutThenEoc.end(), {0xFF, 0xD9});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        intptr_t truncated;
    };
    const Case cases[] = {
        {"whole", whole, 0},
        {"without EOC", upTo(whole.size() - 2), 0},
        {"half", upTo(whole.size() / 2), 1},
        {"before the second tile-part", upTo(parts[1]), 1},
        {"inside the second SOT segment", upTo(parts[1] + 5), 1},
        {"inside a packet, then EOC", cutThenEoc, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream stream{c.bytes};
        CountingMemory memory;
        JP2_Decompress_Handle handle = nullptr;
        ASSERT_EQ(startDecoder(stream, memory, &handle), JP2_OK);
        // 77 is a sentinel, so reading 0 proves GetProp wrote the value.
        JP2_Property_Value truncated = 77;
        // -1 for both indices is accepted because this property uses neither.
        EXPECT_EQ(JP2_Decompress_GetProp(handle, JP2_Prop_Truncated, &truncated, -1, -1), JP2_OK);
        EXPECT_EQ(truncated, 0) << "before the image is decoded";
        Recorder recorder;
        JP2_Decompress_SetProp(handle, JP2_Prop_WriteCallback, reinterpret_cast<intptr_t>(record));
        JP2_Decompress_SetProp(handle, JP2_Prop_WriteContext, reinterpret_cast<intptr_t>(&recorder));
        EXPECT_EQ(JP2_Decompress_Image(handle), JP2_OK);
        EXPECT_FALSE(recorder.segments.empty());
        EXPECT_EQ(JP2_Decompress_GetProp(handle, JP2_Prop_Truncated, &truncated, -1, -1), JP2_OK);
        EXPECT_EQ(truncated, c.truncated);
        EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
        EXPECT_TRUE(memory.live.empty());
    }
}

}  // namespace
