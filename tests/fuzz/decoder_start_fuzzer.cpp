// Arbitrary bytes through the decoder's start-up, its queries and its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "fuzz_codec_callbacks.h"
#include "jp2_codec.h"

namespace {

void queryEverything(JP2_Decompress_Handle handle) {
    JP2_Property_Value value = 0;
    if (JP2_Decompress_GetProp(handle, JP2_Prop_Components, &value, 0, 0) != JP2_OK) return;
    intptr_t components = value;
    if (JP2_Decompress_GetProp(handle, JP2_Prop_Tiles, &value, 0, 0) != JP2_OK) return;
    intptr_t tiles = value;
    // Every property id from 0 to 77 is queried at the last tile and last component. With zero
    // tiles or components these indices are -1.
    for (int32_t property = 0; property <= 77; ++property) {
        JP2_Decompress_GetProp(handle, property, &value, static_cast<int32_t>(tiles - 1),
                               static_cast<int32_t>(components - 1));
    }
    JP2_Property_Value levels = 0;
    if (JP2_Decompress_GetProp(handle, JP2_Prop_Levels, &levels, 0, 0) == JP2_OK) {
        // Resolutions run from -1 to levels + 1, one past each end of 0..levels.
        for (int32_t r = -1; r <= levels + 1; ++r) {
            uint8_t width, height;
            JP2_Decompress_GetPrecinct(handle, &width, &height, 0, 0, r);
        }
    }
    // Reduce and zoom are set with large factors after every query.
    for (intptr_t factor : {2, 8, 64}) JP2_Decompress_SetProp(handle, JP2_Prop_Reduce, factor);
    for (intptr_t factor : {2, 32}) JP2_Decompress_SetProp(handle, JP2_Prop_Zoom, factor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Input input{data, size};
    // The allocation budget here is 96 MiB.
    fuzzing::BoundedMemory memory{size_t{96} << 20, 0};
    JP2_Decompress_Handle handle = nullptr;
    int32_t status = JP2_Decompress_Start(&handle, fuzzing::allocateBounded, &memory, fuzzing::releaseBounded, &memory,
                                           fuzzing::readInput, &input);
    if (status == JP2_OK) queryEverything(handle);
    if (handle && JP2_Decompress_End(handle) != JP2_OK) std::abort();
    if (memory.inUse != 0) std::abort();
    return 0;
}
