// Arbitrary bytes through the decoder's start-up, its queries and its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "jp2_codec.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
};

int32_t readInput(void* buffer, uint32_t offset, uint32_t count, void* context) {
    const Input* input = static_cast<const Input*>(context);
    if (uint64_t{offset} + count > input->size) return -1000;
    if (count) std::memcpy(buffer, input->data + offset, count);
    return 0;
}

// A caller that grants at most 96 MiB in all, as an application guarding its memory
// would; each block carries its size in front so that releases can be counted.
constexpr size_t kMemoryLimit = size_t{96} << 20;
size_t memoryInUse = 0;

void* allocateBounded(uint32_t size, void*) {
    if (size > kMemoryLimit - memoryInUse) return nullptr;
    auto* block = static_cast<size_t*>(std::malloc(size + sizeof(size_t) * 2));
    if (!block) return nullptr;
    block[0] = size;
    memoryInUse += size;
    return block + 2;
}

int32_t releaseBlock(void* pointer, void*) {
    if (!pointer) return 0;
    size_t* block = static_cast<size_t*>(pointer) - 2;
    memoryInUse -= block[0];
    std::free(block);
    return 0;
}

void queryEverything(JP2_Decompress_Handle handle) {
    JP2_Property_Value value = 0;
    if (JP2_Decompress_GetProp(handle, JP2_Prop_Components, &value, 0, 0) != JP2_OK) return;
    intptr_t components = value;
    if (JP2_Decompress_GetProp(handle, JP2_Prop_Tiles, &value, 0, 0) != JP2_OK) return;
    intptr_t tiles = value;
    for (int32_t property = 0; property <= 77; ++property) {
        JP2_Decompress_GetProp(handle, property, &value, static_cast<int32_t>(tiles - 1),
                               static_cast<int32_t>(components - 1));
    }
    JP2_Property_Value levels = 0;
    if (JP2_Decompress_GetProp(handle, JP2_Prop_Levels, &levels, 0, 0) == JP2_OK) {
        for (int32_t r = -1; r <= levels + 1; ++r) {
            uint8_t width, height;
            JP2_Decompress_GetPrecinct(handle, &width, &height, 0, 0, r);
        }
    }
    for (intptr_t factor : {2, 8, 64}) JP2_Decompress_SetProp(handle, JP2_Prop_Reduce, factor);
    for (intptr_t factor : {2, 32}) JP2_Decompress_SetProp(handle, JP2_Prop_Zoom, factor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input{data, size};
    JP2_Decompress_Handle handle = nullptr;
    int32_t status = JP2_Decompress_Start(&handle, allocateBounded, nullptr, releaseBlock, nullptr, readInput, &input);
    if (status == JP2_OK) queryEverything(handle);
    if (handle && JP2_Decompress_End(handle) != JP2_OK) std::abort();
    if (memoryInUse != 0) std::abort();
    return 0;
}
