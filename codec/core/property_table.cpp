/*
 * Holds one rule per property number and answers lookups against it. Each rule gives the decoder's
 * and the encoder's access, the indices used, the kind of value, its bounds and the status for a
 * value above the upper bound. Lookups scan the table and take the first rule whose number
 * matches. The accessors map an unknown number to undefined access and no index.
 * propertyValueStatus checks a value a caller wants to set against the rule found.
 */
#include "core/property_table.h"

namespace corvane {
namespace {

// Upper bounds: kU32 for 32-bit coordinates and sizes, kWord for the largest value a pointer-sized
// word holds.
constexpr int64_t kU32 = UINT32_MAX;
constexpr int64_t kWord = INTPTR_MAX;
// The status for a value below the minimum or outside the colour-space pair, and the above-maximum
// status of most rules.
constexpr int32_t kValue = JP2_ERROR_PROPERTY_VALUE;

// Decoding, encoding, index, value kind, minimum, maximum, status above the maximum.
constexpr PropertyRule kRules[] = {
    {JP2_Prop_Width, kAccessReadOnly, kAccessReadWrite, kIndexComponent, kValueRange, 1, kU32, kValue},
    {JP2_Prop_Height, kAccessReadOnly, kAccessReadWrite, kIndexComponent, kValueRange, 1, kU32, kValue},
    {JP2_Prop_Components, kAccessReadOnly, kAccessReadOnly, kIndexNone, kValueAny, 0, 0, kValue},
    {JP2_Prop_BitDepth, kAccessReadOnly, kAccessReadWrite, kIndexComponent, kValueRange, 0, 28,
     JP2_ERROR_PRECISION_TOO_HIGH},
    {JP2_Prop_Signed, kAccessReadOnly, kAccessReadWrite, kIndexComponent, kValueRange, 0, 1, kValue},
    {JP2_Prop_TileWidth, kAccessReadOnly, kAccessReadWrite, kIndexNone, kValueRange, 0, kU32, kValue},
    {JP2_Prop_TileHeight, kAccessReadOnly, kAccessReadWrite, kIndexNone, kValueRange, 0, kU32, kValue},
    {JP2_Prop_Tiles, kAccessGetOnly, kAccessReadOnly, kIndexNone, kValueAny, 0, 0, kValue},
    {JP2_Prop_IsJP2File, kAccessReadOnly, kAccessReadWrite, kIndexNone, kValueRange, 0, 1, kValue},
    {JP2_Prop_GridWidth, kAccessReadOnly, kAccessReadOnly, kIndexNone, kValueAny, 0, 0, kValue},
    {JP2_Prop_GridHeight, kAccessReadOnly, kAccessReadOnly, kIndexNone, kValueAny, 0, 0, kValue},
    {JP2_Prop_ImageOffsetX, kAccessReadOnly, kAccessReadWrite, kIndexNone, kValueRange, 0, kU32, kValue},
    {JP2_Prop_ImageOffsetY, kAccessReadOnly, kAccessReadWrite, kIndexNone, kValueRange, 0, kU32, kValue},
    {JP2_Prop_TileOffsetX, kAccessReadOnly, kAccessReadWrite, kIndexNone, kValueRange, 0, kU32, kValue},
    {JP2_Prop_TileOffsetY, kAccessReadOnly, kAccessReadWrite, kIndexNone, kValueRange, 0, kU32, kValue},
    {JP2_Prop_ColourSpace, kAccessReadWrite, kAccessReadWrite, kIndexNone, kValueColourSpace, 0, 0, kValue},
    {JP2_Prop_ByteOrder, kAccessReadWrite, kAccessReadWrite, kIndexNone, kValueRange, 0, 1, kValue},
    {JP2_Prop_OutputBufferSize, kAccessOtherSide, kAccessReadWrite, kIndexNone, kValueRange, 1, kWord, kValue},
    {JP2_Prop_Reduce, kAccessWriteOnly, kAccessOtherSide, kIndexNone, kValueRange, 1, kU32, kValue},
    {JP2_Prop_Zoom, kAccessWriteOnly, kAccessOtherSide, kIndexNone, kValueRange, 1, 32, JP2_ERROR_EMPTY_IMAGE},
    {JP2_Prop_InputCallback, kAccessOtherSide, kAccessReadWrite, kIndexNone, kValueAny, 0, 0, kValue},
    {JP2_Prop_InputContext, kAccessOtherSide, kAccessReadWrite, kIndexNone, kValueAny, 0, 0, kValue},
    {JP2_Prop_OutputCallback, kAccessOtherSide, kAccessReadWrite, kIndexNone, kValueAny, 0, 0, kValue},
    {JP2_Prop_OutputContext, kAccessOtherSide, kAccessReadWrite, kIndexNone, kValueAny, 0, 0, kValue},
    {JP2_Prop_WriteCallback, kAccessReadWrite, kAccessOtherSide, kIndexNone, kValueAny, 0, 0, kValue},
    {JP2_Prop_WriteContext, kAccessReadWrite, kAccessOtherSide, kIndexNone, kValueAny, 0, 0, kValue},
    {JP2_Prop_TileMarkers, kAccessReadOnly, kAccessReadWrite, kIndexTile, kValueRange, 0, 3, kValue},
    {JP2_Prop_Progression, kAccessReadOnly, kAccessReadWrite, kIndexTile, kValueRange, 0, 4, kValue},
    {JP2_Prop_EncodedLayers, kAccessReadOnly, kAccessRefused, kIndexTile, kValueAny, 0, 0, kValue},
    {JP2_Prop_TargetSize, kAccessOtherSide, kAccessReadWrite, kIndexNone, kValueRange, 0, kWord, kValue},
    {64, kAccessOtherSide, kAccessUndefined, kIndexNone, kValueAny, 0, 0, kValue},
    {JP2_Prop_Layers, kAccessReadOnly, kAccessOtherSide, kIndexTile, kValueAny, 0, 0, kValue},
    {JP2_Prop_GuardBits, kAccessReadOnly, kAccessReadWrite, kIndexTileComponent, kValueRange, 0, 7, kValue},
    {JP2_Prop_Reversible, kAccessReadOnly, kAccessReadWrite, kIndexTileComponent, kValueRange, 0, 1, kValue},
    {JP2_Prop_Levels, kAccessReadOnly, kAccessReadWrite, kIndexTileComponent, kValueRange, 0, 16,
     JP2_ERROR_UNSUPPORTED},
    {JP2_Prop_BlockWidth, kAccessReadOnly, kAccessReadWrite, kIndexTileComponent, kValuePowerOfTwo, 4, 1024, kValue},
    {JP2_Prop_BlockHeight, kAccessReadOnly, kAccessReadWrite, kIndexTileComponent, kValuePowerOfTwo, 4, 1024, kValue},
    {JP2_Prop_BlockStyle, kAccessReadOnly, kAccessReadWrite, kIndexComponentAllTiles, kValueEven, 0, 63, kValue},
    {JP2_Prop_QuantStyle, kAccessReadOnly, kAccessReadWrite, kIndexComponentAllTiles, kValueRange, 0, 2, kValue},
    {JP2_Prop_RoiLeft, kAccessUndefined, kAccessWriteOnly, kIndexNone, kValueRange, 0, 1000, kValue},
    {JP2_Prop_RoiTop, kAccessUndefined, kAccessWriteOnly, kIndexNone, kValueRange, 0, 1000, kValue},
    {JP2_Prop_RoiWidth, kAccessUndefined, kAccessWriteOnly, kIndexNone, kValueRange, 0, 1000, kValue},
    {JP2_Prop_RoiHeight, kAccessUndefined, kAccessWriteOnly, kIndexNone, kValueRange, 0, 1000, kValue},
};

}  // namespace

// Each call scans from the start of the table; decoderAccess, encoderAccess and propertyIndex each
// repeat that scan.
const PropertyRule* propertyRule(int32_t property) {
    for (const PropertyRule& rule : kRules) {
        if (rule.id == property) return &rule;
    }
    return nullptr;
}

PropertyAccess decoderAccess(int32_t property) {
    const PropertyRule* rule = propertyRule(property);
    // An unknown number reads as undefined, the same access as a known property marked undefined
    // for that side.
    return rule ? rule->decoder : kAccessUndefined;
}

PropertyAccess encoderAccess(int32_t property) {
    const PropertyRule* rule = propertyRule(property);
    return rule ? rule->encoder : kAccessUndefined;
}

PropertyIndex propertyIndex(int32_t property) {
    const PropertyRule* rule = propertyRule(property);
    // Unknown numbers get kIndexNone, so they take neither a tile nor a component index.
    return rule ? rule->index : kIndexNone;
}

int32_t propertyValueStatus(const PropertyRule* rule, intptr_t value) {
    // Any and colour-space kinds are decided here; the range, power-of-two and even kinds all fall
    // through to the shared checks below.
    switch (rule->kind) {
        case kValueAny: return JP2_OK;
        case kValueColourSpace:
            return value == JP2_ColourSpace_Grey || value == JP2_ColourSpace_Colour ? JP2_OK : kValue;
        case kValueRange:
        case kValuePowerOfTwo:
        case kValueEven: break;
    }
    // Bounds come first. A block width of 2048 exceeds 1024 and gets the rule's above-maximum
    // status before its power of two is examined. A bit depth of 29 gets
    // JP2_ERROR_PRECISION_TOO_HIGH rather than the plain value error.
    if (value < rule->minimum) return kValue;
    if (value > rule->maximum) return rule->aboveMaximum;
    // value & (value - 1) clears the lowest set bit, leaving zero only for a power of two: 64
    // passes, while 48 leaves 32 and is refused. The minimum of 4 keeps zero and negatives out.
    if (rule->kind == kValuePowerOfTwo && (value & (value - 1)) != 0) return kValue;
    // An odd value such as 5 is refused for the even-only kind, which the block style rule applies
    // within 0 to 63.
    if (rule->kind == kValueEven && (value & 1) != 0) return kValue;
    return JP2_OK;
}

}  // namespace corvane
