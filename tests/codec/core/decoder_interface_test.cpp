// The decoder's exported functions: argument checks, properties, precinct sizes,
// scaling settings and the release of every block through the caller's callbacks.
#include <gtest/gtest.h>

#include "codestream_builder.h"
#include "core/decoder/decoder_instance.h"
#include "memory_stream.h"

using namespace testsupport;

namespace {

// A main header from the given descriptions, closed by finishCodestream.
std::vector<uint8_t> smallImage(ImageDescription image = {}, CodingStyle style = {}) {
    ByteWriter writer = mainHeader(image, style);
    return finishCodestream(writer).data();
}

// SetUp opens a stream built from image() and style(). Because both are virtual, a derived fixture
// can open a different stream while keeping the same checks and teardown.
class OpenDecoder : public ::testing::Test {
protected:
    void open(std::vector<uint8_t> bytes) {
        stream_.bytes = std::move(bytes);
        ASSERT_EQ(startDecoder(stream_, memory_, &handle_), JP2_OK);
    }
    void SetUp() override { open(smallImage(image(), style())); }
    void TearDown() override {
        if (handle_) {
            EXPECT_EQ(JP2_Decompress_End(handle_), JP2_OK);
        }
        EXPECT_TRUE(memory_.live.empty());
    }
    // The grid is 21 wide from offset 3, so each component has 18 columns, and 13 lines tall. 10
    // by 8 tiles from 0 give three tile columns (0..10, 10..20, 20..21) and two tile rows, 6 tiles
    // in all.
    virtual ImageDescription image() const {
        ImageDescription description;
        description.width = 21;
        description.height = 13;
        description.offsetX = 3;
        description.tileWidth = 10;
        description.tileHeight = 8;
        description.components = 2;
        description.precision = 12;
        description.isSigned = true;
        return description;
    }
    // Block exponents 5 and 4 come back as block sizes 32 and 16. Each precinct byte holds the
    // width exponent in its low nibble and the height exponent in its high one. For example, 0x43
    // gives 3 by 4.
    virtual CodingStyle style() const {
        CodingStyle coding;
        coding.scod = 1 | 2 | 4;
        coding.progression = 3;
        coding.layers = 4;
        coding.levels = 2;
        coding.blockWidthExponent = 5;
        coding.blockHeightExponent = 4;
        coding.blockStyle = 0x29;
        coding.reversible = 0;
        coding.precincts = {0x43, 0x54, 0x65};
        return coding;
    }
    // Starts from the sentinel -12345 and adds the property number to a failed status check; -1 is
    // used for any index the property ignores.
    intptr_t get(int32_t property, int32_t tile = -1, int32_t component = -1) {
        JP2_Property_Value value = -12345;
        EXPECT_EQ(JP2_Decompress_GetProp(handle_, property, &value, tile, component), JP2_OK) << property;
        return value;
    }

