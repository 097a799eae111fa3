// The host's memory services: handles (the plug-in's data word, descriptors)
// and buffers. Blocks are checked on every use, so a plug-in that passes a
// stale one gets nothing instead of corrupting memory.
#pragma once

#include <cstdint>
#include <vector>

#include "hostapi/host_services.h"

struct HostHandleBlock {
    std::vector<uint8_t> bytes;
    int locks = 0;
};

namespace plughost {

HandleProcs* handleProcs();
BufferProcs* bufferProcs();

// Null unless the handle is alive.
HostHandleBlock* liveHandle(HostHandle handle);
HostHandle newHandle(const std::vector<uint8_t>& bytes);
void disposeHandle(HostHandle handle);

// Handles still allocated: what a check for blocks outliving their document compares.
std::size_t liveHandleCount();

}  // namespace plughost
