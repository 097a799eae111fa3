// The encoder's exported functions before any coding: argument checks, every
// property's indices and values, precinct sizes, the grid derived from the
// component sizes, the tile records, and memory through the caller's callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/encoder/encoder_instance.h"
#include "core/encoder/grid_derivation.h"
#include "memory_stream.h"

using namespace testsupport;

namespace {

// Index meaning every tile, every component or every resolution level, depending on which argument
// it is passed as.
constexpr int32_t kAll = -1;

enum class Call { Set, Get, Precinct };

// One call of the interface and what it must answer; a Get also checks the value
// when `expectedValue` is given.
struct Step {
    // Chooses the entry point. Set and Precinct steps check only the returned status, while a Get
    // step can also check the value written.
    Call call;
    int32_t property;  // the width exponent for Precinct
    intptr_t value;    // the height exponent for Precinct
    // Tile and component indices are passed unchanged, so kAll or out-of-range values exercise the
    // index checks.
    int32_t tile;
    int32_t component;
    int32_t expected;
    bool checksValue = false;
    intptr_t expectedValue = 0;
    // Read only by Precinct steps, as the resolution level argument.
    int32_t resolution = kAll;
};

// Set steps default to all tiles and components, the form that global properties require;
// checksValue stays false since SetProp returns no value.
Step set(int32_t property, intptr_t value, int32_t expected, int32_t tile = kAll, int32_t component = kAll) {
    return Step{Call::Set, property, value, tile, component, expected};
}

// Get steps default to tile 0 and component 0 rather than kAll, because per-tile properties refuse
// kAll as a tile index (see IndexRanges). They expect JP2_OK and the given value.
Step get(int32_t property, intptr_t expectedValue, int32_t tile = 0, int32_t component = 0) {
    return Step{Call::Get, property, 0, tile, component, JP2_OK, true, expectedValue};
}

// A Get expected to fail. The value isn't compared with anything, but AnswerAsExpected still
// requires the failed call to have written 0.
Step getFails(int32_t property, int32_t expected, int32_t tile = 0, int32_t component = 0) {
    return Step{Call::Get, property, 0, tile, component, expected};
}

// Packs the width exponent into `property` and the height exponent into `value`; the test body
// casts the height back to int32_t.
Step precinct(int32_t widthExponent, int32_t heightExponent, int32_t resolution, int32_t expected,
              int32_t tile = kAll, int32_t component = kAll) {
    return Step{Call::Precinct, widthExponent, heightExponent, tile, component, expected, false, 0, resolution};
}

// `components` is the count passed to JP2_Compress_Start. Each case gets a fresh instance, so a
// step sees only the effects of earlier steps in the same case.
struct InterfaceCase {
    const char* name;
    int32_t components;
    std::vector<Step> steps;
};

void PrintTo(const InterfaceCase& item, std::ostream* out) {
    *out << item.name;
}

class EncoderProperties : public ::testing::TestWithParam<InterfaceCase> {};

// Runs a case's steps in order on one instance whose memory goes through CountingMemory, then ends
// it and requires every allocated block to have been released.
TEST_P(EncoderProperties, AnswerAsExpected) {
    const InterfaceCase& item = GetParam();
    CountingMemory memory;
    JP2_Compress_Handle handle = nullptr;
    ASSERT_EQ(JP2_Compress_Start(&handle, CountingMemory::allocate, &memory, CountingMemory::release, &memory,
                                 item.components),
              JP2_OK);
    for (size_t i = 0; i < item.steps.size(); ++i) {
        const Step& step = item.steps[i];
        // Adds the step index and property number to any failure, since one case holds many calls
        // of the same kind.
        SCOPED_TRACE("step " + std::to_string(i) + ", property " + std::to_string(step.property));
        switch (step.call) {
            case Call::Set:
                EXPECT_EQ(JP2_Compress_SetProp(handle, step.property, step.value, step.tile, step.component),
                          step.expected);
                break;
            case Call::Get: {
                // The sentinel -12345 can't pass by accident: a successful Get must overwrite it
                // with the expected value, and a failing one with 0.
                JP2_Property_Value value = -12345;
                EXPECT_EQ(JP2_Compress_GetProp(handle, step.property, &value, step.tile, step.component),
                          step.expected);
                if (step.checksValue) {
                    EXPECT_EQ(value, step.expectedValue);
                }
                if (step.expected != JP2_OK) {
                    EXPECT_EQ(value, 0);
                }
                break;
            }
            case Call::Precinct:
                EXPECT_EQ(JP2_Compress_SetPrecinct(handle, step.property, static_cast<int32_t>(step.value), step.tile,
                                                   step.component, step.resolution),
                          step.expected);
                break;
        }
    }
    EXPECT_EQ(JP2_Compress_End(handle), JP2_OK);
    EXPECT_TRUE(memory.live.empty());
}

// Each entry is one case run by AnswerAsExpected. A worked example from TilesFollowTileSize: 100
// by 80 with tiles 30 wide gives ceil(100/30) = 4 tiles across and one down. A tile height of 40
// makes that 8. A tile offset of 10 leaves ceil(90/30) = 3 across, so 6. A tile width of 0 returns
// to one tile across, so 2. In MoreTilesThanACodestreamNumbers, a tile width of 1 would need 70000
// tiles and is refused, while a width of 2 gives 35000.
const InterfaceCase kInterfaceCases[] = {
    {"Defaults",
     3,
     {get(JP2_Prop_Components, 3), get(JP2_Prop_GuardBits, 2, 0, 2), get(JP2_Prop_Levels, 5),
      get(JP2_Prop_Reversible, 1), get(JP2_Prop_QuantStyle, 0), get(JP2_Prop_BlockWidth, 64),
      get(JP2_Prop_BlockHeight, 64), get(JP2_Prop_BlockStyle, JP2_BlockStyle_PredictableTermination),
      get(JP2_Prop_TileMarkers, 0), get(JP2_Prop_Progression, 0), get(JP2_Prop_ColourSpace, JP2_ColourSpace_Grey),
      get(JP2_Prop_ByteOrder, corvane::machineByteOrder()), get(JP2_Prop_OutputBufferSize, 2048),
      get(JP2_Prop_TargetSize, 0), get(JP2_Prop_IsJP2File, 0), get(JP2_Prop_TileWidth, 0), get(JP2_Prop_Tiles, 1),
      get(JP2_Prop_Width, 0, 0, 1), get(JP2_Prop_BitDepth, 0), get(JP2_Prop_GridWidth, 0),
      get(JP2_Prop_EncodedLayers, 1)}},
    {"PrecisionAbove28", 1, {set(JP2_Prop_BitDepth, 29, JP2_ERROR_PRECISION_TOO_HIGH), get(JP2_Prop_BitDepth, 0)}},
    {"PrecisionUpTo28", 1, {set(JP2_Prop_BitDepth, 28, JP2_OK), get(JP2_Prop_BitDepth, 28)}},
    {"NegativePrecision", 1, {set(JP2_Prop_BitDepth, -3, JP2_ERROR_PROPERTY_VALUE)}},
    {"SignedPrecisionAnsweredPositive",
     2,
     {set(JP2_Prop_BitDepth, 12, JP2_OK), set(JP2_Prop_Signed, 1, JP2_OK, kAll, 1), get(JP2_Prop_BitDepth, 12, 0, 1),
      get(JP2_Prop_Signed, 1, 0, 1), get(JP2_Prop_Signed, 0, 0, 0), set(JP2_Prop_Signed, 2, JP2_ERROR_PROPERTY_VALUE)}},
    {"LevelsAbove16", 1, {set(JP2_Prop_Levels, 17, JP2_ERROR_UNSUPPORTED), set(JP2_Prop_Levels, 16, JP2_OK)}},
    {"BlockSizesNotPowersOfTwoFrom4To1024",
     1,
     {set(JP2_Prop_BlockWidth, 2048, JP2_ERROR_PROPERTY_VALUE), set(JP2_Prop_BlockWidth, 48, JP2_ERROR_PROPERTY_VALUE),
      set(JP2_Prop_BlockHeight, 2, JP2_ERROR_PROPERTY_VALUE), set(JP2_Prop_BlockWidth, 32, JP2_OK),
      get(JP2_Prop_BlockWidth, 32)}},
    {"BlockOfMoreThan4096Samples",
     1,
     {set(JP2_Prop_BlockWidth, 1024, JP2_ERROR_PROPERTY_VALUE), set(JP2_Prop_BlockHeight, 4, JP2_OK),
      set(JP2_Prop_BlockWidth, 1024, JP2_OK), get(JP2_Prop_BlockWidth, 1024), get(JP2_Prop_BlockHeight, 4),
      set(JP2_Prop_BlockHeight, 8, JP2_ERROR_PROPERTY_VALUE), get(JP2_Prop_BlockHeight, 4)}},
    {"BlockStyleWithBypassOrAbove63",
     1,
     {set(JP2_Prop_BlockStyle, 1, JP2_ERROR_PROPERTY_VALUE), set(JP2_Prop_BlockStyle, 64, JP2_ERROR_PROPERTY_VALUE),
      set(JP2_Prop_BlockStyle, 62, JP2_OK), get(JP2_Prop_BlockStyle, 62)}},
    {"GuardBitsOfOneTileComponent",
     2,
     {set(JP2_Prop_GuardBits, 3, JP2_OK, 0, 1), get(JP2_Prop_GuardBits, 3, 0, 1), get(JP2_Prop_GuardBits, 2, 0, 0),
      set(JP2_Prop_GuardBits, 8, JP2_ERROR_PROPERTY_VALUE)}},
    {"GlobalPropertyWithTileOrComponent",
     2,
     {set(JP2_Prop_ColourSpace, JP2_ColourSpace_Colour, JP2_ERROR_NOT_PER_TILE, 0, kAll),
      set(JP2_Prop_ColourSpace, JP2_ColourSpace_Colour, JP2_ERROR_NOT_PER_COMPONENT, kAll, 0),
      set(JP2_Prop_ColourSpace, JP2_ColourSpace_Colour, JP2_OK), get(JP2_Prop_ColourSpace, JP2_ColourSpace_Colour)}},
    {"PerComponentAllTilesPropertyWithTile",
     1,
     {set(JP2_Prop_BlockStyle, 0, JP2_ERROR_NOT_PER_TILE, 0, 0), set(JP2_Prop_QuantStyle, 0, JP2_ERROR_NOT_PER_TILE, 0),
      set(JP2_Prop_Progression, 1, JP2_ERROR_NOT_PER_TILE, 0)}},
    {"TileSizeBeforeAnyWidth",
     1,
     {set(JP2_Prop_TileWidth, 1024, JP2_ERROR_GRID_SIZE), set(JP2_Prop_TileHeight, 1024, JP2_ERROR_GRID_SIZE),
      set(JP2_Prop_ImageOffsetX, 5, JP2_ERROR_GRID_SIZE), set(JP2_Prop_TileOffsetY, 5, JP2_ERROR_GRID_SIZE)}},
    {"IrreversibleFilterTakesExpoundedQuantization",
     1,
     {set(JP2_Prop_Reversible, 0, JP2_OK), get(JP2_Prop_QuantStyle, 2), set(JP2_Prop_QuantStyle, 0, JP2_ERROR_QUANT_STYLE),
      set(JP2_Prop_QuantStyle, 1, JP2_OK), get(JP2_Prop_QuantStyle, 1), set(JP2_Prop_Reversible, 1, JP2_OK),
      get(JP2_Prop_QuantStyle, 0), set(JP2_Prop_QuantStyle, 2, JP2_ERROR_QUANT_STYLE),
      set(JP2_Prop_QuantStyle, 3, JP2_ERROR_PROPERTY_VALUE)}},
    {"QuantizationCheckedAgainstEveryTile",
     1,
     {set(JP2_Prop_Width, 100, JP2_OK), set(JP2_Prop_Height, 100, JP2_OK), set(JP2_Prop_TileWidth, 50, JP2_OK),
      set(JP2_Prop_Reversible, 0, JP2_OK, 1, 0), set(JP2_Prop_QuantStyle, 1, JP2_ERROR_QUANT_STYLE),
      set(JP2_Prop_Reversible, 0, JP2_OK), set(JP2_Prop_QuantStyle, 1, JP2_OK), get(JP2_Prop_QuantStyle, 1, 1, 0)}},
    {"Precincts",
     1,
     {precinct(7, 7, kAll, JP2_OK), precinct(0, 7, 1, JP2_ERROR_PRECINCT_EXPONENT),
      precinct(16, 7, 0, JP2_ERROR_PRECINCT_EXPONENT), precinct(7, -1, 0, JP2_ERROR_PRECINCT_EXPONENT),
      precinct(0, 0, 0, JP2_OK), precinct(0, 0, kAll, JP2_ERROR_PRECINCT_EXPONENT),
      precinct(7, 7, 6, JP2_ERROR_RESOLUTION_LEVEL), precinct(7, 7, 5, JP2_OK),
      precinct(7, 7, 0, JP2_ERROR_COMPONENT_INDEX, kAll, 1), precinct(7, 7, 0, JP2_ERROR_TILE_INDEX, 1, kAll),
      set(JP2_Prop_Levels, 2, JP2_OK), precinct(7, 7, 3, JP2_ERROR_RESOLUTION_LEVEL)}},
    {"TargetSize",
     1,
     {set(JP2_Prop_TargetSize, 0, JP2_OK), get(JP2_Prop_TargetSize, 0), set(JP2_Prop_TargetSize, 5000, JP2_OK),
      get(JP2_Prop_TargetSize, 5000), set(JP2_Prop_TargetSize, -1, JP2_ERROR_PROPERTY_VALUE)}},
    {"RegionOfInterestIsWriteOnly",
     1,
     {getFails(JP2_Prop_RoiLeft, JP2_ERROR_UNKNOWN_PROPERTY), set(JP2_Prop_RoiLeft, 500, JP2_OK),
      set(JP2_Prop_RoiHeight, 1000, JP2_OK), set(JP2_Prop_RoiWidth, 1001, JP2_ERROR_PROPERTY_VALUE),
      getFails(JP2_Prop_RoiHeight, JP2_ERROR_UNKNOWN_PROPERTY, kAll, kAll)}},
    {"ReadOnly",
     1,
     {set(JP2_Prop_Components, 1, JP2_ERROR_READ_ONLY_PROPERTY),
      set(JP2_Prop_Tiles, 1, JP2_ERROR_READ_ONLY_PROPERTY, kAll, 0),
      set(JP2_Prop_GridWidth, 1, JP2_ERROR_READ_ONLY_PROPERTY),
      set(JP2_Prop_GridHeight, 1, JP2_ERROR_READ_ONLY_PROPERTY)}},
    {"DecodingProperties",
     1,
     {set(JP2_Prop_Reduce, 2, JP2_ERROR_DECODER_PROPERTY), set(JP2_Prop_Zoom, 2, JP2_ERROR_DECODER_PROPERTY),
      set(JP2_Prop_WriteCallback, 0, JP2_ERROR_DECODER_PROPERTY), getFails(JP2_Prop_WriteContext, JP2_ERROR_DECODER_PROPERTY),
      getFails(JP2_Prop_Layers, JP2_ERROR_DECODER_PROPERTY)}},
    {"LayersCannotBeSet", 1, {set(JP2_Prop_EncodedLayers, 2, JP2_ERROR_UNSUPPORTED), get(JP2_Prop_EncodedLayers, 1)}},
    {"UndefinedNumbers",
     1,
     {set(16, 0, JP2_ERROR_UNKNOWN_PROPERTY), set(0, 0, JP2_ERROR_UNKNOWN_PROPERTY), set(94, 0, JP2_ERROR_UNKNOWN_PROPERTY),
      set(64, 0, JP2_ERROR_UNKNOWN_PROPERTY), getFails(16, JP2_ERROR_UNKNOWN_PROPERTY, kAll, kAll),
      getFails(77, JP2_ERROR_UNKNOWN_PROPERTY), set(500, 0, JP2_ERROR_NOT_PER_TILE, 0)}},
    {"IndexRanges",
     3,
     {set(JP2_Prop_Width, 100, JP2_ERROR_COMPONENT_INDEX, kAll, 3),
      set(JP2_Prop_Width, 100, JP2_ERROR_COMPONENT_INDEX, kAll, -2), set(JP2_Prop_Width, 100, JP2_OK, kAll, 65535),
      get(JP2_Prop_Width, 100, kAll, 2), set(JP2_Prop_GuardBits, 1, JP2_ERROR_TILE_INDEX, 1, 0),
      getFails(JP2_Prop_GuardBits, JP2_ERROR_TILE_INDEX, kAll, 0),
      getFails(JP2_Prop_GuardBits, JP2_ERROR_COMPONENT_INDEX, 0, 3), get(JP2_Prop_Components, 3, 7, 9)}},
    {"ValueRanges",
     1,
     {set(JP2_Prop_Width, 0, JP2_ERROR_PROPERTY_VALUE, kAll, 0), set(JP2_Prop_Progression, 5, JP2_ERROR_PROPERTY_VALUE),
      set(JP2_Prop_TileMarkers, 4, JP2_ERROR_PROPERTY_VALUE), set(JP2_Prop_ByteOrder, 2, JP2_ERROR_PROPERTY_VALUE),
      set(JP2_Prop_IsJP2File, 2, JP2_ERROR_PROPERTY_VALUE), set(JP2_Prop_ColourSpace, 15, JP2_ERROR_PROPERTY_VALUE),
      set(JP2_Prop_OutputBufferSize, 0, JP2_ERROR_PROPERTY_VALUE), set(JP2_Prop_Reversible, 2, JP2_ERROR_PROPERTY_VALUE),
      set(JP2_Prop_TileMarkers, 3, JP2_OK), get(JP2_Prop_TileMarkers, 3), set(JP2_Prop_Progression, 4, JP2_OK),
      get(JP2_Prop_Progression, 4), set(JP2_Prop_IsJP2File, 1, JP2_OK), get(JP2_Prop_IsJP2File, 1),
      set(JP2_Prop_OutputBufferSize, 1, JP2_OK), get(JP2_Prop_OutputBufferSize, 1)}},
    {"TilesFollowTileSize",
     1,
     {set(JP2_Prop_Width, 100, JP2_OK), set(JP2_Prop_Height, 80, JP2_OK), set(JP2_Prop_TileWidth, 30, JP2_OK),
      get(JP2_Prop_Tiles, 4), set(JP2_Prop_TileHeight, 40, JP2_OK), get(JP2_Prop_Tiles, 8),
      set(JP2_Prop_TileOffsetX, 10, JP2_OK), get(JP2_Prop_Tiles, 6), get(JP2_Prop_TileOffsetX, 10),
      set(JP2_Prop_TileWidth, 0, JP2_OK), get(JP2_Prop_Tiles, 2), get(JP2_Prop_TileWidth, 0)}},
    {"MoreTilesThanACodestreamNumbers",
     1,
     {set(JP2_Prop_Width, 70000, JP2_OK), set(JP2_Prop_Height, 2, JP2_OK),
      set(JP2_Prop_TileWidth, 1, JP2_ERROR_PROPERTY_VALUE), get(JP2_Prop_Tiles, 1), get(JP2_Prop_TileWidth, 0),
      set(JP2_Prop_TileWidth, 2, JP2_OK), get(JP2_Prop_Tiles, 35000)}},
    {"ImageOffsetMovesTheGrid",
     1,
     {set(JP2_Prop_Width, 100, JP2_OK), set(JP2_Prop_ImageOffsetX, 7, JP2_OK), get(JP2_Prop_GridWidth, 107),
      get(JP2_Prop_ImageOffsetX, 7), set(JP2_Prop_ImageOffsetX, 2, JP2_OK), get(JP2_Prop_GridWidth, 102),
      set(JP2_Prop_ImageOffsetY, 1, JP2_ERROR_GRID_SIZE)}},
    {"TilingFollowsAGridThatGrows",
     1,
     {set(JP2_Prop_Width, 50, JP2_OK), set(JP2_Prop_Height, 10, JP2_OK), set(JP2_Prop_TileWidth, 25, JP2_OK),
      set(JP2_Prop_TileOffsetX, 5, JP2_OK), set(JP2_Prop_Width, 100, JP2_OK), get(JP2_Prop_GridWidth, 100),
      get(JP2_Prop_TileWidth, 50), get(JP2_Prop_TileOffsetX, 10), get(JP2_Prop_Tiles, 2)}},
    {"GridNotDerivable",
     2,
     {set(JP2_Prop_Width, 1000, JP2_OK, kAll, 0), set(JP2_Prop_Width, 999, JP2_ERROR_GRID_SIZE, kAll, 1),
      get(JP2_Prop_GridWidth, 0), get(JP2_Prop_Width, 999, 0, 1), set(JP2_Prop_Width, 500, JP2_OK, kAll, 1),
      get(JP2_Prop_GridWidth, 1000)}},
    {"CallbacksAndContexts",
     1,
     {set(JP2_Prop_InputCallback, 0x1234, JP2_OK), get(JP2_Prop_InputCallback, 0x1234),
      set(JP2_Prop_InputContext, -8, JP2_OK), get(JP2_Prop_InputContext, -8), set(JP2_Prop_OutputCallback, 0x5678, JP2_OK),
      get(JP2_Prop_OutputCallback, 0x5678), set(JP2_Prop_OutputContext, 99, JP2_OK), get(JP2_Prop_OutputContext, 99),
      set(JP2_Prop_OutputCallback, 0, JP2_OK)}},
};

// Tests are named Table/EncoderProperties.AnswerAsExpected/ followed by the case name.
INSTANTIATE_TEST_SUITE_P(Table, EncoderProperties, ::testing::ValuesIn(kInterfaceCases),
                         [](const ::testing::TestParamInfo<InterfaceCase>& info) { return info.param.name; });

// A null handle pointer is refused first. Counts of 0, -1 and 16385 are refused. The handle is
// preloaded with a non-null address, so the check also proves that Start writes nullptr when it
// fails.
TEST(EncoderStart, RefusesMissingArgumentsAndComponentCounts) {
    EXPECT_EQ(JP2_Compress_Start(nullptr, nullptr, nullptr, nullptr, nullptr, 1), JP2_ERROR_NULL_POINTER);
    for (int32_t count : {0, -1, 16385}) {
        JP2_Compress_Handle handle = reinterpret_cast<JP2_Compress_Handle>(&count);
        EXPECT_EQ(JP2_Compress_Start(&handle, nullptr, nullptr, nullptr, nullptr, count), JP2_ERROR_COMPONENT_COUNT);
        EXPECT_EQ(handle, nullptr);
    }
}

// 16384 is the largest count accepted, here with the default heap since no callbacks are given. A
// width set for kAll components must reach the last index, 16383.
TEST(EncoderStart, DefaultHeapForTheLargestComponentCount) {
    JP2_Compress_Handle handle = nullptr;
    ASSERT_EQ(JP2_Compress_Start(&handle, nullptr, nullptr, nullptr, nullptr, 16384), JP2_OK);
    EXPECT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_Width, 64, kAll, kAll), JP2_OK);
    JP2_Property_Value width = 0;
    EXPECT_EQ(JP2_Compress_GetProp(handle, JP2_Prop_Width, &width, 0, 16383), JP2_OK);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(JP2_Compress_End(handle), JP2_OK);
}

