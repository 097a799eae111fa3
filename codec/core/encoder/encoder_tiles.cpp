/*
 * Keeps the encoder's per-tile parameter records in step with the tile grid. encoderCountTiles
 * counts tiles along each axis from the grid size, tile offset and tile size. encoderRebuildTiles
 * then gives the instance one block holding count tile records followed by count × csiz component
 * records, with each tile pointing at its own slice. Existing parameters are copied into the new
 * block before the old block is released, and encoderReleaseTiles frees the block.
 */
#include "core/encoder/encoder_tiles.h"

#include <cstring>

#include "core/grid_arithmetic.h"
#include "core/image_geometry.h"
#include "core/tile.h"

namespace corvane {
namespace {

uint64_t tilesAlong(uint64_t grid, uint64_t tileOffset, uint64_t tileSize) {
    // A tile size of 0 counts as one tile, as does a grid that does not reach past the tile
    // offset. Example: grid 1000, offset 0, size 256 gives ceil(1000 / 256) = 4.
    if (tileSize == 0 || grid <= tileOffset) return 1;
    return ceilDivide(grid - tileOffset, tileSize);
}

void copyTile(EncoderTileParameters* target, const EncoderTileParameters* source, uint32_t componentCount) {
    target->tileMarkers = source->tileMarkers;
    target->progressionOrder = source->progressionOrder;
    // Only the fields and the component records are copied, not the components pointer, so the
    // target keeps its own slice. That pointer must be set before this is called.
    std::memcpy(target->components, source->components,
                sizeof(EncoderTileComponentParameters) * uint64_t{componentCount});
}

}  // namespace

// The defaults are reversible coding with no quantization, 2 guard bits and 5 levels. Every
// precinct byte is set to the whole-resolution value, which usesPrecincts reads as no precincts.
void encoderDefaultTileComponent(EncoderTileComponentParameters* parameters) {
    parameters->guardBits = 2;
    parameters->levels = 5;
    parameters->reversible = 1;
    parameters->quantizationStyle = kQuantizationNone;
    parameters->xcb = 6;
    parameters->ycb = 6;
    parameters->blockStyle = JP2_BlockStyle_PredictableTermination;
    std::memset(parameters->precinctExponents, kWholeResolutionPrecinct, sizeof parameters->precinctExponents);
}

int encoderCountTiles(const EncoderImage* image, uint32_t* across, uint32_t* down) {
    uint64_t tilesAcross = tilesAlong(image->xsiz, image->xtosiz, encoderTileWidth(image));
    uint64_t tilesDown = tilesAlong(image->ysiz, image->ytosiz, encoderTileHeight(image));
    // Both counts are at least 1, so a product within kMaxTiles means each count fits, and the
    // narrowing casts below keep their values.
    if (tilesAcross * tilesDown > kMaxTiles) return JP2_ERROR_PROPERTY_VALUE;
    *across = static_cast<uint32_t>(tilesAcross);
    *down = static_cast<uint32_t>(tilesDown);
    return JP2_OK;
}

int encoderRebuildTiles(EncoderInstance* encoder, uint32_t across, uint32_t down) {
    EncoderImage* image = encoder->image;
    EncoderParameters* parameters = encoder->parameters;
    uint32_t count = across * down;
    // When the count is the same, only the shape changes. Records stay at their linear index, so a
    // change from 2×3 to 3×2 keeps all six.
    if (count == image->tileCount && parameters->tiles) {
        image->tilesAcross = across;
        image->tilesDown = down;
        return JP2_OK;
    }
    struct Records {
        EncoderTileParameters* tiles;
        EncoderTileComponentParameters* components;
    };
    auto layOut = [&](LayoutCursor* cursor) {
        EncoderTileParameters* tiles = layoutArray<EncoderTileParameters>(cursor, count);
        return Records{tiles, layoutArray<EncoderTileComponentParameters>(cursor, uint64_t{count} * image->csiz)};
    };
    CodecBlock block;
    Records records;
    int status = allocateLaidOut(&encoder->memory, layOut, &block, &records);
    // If this fails, the function returns before anything on the instance changes, so the old
    // records stay in use.
    if (status != JP2_OK) return status;
    EncoderTileParameters* tiles = records.tiles;
    EncoderTileComponentParameters* components = records.components;

    // kept is the smaller of the old and new counts, or 0 when no records existed yet.
    uint32_t kept = parameters->tiles ? minU32(image->tileCount, count) : 0;
    for (uint32_t t = 0; t < count; ++t) {
        EncoderTileParameters* tile = &tiles[t];
        tile->components = components + uint64_t{t} * image->csiz;
        if (t < kept) {
            copyTile(tile, &parameters->tiles[t], image->csiz);
        } else if (kept > 0) {
            // Example: growing from 4 tiles to 6, tiles 4 and 5 copy tile 3, which was already
            // copied into the new block.
            copyTile(tile, &tiles[kept - 1], image->csiz);
        } else {
            // On a first build, every tile starts with LRCP and default components.
            tile->progressionOrder = kProgressionLrcp;
            for (uint32_t c = 0; c < image->csiz; ++c) encoderDefaultTileComponent(&tile->components[c]);
        }
    }
    // The old records are gone whatever the release callback answers.
    int released = parameters->tiles ? releaseBlock(&encoder->memory, &parameters->tileBlock) : 0;
    // The new block replaces the old one even when the release reported a failure.
    parameters->tileBlock = block;
    parameters->tiles = tiles;
    image->tilesAcross = across;
    image->tilesDown = down;
    image->tileCount = count;
    return released;
}

int encoderReleaseTiles(EncoderInstance* encoder) {
    EncoderParameters* parameters = encoder->parameters;
    // The pointer is cleared before the release, so it never points into a freed block, whatever
    // the release returns.
    parameters->tiles = nullptr;
    if (!parameters->tileBlock.raw) return 0;
    return releaseBlock(&encoder->memory, &parameters->tileBlock);
}

}  // namespace corvane
