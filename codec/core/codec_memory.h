// Memory of a codec instance: every block comes from the caller's allocation
// callback and goes back through its release callback.
#pragma once

#include <cstdint>

#include "jp2_codec.h"

namespace corvane {

struct MemoryCallbacks {
    JP2_Callback_Malloc allocate;
    void* allocateContext;
    JP2_Callback_Free release;
    void* releaseContext;
};

// Every piece of a block starts at a multiple of this; callbacks owe us no alignment,
// so each request asks for kPieceAlignment - 1 bytes more.
constexpr uint64_t kPieceAlignment = 8;

// Null callbacks select the C heap, with their contexts ignored.
MemoryCallbacks memoryCallbacksOrHeap(JP2_Callback_Malloc allocate, void* allocateContext,
                                      JP2_Callback_Free release, void* releaseContext);

// An allocated block: `raw` is what the callback returned and what is released,
// `data` its first aligned byte.
struct CodecBlock {
    void* raw;
    unsigned char* data;
    uint64_t size;
};

// Allocates `size` zeroed bytes; -1 when the callback fails or the size does not
// fit its 32-bit argument.
int allocateBlock(const MemoryCallbacks* memory, uint64_t size, CodecBlock* block);
// Releases the block (a null block is handed to the callback too, which must accept
// it) and clears it; returns the callback's result.
int releaseBlock(const MemoryCallbacks* memory, CodecBlock* block);

// The same code lays out a block twice: once without a base to learn its size,
// once over the allocated block to place the records.
struct LayoutCursor {
    unsigned char* base;
    uint64_t offset;
    uint64_t limit;  // sizing stops counting once the offset passes this
};

inline bool layoutExceeded(const LayoutCursor* cursor) {
    return cursor->offset > cursor->limit;
}

template <typename T>
T* layoutArray(LayoutCursor* cursor, uint64_t count) {
    uint64_t start = (cursor->offset + kPieceAlignment - 1) & ~(kPieceAlignment - 1);
    if (start > cursor->limit || count > (cursor->limit - start) / sizeof(T)) {
        cursor->offset = cursor->limit + 1;
        return nullptr;
    }
    cursor->offset = start + count * sizeof(T);
    return cursor->base ? reinterpret_cast<T*>(cursor->base + start) : nullptr;
}

// Sizes a block by running `layOut` without a base, allocates it, then runs
// `layOut` again over the block and yields what the placing pass returned.
template <typename LayOut, typename Pieces>
int allocateLaidOut(const MemoryCallbacks* memory, LayOut layOut, CodecBlock* block, Pieces* pieces) {
    LayoutCursor cursor{nullptr, 0, UINT64_MAX};
    layOut(&cursor);
    int status = allocateBlock(memory, cursor.offset, block);
    if (status != JP2_OK) return status;
    cursor = LayoutCursor{block->data, 0, block->size};
    *pieces = layOut(&cursor);
    return JP2_OK;
}

}  // namespace corvane
