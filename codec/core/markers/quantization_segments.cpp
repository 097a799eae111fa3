/*
 * Parses QCD and QCC segments and stores their quantisation in tile components. readQuantization
 * decodes Sqcx and the band values into a local record. Each segment reader picks a precedence
 * from header kind and segment kind, and applyQuantization copies the record into each addressed
 * tile component unless that component holds values of higher precedence. A main-header QCD also
 * sets the flag that parseMainHeader requires.
 */
#include "core/markers/segment_handlers.h"

namespace corvane {
namespace {

// Holds one segment's values until they are applied; the arrays hold kMaxBands entries and
// bandCount says how many are filled.
struct Quantization {
    uint32_t style;
    uint32_t guardBits;
    uint32_t bandCount;
    uint32_t exponents[kMaxBands];
    uint32_t mantissas[kMaxBands];
};

// Reads Sqcx and the band values; `valuesLength` is the number of bytes after Sqcx.
int readQuantization(StreamReader* reader, uint64_t offset, uint32_t valuesLength, Quantization* quantization) {
    uint32_t sqcx;
    int status = readU8(reader, offset, &sqcx);
    if (status != JP2_OK) return status;
    quantization->style = sqcx & 0x1F;
    quantization->guardBits = sqcx >> 5;
    switch (quantization->style) {
        case kQuantizationNone:
            // With no quantisation each band is one byte, so the count is 3 per level plus 1: 16
            // bytes for 5 levels.
            if (valuesLength % 3 != 1) return JP2_ERROR_MALFORMED;
            quantization->bandCount = valuesLength;
            break;
        case kQuantizationScalarDerived:
            // Derived quantisation sends only one 16-bit value.
            if (valuesLength != 2) return JP2_ERROR_MALFORMED;
            quantization->bandCount = 1;
            break;
        case kQuantizationScalarExpounded:
            // Expounded bands take two bytes each, 6 per level plus 2: 32 bytes give 16 bands.
            if (valuesLength % 6 != 2) return JP2_ERROR_MALFORMED;
            quantization->bandCount = valuesLength / 2;
            break;
        default:
            return JP2_ERROR_MALFORMED;
    }
    // Bounds the array writes below whatever length the segment declared.
    if (quantization->bandCount > kMaxBands) return JP2_ERROR_MALFORMED;
    for (uint32_t band = 0; band < quantization->bandCount; ++band) {
        uint32_t value;
        if (quantization->style == kQuantizationNone) {
            if ((status = readU8(reader, offset + 1 + band, &value)) != JP2_OK) return status;
            quantization->exponents[band] = value >> 3;
            quantization->mantissas[band] = 0;
        } else {
            if ((status = readU16(reader, offset + 1 + 2 * uint64_t{band}, &value)) != JP2_OK) return status;
            quantization->exponents[band] = value >> 11;
            quantization->mantissas[band] = value & 0x7FF;
        }
    }
    return JP2_OK;
}

void applyQuantization(TileComponent* component, const Quantization* quantization, uint8_t precedence) {
    // Values replace earlier ones only at equal or higher precedence, so a later segment of the
    // same kind overwrites an earlier one.
    if (precedence < component->quantizationPrecedence) return;
    component->quantizationPrecedence = precedence;
    component->quantizationStyle = static_cast<uint8_t>(quantization->style);
    component->guardBits = static_cast<uint8_t>(quantization->guardBits);
    component->quantizationBands = static_cast<uint8_t>(quantization->bandCount);
    for (uint32_t band = 0; band < quantization->bandCount; ++band) {
        component->exponents[band] = quantization->exponents[band];
        component->mantissas[band] = quantization->mantissas[band];
    }
}

}  // namespace

int readQuantizationSegment(HeaderReading* headers, const SegmentPlace* place) {
    ImageGeometry* geometry = headers->geometry;
    if (place->length < 4) return JP2_ERROR_MALFORMED;
    Quantization quantization;
    // The value bytes exclude Lqcd's two bytes and Sqcd's one.
    int status = readQuantization(headers->reader, place->offset, place->length - 3, &quantization);
    if (status != JP2_OK) return status;
    uint8_t precedence = place->mainHeader ? kPrecedenceMainDefault : kPrecedenceTileDefault;
    TileRange range = tilesAddressed(geometry, place);
    for (uint32_t t = range.first; t < range.end; ++t) {
        for (uint32_t c = 0; c < geometry->csiz; ++c)
            applyQuantization(&geometry->tiles[t].components[c], &quantization, precedence);
    }
    if (place->mainHeader) geometry->mainQuantizationRead = 1;
    return JP2_OK;
}

int readComponentQuantizationSegment(HeaderReading* headers, const SegmentPlace* place) {
    ImageGeometry* geometry = headers->geometry;
    uint32_t indexBytes = componentIndexBytes(geometry);
    if (place->length < 5 || place->length > 199 || place->length < 4 + indexBytes) return JP2_ERROR_MALFORMED;
    uint32_t componentIndex;
    int status = readComponentIndex(headers, place->offset, &componentIndex);
    if (status != JP2_OK) return status;
    Quantization quantization;
    // Sqcc follows the component index, so the value bytes are the length minus Lqcc, the index
    // and Sqcc.
    if ((status = readQuantization(headers->reader, place->offset + indexBytes, place->length - 3 - indexBytes,
                                   &quantization)) != JP2_OK)
        return status;
    uint8_t precedence = place->mainHeader ? kPrecedenceMainComponent : kPrecedenceTileComponent;
    TileRange range = tilesAddressed(geometry, place);
    for (uint32_t t = range.first; t < range.end; ++t)
        applyQuantization(&geometry->tiles[t].components[componentIndex], &quantization, precedence);
    return JP2_OK;
}

}  // namespace corvane
