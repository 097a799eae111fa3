// Property settings and queries of an encoder instance, and its precinct sizes.
#include "core/encoder/grid_settings.h"
#include "core/encoder/encoder_instance.h"
#include "core/property_table.h"

using namespace corvane;

namespace {

// Index value that addresses every tile or every component.
constexpr int32_t kAll = -1;
constexpr int32_t kAllComponents16 = 65535;  // -1 as a 16-bit component index
constexpr uint32_t kLargestBlockExponentSum = 12;  // at most 4096 samples in a code-block

// Which tiles and components a setting addresses: one, or all of them.
struct Addressed {
    // Half-open ranges: the first index is included and the end index is excluded.
    uint32_t firstTile, endTile;
    uint32_t firstComponent, endComponent;
};

// The 16-bit form is rewritten through the pointer, so every later step sees only kAll. Otherwise
// only -1 or an index below csiz passes.
int checkComponent(const EncoderImage* image, int32_t* component) {
    if (*component == kAllComponents16) *component = kAll;
    if (*component < kAll || (*component >= 0 && static_cast<uint32_t>(*component) >= image->csiz))
        return JP2_ERROR_COMPONENT_INDEX;
    return JP2_OK;
}

// Tiles have no 16-bit alias; only -1 or an index below tileCount passes.
int checkTile(const EncoderImage* image, int32_t tile) {
    if (tile < kAll || (tile >= 0 && static_cast<uint32_t>(tile) >= image->tileCount)) return JP2_ERROR_TILE_INDEX;
    return JP2_OK;
}

// With tile -1 and six tiles the range is 0 to 6, and with tile 2 it is 2 to 3. The indices must
// already have passed checkComponent and checkTile.
Addressed addressed(const EncoderImage* image, int32_t tile, int32_t component) {
    Addressed range;
    range.firstTile = tile == kAll ? 0 : static_cast<uint32_t>(tile);
    range.endTile = tile == kAll ? image->tileCount : range.firstTile + 1;
    range.firstComponent = component == kAll ? 0 : static_cast<uint32_t>(component);
    range.endComponent = component == kAll ? image->csiz : range.firstComponent + 1;
    return range;
}

EncoderTileComponentParameters* tileComponent(EncoderInstance* encoder, uint32_t tile, uint32_t component) {
    return &encoder->parameters->tiles[tile].components[component];
}

// Gives the smallest exponent whose power of two reaches the sample count, so sizes round up: 64
// gives 6, 48 also gives 6, and 1 or less gives 0.
uint8_t exponentOf(intptr_t samples) {
    uint8_t exponent = 0;
    while ((intptr_t{1} << exponent) < samples) ++exponent;
    return exponent;
}

int setImageProperty(EncoderInstance* encoder, int32_t property, intptr_t value) {
    EncoderImage* image = encoder->image;
    EncoderParameters* parameters = encoder->parameters;
    // Most image properties keep only the low 32 bits of the value; the output buffer size and the
    // target size keep all of it.
    uint32_t word = static_cast<uint32_t>(value);
    switch (property) {
        case JP2_Prop_TileWidth: return encoderSetTileSize(encoder, kAxisX, word);
        case JP2_Prop_TileHeight: return encoderSetTileSize(encoder, kAxisY, word);
        case JP2_Prop_IsJP2File: parameters->isJp2File = word; return JP2_OK;
        case JP2_Prop_ImageOffsetX: return encoderSetImageOffset(encoder, kAxisX, word);
        case JP2_Prop_ImageOffsetY: return encoderSetImageOffset(encoder, kAxisY, word);
        case JP2_Prop_TileOffsetX: return encoderSetTileOffset(encoder, kAxisX, word);
        case JP2_Prop_TileOffsetY: return encoderSetTileOffset(encoder, kAxisY, word);
        case JP2_Prop_ColourSpace: parameters->colourSpace = word; return JP2_OK;
        case JP2_Prop_ByteOrder: parameters->byteOrder = word; return JP2_OK;
        case JP2_Prop_OutputBufferSize:
            return outputStreamSetCapacity(encoder->output, static_cast<uint64_t>(value));
        case JP2_Prop_InputCallback:
            encoder->input->read = reinterpret_cast<JP2_Callback_Input>(value);
            return JP2_OK;
        case JP2_Prop_InputContext: encoder->input->context = reinterpret_cast<void*>(value); return JP2_OK;
        case JP2_Prop_OutputCallback:
            encoder->output->write = reinterpret_cast<JP2_Callback_Output>(value);
            return JP2_OK;
        case JP2_Prop_OutputContext: encoder->output->context = reinterpret_cast<void*>(value); return JP2_OK;
        case JP2_Prop_TargetSize:
            parameters->targetSize = static_cast<uint64_t>(value);
            // Setting a target of 0 switches back to coding all passes.
            parameters->rateMode = value ? kRateModeTargetSize : kRateModeAllPasses;
            return JP2_OK;
        case JP2_Prop_RoiLeft:
        case JP2_Prop_RoiTop:
        case JP2_Prop_RoiWidth:
        // Relies on the four ROI properties being consecutive in the order left, top, width,
        // height, the same order as roi[].
        case JP2_Prop_RoiHeight: image->roi[property - JP2_Prop_RoiLeft] = word; return JP2_OK;
        default: return JP2_ERROR_UNKNOWN_PROPERTY;
    }
}

int setComponentProperty(EncoderInstance* encoder, int32_t property, intptr_t value, int32_t component) {
    EncoderImage* image = encoder->image;
    switch (property) {
        case JP2_Prop_Width: return encoderSetComponentSize(encoder, kAxisX, component, static_cast<uint32_t>(value));
        case JP2_Prop_Height: return encoderSetComponentSize(encoder, kAxisY, component, static_cast<uint32_t>(value));
        default: break;
    }
    // For the other per-component properties the loop re-derives the stored precision. Signed
    // changes the flag and re-signs the existing depth; BitDepth takes the new magnitude under the
    // current sign. A 12-bit signed component holds -12, and clearing Signed gives 12.
    Addressed range = addressed(image, kAll, component);
    for (uint32_t c = range.firstComponent; c < range.endComponent; ++c) {
        if (property == JP2_Prop_Signed) image->isSigned[c] = static_cast<uint8_t>(value);
        int8_t bits = property == JP2_Prop_BitDepth ? static_cast<int8_t>(value)
                                                    : static_cast<int8_t>(encoderPrecision(image, c));
        image->precision[c] = image->isSigned[c] ? static_cast<int8_t>(-bits) : bits;
    }
    return JP2_OK;
}

// Both code-block exponents of every addressed tile-component must leave a
// block of at most 4096 samples, which is all a codestream can describe.
int setBlockExponent(EncoderInstance* encoder, const Addressed* range, bool width, uint8_t exponent) {
    // Every addressed record is checked before any is written, so a refused exponent changes
    // nothing. With ycb 6, a width of 128 gives exponent 7 and a sum of 13, which is refused; a
    // width of 64 gives a sum of 12 and is kept.
    for (uint32_t t = range->firstTile; t < range->endTile; ++t) {
        for (uint32_t c = range->firstComponent; c < range->endComponent; ++c) {
            const EncoderTileComponentParameters* parameters = tileComponent(encoder, t, c);
            uint32_t other = width ? parameters->ycb : parameters->xcb;
            if (exponent + other > kLargestBlockExponentSum) return JP2_ERROR_PROPERTY_VALUE;
        }
    }
    for (uint32_t t = range->firstTile; t < range->endTile; ++t) {
        for (uint32_t c = range->firstComponent; c < range->endComponent; ++c)
            (width ? tileComponent(encoder, t, c)->xcb : tileComponent(encoder, t, c)->ycb) = exponent;
    }
    return JP2_OK;
}

// Quantisation without steps belongs to the reversible filter, with steps to
// the irreversible one.
bool quantizationFitsFilter(uint32_t style, uint32_t reversible) {
    return reversible ? style == kQuantizationNone : style != kQuantizationNone;
}

int setQuantizationStyle(EncoderInstance* encoder, const Addressed* range, uint8_t style) {
    // The whole range is validated first. If the style does not fit any one tile-component's
    // filter, every record stays unchanged.
    for (uint32_t t = range->firstTile; t < range->endTile; ++t) {
        for (uint32_t c = range->firstComponent; c < range->endComponent; ++c) {
            if (!quantizationFitsFilter(style, tileComponent(encoder, t, c)->reversible))
                return JP2_ERROR_QUANT_STYLE;
        }
    }
    for (uint32_t t = range->firstTile; t < range->endTile; ++t) {
        for (uint32_t c = range->firstComponent; c < range->endComponent; ++c)
            tileComponent(encoder, t, c)->quantizationStyle = style;
    }
    return JP2_OK;
}

int setTileComponentProperty(EncoderInstance* encoder, int32_t property, intptr_t value, int32_t tile,
                             int32_t component) {
    // Tile and component have already been checked, with -1 addressing all of them. The value is
    // cut to one byte for the per-record fields.
    Addressed range = addressed(encoder->image, tile, component);
    uint8_t byte = static_cast<uint8_t>(value);
    switch (property) {
        case JP2_Prop_BlockWidth: return setBlockExponent(encoder, &range, true, exponentOf(value));
        case JP2_Prop_BlockHeight: return setBlockExponent(encoder, &range, false, exponentOf(value));
        case JP2_Prop_QuantStyle: return setQuantizationStyle(encoder, &range, byte);
        default: break;
    }
    for (uint32_t t = range.firstTile; t < range.endTile; ++t) {
        EncoderTileParameters* tileParameters = &encoder->parameters->tiles[t];
        // Tile-level fields are written once per tile, however many components are addressed.
        if (property == JP2_Prop_TileMarkers) tileParameters->tileMarkers = byte;
        if (property == JP2_Prop_Progression) tileParameters->progressionOrder = byte;
        for (uint32_t c = range.firstComponent; c < range.endComponent; ++c) {
            EncoderTileComponentParameters* parameters = &tileParameters->components[c];
            switch (property) {
                case JP2_Prop_GuardBits: parameters->guardBits = byte; break;
                case JP2_Prop_Levels: parameters->levels = byte; break;
                case JP2_Prop_BlockStyle: parameters->blockStyle = byte; break;
                case JP2_Prop_Reversible:
                    parameters->reversible = byte;
                    // Keeps quantizationFitsFilter true after a filter change. Choosing 5/3 forces
                    // no quantisation. Choosing 9/7 replaces no quantisation with scalar expounded
                    // but keeps a stepped style already chosen.
                    if (byte) {
                        parameters->quantizationStyle = kQuantizationNone;
                    } else if (parameters->quantizationStyle == kQuantizationNone) {
                        parameters->quantizationStyle = kQuantizationScalarExpounded;
                    }
                    break;
                default: break;
            }
        }
    }
    return JP2_OK;
}

// JP2_Compress_GetProp has already range-checked t and c, and sets them to 0 for properties that
// do not use them.
int getProperty(const EncoderInstance* encoder, int32_t property, uint32_t t, uint32_t c, intptr_t* value) {
    const EncoderImage* image = encoder->image;
    const EncoderParameters* parameters = encoder->parameters;
    const EncoderTileParameters* tile = &parameters->tiles[t];
    const EncoderTileComponentParameters* component = &tile->components[c];
    switch (property) {
        case JP2_Prop_Width: *value = image->width[c]; return JP2_OK;
        case JP2_Prop_Height: *value = image->height[c]; return JP2_OK;
        case JP2_Prop_Components: *value = image->csiz; return JP2_OK;
        case JP2_Prop_BitDepth: *value = encoderPrecision(image, c); return JP2_OK;
        case JP2_Prop_Signed: *value = image->isSigned[c]; return JP2_OK;
        // Reports the stored value, which stays 0 until it is set or encoderCheckParameters fills
        // it in, unlike encoderTileWidth, which substitutes the grid size.
        case JP2_Prop_TileWidth: *value = image->xtsiz; return JP2_OK;
        case JP2_Prop_TileHeight: *value = image->ytsiz; return JP2_OK;
        case JP2_Prop_Tiles: *value = image->tileCount; return JP2_OK;
        case JP2_Prop_IsJP2File: *value = parameters->isJp2File; return JP2_OK;
        case JP2_Prop_GridWidth: *value = image->xsiz; return JP2_OK;
        case JP2_Prop_GridHeight: *value = image->ysiz; return JP2_OK;
        case JP2_Prop_ImageOffsetX: *value = image->xosiz; return JP2_OK;
        case JP2_Prop_ImageOffsetY: *value = image->yosiz; return JP2_OK;
        case JP2_Prop_TileOffsetX: *value = image->xtosiz; return JP2_OK;
        case JP2_Prop_TileOffsetY: *value = image->ytosiz; return JP2_OK;
        case JP2_Prop_ColourSpace: *value = parameters->colourSpace; return JP2_OK;
        case JP2_Prop_ByteOrder: *value = parameters->byteOrder; return JP2_OK;
        case JP2_Prop_OutputBufferSize: *value = static_cast<intptr_t>(encoder->output->capacity); return JP2_OK;
        case JP2_Prop_InputCallback: *value = reinterpret_cast<intptr_t>(encoder->input->read); return JP2_OK;
        case JP2_Prop_InputContext: *value = reinterpret_cast<intptr_t>(encoder->input->context); return JP2_OK;
        case JP2_Prop_OutputCallback: *value = reinterpret_cast<intptr_t>(encoder->output->write); return JP2_OK;
        case JP2_Prop_OutputContext: *value = reinterpret_cast<intptr_t>(encoder->output->context); return JP2_OK;
        case JP2_Prop_TileMarkers: *value = tile->tileMarkers; return JP2_OK;
        case JP2_Prop_Progression: *value = tile->progressionOrder; return JP2_OK;
        // Always reports one layer.
        case JP2_Prop_EncodedLayers: *value = 1; return JP2_OK;
        case JP2_Prop_TargetSize: *value = static_cast<intptr_t>(parameters->targetSize); return JP2_OK;
        case JP2_Prop_GuardBits: *value = component->guardBits; return JP2_OK;
        case JP2_Prop_Reversible: *value = component->reversible; return JP2_OK;
        case JP2_Prop_Levels: *value = component->levels; return JP2_OK;
        // Sizes are stored as exponents, so a width set as 48 reads back as 64.
        case JP2_Prop_BlockWidth: *value = intptr_t{1} << component->xcb; return JP2_OK;
        case JP2_Prop_BlockHeight: *value = intptr_t{1} << component->ycb; return JP2_OK;
        case JP2_Prop_BlockStyle: *value = component->blockStyle; return JP2_OK;
        case JP2_Prop_QuantStyle: *value = component->quantizationStyle; return JP2_OK;
        default: return JP2_ERROR_UNKNOWN_PROPERTY;
    }
}

}  // namespace

