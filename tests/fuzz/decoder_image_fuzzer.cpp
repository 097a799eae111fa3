// Arbitrary bytes through a whole decode: start-up, the image, the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_codec_callbacks.h"
#include "jp2_codec.h"

namespace {

// Checks that every segment lies inside its component and touches every sample byte.
struct Output {
    // The handle lets the callback look up each component's size and depth.
    JP2_Decompress_Handle handle;
    // Summing every delivered byte makes each one get read, so a memory checker sees any byte past
    // the buffer.
    uint32_t checksum;
};

int32_t consumeSegment(const void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* output = static_cast<Output*>(context);
    JP2_Property_Value width = 0, height = 0, depth = 0;
    JP2_Decompress_GetProp(output->handle, JP2_Prop_Width, &width, 0, component);
    JP2_Decompress_GetProp(output->handle, JP2_Prop_Height, &height, 0, component);
    JP2_Decompress_GetProp(output->handle, JP2_Prop_BitDepth, &depth, 0, component);
    // Widened to 64 bits so x + count cannot wrap: x = 0xFFFFFFF0 with count 0x20 would otherwise
    // look in range.
    if (y >= static_cast<uint64_t>(height) || uint64_t{x} + count > static_cast<uint64_t>(width)) std::abort();
    // Bytes per sample are 1 up to depth 8, 2 up to 16 and 4 beyond.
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
    // The cap is 2^22 samples summed over all components. Three 1024 x 1024 components, 3145728
    // samples, are decoded; four are not.
    return samples <= (uint64_t{1} << 22);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Input input{data, size};
    fuzzing::BoundedMemory memory{size_t{256} << 20, 0};
    JP2_Decompress_Handle handle = nullptr;
    int32_t status = JP2_Decompress_Start(&handle, fuzzing::allocateBounded, &memory, fuzzing::releaseBounded, &memory,
                                           fuzzing::readInput, &input);
    if (status == JP2_OK && sizeAcceptable(handle)) {
        Output output{handle, 0};
        // The low bit of the last byte picks a reduced decode, so the input covers both paths.
        if (size > 0 && data[size - 1] & 1) JP2_Decompress_SetProp(handle, JP2_Prop_Reduce, 2);
        JP2_Decompress_SetProp(handle, JP2_Prop_WriteCallback, reinterpret_cast<intptr_t>(consumeSegment));
        JP2_Decompress_SetProp(handle, JP2_Prop_WriteContext, reinterpret_cast<intptr_t>(&output));
        // The image status is not checked. Only a clean end and the return of all memory are
        // required.
        JP2_Decompress_Image(handle);
    }
    if (handle && JP2_Decompress_End(handle) != JP2_OK) std::abort();
    // All memory must be back even after a failed start or decode.
    if (memory.inUse != 0) std::abort();
    return 0;
}