// After End the handle is stale. All five entry points, End included, must refuse both it and
// nullptr with JP2_ERROR_BAD_HANDLE.
TEST(EncoderHandle, EveryEntryPointRefusesABadOrStaleHandle) {
    CountingMemory memory;
    memory.keepReleasedBlocks = true;
    JP2_Compress_Handle handle = nullptr;
    ASSERT_EQ(JP2_Compress_Start(&handle, CountingMemory::allocate, &memory, CountingMemory::release, &memory, 1),
              JP2_OK);
    ASSERT_EQ(JP2_Compress_End(handle), JP2_OK);
    JP2_Property_Value value = 0;
    for (JP2_Compress_Handle bad : {handle, static_cast<JP2_Compress_Handle>(nullptr)}) {
        EXPECT_EQ(JP2_Compress_SetProp(bad, JP2_Prop_Levels, 1, kAll, kAll), JP2_ERROR_BAD_HANDLE);
        EXPECT_EQ(JP2_Compress_GetProp(bad, JP2_Prop_Levels, &value, 0, 0), JP2_ERROR_BAD_HANDLE);
        EXPECT_EQ(JP2_Compress_SetPrecinct(bad, 7, 7, kAll, kAll, kAll), JP2_ERROR_BAD_HANDLE);
        EXPECT_EQ(JP2_Compress_Image(bad), JP2_ERROR_BAD_HANDLE);
        EXPECT_EQ(JP2_Compress_End(bad), JP2_ERROR_BAD_HANDLE);
    }
}