extern "C" JP2_Error JP2_Compress_SetProp(JP2_Compress_Handle handle, int32_t property, JP2_Property_Value value,
                                         int32_t tile, int32_t component) {
    // The checks run in order: handle, component (including the 16-bit alias), tile, whether one
    // tile may be named, whether one component may be named, access, and finally the value rule.
    if (!encoderIsValid(handle)) return JP2_ERROR_BAD_HANDLE;
    const EncoderImage* image = handle->image;
    int status = checkComponent(image, &component);
    if (status == JP2_OK) status = checkTile(image, tile);
    if (status != JP2_OK) return status;
    PropertyIndex index = propertyIndex(property);
    // Only tile-component properties may name a single tile.
    if (tile != kAll && index != kIndexTileComponent) return JP2_ERROR_NOT_PER_TILE;
    PropertyAccess access = encoderAccess(property);
    bool settable = access == kAccessReadWrite || access == kAccessWriteOnly;
    // Checked only for settable properties, so read-only and refused ones report their access
    // error instead.
    if (settable && index == kIndexNone && component != kAll) return JP2_ERROR_NOT_PER_COMPONENT;
    switch (access) {
        case kAccessReadOnly: return JP2_ERROR_READ_ONLY_PROPERTY;
        case kAccessOtherSide: return JP2_ERROR_DECODER_PROPERTY;
        case kAccessRefused: return JP2_ERROR_UNSUPPORTED;
        case kAccessReadWrite:
        case kAccessWriteOnly: break;
        default: return JP2_ERROR_UNKNOWN_PROPERTY;
    }
    // The value is checked against the property's rule before any record changes.
    if ((status = propertyValueStatus(propertyRule(property), value)) != JP2_OK) return status;
    switch (index) {
        case kIndexNone: return setImageProperty(handle, property, value);
        case kIndexComponent: return setComponentProperty(handle, property, value, component);
        // The default branch covers tile-component properties.
        default: return setTileComponentProperty(handle, property, value, tile, component);
    }
}

