/*
 * Serves plug-ins the handle and buffer procedures of HandleProcs and BufferProcs. Each block is a
 * heap object whose address is the handle or buffer ID, recorded in one of two static sets; every
 * procedure looks the pointer up first, so unknown or freed ones get null, 0 or an error result.
 * Handles count locks and refuse resizing while locked; buffers keep no lock count. Sizes below
 * zero or above 1 GiB are refused, and failed allocations answer null or memFullErr.
 */
#include "host_blocks.h"

#include <memory>
#include <new>
#include <set>

struct HostBufferBlock {
    std::vector<uint8_t> bytes;
};

namespace plughost {
namespace {

// No single block larger than this: plug-ins ask for records and rows.
constexpr int32_t kLargestBlock = 1 << 30;

std::set<HostHandleBlock*>& handles() {
    static std::set<HostHandleBlock*> blocks;
    return blocks;
}

std::set<HostBufferBlock*>& buffers() {
    static std::set<HostBufferBlock*> blocks;
    return blocks;
}

HostHandle newHandleProc(int32_t size) {
    if (size < 0 || size > kLargestBlock) return nullptr;
    try {
        return newHandle(std::vector<uint8_t>(static_cast<std::size_t>(size)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int32_t getSizeProc(HostHandle handle) {
    HostHandleBlock* block = liveHandle(handle);
    return block ? static_cast<int32_t>(block->bytes.size()) : 0;
}

HostResult setSizeProc(HostHandle handle, int32_t size) {
    HostHandleBlock* block = liveHandle(handle);
    if (!block || size < 0 || size > kLargestBlock) return paramErr;
    // Resizing can move the bytes, which would leave a pointer handed out by lockHandleProc
    // dangling.
    if (block->locks > 0) return paramErr;
    try {
        block->bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// Each lock adds one; the second argument is ignored.
void* lockHandleProc(HostHandle handle, uint8_t) {
    HostHandleBlock* block = liveHandle(handle);
    if (!block) return nullptr;
    ++block->locks;
    return block->bytes.data();
}

void unlockHandleProc(HostHandle handle) {
    HostHandleBlock* block = liveHandle(handle);
    // Unlocking an unlocked handle does nothing, so the count never drops below zero.
    if (block && block->locks > 0) --block->locks;
}

HostBufferBlock* liveBuffer(BufferID buffer) {
    return buffer && buffers().count(buffer) ? buffer : nullptr;
}

HostResult allocateBufferProc(int32_t size, BufferID* buffer) {
    if (!buffer) return paramErr;
    *buffer = nullptr;
    // Out-of-range sizes answer memFullErr here, where new handles answer null.
    if (size < 0 || size > kLargestBlock) return memFullErr;
    try {
        auto block = std::make_unique<HostBufferBlock>();
        block->bytes.resize(static_cast<std::size_t>(size));
        *buffer = block.release();
        buffers().insert(*buffer);
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

void* lockBufferProc(BufferID buffer, uint8_t) {
    HostBufferBlock* block = liveBuffer(buffer);
    return block ? block->bytes.data() : nullptr;
}

void unlockBufferProc(BufferID) {}

void freeBufferProc(BufferID buffer) {
    if (HostBufferBlock* block = liveBuffer(buffer)) {
        buffers().erase(block);
        delete block;
    }
}

// Always the single-block limit, whatever is already allocated.
int32_t bufferSpaceProc() {
    return kLargestBlock;
}

}  // namespace

HostHandleBlock* liveHandle(HostHandle handle) {
    return handle && handles().count(handle) ? handle : nullptr;
}

HostHandle newHandle(const std::vector<uint8_t>& bytes) {
    auto block = std::make_unique<HostHandleBlock>();
    block->bytes = bytes;
    // Inserted before release, so if the set insert throws the unique_ptr frees the block.
    handles().insert(block.get());
    return block.release();
}

// Null, unknown or already disposed handles are ignored.
void disposeHandle(HostHandle handle) {
    if (HostHandleBlock* block = liveHandle(handle)) {
        handles().erase(block);
        delete block;
    }
}

std::size_t liveHandleCount() {
    return handles().size();
}

HandleProcs* handleProcs() {
    static HandleProcs procs{1, newHandleProc, disposeHandle, getSizeProc, setSizeProc, lockHandleProc,
                             unlockHandleProc};
    return &procs;
}

BufferProcs* bufferProcs() {
    static BufferProcs procs{1, allocateBufferProc, lockBufferProc, unlockBufferProc, freeBufferProc,
                             bufferSpaceProc};
    return &procs;
}

}  // namespace plughost
