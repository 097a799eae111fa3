/*
 * Keeps a growable table of packed-header chunks indexed by their segment index. Each chunk is a
 * stream offset and a length, and the chunks are read back as one contiguous logical byte sequence
 * in index order. Recording grows the table to fit, and releasing frees it.
 */
#include "core/packed_headers.h"

#include <cstring>

namespace corvane {

int packedHeadersRecord(PackedHeaderTable* table, const MemoryCallbacks* memory, uint32_t index,
                        uint32_t offset, uint32_t length) {
    // The table grows to exactly index + 1 entries, and the old entries are copied over. Indices
    // between the old count and `index` get no values from this code.
    if (index >= table->count) {
        CodecBlock grown;
        int status = allocateBlock(memory, uint64_t{index + 1} * sizeof(PackedHeaderChunk), &grown);
        if (status != JP2_OK) return status;
        if (table->count) std::memcpy(grown.data, table->chunks, table->count * sizeof(PackedHeaderChunk));
        // When releasing the old block fails, the table already points at the new block, and the
        // failure status is returned.
        status = releaseBlock(memory, &table->block);
        table->block = grown;
        table->chunks = reinterpret_cast<PackedHeaderChunk*>(grown.data);
        table->count = index + 1;
        if (status != 0) return status;
    }
    // Recording an index a second time overwrites the earlier chunk.
    table->chunks[index].offset = offset;
    table->chunks[index].length = length;
    return JP2_OK;
}

int packedHeadersRelease(PackedHeaderTable* table, const MemoryCallbacks* memory) {
    // A table that never grew has nothing to free.
    if (!table->block.raw) return JP2_OK;
    table->count = 0;
    table->chunks = nullptr;
    return releaseBlock(memory, &table->block);
}

}  // namespace corvane

namespace corvane {

uint64_t packedHeadersLength(const PackedHeaderTable* table) {
    uint64_t length = 0;
    for (uint32_t i = 0; i < table->count; ++i) length += table->chunks[i].length;
    return length;
}

// Chunks that end before `position` are skipped. Example: lengths 5, 0 and 7, with position 3 and
// count 6, take 2 bytes from chunk 0 and 4 bytes from chunk 2.
int64_t packedHeadersRead(const PackedHeaderTable* table, StreamReader* reader, uint64_t position,
                          uint8_t* destination, uint64_t count) {
    uint64_t copied = 0;
    uint64_t chunkStart = 0;
    for (uint32_t i = 0; i < table->count && copied < count; ++i) {
        const PackedHeaderChunk* chunk = &table->chunks[i];
        uint64_t chunkEnd = chunkStart + chunk->length;
        if (position < chunkEnd) {
            uint64_t from = position - chunkStart;
            uint64_t take = chunk->length - from;
            if (take > count - copied) take = count - copied;
            int status = readBytes(reader, uint64_t{chunk->offset} + from, destination + copied, take);
            // A failed read ends the copy, and its status replaces the byte count.
            if (status != JP2_OK) return status;
            copied += take;
            position += take;
        }
        chunkStart = chunkEnd;
    }
    return static_cast<int64_t>(copied);
}

}  // namespace corvane