extern "C" JP2_Error JP2_Compress_GetProp(JP2_Compress_Handle handle, int32_t property, JP2_Property_Value* value,
                                         int32_t tile, int32_t component) {
    if (!encoderIsValid(handle)) return JP2_ERROR_BAD_HANDLE;
    if (!value) return JP2_ERROR_NULL_POINTER;
    *value = 0;
    const EncoderImage* image = handle->image;
    PropertyIndex index = propertyIndex(property);
    // Tile and component arguments are ignored for properties not indexed by them. Otherwise -1 is
    // rejected, because a read names exactly one tile and one component.
    if (!indexUsesComponent(index)) component = 0;
    if (!indexUsesTile(index)) tile = 0;
    if (component < 0 || static_cast<uint32_t>(component) >= image->csiz) return JP2_ERROR_COMPONENT_INDEX;
    if (tile < 0 || static_cast<uint32_t>(tile) >= image->tileCount) return JP2_ERROR_TILE_INDEX;
    // Write-only properties fall to the default and read as unknown, while refused ones can still
    // be read.
    switch (encoderAccess(property)) {
        case kAccessOtherSide: return JP2_ERROR_DECODER_PROPERTY;
        case kAccessReadOnly:
        case kAccessReadWrite:
        case kAccessRefused: break;
        default: return JP2_ERROR_UNKNOWN_PROPERTY;
    }
    return getProperty(handle, property, static_cast<uint32_t>(tile), static_cast<uint32_t>(component), value);
}