TEST(EncoderGetProp, NullValuePointer) {
    JP2_Compress_Handle handle = nullptr;
    ASSERT_EQ(JP2_Compress_Start(&handle, nullptr, nullptr, nullptr, nullptr, 1), JP2_OK);
    EXPECT_EQ(JP2_Compress_GetProp(handle, JP2_Prop_Levels, nullptr, 0, 0), JP2_ERROR_NULL_POINTER);
    EXPECT_EQ(JP2_Compress_End(handle), JP2_OK);
}

// Precinct sizes have no query of their own; the instance record holds them.
TEST(EncoderSetPrecinct, StoresOneResolutionOrAllSlots) {
    JP2_Compress_Handle handle = nullptr;
    ASSERT_EQ(JP2_Compress_Start(&handle, nullptr, nullptr, nullptr, nullptr, 2), JP2_OK);
    // Width 7 and height 6 for every tile, component and resolution store 0x67 in every slot: the
    // height exponent in the high nibble and the width exponent in the low one.
    ASSERT_EQ(JP2_Compress_SetPrecinct(handle, 7, 6, kAll, kAll, kAll), JP2_OK);
    // Width 3 and height 4 for tile 0, component 1, resolution 2 only: slot 2 of component 1
    // becomes 0x43, and every other slot keeps 0x67.
    ASSERT_EQ(JP2_Compress_SetPrecinct(handle, 3, 4, 0, 1, 2), JP2_OK);
    const auto* components = handle->parameters->tiles[0].components;
    for (uint32_t r = 0; r < corvane::kPrecinctSlots; ++r) {
        EXPECT_EQ(components[0].precinctExponents[r], 0x67) << r;
        EXPECT_EQ(components[1].precinctExponents[r], r == 2 ? 0x43 : 0x67) << r;
    }
    EXPECT_EQ(JP2_Compress_End(handle), JP2_OK);
}

