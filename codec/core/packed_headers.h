// Packed packet headers: the chunks of PPM (main header) and PPT (tile-part
// headers) segments, indexed by their Z value.
#pragma once

#include <cstdint>

#include "core/codec_memory.h"
#include "core/stream_reader.h"

namespace corvane {

struct PackedHeaderChunk {
    uint32_t offset;  // of the first byte after Z
    uint32_t length;  // 0 for an index no segment gave
};

struct PackedHeaderTable {
    uint32_t count;   // chunks 0..count-1 have room
    PackedHeaderChunk* chunks;
    CodecBlock block;
    uint64_t nextTilePart;      // PPM: logical offset of the next tile-part's Nppm
};

// Total bytes of the chunks present, in index order: the end of the logical sequence.
uint64_t packedHeadersLength(const PackedHeaderTable* table);

// Copies `count` bytes from logical offset `position` of the chunk sequence;
// fewer when the sequence ends first. Returns the bytes copied, or a read status
// below 0.
int64_t packedHeadersRead(const PackedHeaderTable* table, StreamReader* reader, uint64_t position,
                          uint8_t* destination, uint64_t count);

// Records chunk `index` (growing the table to index + 1 entries when needed).
int packedHeadersRecord(PackedHeaderTable* table, const MemoryCallbacks* memory, uint32_t index,
                        uint32_t offset, uint32_t length);
int packedHeadersRelease(PackedHeaderTable* table, const MemoryCallbacks* memory);

}  // namespace corvane
