// Every byte the decoder reads goes through the caller's read callback, at an
// absolute offset, a few bytes at a time; nothing here buffers the stream.
#pragma once

#include <cstdint>

#include "jp2_codec.h"

namespace corvane {

struct StreamReader {
    JP2_Callback_Read read;
    void* context;
    uint64_t highestOffset;  // offset + count of the furthest successful read
    uint64_t length;         // bytes the callback can deliver, once probed
    bool lengthProbed;
};

// Offsets are 64-bit here so that a length field cannot wrap them; anything the
// callback's 32-bit offsets cannot reach is malformed.
int readBytes(StreamReader* reader, uint64_t offset, void* destination, uint64_t count);
int readU8(StreamReader* reader, uint64_t offset, uint32_t* value);
int readU16(StreamReader* reader, uint64_t offset, uint32_t* value);
int readU32(StreamReader* reader, uint64_t offset, uint32_t* value);

// The number of bytes the stream holds, found by reading single bytes at doubling
// and then halving offsets. Structures a header claims are weighed against it.
uint64_t streamLength(StreamReader* reader);

}  // namespace corvane
