// Property queries and settings of a decoder instance, and its precinct sizes.
#include "core/decoder/decoder_instance.h"
#include "core/property_table.h"

using namespace corvane;

namespace {

// Numbers above this are the encoder's; the decoder answers them as unknown
// without looking at the indices.
constexpr int32_t kLastDecoderGetProperty = 75;
// The set side accepts numbers up to 76, one more than the get side.
constexpr int32_t kLastDecoderSetProperty = 76;

// Answers image-wide and per-component properties. Width and height are the delivered sizes from
// the output description, not the geometry's, and only the per-component cases read c.
int imageProperty(const DecoderInstance* decoder, int32_t property, uint32_t c, intptr_t* value) {
    const ImageGeometry* geometry = decoder->geometry;
    const OutputDescription* output = decoder->output;
    switch (property) {
        case JP2_Prop_Width: *value = output->width[c]; return JP2_OK;
        case JP2_Prop_Height: *value = output->height[c]; return JP2_OK;
        case JP2_Prop_Components: *value = geometry->csiz; return JP2_OK;
        case JP2_Prop_BitDepth: *value = componentPrecision(geometry, c); return JP2_OK;
        case JP2_Prop_Signed: *value = componentIsSigned(geometry, c) ? 1 : 0; return JP2_OK;
        case JP2_Prop_TileWidth: *value = geometry->xtsiz; return JP2_OK;
        case JP2_Prop_TileHeight: *value = geometry->ytsiz; return JP2_OK;
        case JP2_Prop_Tiles: *value = geometry->tileCount; return JP2_OK;
        case JP2_Prop_IsJP2File: *value = geometry->isJp2File; return JP2_OK;
        case JP2_Prop_GridWidth: *value = geometry->xsiz; return JP2_OK;
        case JP2_Prop_GridHeight: *value = geometry->ysiz; return JP2_OK;
        case JP2_Prop_ImageOffsetX: *value = geometry->xosiz; return JP2_OK;
        case JP2_Prop_ImageOffsetY: *value = geometry->yosiz; return JP2_OK;
        case JP2_Prop_TileOffsetX: *value = geometry->xtosiz; return JP2_OK;
        case JP2_Prop_TileOffsetY: *value = geometry->ytosiz; return JP2_OK;
        case JP2_Prop_ColourSpace: *value = output->colourSpace; return JP2_OK;
        case JP2_Prop_ByteOrder: *value = output->requestedByteOrder; return JP2_OK;
        // The callback and its context are returned as integers, the same form SetProp stores them
        // from.
        case JP2_Prop_WriteCallback:
            *value = reinterpret_cast<intptr_t>(decoder->outputCallback->write);
            return JP2_OK;
        case JP2_Prop_WriteContext:
            *value = reinterpret_cast<intptr_t>(decoder->outputCallback->context);
            return JP2_OK;
        default: return JP2_ERROR_UNKNOWN_PROPERTY;
    }
}

// Answers the tile and tile-component properties of tile t and component c, and hands every other
// number to imageProperty.
int tileProperty(const DecoderInstance* decoder, int32_t property, uint32_t t, uint32_t c, intptr_t* value) {
    const Tile* tile = &decoder->geometry->tiles[t];
    const TileComponent* component = &tile->components[c];
    switch (property) {
        // Bit 0 marks SOP and bit 1 marks EPH, so a tile using both reports 3.
        case JP2_Prop_TileMarkers: *value = (tile->usesSop ? 1 : 0) | (tile->usesEph ? 2 : 0); return JP2_OK;
        case JP2_Prop_Progression: *value = tile->progressionOrder; return JP2_OK;
        // Always 1, whatever the tile's layer count.
        case JP2_Prop_EncodedLayers: *value = 1; return JP2_OK;
        case JP2_Prop_Layers: *value = tile->layers; return JP2_OK;
        case JP2_Prop_GuardBits: *value = component->guardBits; return JP2_OK;
        case JP2_Prop_Reversible: *value = component->reversible; return JP2_OK;
        case JP2_Prop_Levels: *value = component->levels; return JP2_OK;
        // The exponent becomes a size: xcb 6 reports 64.
        case JP2_Prop_BlockWidth: *value = intptr_t{1} << component->xcb; return JP2_OK;
        case JP2_Prop_BlockHeight: *value = intptr_t{1} << component->ycb; return JP2_OK;
        case JP2_Prop_BlockStyle: *value = codeBlockStyleBits(&component->style); return JP2_OK;
        default: return imageProperty(decoder, property, c, value);
    }
}

}  // namespace

