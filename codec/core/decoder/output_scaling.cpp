/*
 * Sets up reduced or zoomed output for a decoder. Each function first checks that the factor is a
 * power of two and that every component gives a usable output size. It then writes the output size
 * of every tile-component and the per-component output width and height. Last, it records the
 * factor in the scaling settings, sets the other factor to 1 and clears noScalingRequested. So a
 * later call replaces the effect of an earlier one, and deliverLine reads these settings to choose
 * how each line is written.
 */
#include "core/decoder/decoder_instance.h"
#include "core/grid_arithmetic.h"

namespace corvane {
namespace {

bool isPowerOfTwo(uint32_t value) {
    // value & (value - 1) clears the lowest set bit: 8 & 7 = 0 passes, 6 & 5 = 4 fails, and 0 is
    // excluded.
    return value != 0 && (value & (value - 1)) == 0;
}

// Counts the multiples of factor in [start, end); start 5, end 17, factor 4 gives 5 - 2 = 3 (8,
// 12, 16), the same rule deliverLine uses.
uint32_t reducedLength(uint64_t start, uint64_t end, uint32_t factor) {
    return static_cast<uint32_t>(ceilDivide(end, factor) - ceilDivide(start, factor));
}

}  // namespace

int decoderApplyReduction(DecoderInstance* decoder, uint32_t factor) {
    if (!isPowerOfTwo(factor)) return JP2_ERROR_PROPERTY_VALUE;
    ImageGeometry* geometry = decoder->geometry;
    OutputDescription* output = decoder->output;
    for (uint32_t c = 0; c < geometry->csiz; ++c) {
        uint64_t x0 = output->originX[c], y0 = output->originY[c];
        // Rejects factors that empty any component; for example, width 3 from origin 1 with factor
        // 4 gives ceil(4/4) - ceil(1/4) = 0.
        if (reducedLength(x0, x0 + output->fullWidth[c], factor) == 0 ||
            reducedLength(y0, y0 + output->fullHeight[c], factor) == 0)
            return JP2_ERROR_EMPTY_IMAGE;
    }
    for (uint32_t c = 0; c < geometry->csiz; ++c) {
        uint64_t width = 0, height = 0;
        for (uint32_t t = 0; t < geometry->tileCount; ++t) {
            TileComponent* component = &geometry->tiles[t].components[c];
            component->outputWidth = reducedLength(component->tcx0, component->tcx1, factor);
            component->outputHeight = reducedLength(component->tcy0, component->tcy1, factor);
            // Tiles are indexed row by row, so width sums the tiles of the first row and height
            // sums the first tile of each row.
            if (t < geometry->tilesAcross) width += component->outputWidth;
            if (t % geometry->tilesAcross == 0) height += component->outputHeight;
        }
        uint64_t x0 = output->originX[c], y0 = output->originY[c];
        // The summed per-tile lengths must match the whole component's reduced length, or tiles
        // and image would disagree on where lines go.
        if (width != reducedLength(x0, x0 + output->fullWidth[c], factor) ||
            height != reducedLength(y0, y0 + output->fullHeight[c], factor))
            return JP2_ERROR_INCONSISTENT_REDUCTION;
        output->width[c] = static_cast<uint32_t>(width);
        output->height[c] = static_cast<uint32_t>(height);
    }
    ScalingSettings* scaling = decoder->scaling;
    scaling->reduction = factor;
    scaling->zoom = 1;
    scaling->noScalingRequested = 0;
    return JP2_OK;
}

int decoderApplyZoom(DecoderInstance* decoder, uint32_t factor) {
    // Factors above 32 are rejected before the power-of-two test, with a different error.
    if (factor > 32) return JP2_ERROR_EMPTY_IMAGE;
    if (!isPowerOfTwo(factor)) return JP2_ERROR_PROPERTY_VALUE;
    ImageGeometry* geometry = decoder->geometry;
    OutputDescription* output = decoder->output;
    // Positions of zoomed lines and samples are 32-bit.
    for (uint32_t c = 0; c < geometry->csiz; ++c) {
        // The product is taken in 64 bits; origin 0 with width 200,000,000 and factor 32 gives
        // 6.4e9, which exceeds UINT32_MAX and is rejected.
        if ((uint64_t{output->originX[c]} + output->fullWidth[c]) * factor > UINT32_MAX ||
            (uint64_t{output->originY[c]} + output->fullHeight[c]) * factor > UINT32_MAX)
            return JP2_ERROR_PROPERTY_VALUE;
    }
    for (uint32_t c = 0; c < geometry->csiz; ++c) {
        output->width[c] = output->fullWidth[c] * factor;
        output->height[c] = output->fullHeight[c] * factor;
        for (uint32_t t = 0; t < geometry->tileCount; ++t) {
            TileComponent* component = &geometry->tiles[t].components[c];
            component->outputWidth = component->width * factor;
            component->outputHeight = component->height * factor;
        }
    }
    ScalingSettings* scaling = decoder->scaling;
    scaling->zoom = factor;
    scaling->reduction = 1;
    scaling->noScalingRequested = 0;
    return JP2_OK;
}

}  // namespace corvane