// Tile records follow the tile count; tiles that stay keep their parameters,
// tiles that are added copy the last one, and each rebuild is one block.
TEST(EncoderTiles, RebuiltKeepingParameters) {
    CountingMemory memory;
    JP2_Compress_Handle handle = nullptr;
    ASSERT_EQ(JP2_Compress_Start(&handle, CountingMemory::allocate, &memory, CountingMemory::release, &memory, 2),
              JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_Width, 100, kAll, kAll), JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_Height, 100, kAll, kAll), JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_TileWidth, 50, kAll, kAll), JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_TileHeight, 50, kAll, kAll), JP2_OK);
    // A 100 by 100 image with 50 by 50 tiles has four tiles, 0 to 3, so tile 3 is the last. Its
    // component 1 gets guard bits 5 and a 0x55 precinct at resolution 0, and tile 1 gets 3 levels.
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_GuardBits, 5, 3, 1), JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_Levels, 3, 1, kAll), JP2_OK);
    ASSERT_EQ(JP2_Compress_SetPrecinct(handle, 5, 5, 3, 1, 0), JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_Progression, 2, kAll, kAll), JP2_OK);

    // Tiles 25 wide give 4 across and 2 down, 8 in all. The records are rebuilt with exactly one
    // allocation and one release.
    size_t allocations = memory.allocations, releases = memory.releases;
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_TileWidth, 25, kAll, kAll), JP2_OK);
    EXPECT_EQ(memory.allocations, allocations + 1);
    EXPECT_EQ(memory.releases, releases + 1);
    auto value = [&](int32_t property, int32_t tile, int32_t component) {
        JP2_Property_Value answer = -1;
        EXPECT_EQ(JP2_Compress_GetProp(handle, property, &answer, tile, component), JP2_OK);
        return answer;
    };
    EXPECT_EQ(value(JP2_Prop_Tiles, 0, 0), 8);
    // Tile 1 keeps its 3 levels, while tile 2 never had levels set and answers the default 5.
    EXPECT_EQ(value(JP2_Prop_Levels, 1, 0), 3);
    EXPECT_EQ(value(JP2_Prop_Levels, 2, 0), 5);
    // Only component 1 of tile 3 was changed, so component 0 keeps the default 2 guard bits.
    EXPECT_EQ(value(JP2_Prop_GuardBits, 3, 1), 5);
    EXPECT_EQ(value(JP2_Prop_GuardBits, 3, 0), 2);
    // Tiles 4 to 7 are new and copy tile 3, the last of the old records, including its guard bits,
    // progression and 0x55 precinct byte.
    for (int32_t added = 4; added < 8; ++added) {
        EXPECT_EQ(value(JP2_Prop_GuardBits, added, 1), 5);
        EXPECT_EQ(value(JP2_Prop_Progression, added, 0), 2);
        EXPECT_EQ(handle->parameters->tiles[added].components[1].precinctExponents[0], 0x55);
    }

    // A tile size that keeps the count needs no new block.
    allocations = memory.allocations;
    // A width of 26 gives ceil(100/26) = 4 tiles across, still 8 in all, so the records are kept
    // without a new allocation.
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_TileWidth, 26, kAll, kAll), JP2_OK);
    EXPECT_EQ(memory.allocations, allocations);
    EXPECT_EQ(handle->image->tilesAcross, 4u);
    EXPECT_EQ(handle->image->tilesDown, 2u);
    EXPECT_EQ(value(JP2_Prop_Levels, 1, 1), 3);

    // With both tile sizes 0 a single tile remains, and tile 0 keeps the progression it already
    // had.
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_TileHeight, 0, kAll, kAll), JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_TileWidth, 0, kAll, kAll), JP2_OK);
    EXPECT_EQ(value(JP2_Prop_Tiles, 0, 0), 1);
    EXPECT_EQ(value(JP2_Prop_Progression, 0, 0), 2);
    EXPECT_EQ(JP2_Compress_End(handle), JP2_OK);
    EXPECT_TRUE(memory.live.empty());
}

