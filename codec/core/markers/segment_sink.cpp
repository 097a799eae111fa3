/*
 * Splits values into bytes, high byte first, and sends every write through sinkBytes.
 */
#include "core/markers/segment_sink.h"

namespace corvane {

void sinkBytes(SegmentSink* sink, const void* bytes, uint32_t count) {
    if (sink->stream && sink->status == JP2_OK) sink->status = outputStreamAppend(sink->stream, bytes, count);
    // The length grows even with no stream or after a failure, so a counting pass reports the same
    // total as a full write.
    sink->length += count;
}

void sinkU8(SegmentSink* sink, uint32_t value) {
    const uint8_t byte = static_cast<uint8_t>(value);
    sinkBytes(sink, &byte, 1);
}

void sinkU16(SegmentSink* sink, uint32_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    sinkBytes(sink, bytes, 2);
}

void sinkU32(SegmentSink* sink, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    sinkBytes(sink, bytes, 4);
}

}  // namespace corvane
