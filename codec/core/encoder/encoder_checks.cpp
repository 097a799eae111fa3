/*
 * Validates an encoder instance before anything is built. encoderCheckParameters first rewrites
 * each component's precision from its magnitude and signed flag, checks the callbacks and grid,
 * and fills a tile size of 0 with the grid size. It then runs the component, tile offset, tile
 * count, sampling and colour space checks in that order and stops at the first failure. Only the
 * colour space check records a result: the multiple-component-transform flag.
 */
#include "core/encoder/encoder_checks.h"

#include "core/grid_arithmetic.h"
#include "core/image_geometry.h"

namespace corvane {
namespace {

// Colour-space values the interface reserves without handling them.
constexpr uint32_t kHighestColourSpace = 23;

// One bit set: subtracting one clears it and sets the bits below, so 4 & 3 is 0 but 6 & 5 is 4;
// the first test excludes 0.
bool isPowerOfTwo(uint32_t value) {
    return value && (value & (value - 1)) == 0;
}

int32_t checkComponents(const EncoderImage* image) {
    for (uint32_t c = 0; c < image->csiz; ++c) {
        if (image->width[c] == 0) return JP2_ERROR_NO_WIDTH;
        if (image->height[c] == 0) return JP2_ERROR_NO_HEIGHT;
        if (image->precision[c] == 0) return JP2_ERROR_COMPONENT_PRECISION;
    }
    return JP2_OK;
}

// The tile origin may not lie right of or below the image origin, and the image origin must fall
// inside the first tile: with xtosiz 10 and xtsiz 256, xosiz may be 10 to 265. The sum is widened
// so it cannot wrap.
int32_t checkTileOffsets(const EncoderImage* image) {
    if (image->xosiz < image->xtosiz || image->yosiz < image->ytosiz) return JP2_ERROR_TILE_OFFSETS;
    if (image->xosiz >= uint64_t{image->xtosiz} + image->xtsiz ||
        image->yosiz >= uint64_t{image->ytosiz} + image->ytsiz)
        return JP2_ERROR_TILE_OFFSETS;
    return JP2_OK;
}

// The tile records were built for the instance's tile count; the grid must
// still give that count, within what SOT's tile index can address.
int32_t checkTileCount(const EncoderImage* image) {
    const uint64_t across = ceilDivide(uint64_t{image->xsiz} - image->xtosiz, image->xtsiz);
    const uint64_t down = ceilDivide(uint64_t{image->ysiz} - image->ytosiz, image->ytsiz);
    // The product is taken in 64 bits, so a huge grid cannot wrap into a matching count.
    if (across * down != image->tileCount || image->tileCount == 0) return JP2_ERROR_GRID_SIZE;
    if (image->tileCount > kMaxTiles) return JP2_ERROR_UNSUPPORTED;
    return JP2_OK;
}

// A single tile coded in RPCL or PCRL is enough to require power-of-two sampling factors for every
// component.
int32_t checkSampling(const EncoderInstance* encoder) {
    const EncoderImage* image = encoder->image;
    for (uint32_t t = 0; t < image->tileCount; ++t) {
        const uint8_t order = encoder->parameters->tiles[t].progressionOrder;
        if (order != kProgressionRpcl && order != kProgressionPcrl) continue;
        for (uint32_t c = 0; c < image->csiz; ++c)
            if (!isPowerOfTwo(image->xrsiz[c]) || !isPowerOfTwo(image->yrsiz[c]))
                return JP2_ERROR_SAMPLING_NOT_POWER_OF_TWO;
    }
    return JP2_OK;
}

int32_t checkColourSpace(EncoderInstance* encoder) {
    const EncoderImage* image = encoder->image;
    EncoderParameters* parameters = encoder->parameters;
    const uint32_t space = parameters->colourSpace;
    // Cleared first so that every early return leaves it 0.
    parameters->usesMultipleComponentTransform = 0;
    if (space > kHighestColourSpace) return JP2_ERROR_COLOUR_SPACE;
    if (space == 0 || space == 1) return JP2_ERROR_UNSUPPORTED;
    if (space == JP2_ColourSpace_Grey) return JP2_OK;
    if (space != JP2_ColourSpace_Colour) return JP2_ERROR_COLOUR_SPACE;
    // The precision still carries the sign here, so a signed component and an unsigned one count
    // as different.
    if (image->csiz < 3) return JP2_ERROR_COMPONENT_COUNT;
    for (uint32_t c = 1; c < 3; ++c) {
        if (image->xrsiz[c] != image->xrsiz[0] || image->yrsiz[c] != image->yrsiz[0] ||
            image->precision[c] != image->precision[0])
            return JP2_ERROR_COMPONENT_SAMPLING_DIFFERS;
    }
    for (uint32_t t = 0; t < image->tileCount; ++t) {
        const EncoderTileComponentParameters* components = parameters->tiles[t].components;
        if (components[1].reversible != components[0].reversible ||
            components[2].reversible != components[0].reversible)
            return JP2_ERROR_REVERSIBLE_DIFFERS;
    }
    parameters->usesMultipleComponentTransform = 1;
    return JP2_OK;
}

}  // namespace

int32_t encoderCheckParameters(EncoderInstance* encoder) {
    EncoderImage* image = encoder->image;
    // Applying isSigned here means the order in which depth and sign were set does not matter. A
    // depth of 0 stays 0 and is refused by checkComponents.
    for (uint32_t c = 0; c < image->csiz; ++c) {
        const int32_t bits = encoderPrecision(image, c);
        image->precision[c] = static_cast<int8_t>(image->isSigned[c] ? -bits : bits);
    }
    if (!encoder->input->read) return JP2_ERROR_NO_INPUT_CALLBACK;
    if (!encoder->output->write) return JP2_ERROR_NO_WRITE_CALLBACK;
    if (image->xsiz == 0 || image->ysiz == 0) return JP2_ERROR_GRID_SIZE;
    // Filled before the checks because checkTileOffsets uses the tile size directly and
    // checkTileCount divides by it.
    if (image->xtsiz == 0) image->xtsiz = image->xsiz;
    if (image->ytsiz == 0) image->ytsiz = image->ysiz;
    int32_t status = checkComponents(image);
    if (status == JP2_OK) status = checkTileOffsets(image);
    if (status == JP2_OK) status = checkTileCount(image);
    if (status == JP2_OK) status = checkSampling(encoder);
    if (status == JP2_OK) status = checkColourSpace(encoder);
    return status;
}

}  // namespace corvane