// `sizes` holds each component's sample count along one axis, 0 for a component that isn't
// described. `grid` and `factors` are the expected results, compared only when `derivable` is
// true.
struct GridCase {
    const char* name;
    std::vector<uint32_t> sizes;
    uint32_t offset;
    bool derivable;
    uint64_t grid;
    std::vector<uint8_t> factors;
};

void PrintTo(const GridCase& item, std::ostream* out) {
    *out << item.name;
}

class GridDerivation : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridDerivation, FindsTheSmallestGridAndFactors) {
    const GridCase& item = GetParam();
    // Factors start at 0, which components of size 0 must still hold afterwards.
    std::vector<uint8_t> factors(item.sizes.size(), 0);
    uint64_t grid = 0;
    bool derived = corvane::deriveGridAxis(item.sizes.data(), static_cast<uint32_t>(item.sizes.size()), item.offset,
                                           &grid, factors.data());
    ASSERT_EQ(derived, item.derivable);
    // When no grid exists, grid and factors aren't checked.
    if (!derived) return;
    EXPECT_EQ(grid, item.grid);
    EXPECT_EQ(factors, item.factors);
    // Every component covers exactly its size of samples on that grid.
    for (size_t c = 0; c < item.sizes.size(); ++c) {
        // Size-0 components keep factor 0 and would divide by zero in the check below.
        if (item.sizes[c] == 0) continue;
        uint64_t factor = factors[c];
        // A component's sample count on the grid is ceil(grid / factor) - ceil(offset / factor).
        // For HalfSizedWithOddOffset, ceil(101/2) - ceil(1/2) = 51 - 1 = 50.
        EXPECT_EQ((grid + factor - 1) / factor - (item.offset + factor - 1) / factor, item.sizes[c]) << c;
    }
}

