/*
 * Supplies the C heap as default callbacks, and allocates and releases blocks through whichever
 * callbacks are chosen, padding each request so the block's data starts aligned.
 */
#include "core/codec_memory.h"

#include <cstdlib>
#include <cstring>

namespace corvane {
namespace {

void* heapAllocate(uint32_t size, void*) {
    return std::malloc(size);
}

// Always reports success, since free gives no status.
int32_t heapRelease(void* pointer, void*) {
    std::free(pointer);
    return 0;
}

}  // namespace

MemoryCallbacks memoryCallbacksOrHeap(JP2_Callback_Malloc allocate, void* allocateContext,
                                      JP2_Callback_Free release, void* releaseContext) {
    MemoryCallbacks memory;
    memory.allocate = allocate ? allocate : heapAllocate;
    memory.allocateContext = allocate ? allocateContext : nullptr;
    memory.release = release ? release : heapRelease;
    memory.releaseContext = release ? releaseContext : nullptr;
    return memory;
}

int allocateBlock(const MemoryCallbacks* memory, uint64_t size, CodecBlock* block) {
    block->raw = nullptr;
    block->data = nullptr;
    block->size = 0;
    // The padding keeps the first aligned byte inside the allocation: raw 1003 rounds up to data
    // 1008, and 1003 + size + 7 still covers data + size.
    uint64_t request = size + kPieceAlignment - 1;
    if (request > UINT32_MAX) return JP2_ERROR_OUT_OF_MEMORY;
    void* raw = memory->allocate(static_cast<uint32_t>(request), memory->allocateContext);
    if (!raw) return JP2_ERROR_OUT_OF_MEMORY;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + kPieceAlignment - 1) & ~(kPieceAlignment - 1);
    block->raw = raw;
    block->data = reinterpret_cast<unsigned char*>(aligned);
    block->size = size;
    std::memset(block->data, 0, size);
    return JP2_OK;
}

int releaseBlock(const MemoryCallbacks* memory, CodecBlock* block) {
    // The block is cleared before the callback runs, so it reads as empty even when the release
    // fails.
    void* raw = block->raw;
    block->raw = nullptr;
    block->data = nullptr;
    block->size = 0;
    return memory->release(raw, memory->releaseContext);
}

}  // namespace corvane
