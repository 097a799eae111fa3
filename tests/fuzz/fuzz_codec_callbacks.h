// What the codec fuzz targets hand the decoder: the input as its stream, and
// memory callbacks of a careful application that grants a bounded total and can
// tell whether everything came back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fuzzing {

struct Input {
    const uint8_t* data;
    size_t size;
};

inline int32_t readInput(void* buffer, uint32_t offset, uint32_t count, void* context) {
    const Input* input = static_cast<const Input*>(context);
    if (uint64_t{offset} + count > input->size) return -1000;
    if (count) std::memcpy(buffer, input->data + offset, count);
    return 0;
}

// Each block carries its size in front so that releases can be counted.
struct BoundedMemory {
    size_t limit;
    size_t inUse;
};

inline void* allocateBounded(uint32_t size, void* context) {
    auto* memory = static_cast<BoundedMemory*>(context);
    if (size > memory->limit - memory->inUse) return nullptr;
    auto* block = static_cast<size_t*>(std::malloc(size + sizeof(size_t) * 2));
    if (!block) return nullptr;
    block[0] = size;
    memory->inUse += size;
    return block + 2;
}

inline int32_t releaseBounded(void* pointer, void* context) {
    if (!pointer) return 0;
    auto* memory = static_cast<BoundedMemory*>(context);
    size_t* block = static_cast<size_t*>(pointer) - 2;
    memory->inUse -= block[0];
    std::free(block);
    return 0;
}

}  // namespace fuzzing