// NeedsAFactorAboveOneForTheLargest shows that the largest size can't always become the grid. With
// sizes 100 and 99, grid 4999 and factors 50 and 51 give ceil(4999/50) = 100 and ceil(4999/51) =
// 99. BeyondThe32BitGrid fails because an offset of 5 plus UINT32_MAX samples needs more than 32
// bits.
const GridCase kGridCases[] = {
    {"EqualSizes", {64, 64, 64}, 0, true, 64, {1, 1, 1}},
    {"HalfSizedChroma", {100, 50, 50}, 0, true, 100, {1, 2, 2}},
    {"LargestNotFirst", {50, 100}, 0, true, 100, {2, 1}},
    {"WithOffset", {100}, 10, true, 110, {1}},
    {"HalfSizedWithOddOffset", {100, 50}, 1, true, 101, {1, 2}},
    {"UndescribedComponentsTakeNoPart", {0, 40, 0}, 0, true, 40, {0, 1, 0}},
    {"NeedsAFactorAboveOneForTheLargest", {100, 99}, 0, true, 4999, {50, 51}},
    {"ThirdSized", {99, 33}, 0, true, 99, {1, 3}},
    {"NotDerivable", {1000, 999}, 0, false, 0, {}},
    {"NothingDescribed", {0, 0}, 0, false, 0, {}},
    {"BeyondThe32BitGrid", {UINT32_MAX, 2}, 5, false, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, GridDerivation, ::testing::ValuesIn(kGridCases),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; });

