/*
 * Keeps a growable array of progression changes in a block taken from the caller's memory
 * callbacks. It also presents a tile's list and the main header's list as one numbered sequence.
 */
#include "core/progression_changes.h"

#include <cstring>

namespace corvane {

int progressionChangesAppend(ProgressionChanges* list, const MemoryCallbacks* memory,
                             const ProgressionChange* entry) {
    if (list->count == list->capacity) {
        // Capacity starts at 8 and doubles, so the copying per append stays amortised constant.
        uint32_t capacity = list->capacity ? list->capacity * 2 : 8;
        CodecBlock grown;
        int status = allocateBlock(memory, uint64_t{capacity} * sizeof(ProgressionChange), &grown);
        if (status != JP2_OK) return status;
        if (list->count) std::memcpy(grown.data, list->entries, list->count * sizeof(ProgressionChange));
        // The list switches to the grown block before the release status is returned. After a
        // failed release it still owns the new block, and the entry is not appended.
        status = releaseBlock(memory, &list->block);
        list->block = grown;
        list->entries = reinterpret_cast<ProgressionChange*>(grown.data);
        list->capacity = capacity;
        if (status != 0) return status;
    }
    list->entries[list->count++] = *entry;
    return JP2_OK;
}

int progressionChangesRelease(ProgressionChanges* list, const MemoryCallbacks* memory) {
    if (!list->block.raw) return JP2_OK;
    list->count = 0;
    list->capacity = 0;
    list->entries = nullptr;
    return releaseBlock(memory, &list->block);
}

const ProgressionChange* progressionChangeAt(const ProgressionChanges* tileChanges,
                                             const ProgressionChanges* mainChanges, uint32_t index) {
    // With 2 tile changes and 3 main ones, index 3 gives main entry 1 and index 5 gives null.
    if (index < tileChanges->count) return &tileChanges->entries[index];
    index -= tileChanges->count;
    return index < mainChanges->count ? &mainChanges->entries[index] : nullptr;
}

uint32_t progressionChangeCount(const ProgressionChanges* tileChanges, const ProgressionChanges* mainChanges) {
    return tileChanges->count + mainChanges->count;
}

}  // namespace corvane
