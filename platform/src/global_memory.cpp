// Movable memory blocks. Nothing moves here, but a block is still reached
// through its handle and locked for use, so that code written for moving
// blocks keeps its discipline; every handle is checked before use.
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/kernel.h"

struct PlatformGlobalBlock {
    SIZE_T size = 0;
    unsigned locks = 0;
    void* data = nullptr;
};

namespace {

std::unordered_map<const void*, PlatformGlobalBlock*>& blocksByAddress() {
    static std::unordered_map<const void*, PlatformGlobalBlock*> blocks;
    return blocks;
}

PlatformGlobalBlock* live(HGLOBAL block) {
    if (!block) return nullptr;
    auto found = blocksByAddress().find(block->data);
    return found != blocksByAddress().end() && found->second == block ? block : nullptr;
}

}  // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T size) {
    // A zero-sized block still gets an address of its own.
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
    if (!data) return nullptr;
    auto* block = new PlatformGlobalBlock{size, 0, data};
    blocksByAddress()[data] = block;
    return block;
}

void* GlobalLock(HGLOBAL block) {
    PlatformGlobalBlock* found = live(block);
    if (!found) return nullptr;
    ++found->locks;
    return found->data;
}

BOOL GlobalUnlock(HGLOBAL block) {
    PlatformGlobalBlock* found = live(block);
    if (!found || found->locks == 0) return FALSE;
    --found->locks;
    return found->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    PlatformGlobalBlock* found = live(block);
    if (!found) return block;
    blocksByAddress().erase(found->data);
    std::free(found->data);
    delete found;
    return nullptr;
}

HGLOBAL GlobalHandle(const void* pointer) {
    auto found = blocksByAddress().find(pointer);
    return found == blocksByAddress().end() ? nullptr : found->second;
}

SIZE_T GlobalSize(HGLOBAL block) {
    PlatformGlobalBlock* found = live(block);
    return found ? found->size : 0;
}

SIZE_T GlobalBlocksInUse(void) {
    return blocksByAddress().size();
}

}  // extern "C"