// Widths and heights of 100, 50 and 50 give a grid of 100 on both axes, with factors 1, 2 and 2
// read from the instance's xrsiz and yrsiz arrays.
TEST(GridDerivation, SamplingFactorsThroughTheInterface) {
    JP2_Compress_Handle handle = nullptr;
    ASSERT_EQ(JP2_Compress_Start(&handle, nullptr, nullptr, nullptr, nullptr, 3), JP2_OK);
    const intptr_t widths[] = {100, 50, 50};
    for (int32_t c = 0; c < 3; ++c) {
        ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_Width, widths[c], kAll, c), JP2_OK);
        ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_Height, widths[c], kAll, c), JP2_OK);
    }
    JP2_Property_Value grid = 0;
    ASSERT_EQ(JP2_Compress_GetProp(handle, JP2_Prop_GridWidth, &grid, 0, 0), JP2_OK);
    EXPECT_EQ(grid, 100);
    ASSERT_EQ(JP2_Compress_GetProp(handle, JP2_Prop_GridHeight, &grid, 0, 0), JP2_OK);
    EXPECT_EQ(grid, 100);
    EXPECT_EQ(handle->image->xrsiz[0], 1);
    EXPECT_EQ(handle->image->xrsiz[1], 2);
    EXPECT_EQ(handle->image->yrsiz[2], 2);
    EXPECT_EQ(JP2_Compress_End(handle), JP2_OK);
}

