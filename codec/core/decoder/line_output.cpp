// From reconstructed planes to the caller's line segments: the inverse component
// transform, the DC shift and clamping, reduction or zoom, packing, delivery.
#include "core/decoder/tile_work.h"
#include "core/grid_arithmetic.h"
#include "signal/component_transform.h"
#include "signal/float_row_conversion.h"
#include "signal/sample_conversion.h"

namespace corvane {
namespace {


// Row `row` of a component as 32-bit integers: straight from an integer plane, or
// converted from a float plane into `buffer` (truncated when the colour transform
// follows, rounded otherwise).
int32_t* componentRow(const TileComponent* component, const ComponentPlane* plane, uint32_t row, int32_t* buffer,
                      bool truncate) {
    // 64-bit so that row times width cannot wrap; for example, row 3 of a component 100 wide
    // starts at sample 300.
    uint64_t start = uint64_t{row} * component->width;
    // Integer planes are handed back in place, so the colour transform and finishing steps rewrite
    // the plane row itself; `buffer` only receives converted float rows.
    if (!plane->floats) return plane->integers + start;
    if (truncate) {
        truncateFloatRow(plane->floats + start, buffer, component->width);
    } else {
        roundFloatRow(plane->floats + start, buffer, component->width);
    }
    return buffer;
}

// Holds the two halves of the scaling buffer set up in deliverTile: the packed line first, then
// the zoomed samples.
struct LineDelivery {
    DecoderInstance* decoder;
    uint8_t* packed;      // one output line, zoomed
    int32_t* zoomed;      // the zoomed samples before packing
};

// Packs `count` samples at the component's precision, swapping bytes when the requested byte order
// differs from the machine's. It then hands them to the write callback with component, line y and
// start x, and returns the callback's status unchanged.
int deliverSegment(LineDelivery* delivery, uint32_t componentIndex, const int32_t* samples, uint32_t count,
                   uint32_t x, uint32_t y) {
    DecoderInstance* decoder = delivery->decoder;
    const OutputDescription* output = decoder->output;
    uint32_t precision = componentPrecision(decoder->geometry, componentIndex);
    packSamples(samples, count, precision, output->requestedByteOrder != output->machineByteOrder, delivery->packed);
    const OutputCallback* callback = decoder->outputCallback;
    return callback->write(delivery->packed, static_cast<uint16_t>(componentIndex), y, x, count, callback->context);
}

// One finished line of a tile-component, at component-grid row `y`, scaled as the
// caller asked. Reduction keeps the samples whose coordinates are multiples of the
// factor, so that tiles and the whole image agree on the reduced grid.
int deliverLine(LineDelivery* delivery, TileComponent* component, uint32_t componentIndex, int32_t* row, uint32_t y) {
    DecoderInstance* decoder = delivery->decoder;
    const OutputDescription* output = decoder->output;
    const ScalingSettings* scaling = decoder->scaling;
    uint32_t originX = output->originX[componentIndex], originY = output->originY[componentIndex];
    // Counts every line that arrives, including lines that reduction drops; linesDelivered counts
    // only lines actually written.
    ++component->linesProduced;
    if (scaling->reduction > 1) {
        uint32_t f = scaling->reduction;
        // With f = 4, only component rows 0, 4, 8 and so on are written; the others are dropped
        // here.
        if (y % f != 0) return JP2_OK;
        // first is the smallest multiple of f at or after tcx0. Example: tcx0 5, tcx1 17, f 4
        // gives first 8 and count 5 - 2 = 3, keeping samples 8, 12 and 16 (row indices 3, 7 and
        // 11).
        uint64_t first = ceilDivide(component->tcx0, f) * f;
        uint32_t count = static_cast<uint32_t>(ceilDivide(component->tcx1, f) - ceilDivide(component->tcx0, f));
        if (count == 0) return JP2_OK;
        // Compacting in place works because each source index first - tcx0 + k*f is at or beyond
        // the write index k.
        for (uint32_t k = 0; k < count; ++k) row[k] = row[first - component->tcx0 + uint64_t{k} * f];
        // Positions are on the reduced grid, measured from the reduced origin ceil(origin / f); y
        // / f is exact because y is a multiple of f.
        uint32_t x = static_cast<uint32_t>(ceilDivide(component->tcx0, f) - ceilDivide(originX, f));
        uint32_t outY = static_cast<uint32_t>(y / f - ceilDivide(originY, f));
        ++component->linesDelivered;
        return deliverSegment(delivery, componentIndex, row, count, x, outY);
    }
    if (scaling->zoom > 1) {
        uint32_t z = scaling->zoom;
        // Each sample is repeated z times: width 3 with z 2 gives a a b b c c.
        uint64_t count = uint64_t{component->width} * z;
        for (uint64_t k = 0; k < count; ++k) delivery->zoomed[k] = row[k / z];
        uint32_t x = (component->tcx0 - originX) * z;
        // The same zoomed line is written z times as output rows (y - originY)*z through (y -
        // originY)*z + z - 1, stopping at the first nonzero status.
        for (uint32_t i = 0; i < z; ++i) {
            int status = deliverSegment(delivery, componentIndex, delivery->zoomed, static_cast<uint32_t>(count), x,
                                        (y - originY) * z + i);
            if (status != 0) return status;
            ++component->linesDelivered;
        }
        return JP2_OK;
    }
    ++component->linesDelivered;
    // Without scaling, the row is written as it stands, placed relative to the component's output
    // origin.
    return deliverSegment(delivery, componentIndex, row, component->width, component->tcx0 - originX, y - originY);
}

void finishRow(const ImageGeometry* geometry, const TileComponent* component, uint32_t componentIndex, int32_t* row) {
    uint32_t precision = componentPrecision(geometry, componentIndex);
    // The shift is 0 for reversible components, otherwise 32 minus the guard bits minus the
    // precision; for example, 2 guard bits and precision 8 give 22.
    int32_t shift = component->reversible ? 0 : 32 - static_cast<int32_t>(component->guardBits) - static_cast<int32_t>(precision);
    finishSamples(row, component->width, precision, componentIsSigned(geometry, componentIndex), shift,
                  !component->reversible);
}

// Finishing must come first, because deliverLine may compact the row in place for reduction or
// copy it for zoom.
int deliverFinished(LineDelivery* delivery, Tile* tile, uint32_t c, int32_t* row, uint32_t y) {
    finishRow(delivery->decoder->geometry, &tile->components[c], c, row);
    return deliverLine(delivery, &tile->components[c], c, row, y);
}

}  // namespace

int deliverTile(DecoderInstance* decoder, Tile* tile, TileWork* work) {
    ImageGeometry* geometry = decoder->geometry;
    OutputDescription* output = decoder->output;
    ScalingSettings* scaling = decoder->scaling;
    uint32_t widest = geometryWidestTile(geometry);
    // The packed line takes widest * zoom * 4 bytes at the start of the buffer, and the zoomed
    // samples follow it.
    LineDelivery delivery{decoder, scaling->buffers.data,
                          reinterpret_cast<int32_t*>(scaling->buffers.data + uint64_t{widest} * scaling->zoom * 4)};
    // Only components 0 to 2 go through the colour transform, and only when the tile signals it
    // and has at least three components. Component 0 decides between the reversible and
    // irreversible transforms.
    bool transform = tile->multipleComponentTransform && geometry->csiz >= 3;
    bool reversibleTransform = transform && tile->components[0].reversible;
    for (uint32_t c = 0; c < geometry->csiz; ++c) {
        tile->components[c].linesProduced = 0;
        tile->components[c].linesDelivered = 0;
    }
    // Rows are counted by component 0's height, and every component of a row is delivered at
    // component 0's grid row y.
    uint32_t height = tile->components[0].height;
    for (uint32_t row = 0; row < height; ++row) {
        uint32_t y = tile->components[0].tcy0 + row;
        uint32_t c = 0;
        if (transform) {
            int32_t* rows[3];
            for (uint32_t k = 0; k < 3; ++k)
                rows[k] = componentRow(&tile->components[k], &work->planes[k], row, output->lines[k], true);
            if (reversibleTransform) {
                inverseReversibleColourTransform(rows[0], rows[1], rows[2], tile->components[0].width);
            } else {
                inverseIrreversibleColourTransform(rows[0], rows[1], rows[2], tile->components[0].width);
            }
            for (uint32_t k = 0; k < 3; ++k) {
                int status = deliverFinished(&delivery, tile, k, rows[k], y);
                if (status != 0) return status;
            }
            c = 3;
        }
        // Later components share one buffer, lines[3] or lines[0], which can be reused because
        // each row is delivered before the next component is converted.
        for (; c < geometry->csiz; ++c) {
            int32_t* line = componentRow(&tile->components[c], &work->planes[c], row, output->lines[transform ? 3 : 0],
                                         false);
            int status = deliverFinished(&delivery, tile, c, line, y);
            if (status != 0) return status;
        }
    }
    return JP2_OK;
}

}  // namespace corvane
