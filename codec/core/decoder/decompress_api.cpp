// The exported decoding functions of the JP2_ interface.
#include "core/decoder/decoder_instance.h"
#include "core/jp2/jp2_boxes.h"

using namespace corvane;

namespace {

// Components the instance is sized for: the JP2 image header's count, or the
// codestream's Csiz, which stands at offset 40 of a raw codestream.
int componentCountForSizing(JP2_Callback_Read read, void* readContext, uint32_t* componentCount) {
    StreamReader probe{read, readContext, 0, 0, false};
    if (!jp2ProbeComponentCount(&probe, componentCount)) {
        int status = readU16(&probe, 40, componentCount);
        if (status != JP2_OK) return status;
    }
    return *componentCount >= 1 && *componentCount <= kMaxComponents ? JP2_OK : JP2_ERROR_COMPONENT_COUNT;
}

}  // namespace

extern "C" JP2_Error JP2_Decompress_Start(JP2_Decompress_Handle* handle, JP2_Callback_Malloc allocate,
                                         void* allocateContext, JP2_Callback_Free release, void* releaseContext,
                                         JP2_Callback_Read read, void* readContext) {
    if (!handle) return JP2_ERROR_NULL_POINTER;
    *handle = nullptr;
    if (!read) return JP2_ERROR_NO_READ_CALLBACK;
    MemoryCallbacks memory = memoryCallbacksOrHeap(allocate, allocateContext, release, releaseContext);
    uint32_t componentCount;
    int status = componentCountForSizing(read, readContext, &componentCount);
    if (status != JP2_OK) return status;
    DecoderInstance* decoder;
    if ((status = decoderCreate(&decoder, &memory, componentCount, read, readContext)) != JP2_OK) return status;
    *handle = decoder;
    return decoderOpen(decoder);
}

extern "C" JP2_Error JP2_Decompress_End(JP2_Decompress_Handle handle) {
    if (!decoderIsValid(handle)) return JP2_ERROR_BAD_HANDLE;
    return decoderDestroy(handle);
}
