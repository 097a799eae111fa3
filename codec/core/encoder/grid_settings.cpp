/*
 * Applies settings that change the grid on a copy of the image, the candidate. Grid values are
 * written back into the instance only after tile records for the new tile count exist. Component
 * sizes and the image offset derive the grid size along one axis again through deriveGridAxis;
 * when that size changes, the tile size and tile offset are rescaled in proportion. For component
 * sizes, the image offset is rescaled too. Tile size and tile offset changes only recount the
 * tiles, and sampling factors are stored only after a successful commit.
 */
#include "core/encoder/grid_settings.h"

#include "core/encoder/encoder_tiles.h"
#include "core/encoder/grid_derivation.h"
#include "core/grid_arithmetic.h"

namespace corvane {
namespace {

// One axis's fields are gathered as pointers so the same code serves x and y. sizes and factors
// are per-component arrays.
struct AxisFields {
    uint32_t* grid;
    uint32_t* offset;
    uint32_t* tileSize;
    uint32_t* tileOffset;
    uint32_t* sizes;
    uint8_t* factors;
};

AxisFields axisOf(EncoderImage* image, GridAxis axis) {
    if (axis == kAxisX)
        return AxisFields{&image->xsiz, &image->xosiz, &image->xtsiz, &image->xtosiz, image->width, image->xrsiz};
    return AxisFields{&image->ysiz, &image->yosiz, &image->ytsiz, &image->ytosiz, image->height, image->yrsiz};
}

// A position or length on the old grid carried over to a grid of another size.
uint32_t rescale(uint32_t value, uint64_t newGrid, uint64_t oldGrid) {
    // The value is scaled and rounded up, then clamped to 32 bits. Example: 100 on an old grid of
    // 1000 becomes ceil(100 × 2000 / 1000) = 200 on a new grid of 2000.
    return clampToU32(ceilDivide(uint64_t{value} * newGrid, oldGrid));
}

// Takes over the grid values of `candidate` once its tile records exist.
int commitGrid(EncoderInstance* encoder, const EncoderImage* candidate) {
    uint32_t across, down;
    int status = encoderCountTiles(candidate, &across, &down);
    if (status != JP2_OK) return status;
    // The grid fields below are copied only after the tile count was accepted and records for it
    // were built.
    if ((status = encoderRebuildTiles(encoder, across, down)) != JP2_OK) return status;
    EncoderImage* image = encoder->image;
    image->xsiz = candidate->xsiz;
    image->ysiz = candidate->ysiz;
    image->xosiz = candidate->xosiz;
    image->yosiz = candidate->yosiz;
    image->xtsiz = candidate->xtsiz;
    image->ytsiz = candidate->ytsiz;
    image->xtosiz = candidate->xtosiz;
    image->ytosiz = candidate->ytosiz;
    return JP2_OK;
}

// Derives the grid along `axis` again. A grid that changes size from
// `previousGrid` carries the tiling along; with `moveImageOffset` the image
// offset too, after which the grid is derived once more so that every
// component keeps exactly its size.
int deriveAxis(EncoderInstance* encoder, GridAxis axis, EncoderImage candidate, uint64_t previousGrid,
               bool moveImageOffset) {
    uint32_t csiz = encoder->image->csiz;
    AxisFields fields = axisOf(&candidate, axis);
    uint64_t grid;
    // This first derivation stores no factors; they are written only once the grid has been
    // committed.
    bool derived = deriveGridAxis(fields.sizes, csiz, *fields.offset, &grid, nullptr);
    // A previousGrid of 0 means no grid was derived yet, so there is no tiling to carry along.
    if (derived && previousGrid != 0 && grid != previousGrid) {
        *fields.tileOffset = rescale(*fields.tileOffset, grid, previousGrid);
        *fields.tileSize = rescale(*fields.tileSize, grid, previousGrid);
        uint32_t offset = rescale(*fields.offset, grid, previousGrid);
        // The grid was derived with the old offset, so it is derived again at the moved offset to
        // keep every component at exactly its size.
        if (moveImageOffset && offset != *fields.offset) {
            *fields.offset = offset;
            derived = deriveGridAxis(fields.sizes, csiz, offset, &grid, nullptr);
        }
    }
    if (!derived) {
        *axisOf(encoder->image, axis).grid = 0;
        return JP2_ERROR_GRID_SIZE;
    }
    *fields.grid = static_cast<uint32_t>(grid);
    int status = commitGrid(encoder, &candidate);
    if (status != JP2_OK) return status;
    // The inputs match the derivation that already succeeded, so this call only fills in each
    // component's sampling factor.
    deriveGridAxis(fields.sizes, csiz, *fields.offset, &grid, fields.factors);
    return JP2_OK;
}

}  // namespace

int encoderSetComponentSize(EncoderInstance* encoder, GridAxis axis, int32_t component, uint32_t size) {
    EncoderImage* image = encoder->image;
    AxisFields fields = axisOf(image, axis);
    for (uint32_t c = 0; c < image->csiz; ++c) {
        // A negative component index applies the size to every component.
        if (component < 0 || static_cast<uint32_t>(component) == c) fields.sizes[c] = size;
    }
    // The sizes are written into the instance itself, and a copy of the image becomes the
    // candidate. The current grid is passed so the tiling can follow a change of grid size.
    return deriveAxis(encoder, axis, *image, *fields.grid, true);
}

int encoderSetImageOffset(EncoderInstance* encoder, GridAxis axis, uint32_t offset) {
    EncoderImage candidate = *encoder->image;
    AxisFields fields = axisOf(&candidate, axis);
    if (*fields.grid == 0) return JP2_ERROR_GRID_SIZE;
    // This is the old grid shifted by the change of offset. Example: grid 1000 at offset 100,
    // moved to 300, gives 1200; if derivation also yields 1200, nothing is rescaled.
    uint64_t previousGrid = uint64_t{*fields.grid} - *fields.offset + offset;
    *fields.offset = offset;
    return deriveAxis(encoder, axis, candidate, previousGrid, false);
}

int encoderSetTileSize(EncoderInstance* encoder, GridAxis axis, uint32_t size) {
    EncoderImage candidate = *encoder->image;
    AxisFields fields = axisOf(&candidate, axis);
    // The tile size is refused until a grid exists along this axis.
    if (*fields.grid == 0) return JP2_ERROR_GRID_SIZE;
    *fields.tileSize = size;
    // The tile size does not change the grid size, so only the tile count is redone.
    return commitGrid(encoder, &candidate);
}

int encoderSetTileOffset(EncoderInstance* encoder, GridAxis axis, uint32_t offset) {
    EncoderImage candidate = *encoder->image;
    AxisFields fields = axisOf(&candidate, axis);
    if (*fields.grid == 0) return JP2_ERROR_GRID_SIZE;
    *fields.tileOffset = offset;
    return commitGrid(encoder, &candidate);
}

}  // namespace corvane
