// Arbitrary bytes through a whole decode: start-up, the image, the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// An application guarding its memory: at most 256 MiB in all.
constexpr size_t kMemoryLimit = size_t{256} << 20;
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

// Checks that every segment lies inside its component and touches every sample byte.
struct Output {
    JP2_Decompress_Handle handle;
    uint32_t checksum;
};

int32_t consumeSegment(const void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* output = static_cast<Output*>(context);
    JP2_Property_Value width = 0, height = 0, depth = 0;
    JP2_Decompress_GetProp(output->handle, JP2_Prop_Width, &width, 0, component);
    JP2_Decompress_GetProp(output->handle, JP2_Prop_Height, &height, 0, component);
    JP2_Decompress_GetProp(output->handle, JP2_Prop_BitDepth, &depth, 0, component);
    if (y >= static_cast<uint64_t>(height) || uint64_t{x} + count > static_cast<uint64_t>(width)) std::abort();
    size_t bytes = size_t{count} * (depth <= 8 ? 1 : (depth <= 16 ? 2 : 4));
    const auto* data = static_cast<const uint8_t*>(samples);
    for (size_t i = 0; i < bytes; ++i) output->checksum += data[i];
    return 0;
}

// Like any careful caller, decode only images of a size worth decoding.
bool sizeAcceptable(JP2_Decompress_Handle handle) {
    JP2_Property_Value components = 0, width = 0, height = 0;
    if (JP2_Decompress_GetProp(handle, JP2_Prop_Components, &components, 0, 0) != JP2_OK) return false;
    uint64_t samples = 0;
    for (int32_t c = 0; c < components; ++c) {
        JP2_Decompress_GetProp(handle, JP2_Prop_Width, &width, 0, c);
        JP2_Decompress_GetProp(handle, JP2_Prop_Height, &height, 0, c);
        samples += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    }
    return samples <= (uint64_t{1} << 22);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input{data, size};
    JP2_Decompress_Handle handle = nullptr;
    int32_t status = JP2_Decompress_Start(&handle, allocateBounded, nullptr, releaseBlock, nullptr, readInput, &input);
    if (status == JP2_OK && sizeAcceptable(handle)) {
        Output output{handle, 0};
        if (size > 0 && data[size - 1] & 1) JP2_Decompress_SetProp(handle, JP2_Prop_Reduce, 2);
        JP2_Decompress_SetProp(handle, JP2_Prop_WriteCallback, reinterpret_cast<intptr_t>(consumeSegment));
        JP2_Decompress_SetProp(handle, JP2_Prop_WriteContext, reinterpret_cast<intptr_t>(&output));
        JP2_Decompress_Image(handle);
    }
    if (handle && JP2_Decompress_End(handle) != JP2_OK) std::abort();
    if (memoryInUse != 0) std::abort();
    return 0;
}
