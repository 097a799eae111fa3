/*
 * Writes the codestream's main header, or only measures it, using tile 0's first component as the
 * defaults. putMainHeader emits SOC, SIZ, a QCD plus a QCC for each component that cannot inherit
 * it, a COD plus a COC for each component whose coding style differs, then an RGN for each
 * component with a nonzero shift. The write and length functions share it through a sink that
 * either appends or only counts.
 */
#include "core/markers/codestream_writer.h"
#include "core/markers/marker_codes.h"
#include "core/markers/segment_writers.h"

namespace corvane {
namespace {

void putMainHeader(SegmentSink* sink, const ImageGeometry* geometry) {
    const Tile* tile = &geometry->tiles[0];
    const TileComponent* first = &tile->components[0];
    sinkU16(sink, kMarkerSoc);
    sizeSegmentPut(sink, geometry);
    quantizationSegmentPut(sink, geometry, first, kDefaultSegment);
    for (uint32_t c = 1; c < geometry->csiz; ++c) {
        if (!quantizationInherits(&tile->components[c], first))
            quantizationSegmentPut(sink, geometry, &tile->components[c], static_cast<int32_t>(c));
    }
    codingStyleSegmentPut(sink, geometry, tile, first, kDefaultSegment);
    for (uint32_t c = 1; c < geometry->csiz; ++c) {
        if (!codingStyleEqual(&tile->components[c], first))
            codingStyleSegmentPut(sink, geometry, tile, &tile->components[c], static_cast<int32_t>(c));
    }
    for (uint32_t c = 0; c < geometry->csiz; ++c) {
        if (tile->components[c].roiShift) regionSegmentPut(sink, geometry, c, tile->components[c].roiShift);
    }
}

}  // namespace

int32_t mainHeaderWrite(EncoderOutputStream* stream, const ImageGeometry* geometry) {
    SegmentSink sink = segmentSinkTo(stream);
    putMainHeader(&sink, geometry);
    return sink.status;
}

// The sink has no stream, so the same sequence is counted but nothing is written.
uint64_t mainHeaderLength(const ImageGeometry* geometry) {
    SegmentSink sink = segmentSinkTo(nullptr);
    putMainHeader(&sink, geometry);
    return sink.length;
}

int32_t codestreamEndWrite(EncoderOutputStream* stream) {
    SegmentSink sink = segmentSinkTo(stream);
    sinkU16(&sink, kMarkerEoc);
    return sink.status;
}

}  // namespace corvane
