/*
 * Builds the encoder's tile and tile-component records in two passes through the same layout
 * routine. The first pass runs with a null-based cursor and only measures the bytes needed for
 * every record and its resolutions, precincts and code blocks. One block of that size is then
 * allocated, and the second pass places and fills the records inside it. fillGrid runs first
 * because both passes read the tile count, component count and sampling factors from the geometry.
 * layOutTile must lay records out in the same order in both passes, or the measured size would not
 * match what the second pass places.
 */
#include "core/encoder/encoder_records.h"

#include "signal/quantization.h"

namespace corvane {
namespace {

// Every precinct byte of 0xFF (PPx = PPy = 15) is what a stream without
// precincts means.
bool usesPrecincts(const EncoderTileComponentParameters* parameters) {
    // Resolutions run from 0 to levels inclusive, so levels + 1 precinct bytes are read. Any byte
    // that differs from the whole-resolution value switches precincts on for the component.
    for (uint32_t r = 0; r <= parameters->levels; ++r)
        if (parameters->precinctExponents[r] != kWholeResolutionPrecinct) return true;
    return false;
}

// This must run before tileComponentLayOutPartition, because the partition layout reads the
// levels, code-block sizes and precinct exponents copied here.
void applyParameters(TileComponent* component, const EncoderTileComponentParameters* parameters) {
    component->levels = parameters->levels;
    component->xcb = parameters->xcb;
    component->ycb = parameters->ycb;
    component->reversible = parameters->reversible;
    component->style = codeBlockStyleFromBits(parameters->blockStyle);
    component->usesPrecincts = usesPrecincts(parameters) ? 1 : 0;
    for (uint32_t r = 0; r <= parameters->levels; ++r)
        component->precinctExponents[r] = parameters->precinctExponents[r];
    component->quantizationStyle = parameters->quantizationStyle;
    component->guardBits = parameters->guardBits;
}

void fillGrid(const EncoderInstance* encoder, ImageGeometry* geometry) {
    const EncoderImage* image = encoder->image;
    geometry->xsiz = image->xsiz;
    geometry->ysiz = image->ysiz;
    geometry->xosiz = image->xosiz;
    geometry->yosiz = image->yosiz;
    geometry->xtsiz = encoderTileWidth(image);
    geometry->ytsiz = encoderTileHeight(image);
    geometry->xtosiz = image->xtosiz;
    geometry->ytosiz = image->ytosiz;
    geometry->csiz = image->csiz;
    geometry->componentCapacity = image->csiz;
    geometry->precision = image->precision;
    geometry->xrsiz = image->xrsiz;
    geometry->yrsiz = image->yrsiz;
    // The tile parameter records are indexed by the instance's own count, kept as the grid changed.
    geometry->tilesAcross = image->tilesAcross;
    geometry->tilesDown = image->tilesDown;
    geometry->tileCount = image->tileCount;
    geometry->isJp2File = encoder->parameters->isJp2File;
}

// The records of tile t in the order both passes lay them out.
void layOutTile(LayoutCursor* cursor, const EncoderInstance* encoder, const ImageGeometry* geometry, uint32_t t,
                Tile* tile, TileComponent* components) {
    const EncoderTileParameters* parameters = &encoder->parameters->tiles[t];
    // Tiles are numbered row by row: with 4 tiles across, t = 6 is column 2 of row 1.
    tileBounds(geometry, t % geometry->tilesAcross, t / geometry->tilesAcross, tile);
    const bool transform = encoder->parameters->usesMultipleComponentTransform != 0;
    // In the sizing pass the loop stops once the cursor has overflowed. The placing pass was
    // measured beforehand, so it runs through every component.
    for (uint32_t c = 0; c < geometry->csiz && !layoutExceeded(cursor); ++c) {
        // The sizing pass passes no component array, so each component is set up in a throwaway
        // local record that only drives the layout.
        TileComponent local{};
        TileComponent* component = components ? &components[c] : &local;
        tileComponentBounds(tile, geometry->xrsiz[c], geometry->yrsiz[c], component);
        applyParameters(component, &parameters->components[c]);
        component->resolutions = tileComponentLayOutPartition(cursor, component, 1);
        // Band weights are set only where resolutions were actually placed. The transform
        // weighting applies to components 0 to 2, and only when the multiple component transform
        // is on.
        if (component->resolutions) setEncoderBandWeights(component, c, transform && c < 3);
    }
    // Tile fields are filled only in the placing pass, where a component array was handed in.
    if (!components) return;
    tile->components = components;
    tile->componentCount = geometry->csiz;
    tile->layers = 1;
    tile->progressionOrder = parameters->progressionOrder;
    tile->multipleComponentTransform = transform ? 1 : 0;
    // Bit 0 of tileMarkers selects SOP and bit 1 selects EPH, so a value of 3 turns on both.
    tile->usesSop = parameters->tileMarkers & 1;
    tile->usesEph = (parameters->tileMarkers >> 1) & 1;
}

}  // namespace

int encoderBuildRecords(EncoderInstance* encoder, ImageGeometry* geometry) {
    fillGrid(encoder, geometry);
    // The product is taken in 64 bits so that tileCount × csiz cannot wrap before the layout
    // checks it against its limit.
    const uint64_t components = uint64_t{geometry->tileCount} * geometry->csiz;
    // The null base and the UINT32_MAX limit make this pass only add up sizes; a total beyond 32
    // bits marks the cursor as exceeded.
    LayoutCursor cursor{nullptr, 0, UINT32_MAX};
    // Both passes lay out the tile array and then the component array first, so the second pass's
    // pointers land at the offsets the first pass measured.
    layoutArray<Tile>(&cursor, geometry->tileCount);
    layoutArray<TileComponent>(&cursor, components);
    for (uint32_t t = 0; t < geometry->tileCount && !layoutExceeded(&cursor); ++t) {
        Tile tile{};
        layOutTile(&cursor, encoder, geometry, t, &tile, nullptr);
    }
    // Checked once after the loop, so an overflow inside any tile fails the whole build before
    // anything is allocated.
    if (layoutExceeded(&cursor)) return JP2_ERROR_OUT_OF_MEMORY;
    const uint64_t size = cursor.offset;
    int status = allocateBlock(&encoder->memory, size, &geometry->tileBlock);
    if (status != JP2_OK) return status;

    // The second pass reuses the measured size as its limit, so it cannot run past the block.
    cursor = LayoutCursor{geometry->tileBlock.data, 0, size};
    geometry->tiles = layoutArray<Tile>(&cursor, geometry->tileCount);
    TileComponent* all = layoutArray<TileComponent>(&cursor, components);
    for (uint32_t t = 0; t < geometry->tileCount; ++t)
        layOutTile(&cursor, encoder, geometry, t, &geometry->tiles[t], all + uint64_t{t} * geometry->csiz);
    return JP2_OK;
}

}  // namespace corvane