    MemoryStream stream_;
    CountingMemory memory_;
    JP2_Decompress_Handle handle_ = nullptr;
};

// A null handle pointer is refused first. With a handle pointer but no read callback, the start
// fails and the handle is set to nullptr.
TEST(DecoderStart, RefusesMissingArguments) {
    MemoryStream stream{smallImage()};
    EXPECT_EQ(JP2_Decompress_Start(nullptr, nullptr, nullptr, nullptr, nullptr, MemoryStream::read, &stream),
              JP2_ERROR_NULL_POINTER);
    // A non-null dummy value, so the later check proves that Start clears the handle.
    JP2_Decompress_Handle handle = reinterpret_cast<JP2_Decompress_Handle>(&stream);
    EXPECT_EQ(JP2_Decompress_Start(&handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              JP2_ERROR_NO_READ_CALLBACK);
    EXPECT_EQ(handle, nullptr);
}

// Without memory callbacks, Start and End still succeed.
TEST(DecoderStart, DefaultHeapWhenNoMemoryCallbacksAreGiven) {
    MemoryStream stream{smallImage()};
    JP2_Decompress_Handle handle = nullptr;
    ASSERT_EQ(JP2_Decompress_Start(&handle, nullptr, nullptr, nullptr, nullptr, MemoryStream::read, &stream), JP2_OK);
    EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
}

// The component count is refused before anything is allocated, so the handle stays null and no
// allocation is counted.
TEST(DecoderStart, ComponentCountForSizingMustBeInRange) {
    ImageDescription image;
    auto bytes = smallImage(image);
    bytes[40] = 0x40;
    bytes[41] = 0x01;  // 16385
    MemoryStream stream{bytes};
    CountingMemory memory;
    JP2_Decompress_Handle handle = nullptr;
    EXPECT_EQ(startDecoder(stream, memory, &handle), JP2_ERROR_COMPONENT_COUNT);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(memory.allocations, 0u);
}

// Makes each allocation of a normal start fail in turn. Every failure must be reported as out of
// memory. A failure of the first allocation leaves no handle, and any later failure hands one
// back, which End must release without leaving live blocks.
TEST(DecoderStart, EveryAllocationFailureIsReportedAndNothingLeaks) {
    MemoryStream stream{smallImage()};
    size_t allocations;
    {
        CountingMemory memory;
        JP2_Decompress_Handle handle = nullptr;
        ASSERT_EQ(startDecoder(stream, memory, &handle), JP2_OK);
        allocations = memory.allocations;
        JP2_Decompress_End(handle);
    }
    for (size_t failing = 1; failing <= allocations; ++failing) {
        SCOPED_TRACE(failing);
        CountingMemory memory;
        memory.failAtAllocation = failing;
        JP2_Decompress_Handle handle = nullptr;
        EXPECT_EQ(startDecoder(stream, memory, &handle), JP2_ERROR_OUT_OF_MEMORY);
        EXPECT_EQ(handle != nullptr, failing > 1);
        if (handle) {
            EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
        }
        EXPECT_TRUE(memory.live.empty());
    }
}

// Component 1 is 21 - 3 = 18 wide and 13 high. Two components without a component transform report
// grey. Before any decoding, the byte order reads least significant first.
TEST_F(OpenDecoder, AnswersTheImageProperties) {
    EXPECT_EQ(get(JP2_Prop_Components), 2);
    EXPECT_EQ(get(JP2_Prop_Width, -1, 1), 18);
    EXPECT_EQ(get(JP2_Prop_Height, -1, 0), 13);
    EXPECT_EQ(get(JP2_Prop_BitDepth, -1, 1), 12);
    EXPECT_EQ(get(JP2_Prop_Signed, -1, 1), 1);
    EXPECT_EQ(get(JP2_Prop_TileWidth), 10);
    EXPECT_EQ(get(JP2_Prop_TileHeight), 8);
    EXPECT_EQ(get(JP2_Prop_Tiles), 6);
    EXPECT_EQ(get(JP2_Prop_IsJP2File), 0);
    EXPECT_EQ(get(JP2_Prop_GridWidth), 21);
    EXPECT_EQ(get(JP2_Prop_GridHeight), 13);
    EXPECT_EQ(get(JP2_Prop_ImageOffsetX), 3);
    EXPECT_EQ(get(JP2_Prop_ImageOffsetY), 0);
    EXPECT_EQ(get(JP2_Prop_TileOffsetX), 0);
    EXPECT_EQ(get(JP2_Prop_ColourSpace), JP2_ColourSpace_Grey);
    EXPECT_EQ(get(JP2_Prop_ByteOrder), JP2_ByteOrder_LeastSignificantFirst);
    EXPECT_EQ(get(JP2_Prop_Truncated), 0);  // nothing decoded yet
}

// Tile 5 is the last of the 6 tiles. BlockWidth and BlockHeight report 2^5 = 32 and 2^4 = 16, and
// BlockStyle returns 0x29 as written.
TEST_F(OpenDecoder, AnswersTheTileAndTileComponentProperties) {
    EXPECT_EQ(get(JP2_Prop_TileMarkers, 5), 3);
    EXPECT_EQ(get(JP2_Prop_Progression, 5), 3);
    EXPECT_EQ(get(62, 5), 1);
    EXPECT_EQ(get(JP2_Prop_Layers, 5), 4);
    EXPECT_EQ(get(JP2_Prop_GuardBits, 2, 1), 2);
    EXPECT_EQ(get(JP2_Prop_Reversible, 2, 1), 0);
    EXPECT_EQ(get(JP2_Prop_Levels, 2, 1), 2);
    EXPECT_EQ(get(JP2_Prop_BlockWidth, 2, 1), 32);
    EXPECT_EQ(get(JP2_Prop_BlockHeight, 2, 1), 16);
    EXPECT_EQ(get(JP2_Prop_BlockStyle, 2, 1), 0x29);
}

// The component index is checked before the tile index: with tile 99 and component -1, the
// component error is returned. Reduce and Zoom cannot be read, even though SetProp accepts them.
// Any failure sets the output value to 0.
TEST_F(OpenDecoder, GetPropChecksInTheirOrder) {
    struct Case {
        int32_t property, tile, component, expected;
    };
    const Case cases[] = {
        {JP2_Prop_Width, -1, 0, JP2_OK},                 // the tile index is not used
        {JP2_Prop_Components, 99, 99, JP2_OK},           // neither index is used
        {JP2_Prop_Truncated, 99, 99, JP2_OK},
        {JP2_Prop_BlockWidth, -1, 0, JP2_ERROR_TILE_INDEX},
        {JP2_Prop_BlockWidth, 6, 0, JP2_ERROR_TILE_INDEX},
        {JP2_Prop_Width, 0, 2, JP2_ERROR_COMPONENT_INDEX},
        {JP2_Prop_BlockWidth, 99, -1, JP2_ERROR_COMPONENT_INDEX},
        {0, 0, 0, JP2_ERROR_UNKNOWN_PROPERTY},
        {16, 0, 0, JP2_ERROR_UNKNOWN_PROPERTY},
        {JP2_Prop_Reduce, 0, 0, JP2_ERROR_UNKNOWN_PROPERTY},
        {JP2_Prop_Zoom, 0, 0, JP2_ERROR_UNKNOWN_PROPERTY},
        {76, 0, 0, JP2_ERROR_UNKNOWN_PROPERTY},
        {22, 0, 0, JP2_ERROR_NOT_ON_THIS_SIDE},
        {41, 0, 0, JP2_ERROR_NOT_ON_THIS_SIDE},
        {63, 0, 0, JP2_ERROR_NOT_ON_THIS_SIDE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        JP2_Property_Value value = 77;
        EXPECT_EQ(JP2_Decompress_GetProp(handle_, c.property, &value, c.tile, c.component), c.expected);
        if (c.expected != JP2_OK) {
            EXPECT_EQ(value, 0);
        }
    }
    EXPECT_EQ(JP2_Decompress_GetProp(handle_, JP2_Prop_Width, nullptr, 0, 0), JP2_ERROR_NULL_POINTER);
    // The handle is checked before the value pointer, so a null handle wins even when the value
    // pointer is also null.
    EXPECT_EQ(JP2_Decompress_GetProp(nullptr, JP2_Prop_Width, nullptr, 0, 0), JP2_ERROR_BAD_HANDLE);
}

// Each refused value leaves the property unchanged. JP2_Prop_Tiles is readable but unknown to
// SetProp, while Width and other read-only properties are refused as read-only. Reduce accepts 1,
// 2 and 4 and refuses 0 and 3; Zoom refuses 0 and 3.
TEST_F(OpenDecoder, SetPropAcceptsOnlyWritablePropertiesAndValues) {
    struct Case {
        int32_t property;
        intptr_t value;
        int32_t expected;
    };
    const Case cases[] = {
        {JP2_Prop_ColourSpace, 15, JP2_ERROR_PROPERTY_VALUE},
        {JP2_Prop_ColourSpace, JP2_ColourSpace_Colour, JP2_OK},
        {JP2_Prop_ByteOrder, 2, JP2_ERROR_PROPERTY_VALUE},
        {JP2_Prop_ByteOrder, 1, JP2_OK},
        {JP2_Prop_Width, 5, JP2_ERROR_READ_ONLY_PROPERTY},
        {JP2_Prop_GridWidth, 5, JP2_ERROR_READ_ONLY_PROPERTY},
        {JP2_Prop_TileMarkers, 0, JP2_ERROR_READ_ONLY_PROPERTY},
        {JP2_Prop_Truncated, 0, JP2_ERROR_READ_ONLY_PROPERTY},
        {76, 0, JP2_ERROR_READ_ONLY_PROPERTY},
        {JP2_Prop_Tiles, 1, JP2_ERROR_UNKNOWN_PROPERTY},
        {17, 1, JP2_ERROR_UNKNOWN_PROPERTY},
        {77, 1, JP2_ERROR_UNKNOWN_PROPERTY},
        {0, 1, JP2_ERROR_UNKNOWN_PROPERTY},
        {22, 1, JP2_ERROR_NOT_ON_THIS_SIDE},
        {43, 1, JP2_ERROR_NOT_ON_THIS_SIDE},
        {JP2_Prop_Reduce, 3, JP2_ERROR_PROPERTY_VALUE},
        {JP2_Prop_Reduce, 0, JP2_ERROR_PROPERTY_VALUE},
        {JP2_Prop_Zoom, 64, JP2_ERROR_EMPTY_IMAGE},
        {JP2_Prop_Zoom, 3, JP2_ERROR_PROPERTY_VALUE},
        {JP2_Prop_Zoom, 0, JP2_ERROR_PROPERTY_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(JP2_Decompress_SetProp(handle_, c.property, c.value), c.expected);
    }
    // Only the accepted settings remain, so colour is kept and byte order value 1 reads as most
    // significant first.
    EXPECT_EQ(get(JP2_Prop_ColourSpace), JP2_ColourSpace_Colour);
    EXPECT_EQ(get(JP2_Prop_ByteOrder), JP2_ByteOrder_MostSignificantFirst);
}

// Does nothing and returns 0; only its address is compared.
int32_t ignoreSegment(const void*, uint16_t, uint32_t, uint32_t, uint32_t, void*) {
    return 0;
}

// The callback and context are stored as given and read back as the same intptr_t values.
TEST_F(OpenDecoder, OutputCallbackAndContextAreKept) {
    int context = 0;
    ASSERT_EQ(JP2_Decompress_SetProp(handle_, JP2_Prop_WriteCallback, reinterpret_cast<intptr_t>(ignoreSegment)),
              JP2_OK);
    ASSERT_EQ(JP2_Decompress_SetProp(handle_, JP2_Prop_WriteContext, reinterpret_cast<intptr_t>(&context)), JP2_OK);
    EXPECT_EQ(get(JP2_Prop_WriteCallback), reinterpret_cast<intptr_t>(ignoreSegment));
    EXPECT_EQ(get(JP2_Prop_WriteContext), reinterpret_cast<intptr_t>(&context));
}

// Setting a zoom resets reduction to 1, and setting a reduction resets zoom to 1. Reduce 32 gives
// ceil(21/32) - ceil(3/32) = 1 - 1 = 0 columns, which is refused as an empty image.
TEST_F(OpenDecoder, ReductionAndZoomSetTheDeliveredSizes) {
    // Component widths: 18 samples from x = 3; tiles cover 3..10, 10..20, 20..21.
    ASSERT_EQ(JP2_Decompress_SetProp(handle_, JP2_Prop_Reduce, 2), JP2_OK);
    EXPECT_EQ(get(JP2_Prop_Width, -1, 0), 9);   // ceil(21/2) - ceil(3/2)
    // ceil(13/2) - ceil(0/2) = 7 lines.
    EXPECT_EQ(get(JP2_Prop_Height, -1, 0), 7);
    ASSERT_EQ(JP2_Decompress_SetProp(handle_, JP2_Prop_Reduce, 4), JP2_OK);
    EXPECT_EQ(get(JP2_Prop_Width, -1, 0), 5);   // ceil(21/4) - ceil(3/4)
    ASSERT_EQ(JP2_Decompress_SetProp(handle_, JP2_Prop_Zoom, 4), JP2_OK);
    // Zoom 4 on component 1: 18 * 4 = 72 columns, and 13 * 4 lines gives the height of 52.
    EXPECT_EQ(get(JP2_Prop_Width, -1, 1), 72);
    EXPECT_EQ(get(JP2_Prop_Height, -1, 1), 52);
    EXPECT_EQ(handle_->scaling->reduction, 1u);
    ASSERT_EQ(JP2_Decompress_SetProp(handle_, JP2_Prop_Reduce, 1), JP2_OK);
    EXPECT_EQ(get(JP2_Prop_Width, -1, 1), 18);
    EXPECT_EQ(handle_->scaling->zoom, 1u);
    EXPECT_EQ(handle_->scaling->noScalingRequested, 0u);
    EXPECT_EQ(JP2_Decompress_SetProp(handle_, JP2_Prop_Reduce, 32), JP2_ERROR_EMPTY_IMAGE);
}

// Levels 2 give resolutions 0 to 2, and each reads back the two nibbles of its precinct byte.
// Resolution 3 and -1 are out of range, as are tile 6 and component 2.
TEST_F(OpenDecoder, PrecinctSizesPerResolution) {
    const uint8_t expected[3][2] = {{3, 4}, {4, 5}, {5, 6}};
    for (int32_t r = 0; r < 3; ++r) {
        uint8_t width = 0, height = 0;
        ASSERT_EQ(JP2_Decompress_GetPrecinct(handle_, &width, &height, 1, 1, r), JP2_OK);
        EXPECT_EQ(width, expected[r][0]);
        EXPECT_EQ(height, expected[r][1]);
    }
    uint8_t width = 9, height = 9;
    EXPECT_EQ(JP2_Decompress_GetPrecinct(handle_, &width, &height, 0, 0, 3), JP2_ERROR_RESOLUTION_LEVEL);
    EXPECT_EQ(JP2_Decompress_GetPrecinct(handle_, &width, &height, 0, 0, -1), JP2_ERROR_RESOLUTION_LEVEL);
    EXPECT_EQ(JP2_Decompress_GetPrecinct(handle_, &width, &height, 6, 0, 0), JP2_ERROR_TILE_INDEX);
    EXPECT_EQ(JP2_Decompress_GetPrecinct(handle_, &width, &height, 0, 2, 0), JP2_ERROR_COMPONENT_INDEX);
    EXPECT_EQ(JP2_Decompress_GetPrecinct(handle_, &width, nullptr, 0, 0, 0), JP2_ERROR_NULL_POINTER);
    EXPECT_EQ(JP2_Decompress_GetPrecinct(nullptr, &width, &height, 0, 0, 0), JP2_ERROR_BAD_HANDLE);
}

// The default style writes no precinct bytes, and each resolution then reports exponent 15 for
// both width and height.
TEST(DecoderPrecincts, WithoutPrecinctDefinitionsEveryResolutionHas15By15) {
    MemoryStream stream{smallImage()};
    CountingMemory memory;
    JP2_Decompress_Handle handle = nullptr;
    ASSERT_EQ(startDecoder(stream, memory, &handle), JP2_OK);
    for (int32_t r = 0; r <= 2; ++r) {
        uint8_t width = 0, height = 0;
        ASSERT_EQ(JP2_Decompress_GetPrecinct(handle, &width, &height, 0, 0, r), JP2_OK);
        EXPECT_EQ(width, 15);
        EXPECT_EQ(height, 15);
    }
    EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
}

// When release number N fails, End returns the failure value CountingMemory gave and makes exactly
// N releases, so it stops at the first failure. After a successful End, the same handle value is
// refused by End, GetProp and SetProp, and a null handle is refused as well.
TEST(DecoderEnd, ReturnsTheFirstFailingReleaseAndThenRefusesTheStaleHandle) {
    MemoryStream stream{smallImage()};
    for (size_t failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE(failing);
        CountingMemory memory;
        memory.failAtRelease = failing;
        JP2_Decompress_Handle handle = nullptr;
        ASSERT_EQ(startDecoder(stream, memory, &handle), JP2_OK);
        EXPECT_EQ(JP2_Decompress_End(handle), memory.releaseFailure);
        EXPECT_EQ(memory.releases, failing);
    }
    CountingMemory memory;
    memory.keepReleasedBlocks = true;
    JP2_Decompress_Handle handle = nullptr;
    ASSERT_EQ(startDecoder(stream, memory, &handle), JP2_OK);
    EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
    EXPECT_TRUE(memory.live.empty());
    EXPECT_EQ(JP2_Decompress_End(handle), JP2_ERROR_BAD_HANDLE);
    JP2_Property_Value value;
    EXPECT_EQ(JP2_Decompress_GetProp(handle, JP2_Prop_Components, &value, 0, 0), JP2_ERROR_BAD_HANDLE);
    EXPECT_EQ(JP2_Decompress_SetProp(handle, JP2_Prop_ByteOrder, 0), JP2_ERROR_BAD_HANDLE);
    EXPECT_EQ(JP2_Decompress_End(nullptr), JP2_ERROR_BAD_HANDLE);
}

// Three components with component transform 1 report colour, unlike the two-component,
// untransformed stream, which reports grey.
TEST(DecoderColourSpace, ComponentTransformMeansColour) {
    ImageDescription image;
    image.components = 3;
    CodingStyle style;
    style.transform = 1;
    MemoryStream stream{smallImage(image, style)};
    CountingMemory memory;
    JP2_Decompress_Handle handle = nullptr;
    ASSERT_EQ(startDecoder(stream, memory, &handle), JP2_OK);
    JP2_Property_Value value = 0;
    EXPECT_EQ(JP2_Decompress_GetProp(handle, JP2_Prop_ColourSpace, &value, 0, 0), JP2_OK);
    EXPECT_EQ(value, JP2_ColourSpace_Colour);
    EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
}

}  // namespace
