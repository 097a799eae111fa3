/*
 * Buffers encoder output written at absolute offsets and hands it to the caller's write callback.
 * The buffer holds one contiguous run starting at bufferOffset. A write that does not continue
 * that run flushes it first, and a buffer that fills is flushed. A write at least the buffer's
 * size that arrives with an empty buffer skips the buffer entirely. length tracks the highest end
 * ever written and is the offset appends use. The buffer is allocated at the first write, with the
 * capacity set beforehand.
 */
#include "core/encoder/output_stream.h"

#include <cstring>

namespace corvane {
namespace {

// The callback's offsets and counts are 32-bit; nothing may be written beyond them.
constexpr uint64_t kLargestOutput = uint64_t{UINT32_MAX} + 1;

int32_t deliver(EncoderOutputStream* stream, uint64_t offset, const void* bytes, uint32_t count) {
    if (!stream->write) return JP2_ERROR_NO_WRITE_CALLBACK;
    // Writes are bounded so that any offset reaching the callback is below 2^32, and the cast
    // keeps its value.
    return stream->write(bytes, static_cast<uint32_t>(offset), count, stream->context);
}

}  // namespace

void outputStreamInit(EncoderOutputStream* stream, const MemoryCallbacks* memory) {
    *stream = EncoderOutputStream{};
    stream->memory = memory;
    stream->capacity = kDefaultOutputBufferSize;
}

int32_t outputStreamSetCapacity(EncoderOutputStream* stream, uint64_t capacity) {
    // Only an allocated buffer of another size is flushed and dropped; the next write allocates
    // one with the new capacity.
    if (stream->buffer.raw && stream->buffer.size != capacity) {
        int32_t status = outputStreamFlush(stream);
        if (status != JP2_OK) return status;
        if ((status = outputStreamRelease(stream)) != 0) return status;
    }
    stream->capacity = capacity;
    return JP2_OK;
}

int32_t outputStreamFlush(EncoderOutputStream* stream) {
    if (stream->fill == 0) return JP2_OK;
    int32_t status = deliver(stream, stream->bufferOffset, stream->buffer.data, stream->fill);
    if (status != JP2_OK) return status;
    // bufferOffset advances so that the next contiguous write starts a run right after the bytes
    // just delivered.
    stream->bufferOffset += stream->fill;
    stream->fill = 0;
    return JP2_OK;
}

int32_t outputStreamWrite(EncoderOutputStream* stream, uint64_t offset, const void* bytes, uint32_t count) {
    // The check is written as count > limit − offset so the sum cannot overflow. Example: at
    // offset 2^32 − 10, a count of 10 is accepted and 11 is refused.
    if (offset > kLargestOutput || count > kLargestOutput - offset) return JP2_ERROR_BUFFER_FULL;
    if (count == 0) return JP2_OK;
    if (!stream->buffer.raw) {
        int32_t status = allocateBlock(stream->memory, stream->capacity, &stream->buffer);
        if (status != JP2_OK) return status;
    }
    int32_t status;
    // Example: with bytes 100 to 149 buffered, a write at 40 or at 200 flushes them first.
    if (stream->fill > 0 && offset != stream->bufferOffset + stream->fill) {
        if ((status = outputStreamFlush(stream)) != JP2_OK) return status;
    }
    if (stream->fill == 0) stream->bufferOffset = offset;
    // length only grows, so rewriting earlier bytes never shrinks it.
    if (offset + count > stream->length) stream->length = offset + count;

    const unsigned char* source = static_cast<const unsigned char*>(bytes);
    uint64_t capacity = stream->buffer.size;
    // What fills the buffer whole on its own goes straight to the callback.
    if (stream->fill == 0 && count >= capacity) return deliver(stream, offset, source, count);
    while (count > 0) {
        // Example: with capacity 2048 and 2000 bytes buffered, a 100-byte write copies 48,
        // flushes, then buffers the remaining 52.
        uint32_t room = static_cast<uint32_t>(capacity - stream->fill);
        uint32_t piece = count < room ? count : room;
        std::memcpy(stream->buffer.data + stream->fill, source, piece);
        stream->fill += piece;
        source += piece;
        count -= piece;
        if (stream->fill == capacity && (status = outputStreamFlush(stream)) != JP2_OK) return status;
    }
    return JP2_OK;
}

int32_t outputStreamAppend(EncoderOutputStream* stream, const void* bytes, uint32_t count) {
    return outputStreamWrite(stream, stream->length, bytes, count);
}

uint64_t outputStreamLength(const EncoderOutputStream* stream) {
    return stream->length;
}

int32_t outputStreamRelease(EncoderOutputStream* stream) {
    stream->fill = 0;
    // fill is cleared even without a buffer, so any buffered bytes are dropped.
    if (!stream->buffer.raw) return 0;
    return releaseBlock(stream->memory, &stream->buffer);
}

}  // namespace corvane
