/*
 * Writes an RGN whose length counts Lrgn, the component index, the method byte and the shift byte.
 */
#include "core/markers/marker_codes.h"
#include "core/markers/segment_writers.h"

namespace corvane {

void regionSegmentPut(SegmentSink* sink, const ImageGeometry* geometry, uint32_t component, uint32_t shift) {
    sinkU16(sink, kMarkerRgn);
    sinkU16(sink, 4 + componentIndexBytes(geometry));
    sinkComponentIndex(sink, geometry, component);
    sinkU8(sink, 0);  // implicit region, the maximum-shift method
    sinkU8(sink, shift);
}

}  // namespace corvane
