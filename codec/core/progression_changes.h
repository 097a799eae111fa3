// Progression order changes (POC): windows of components, layers and
// resolutions, each with its own order.
#pragma once

#include <cstdint>

#include "core/codec_memory.h"

namespace corvane {

struct ProgressionChange {
    uint32_t resolutionStart;
    uint32_t componentStart;
    uint32_t layerEnd;        // exclusive ends, clamped when used
    uint32_t resolutionEnd;
    uint32_t componentEnd;
    uint32_t order;
};

struct ProgressionChanges {
    uint32_t count;
    uint32_t capacity;
    ProgressionChange* entries;
    CodecBlock block;
};

int progressionChangesAppend(ProgressionChanges* list, const MemoryCallbacks* memory,
                             const ProgressionChange* entry);
int progressionChangesRelease(ProgressionChanges* list, const MemoryCallbacks* memory);

// A tile's changes come first, in the order read, then the main header's; the
// tile's next change indexes this combined list.
const ProgressionChange* progressionChangeAt(const ProgressionChanges* tileChanges,
                                             const ProgressionChanges* mainChanges, uint32_t index);
uint32_t progressionChangeCount(const ProgressionChanges* tileChanges, const ProgressionChanges* mainChanges);

}  // namespace corvane