// A grid that grows because a component's factor changes carries the image
// offset along, and is then derived again so that every width stays exact.
TEST(GridDerivation, MovedImageOffsetKeepsTheWidths) {
    JP2_Compress_Handle handle = nullptr;
    ASSERT_EQ(JP2_Compress_Start(&handle, nullptr, nullptr, nullptr, nullptr, 2), JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_Width, 50, kAll, kAll), JP2_OK);
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_ImageOffsetX, 10, kAll, kAll), JP2_OK);
    // Making component 0 twice as wide gives component 1 a factor of 2, so the grid grows and the
    // offset of 10 moves with it. Only that growth is required, not an exact offset.
    ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_Width, 100, kAll, 0), JP2_OK);
    const corvane::EncoderImage* image = handle->image;
    EXPECT_EQ(image->xrsiz[0], 1);
    EXPECT_EQ(image->xrsiz[1], 2);
    EXPECT_GT(image->xosiz, 10u);
    // Each width must still match the grid under the same formula used in
    // FindsTheSmallestGridAndFactors.
    for (uint32_t c = 0; c < 2; ++c) {
        uint32_t factor = image->xrsiz[c];
        EXPECT_EQ((image->xsiz + factor - 1) / factor - (image->xosiz + factor - 1) / factor, image->width[c]) << c;
    }
    EXPECT_EQ(JP2_Compress_End(handle), JP2_OK);
}

int32_t discardOutput(const void*, uint32_t, uint32_t, void*) {
    return 0;
}

// Every allocation of an instance's life fails once in turn: the call that
// needed it answers -1 and End still releases everything.
TEST(EncoderMemory, EveryAllocationMayFail) {
    // Builds, uses and ends one three-component instance, stopping at the first failing call. It
    // returns that call's status, or End's status when everything before End succeeded.
    auto run = [](CountingMemory& memory) {
        JP2_Compress_Handle handle = nullptr;
        int32_t status = JP2_Compress_Start(&handle, CountingMemory::allocate, &memory, CountingMemory::release,
                                            &memory, 3);
        // A failed Start must leave the handle null.
        if (status != JP2_OK) {
            EXPECT_EQ(handle, nullptr);
            return status;
        }
        const int32_t properties[] = {JP2_Prop_Width, JP2_Prop_Height, JP2_Prop_TileWidth, JP2_Prop_TileHeight};
        const intptr_t values[] = {300, 200, 64, 64};
        // The status checks skip every later step once a call fails, but End below still runs.
        for (size_t i = 0; i < 4 && status == JP2_OK; ++i)
            status = JP2_Compress_SetProp(handle, properties[i], values[i], kAll, kAll);
        if (status == JP2_OK) status = JP2_Compress_SetProp(handle, JP2_Prop_OutputBufferSize, 16, kAll, kAll);
        if (status == JP2_OK)
            status = JP2_Compress_SetProp(handle, JP2_Prop_OutputCallback,
                                          reinterpret_cast<intptr_t>(&discardOutput), kAll, kAll);
        // Writes straight into handle->output: 10 bytes with the buffer size at 16, then 40 bytes
        // after the size is raised to 32. This brings the output stream's work into the counted
        // run.
        std::vector<uint8_t> bytes(40, 7);
        if (status == JP2_OK) status = corvane::outputStreamWrite(handle->output, 0, bytes.data(), 10);
        if (status == JP2_OK) status = JP2_Compress_SetProp(handle, JP2_Prop_OutputBufferSize, 32, kAll, kAll);
        if (status == JP2_OK) status = corvane::outputStreamWrite(handle->output, 10, bytes.data(), 40);
        // End runs on every path, and an empty memory.live proves it released whatever was
        // allocated before a failure.
        int32_t ended = JP2_Compress_End(handle);
        EXPECT_TRUE(memory.live.empty());
        return status != JP2_OK ? status : ended;
    };
    CountingMemory clean;
    ASSERT_EQ(run(clean), JP2_OK);
    // The clean run's count sets how many runs follow, each failing a different allocation from
    // the first to the last.
    ASSERT_GE(clean.allocations, 5u);
    for (size_t failing = 1; failing <= clean.allocations; ++failing) {
        CountingMemory memory;
        memory.failAtAllocation = failing;
        EXPECT_EQ(run(memory), JP2_ERROR_OUT_OF_MEMORY) << "allocation " << failing;
    }
}

TEST(EncoderMemory, EndReturnsAFailingRelease) {
    // Fails the first release, then the second. Both must show up in End's result, so End of a
    // one-component instance makes at least two releases and returns the status the failing
    // release produced.
    for (size_t failing = 1; failing <= 2; ++failing) {
        CountingMemory memory;
        memory.failAtRelease = failing;
        JP2_Compress_Handle handle = nullptr;
        ASSERT_EQ(JP2_Compress_Start(&handle, CountingMemory::allocate, &memory, CountingMemory::release, &memory, 1),
                  JP2_OK);
        EXPECT_EQ(JP2_Compress_End(handle), memory.releaseFailure) << failing;
    }
}

}  // namespace