// The checks run in a fixed order: handle, value pointer, indices, tiles present, property range,
// then access. The value is zeroed before any check that can fail after it, so every such error
// leaves 0.
extern "C" JP2_Error JP2_Decompress_GetProp(JP2_Decompress_Handle handle, int32_t property, JP2_Property_Value* value,
                                           int32_t tile, int32_t component) {
    if (!decoderIsValid(handle)) return JP2_ERROR_BAD_HANDLE;
    if (!value) return JP2_ERROR_NULL_POINTER;
    *value = 0;
    const ImageGeometry* geometry = handle->geometry;
    // Numbers above the decoder's range get kIndexNone without a lookup.
    PropertyIndex index = property <= kLastDecoderGetProperty ? propertyIndex(property) : kIndexNone;
    // An index the property does not use is forced to 0, so any value the caller passes for it is
    // accepted.
    if (!indexUsesComponent(index)) component = 0;
    if (!indexUsesTile(index)) tile = 0;
    // The component is checked against csiz, the coded component count, not the instance's
    // capacity.
    if (component < 0 || static_cast<uint32_t>(component) >= geometry->csiz) return JP2_ERROR_COMPONENT_INDEX;
    if (tile < 0 || static_cast<uint32_t>(tile) >= geometry->tileCount) return JP2_ERROR_TILE_INDEX;
    // Properties are answered only after SIZ has built the tiles.
    if (!geometry->tiles) return JP2_ERROR_BAD_HANDLE;
    if (property < 1 || property > kLastDecoderGetProperty) return JP2_ERROR_UNKNOWN_PROPERTY;
    PropertyAccess access = decoderAccess(property);
    // A number that belongs to the other side gets its own error, distinct from an unknown one;
    // write-only numbers read as unknown.
    if (access == kAccessOtherSide) return JP2_ERROR_NOT_ON_THIS_SIDE;
    if (access == kAccessUndefined || access == kAccessWriteOnly) return JP2_ERROR_UNKNOWN_PROPERTY;
    return tileProperty(handle, property, static_cast<uint32_t>(tile), static_cast<uint32_t>(component), value);
}

// Checks the handle, range and access, then validates the value against the property's rule before
// this function stores anything.
extern "C" JP2_Error JP2_Decompress_SetProp(JP2_Decompress_Handle handle, int32_t property,
                                           JP2_Property_Value value) {
    if (!decoderIsValid(handle)) return JP2_ERROR_BAD_HANDLE;
    if (property < 1 || property > kLastDecoderSetProperty) return JP2_ERROR_UNKNOWN_PROPERTY;
    PropertyAccess access = decoderAccess(property);
    if (access == kAccessReadOnly) return JP2_ERROR_READ_ONLY_PROPERTY;
    if (access == kAccessOtherSide) return JP2_ERROR_NOT_ON_THIS_SIDE;
    if (access != kAccessReadWrite && access != kAccessWriteOnly) return JP2_ERROR_UNKNOWN_PROPERTY;
    int status = propertyValueStatus(propertyRule(property), value);
    if (status != JP2_OK) return status;
    OutputDescription* output = handle->output;
    switch (property) {
        case JP2_Prop_ColourSpace:
            output->colourSpace = static_cast<uint32_t>(value);
            return JP2_OK;
        case JP2_Prop_ByteOrder:
            output->requestedByteOrder = static_cast<uint32_t>(value);
            return JP2_OK;
        case JP2_Prop_Reduce:
            // Reduction and zoom change the output sizes, so they go through the instance
            // functions rather than a plain field store.
            return decoderApplyReduction(handle, static_cast<uint32_t>(value));
        case JP2_Prop_Zoom:
            return decoderApplyZoom(handle, static_cast<uint32_t>(value));
        case JP2_Prop_WriteCallback:
            // The integer value is taken as the callback's address; GetProp returns it the same
            // way.
            handle->outputCallback->write = reinterpret_cast<JP2_Callback_Write>(value);
            return JP2_OK;
        case JP2_Prop_WriteContext:
            handle->outputCallback->context = reinterpret_cast<void*>(value);
            return JP2_OK;
        default: return JP2_ERROR_UNKNOWN_PROPERTY;
    }
}

// Reports the precinct size exponents of one tile-component resolution, zeroing both outputs
// before the checks so a failure leaves 0.
extern "C" JP2_Error JP2_Decompress_GetPrecinct(JP2_Decompress_Handle handle, uint8_t* widthExponent,
                                               uint8_t* heightExponent, int32_t tile, uint16_t component,
                                               int32_t resolution) {
    if (!decoderIsValid(handle)) return JP2_ERROR_BAD_HANDLE;
    if (!widthExponent || !heightExponent) return JP2_ERROR_NULL_POINTER;
    *widthExponent = 0;
    *heightExponent = 0;
    const ImageGeometry* geometry = handle->geometry;
    if (component >= geometry->csiz) return JP2_ERROR_COMPONENT_INDEX;
    if (tile < 0 || static_cast<uint32_t>(tile) >= geometry->tileCount) return JP2_ERROR_TILE_INDEX;
    if (!geometry->tiles) return JP2_ERROR_BAD_HANDLE;
    const TileComponent* tileComponent = &geometry->tiles[tile].components[component];
    // Resolutions run from 0 to levels inclusive, levels + 1 in all.
    if (resolution < 0 || resolution > tileComponent->levels) return JP2_ERROR_RESOLUTION_LEVEL;
    // One byte per resolution holds the width exponent in the low four bits and the height
    // exponent in the high four; 135 gives width 7 and height 8, so precincts of 128 by 256.
    uint8_t exponents = tileComponent->precinctExponents[resolution];
    *widthExponent = exponents & 0x0F;
    *heightExponent = exponents >> 4;
    return JP2_OK;
}
