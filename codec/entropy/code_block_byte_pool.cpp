/*
 * Stores coded code-block bytes in chunks obtained from the caller's allocate callback. Each
 * chunk's header is placed at the first 8-byte aligned address inside its allocation, with the
 * bytes right after it. storeCodeBlockBytes appends into the newest chunk and opens a new one when
 * it lacks room; the chunks form a chain through `previous`, which releaseCodeBlockBytePool walks
 * from the newest back.
 */
#include "entropy/code_block_byte_pool.h"

#include <cstring>

namespace corvane {

struct CodeBlockByteChunk {
    CodeBlockByteChunk* previous;
    // Kept because the release callback must get back the unaligned pointer.
    void* allocation;    // what the allocator returned, before alignment
    uint32_t capacity;
    uint32_t used;
};

namespace {

constexpr uint64_t kAlignment = 8;
// The header is rounded up to a multiple of 8 so the bytes after it start aligned.
constexpr uint64_t kChunkHeaderBytes = (sizeof(CodeBlockByteChunk) + kAlignment - 1) & ~(kAlignment - 1);
constexpr uint64_t kGrowthFactor = 10;

uint64_t alignUp(uint64_t value) {
    return (value + kAlignment - 1) & ~(kAlignment - 1);
}

uint8_t* chunkBytes(CodeBlockByteChunk* chunk) {
    return reinterpret_cast<uint8_t*>(chunk) + kChunkHeaderBytes;
}

int32_t openChunk(CodeBlockBytePool* pool, uint32_t length) {
    const uint64_t previousCapacity = pool->newest ? pool->newest->capacity : 0;
    const uint64_t wanted = kGrowthFactor * length;
    // Capacity never shrinks: with a previous capacity of 4096, a length of 500 asks for 5000,
    // while a length of 300 asks for 3000 and keeps 4096.
    const uint64_t capacity = alignUp(wanted > previousCapacity ? wanted : previousCapacity);
    // The spare kAlignment - 1 bytes let the aligned header start stay inside the allocation.
    const uint64_t request = kAlignment - 1 + kChunkHeaderBytes + capacity;
    if (request > UINT32_MAX) return JP2_ERROR_OUT_OF_MEMORY;
    void* allocation = pool->allocate(static_cast<uint32_t>(request), pool->allocateContext);
    if (!allocation) return JP2_ERROR_OUT_OF_MEMORY;
    uintptr_t address = reinterpret_cast<uintptr_t>(allocation);
    auto* chunk = reinterpret_cast<CodeBlockByteChunk*>(alignUp(address));
    // Whatever room the old chunk has left stays unused.
    chunk->previous = pool->newest;
    chunk->allocation = allocation;
    chunk->capacity = static_cast<uint32_t>(capacity);
    chunk->used = 0;
    pool->newest = chunk;
    return JP2_OK;
}

}  // namespace

void initCodeBlockBytePool(CodeBlockBytePool* pool, JP2_Callback_Malloc allocate, void* allocateContext,
                           JP2_Callback_Free release, void* releaseContext) {
    pool->allocate = allocate;
    pool->allocateContext = allocateContext;
    pool->release = release;
    pool->releaseContext = releaseContext;
    pool->newest = nullptr;
}

int32_t storeCodeBlockBytes(CodeBlockBytePool* pool, const uint8_t* bytes, uint32_t length, const uint8_t** stored) {
    *stored = nullptr;
    // Nothing is stored and `stored` stays null.
    if (length == 0) return JP2_OK;
    CodeBlockByteChunk* chunk = pool->newest;
    if (!chunk || chunk->capacity - chunk->used < length) {
        const int32_t status = openChunk(pool, length);
        if (status != JP2_OK) return status;
        chunk = pool->newest;
    }
    uint8_t* destination = chunkBytes(chunk) + chunk->used;
    std::memcpy(destination, bytes, length);
    chunk->used += length;
    *stored = destination;
    return JP2_OK;
}

int32_t releaseCodeBlockBytePool(CodeBlockBytePool* pool) {
    int32_t firstFailure = JP2_OK;
    while (pool->newest) {
        CodeBlockByteChunk* chunk = pool->newest;
        pool->newest = chunk->previous;
        const int32_t status = pool->release(chunk->allocation, pool->releaseContext);
        // Only the first non-OK status is kept, but every chunk is still released.
        if (firstFailure == JP2_OK) firstFailure = status;
    }
    return firstFailure;
}

}  // namespace corvane
