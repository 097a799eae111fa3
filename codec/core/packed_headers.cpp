#include "core/packed_headers.h"

#include <cstring>

namespace corvane {

int packedHeadersRecord(PackedHeaderTable* table, const MemoryCallbacks* memory, uint32_t index,
                        uint32_t offset, uint32_t length) {
    if (index >= table->count) {
        CodecBlock grown;
        int status = allocateBlock(memory, uint64_t{index + 1} * sizeof(PackedHeaderChunk), &grown);
        if (status != JP2_OK) return status;
        if (table->count) std::memcpy(grown.data, table->chunks, table->count * sizeof(PackedHeaderChunk));
        status = releaseBlock(memory, &table->block);
        table->block = grown;
        table->chunks = reinterpret_cast<PackedHeaderChunk*>(grown.data);
        table->count = index + 1;
        if (status != 0) return status;
    }
    table->chunks[index].offset = offset;
    table->chunks[index].length = length;
    table->chunks[index].present = 1;
    return JP2_OK;
}

int packedHeadersRelease(PackedHeaderTable* table, const MemoryCallbacks* memory) {
    if (!table->block.raw) return JP2_OK;
    table->count = 0;
    table->chunks = nullptr;
    return releaseBlock(memory, &table->block);
}

}  // namespace corvane
