/*
 * Parses COD and COC segments into the tile and tile-component records. Both hand their shared
 * component part to readComponentCodingStyle, which checks it against the segment length, then
 * apply it to every tile the segment addresses. A precedence rank decides whether new component
 * values replace those an earlier segment set, and any applied style, or a layer count change that
 * leaves a component's style alone, sets that component's partitionStale.
 */
#include "core/markers/segment_handlers.h"

namespace corvane {
namespace {

// Scod and Scoc flag bits.
constexpr uint32_t kUserPrecincts = 1, kSopMarkers = 2, kEphMarkers = 4;
constexpr uint32_t kMaxProgressionOrder = 4;
constexpr uint32_t kMaxCodeBlockExponent = 10;       // 1024 samples
constexpr uint32_t kMaxCodeBlockExponentSum = 12;    // 4096 samples
// Style bits 0 to 5; any higher bit is unsupported.
constexpr uint32_t kKnownCodeBlockStyleBits = 0x3F;

// The component-level part shared by COD and COC: levels, code-block size and
// style, transform and precinct sizes.
struct ComponentCodingStyle {
    uint32_t levels;
    uint32_t xcb, ycb;
    uint32_t styleBits;
    uint32_t transform;
    uint32_t usesPrecincts;
    uint8_t precinctExponents[kMaxDecompositionLevels + 1];
};

// `offset` is the first byte of SPcod/SPcoc, `fixedLength` the segment length without
// precinct bytes.
int readComponentCodingStyle(StreamReader* reader, const SegmentPlace* place, uint64_t offset,
                             uint32_t fixedLength, bool usesPrecincts, ComponentCodingStyle* style) {
    // Byte i of SPcod or SPcoc goes to field i, in this order.
    uint32_t* fields[] = {&style->levels, &style->xcb, &style->ycb, &style->styleBits, &style->transform};
    for (int i = 0; i < 5; ++i) {
        int status = readU8(reader, offset + i, fields[i]);
        if (status != JP2_OK) return status;
    }
    // Exponents are stored less 2, so a stored 4 is checked as 6.
    style->xcb += 2;
    style->ycb += 2;
    // Levels are bounded before precinctExponents is indexed, since the array holds
    // kMaxDecompositionLevels + 1 entries.
    if (style->levels > kMaxDecompositionLevels) return JP2_ERROR_MALFORMED;
    // 64 by 64 blocks (6 + 6) pass; 128 by 64 (7 + 6) is malformed.
    if (style->xcb > kMaxCodeBlockExponent || style->ycb > kMaxCodeBlockExponent ||
        style->xcb + style->ycb > kMaxCodeBlockExponentSum)
        return JP2_ERROR_MALFORMED;
    if (style->styleBits & ~kKnownCodeBlockStyleBits) return JP2_ERROR_UNSUPPORTED;
    if (style->transform > 1) return JP2_ERROR_UNSUPPORTED;

    style->usesPrecincts = usesPrecincts;
    if (!usesPrecincts) {
        // Without precincts the length must equal fixedLength exactly, and every resolution takes
        // the whole-resolution exponent.
        if (place->length != fixedLength) return JP2_ERROR_MALFORMED;
        for (uint32_t r = 0; r <= style->levels; ++r) style->precinctExponents[r] = kWholeResolutionPrecinct;
        return JP2_OK;
    }
    // With precincts exactly levels + 1 bytes follow: a COD with 5 levels must be 12 + 6 = 18
    // long.
    if (place->length != fixedLength + 1 + style->levels) return JP2_ERROR_MALFORMED;
    for (uint32_t r = 0; r <= style->levels; ++r) {
        uint32_t exponents;
        int status = readU8(reader, offset + 5 + r, &exponents);
        if (status != JP2_OK) return status;
        // Only the lowest resolution may have precincts of a single sample.
        if (r > 0 && ((exponents & 0x0F) == 0 || (exponents >> 4) == 0)) return JP2_ERROR_MALFORMED;
        style->precinctExponents[r] = static_cast<uint8_t>(exponents);
    }
    return JP2_OK;
}

void applyComponentCodingStyle(TileComponent* component, const ComponentCodingStyle* style, uint8_t precedence) {
    // The rank is recorded so that a later segment of lower rank leaves these values alone.
    component->codingStylePrecedence = precedence;
    component->levels = static_cast<uint8_t>(style->levels);
    component->xcb = static_cast<uint8_t>(style->xcb);
    component->ycb = static_cast<uint8_t>(style->ycb);
    component->style = codeBlockStyleFromBits(style->styleBits);
    component->reversible = static_cast<uint8_t>(style->transform);
    component->usesPrecincts = static_cast<uint8_t>(style->usesPrecincts);
    for (uint32_t r = 0; r <= style->levels; ++r) component->precinctExponents[r] = style->precinctExponents[r];
    // Set on every application, even when the new values equal the old.
    component->partitionStale = 1;
}

}  // namespace

int readComponentIndex(HeaderReading* headers, uint64_t offset, uint32_t* component) {
    ImageGeometry* geometry = headers->geometry;
    // The index takes 1 or 2 bytes by componentIndexBytes; one at or past csiz is malformed.
    int status = componentIndexBytes(geometry) == 1 ? readU8(headers->reader, offset, component)
                                                    : readU16(headers->reader, offset, component);
    if (status != JP2_OK) return status;
    return *component < geometry->csiz ? JP2_OK : JP2_ERROR_MALFORMED;
}

int readCodingStyleSegment(HeaderReading* headers, const SegmentPlace* place) {
    ImageGeometry* geometry = headers->geometry;
    StreamReader* reader = headers->reader;
    // The fixed fields and five style bytes need at least 12 bytes.
    if (place->length < 12) return JP2_ERROR_MALFORMED;
    uint32_t scod, order, layers, transform;
    int status = readU8(reader, place->offset, &scod);
    if (status == JP2_OK) status = readU8(reader, place->offset + 1, &order);
    if (status == JP2_OK) status = readU16(reader, place->offset + 2, &layers);
    if (status == JP2_OK) status = readU8(reader, place->offset + 4, &transform);
    if (status != JP2_OK) return status;
    // Progression orders run 0 to 4; zero layers is malformed.
    if (order > kMaxProgressionOrder || layers == 0) return JP2_ERROR_MALFORMED;
    if (transform > 1) return JP2_ERROR_UNSUPPORTED;
    ComponentCodingStyle style;
    // SPcod starts 5 bytes in, after Scod, order, layers and transform.
    if ((status = readComponentCodingStyle(reader, place, place->offset + 5, 12, scod & kUserPrecincts, &style)) !=
        JP2_OK)
        return status;

    uint8_t precedence = place->mainHeader ? kPrecedenceMainDefault : kPrecedenceTileDefault;
    TileRange range = tilesAddressed(geometry, place);
    for (uint32_t t = range.first; t < range.end; ++t) {
        Tile* tile = &geometry->tiles[t];
        // Compared before the overwrite below.
        bool layersChanged = tile->layers != layers;
        // Tile-wide fields are overwritten for every addressed tile, whatever the precedence.
        tile->codingStylePrecedence = kPrecedenceTileDefault;
        tile->progressionOrder = static_cast<uint8_t>(order);
        tile->layers = static_cast<uint16_t>(layers);
        tile->multipleComponentTransform = static_cast<uint8_t>(transform);
        tile->usesSop = (scod & kSopMarkers) != 0;
        tile->usesEph = (scod & kEphMarkers) != 0;
        for (uint32_t c = 0; c < geometry->csiz; ++c) {
            TileComponent* component = &tile->components[c];
            // Equal rank replaces, so the later of two segments wins; a component kept by higher
            // rank still goes stale when the layer count changes, since its partition is laid out
            // with tile->layers.
            if (precedence >= component->codingStylePrecedence) {
                applyComponentCodingStyle(component, &style, precedence);
            } else if (layersChanged) {
                component->partitionStale = 1;
            }
        }
    }
    // Set once any COD asks for the transform and never cleared here.
    if (transform) geometry->usesMultipleComponentTransform = 1;
    if (place->mainHeader) geometry->mainCodingStyleRead = 1;
    return JP2_OK;
}

int readComponentCodingStyleSegment(HeaderReading* headers, const SegmentPlace* place) {
    ImageGeometry* geometry = headers->geometry;
    uint32_t indexBytes = componentIndexBytes(geometry);
    // Checked before reading the index and Scoc.
    if (place->length < 8 + indexBytes) return JP2_ERROR_MALFORMED;
    uint32_t componentIndex, scoc;
    int status = readComponentIndex(headers, place->offset, &componentIndex);
    if (status == JP2_OK) status = readU8(headers->reader, place->offset + indexBytes, &scoc);
    if (status != JP2_OK) return status;
    ComponentCodingStyle style;
    // SPcoc follows the index and Scoc; the fixed length is 8 plus the index bytes.
    if ((status = readComponentCodingStyle(headers->reader, place, place->offset + indexBytes + 1, 8 + indexBytes,
                                           scoc & kUserPrecincts, &style)) != JP2_OK)
        return status;

    uint8_t precedence = place->mainHeader ? kPrecedenceMainComponent : kPrecedenceTileComponent;
    TileRange range = tilesAddressed(geometry, place);
    for (uint32_t t = range.first; t < range.end; ++t) {
        // Only the named component of each addressed tile changes; tile-wide fields are untouched.
        TileComponent* component = &geometry->tiles[t].components[componentIndex];
        if (precedence >= component->codingStylePrecedence) applyComponentCodingStyle(component, &style, precedence);
    }
    return JP2_OK;
}

}  // namespace corvane
