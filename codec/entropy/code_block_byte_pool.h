// The encoder's store for coded code-block bytes: large chunks from the
// caller's allocator, filled one block after the other and released together.
#pragma once

#include <cstdint>

#include "jp2_codec.h"

namespace corvane {

struct CodeBlockByteChunk;

struct CodeBlockBytePool {
    JP2_Callback_Malloc allocate;
    void* allocateContext;
    JP2_Callback_Free release;
    void* releaseContext;
    CodeBlockByteChunk* newest;   // the chunk being filled; each links to the one before
};

void initCodeBlockBytePool(CodeBlockBytePool* pool, JP2_Callback_Malloc allocate, void* allocateContext,
                           JP2_Callback_Free release, void* releaseContext);

// Copies a block's bytes into the pool and points `stored` at the copy (null
// for no bytes). A block that does not fit the current chunk opens a new one
// of the larger of the previous capacity and ten times the block's length.
// Returns 0, or -1 when the allocator has no chunk to give.
int32_t storeCodeBlockBytes(CodeBlockBytePool* pool, const uint8_t* bytes, uint32_t length, const uint8_t** stored);

// Releases every chunk; returns 0 or the first non-zero result of the release callback.
int32_t releaseCodeBlockBytePool(CodeBlockBytePool* pool);

}  // namespace corvane
