// In-memory streams and counting memory callbacks for driving the codec's C
// interface in tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "jp2_codec.h"

namespace testsupport {

struct MemoryStream {
    std::vector<uint8_t> bytes;

    static int32_t read(void* buffer, uint32_t offset, uint32_t count, void* context);
};

constexpr int32_t kStreamEnded = -777;

// Allocation and release callbacks that keep count, can fail on demand, and can
// keep released blocks alive so that a stale handle can still be inspected.
struct CountingMemory {
    std::set<void*> live;
    size_t allocations = 0;
    size_t releases = 0;
    size_t failAtAllocation = 0;  // 1-based; 0 never
    size_t failAtRelease = 0;     // 1-based; 0 never
    int32_t releaseFailure = -555;
    bool keepReleasedBlocks = false;
    std::vector<void*> kept;
    uint64_t largestRequest = 0;

    ~CountingMemory();
    static void* allocate(uint32_t size, void* context);
    static int32_t release(void* pointer, void* context);
};

// Starts a decoder over `stream` with counting memory; the handle is stored even on failure.
int32_t startDecoder(MemoryStream& stream, CountingMemory& memory, JP2_Decompress_Handle* handle);

}  // namespace testsupport
