// The encoder's buffered output: bytes at absolute offsets, gathered in one
// buffer and handed to the caller's output callback when a write jumps away
// from the buffered range, when the buffer fills, and on an explicit flush.
#pragma once

#include <cstdint>

#include "core/codec_memory.h"
#include "jp2_codec.h"

namespace corvane {

constexpr uint32_t kDefaultOutputBufferSize = 2048;

struct EncoderOutputStream {
    JP2_Callback_Output write;
    void* context;
    const MemoryCallbacks* memory;  // the buffer is allocated at the first write
    uint64_t capacity;              // the buffer size asked for
    CodecBlock buffer;
    uint64_t bufferOffset;          // stream offset of the buffer's first byte
    uint32_t fill;                  // bytes in the buffer
    uint64_t length;                // highest offset + 1 ever written
};

void outputStreamInit(EncoderOutputStream* stream, const MemoryCallbacks* memory);

// A new buffer size; a buffer of another size already allocated is flushed
// and released first.
int32_t outputStreamSetCapacity(EncoderOutputStream* stream, uint64_t capacity);

int32_t outputStreamWrite(EncoderOutputStream* stream, uint64_t offset, const void* bytes, uint32_t count);
// Writes at the current length.
int32_t outputStreamAppend(EncoderOutputStream* stream, const void* bytes, uint32_t count);
// Hands the buffered bytes to the output callback (-29 without one).
int32_t outputStreamFlush(EncoderOutputStream* stream);
uint64_t outputStreamLength(const EncoderOutputStream* stream);

// Releases the buffer without flushing it; returns the release callback's result.
int32_t outputStreamRelease(EncoderOutputStream* stream);

}  // namespace corvane
