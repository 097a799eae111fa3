// Where a marker or box writer puts its bytes: the output stream, or nowhere
// when the writer is only asked how long its output would be. The first
// failed write is kept and every later one skipped.
#pragma once

#include <cstdint>

#include "core/encoder/output_stream.h"

namespace corvane {

struct SegmentSink {
    EncoderOutputStream* stream;  // null: only count
    uint64_t length;              // bytes put so far
    int32_t status;
};

inline SegmentSink segmentSinkTo(EncoderOutputStream* stream) {
    return SegmentSink{stream, 0, JP2_OK};
}

void sinkBytes(SegmentSink* sink, const void* bytes, uint32_t count);
// Big-endian values.
void sinkU8(SegmentSink* sink, uint32_t value);
void sinkU16(SegmentSink* sink, uint32_t value);
void sinkU32(SegmentSink* sink, uint32_t value);

}  // namespace corvane