extern "C" JP2_Error JP2_Compress_SetPrecinct(JP2_Compress_Handle handle, int32_t widthExponent,
                                             int32_t heightExponent, int32_t tile, int32_t component,
                                             int32_t resolution) {
    if (!encoderIsValid(handle)) return JP2_ERROR_BAD_HANDLE;
    // Each exponent must fit its 4-bit nibble, so 0 to 15. An exponent of 0 is allowed only for
    // resolution 0, so resolution -1 with a 0 exponent is refused as well.
    if (widthExponent < 0 || widthExponent > 15 || heightExponent < 0 || heightExponent > 15)
        return JP2_ERROR_PRECINCT_EXPONENT;
    if ((widthExponent == 0 || heightExponent == 0) && resolution != 0) return JP2_ERROR_PRECINCT_EXPONENT;
    const EncoderImage* image = handle->image;
    int status = checkComponent(image, &component);
    if (status == JP2_OK) status = checkTile(image, tile);
    if (status != JP2_OK) return status;
    if (resolution < kAll) return JP2_ERROR_RESOLUTION_LEVEL;
    Addressed range = addressed(image, tile, component);
    for (uint32_t t = range.firstTile; t < range.endTile; ++t) {
        for (uint32_t c = range.firstComponent; c < range.endComponent; ++c) {
            // Every addressed tile-component must have at least as many levels as the named
            // resolution before anything is written. Resolution -1 always passes this test because
            // it is never greater.
            if (resolution > tileComponent(handle, t, c)->levels) return JP2_ERROR_RESOLUTION_LEVEL;
        }
    }
    // Height goes in the high nibble and width in the low one: width 7 and height 8 pack to 0x87.
    uint8_t exponents = static_cast<uint8_t>(heightExponent << 4 | widthExponent);
    uint32_t firstSlot = resolution == kAll ? 0 : static_cast<uint32_t>(resolution);
    // Resolution -1 writes every slot, including slots above a record's current level count.
    uint32_t endSlot = resolution == kAll ? kPrecinctSlots : firstSlot + 1;
    for (uint32_t t = range.firstTile; t < range.endTile; ++t) {
        for (uint32_t c = range.firstComponent; c < range.endComponent; ++c) {
            for (uint32_t r = firstSlot; r < endSlot; ++r) tileComponent(handle, t, c)->precinctExponents[r] = exponents;
        }
    }
    return JP2_OK;
}
