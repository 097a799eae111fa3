/*
 * Backs the codec's C callbacks with test-owned state: MemoryStream serves reads from a byte
 * vector, and CountingMemory counts allocations and releases, can fail the Nth of either, and can
 * keep released blocks so they stay readable. startDecoder wires all three callbacks to one
 * decoder.
 */
#include "memory_stream.h"

#include <cstring>

namespace testsupport {

int32_t MemoryStream::read(void* buffer, uint32_t offset, uint32_t count, void* context) {
    auto* stream = static_cast<MemoryStream*>(context);
    // The sum is taken in 64 bits so a large offset plus count cannot wrap past the check; any
    // read reaching beyond the bytes fails as a whole.
    if (uint64_t{offset} + count > stream->bytes.size()) return kStreamEnded;
    if (count) std::memcpy(buffer, stream->bytes.data() + offset, count);
    return 0;
}

CountingMemory::~CountingMemory() {
    for (void* block : kept) std::free(block);
    // Blocks the codec never released are freed here too, so a test can inspect live leaks before
    // the CountingMemory goes away.
    for (void* block : live) std::free(block);
}

void* CountingMemory::allocate(uint32_t size, void* context) {
    auto* memory = static_cast<CountingMemory*>(context);
    ++memory->allocations;
    if (size > memory->largestRequest) memory->largestRequest = size;
    // failAtAllocation counts from 1 and is compared after incrementing, so a value of 3 fails
    // exactly the third request.
    if (memory->failAtAllocation && memory->allocations == memory->failAtAllocation) return nullptr;
    // A zero-byte request still gets a distinct block so it can be tracked in live and released.
    void* block = std::malloc(size ? size : 1);
    memory->live.insert(block);
    return block;
}

int32_t CountingMemory::release(void* pointer, void* context) {
    auto* memory = static_cast<CountingMemory*>(context);
    if (!pointer) return 0;
    ++memory->releases;
    // A failed release leaves the block in live and returns releaseFailure to the codec.
    if (memory->failAtRelease && memory->releases == memory->failAtRelease) return memory->releaseFailure;
    memory->live.erase(pointer);
    if (memory->keepReleasedBlocks) {
        memory->kept.push_back(pointer);
    } else {
        std::free(pointer);
    }
    return 0;
}

int32_t startDecoder(MemoryStream& stream, CountingMemory& memory, JP2_Decompress_Handle* handle) {
    return JP2_Decompress_Start(handle, CountingMemory::allocate, &memory, CountingMemory::release, &memory,
                                MemoryStream::read, &stream);
}

}  // namespace testsupport
