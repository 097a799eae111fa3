// Packed packet headers: the chunks of PPM (main header) and PPT (tile-part
// headers) segments, indexed by their Z value.
#pragma once

#include <cstdint>

#include "core/codec_memory.h"

namespace corvane {

struct PackedHeaderChunk {
    uint32_t offset;  // of the first byte after Z
    uint32_t length;
    uint32_t present; // a segment with this index was read
};

struct PackedHeaderTable {
    uint32_t count;   // chunks 0..count-1 have room
    PackedHeaderChunk* chunks;
    CodecBlock block;
    uint32_t currentChunk;      // reading position: chunk and offset within it
    uint32_t positionInChunk;
};

// Records chunk `index` (growing the table to index + 1 entries when needed).
int packedHeadersRecord(PackedHeaderTable* table, const MemoryCallbacks* memory, uint32_t index,
                        uint32_t offset, uint32_t length);
int packedHeadersRelease(PackedHeaderTable* table, const MemoryCallbacks* memory);

}  // namespace corvane
