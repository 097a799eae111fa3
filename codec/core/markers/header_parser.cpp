/*
 * Walks the codestream's main header and each tile-part header, passing every marker segment to
 * its reader and then checking and preparing the tiles those segments touched. parseMainHeader
 * reads SOC and SIZ itself, loops through readSegments with the main-header rules until SOT, and
 * finishes every tile. parseTilePartHeader decodes the fixed SOT fields, sets the geometry's
 * current tile, loops with the tile-part rules until SOD, and finishes only that tile. The current
 * tile must be set before the loop because tile-part segment readers address it through
 * tilesAddressed and the tile's own lists.
 */
#include "core/markers/header_parser.h"

#include "core/markers/marker_codes.h"
#include "core/markers/segment_handlers.h"

namespace corvane {
namespace {

using SegmentReader = int (*)(HeaderReading*, const SegmentPlace*);

// What a marker means where a segment is expected: a reader, the end of the
// header, or a refusal.
struct MarkerRule {
    SegmentReader reader;
    int refusal;  // used when there is no reader
};

// In the main header, markers that belong only to other places are malformed, and any other code
// in range, such as TLM, PLM, CRG or EPH, is unsupported. SOT never reaches this table because it
// ends the loop first.
MarkerRule mainHeaderRule(uint32_t marker) {
    switch (marker) {
        case kMarkerCod: return {readCodingStyleSegment, 0};
        case kMarkerCoc: return {readComponentCodingStyleSegment, 0};
        case kMarkerQcd: return {readQuantizationSegment, 0};
        case kMarkerQcc: return {readComponentQuantizationSegment, 0};
        case kMarkerRgn: return {readRegionSegment, 0};
        case kMarkerPoc: return {readProgressionChangeSegment, 0};
        case kMarkerPpm: return {readPackedMainHeadersSegment, 0};
        case kMarkerCom: return {readCommentSegment, 0};
        case kMarkerSoc:
        case kMarkerSiz:
        case kMarkerPlt:
        case kMarkerPpt:
        case kMarkerSop:
        case kMarkerSod:
        case kMarkerEoc: return {nullptr, JP2_ERROR_MALFORMED};
        default: return {nullptr, JP2_ERROR_UNSUPPORTED};
    }
}

// In a tile-part header, main-header and stream-level markers are malformed, while PLT, CRG and
// EPH fall to unsupported. SOD ends the loop before this table is consulted.
MarkerRule tilePartHeaderRule(uint32_t marker) {
    switch (marker) {
        case kMarkerCod: return {readCodingStyleSegment, 0};
        case kMarkerCoc: return {readComponentCodingStyleSegment, 0};
        case kMarkerQcd: return {readQuantizationSegment, 0};
        case kMarkerQcc: return {readComponentQuantizationSegment, 0};
        case kMarkerRgn: return {readRegionSegment, 0};
        case kMarkerPoc: return {readProgressionChangeSegment, 0};
        case kMarkerPpt: return {readPackedTileHeadersSegment, 0};
        case kMarkerCom: return {readCommentSegment, 0};
        case kMarkerSoc:
        case kMarkerSiz:
        case kMarkerTlm:
        case kMarkerPlm:
        case kMarkerPpm:
        case kMarkerSot:
        case kMarkerSop:
        case kMarkerEoc: return {nullptr, JP2_ERROR_MALFORMED};
        default: return {nullptr, JP2_ERROR_UNSUPPORTED};
    }
}

// These segments set coding style, quantisation or region shift; POC, PPT and COM stay allowed in
// a tile's later tile-parts.
bool changesCodingParameters(uint32_t marker) {
    return marker == kMarkerCod || marker == kMarkerCoc || marker == kMarkerQcd || marker == kMarkerQcc ||
           marker == kMarkerRgn;
}

// Reads segments from `offset` until `endMarker`, whose offset it yields.
int readSegments(HeaderReading* headers, uint64_t offset, bool mainHeader, bool laterTilePart,
                 uint32_t endMarker, uint64_t* endOffset) {
    for (;;) {
        uint32_t marker, length;
        int status = readU16(headers->reader, offset, &marker);
        if (status != JP2_OK) return status;
        // The end marker is tested before the range check and before any length is read, so it is
        // the only marker here that needs no Lxxx field.
        if (marker == endMarker) {
            *endOffset = offset;
            return JP2_OK;
        }
        // Codes below SOC or above EOC lie outside the marker set this loop handles.
        if (marker < kMarkerSoc || marker > kMarkerEoc) return JP2_ERROR_UNSUPPORTED;
        MarkerRule rule = mainHeader ? mainHeaderRule(marker) : tilePartHeaderRule(marker);
        if (!rule.reader) return rule.refusal;
        // Coding parameters belong to a tile's first tile-part: its packets may already
        // have been read when a later one arrives.
        if (laterTilePart && changesCodingParameters(marker)) return JP2_ERROR_MALFORMED;
        if ((status = readU16(headers->reader, offset + 2, &length)) != JP2_OK) return status;
        // Lxxx counts its own two bytes, so a value below 2 cannot occur in a valid segment.
        if (length < 2) return JP2_ERROR_MALFORMED;
        // Handlers get the payload start, four bytes past the marker, and the full Lxxx value.
        SegmentPlace place{length, mainHeader, offset + 4};
        if ((status = rule.reader(headers, &place)) != JP2_OK) return status;
        // The skip uses Lxxx whatever the reader consumed: a marker at 100 with length 12 puts the
        // next marker at 114.
        offset += 2 + uint64_t{length};
    }
}

// Every tile-component needs coding and quantisation parameters that cover its
// bands before its partition is (re)built.
int finishTiles(HeaderReading* headers, uint32_t firstTile, uint32_t endTile) {
    ImageGeometry* geometry = headers->geometry;
    for (uint32_t t = firstTile; t < endTile; ++t) {
        Tile* tile = &geometry->tiles[t];
        for (uint32_t c = 0; c < geometry->csiz; ++c) {
            TileComponent* component = &tile->components[c];
            // Both parameter sets must have come from some COD/COC and QCD/QCC, in the main header
            // or this tile's headers.
            if (component->codingStylePrecedence == kPrecedenceNone ||
                component->quantizationPrecedence == kPrecedenceNone)
                return JP2_ERROR_MALFORMED;
            // Except derived quantisation, which sends one band, every level needs three bands
            // plus the lowest band: 5 levels need 16.
            if (component->quantizationStyle != kQuantizationScalarDerived &&
                component->quantizationBands < 3u * component->levels + 1)
                return JP2_ERROR_MALFORMED;
            // Only components flagged stale are rebuilt; clearing the flag after a successful
            // build stops a later tile-part header from rebuilding an unchanged partition.
            if (!component->partitionStale) continue;
            int status = geometryBuildPartition(geometry, headers->memory, tile, component);
            if (status != JP2_OK) return status;
            component->partitionStale = 0;
        }
    }
    return JP2_OK;
}

}  // namespace

int parseMainHeader(HeaderReading* headers, uint64_t start, uint64_t* firstTilePart) {
    uint32_t marker, length;
    int status = readU16(headers->reader, start, &marker);
    if (status != JP2_OK) return status;
    if (marker != kMarkerSoc) return JP2_ERROR_MALFORMED;
    // SIZ must follow SOC directly: its marker at start+2, Lsiz at start+4, payload at start+6.
    if ((status = readU16(headers->reader, start + 2, &marker)) != JP2_OK) return status;
    if (marker != kMarkerSiz) return JP2_ERROR_MALFORMED;
    if ((status = readU16(headers->reader, start + 4, &length)) != JP2_OK) return status;
    SegmentPlace place{length, true, start + 6};
    if ((status = readSizeSegment(headers, &place)) != JP2_OK) return status;

    ImageGeometry* geometry = headers->geometry;
    // Lsiz counts itself, so segments resume at start+4+Lsiz; with start 0 and Lsiz 47 that is
    // offset 51.
    if ((status = readSegments(headers, start + 4 + uint64_t{length}, true, false, kMarkerSot, firstTilePart)) !=
        JP2_OK)
        return status;
    // A main header without COD or QCD is rejected before any tile is finished.
    if (!geometry->mainCodingStyleRead || !geometry->mainQuantizationRead) return JP2_ERROR_MALFORMED;
    geometry->firstTilePartOffset = *firstTilePart;
    return finishTiles(headers, 0, geometry->tileCount);
}

int parseTilePartHeader(HeaderReading* headers, uint64_t offset, TilePart* part) {
    ImageGeometry* geometry = headers->geometry;
    StreamReader* reader = headers->reader;
    uint32_t marker, length, tileIndex, tilePartLength, partIndex, partCount;
    int status = readU16(reader, offset, &marker);
    if (status != JP2_OK) return status;
    if ((status = readU16(reader, offset + 2, &length)) != JP2_OK) return status;
    // Lsot is fixed at 10: Isot (2 bytes at +4), Psot (4 at +6), TPsot (+10) and TNsot (+11), so
    // segments begin at +12.
    if (marker != kMarkerSot || length != 10) return JP2_ERROR_MALFORMED;
    if ((status = readU16(reader, offset + 4, &tileIndex)) != JP2_OK) return status;
    if ((status = readU32(reader, offset + 6, &tilePartLength)) != JP2_OK) return status;
    if ((status = readU8(reader, offset + 10, &partIndex)) != JP2_OK) return status;
    if ((status = readU8(reader, offset + 11, &partCount)) != JP2_OK) return status;
    // Isot indexes the tiles array, so it is checked before currentTile is set or the array is
    // touched.
    if (tileIndex >= geometry->tileCount) return JP2_ERROR_MALFORMED;

    geometry->currentTile = tileIndex;
    Tile* tile = &geometry->tiles[tileIndex];
    uint64_t sodOffset;
    // A tile counts as started once an earlier tile-part header of it has parsed successfully.
    if ((status = readSegments(headers, offset + 12, false, tile->tilePartsRead > 0, kMarkerSod, &sodOffset)) !=
        JP2_OK)
        return status;
    // The header must lie inside the tile-part it describes.
    if (tilePartLength != 0 && sodOffset + 2 > offset + tilePartLength) return JP2_ERROR_MALFORMED;
    // Counted only after the checks pass, so a rejected tile-part does not make the next one count
    // as a later tile-part.
    ++tile->tilePartsRead;

    part->tile = tileIndex;
    part->partIndex = partIndex;
    part->partCount = partCount;
    // Psot is measured from the SOT marker: at offset 1000 with Psot 500 the next tile-part starts
    // at 1500.
    part->nextTilePart = tilePartLength ? offset + tilePartLength : 0;
    // SOD is two bytes with no length field, so data starts right after it.
    part->dataStart = sodOffset + 2;
    return finishTiles(headers, tileIndex, tileIndex + 1);
}

}  // namespace corvane
