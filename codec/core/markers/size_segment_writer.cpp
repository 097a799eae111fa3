/*
 * Writes the image-size segment from the geometry, in the same layout readSizeSegment parses. Each
 * component's precision and sign are packed back into one byte.
 */
#include "core/markers/marker_codes.h"
#include "core/markers/segment_writers.h"

namespace corvane {

void sizeSegmentPut(SegmentSink* sink, const ImageGeometry* geometry) {
    sinkU16(sink, kMarkerSiz);
    // This length passes the reader's 38 + 3 * count check.
    sinkU16(sink, 38 + 3 * geometry->csiz);
    sinkU16(sink, geometry->rsiz);
    const uint32_t grid[8] = {geometry->xsiz,  geometry->ysiz,  geometry->xosiz,  geometry->yosiz,
                              geometry->xtsiz, geometry->ytsiz, geometry->xtosiz, geometry->ytosiz};
    for (uint32_t value : grid) sinkU32(sink, value);
    sinkU16(sink, geometry->csiz);
    for (uint32_t c = 0; c < geometry->csiz; ++c) {
        uint32_t depth = componentPrecision(geometry, c) - 1;
        // Example: a signed 12-bit component gives 11 | 0x80 = 0x8B.
        sinkU8(sink, componentIsSigned(geometry, c) ? depth | 0x80 : depth);
        sinkU8(sink, geometry->xrsiz[c]);
        sinkU8(sink, geometry->yrsiz[c]);
    }
}

}  // namespace corvane
