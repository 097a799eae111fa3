// The exported encoding functions of the JP2_ interface that open, run and
// close an encoder; its properties are in encoder_properties.cpp.
#include "core/encoder/encode_pipeline.h"
#include "core/encoder/encoder_instance.h"
#include "core/image_geometry.h"

using namespace corvane;

extern "C" JP2_Error JP2_Compress_Start(JP2_Compress_Handle* handle, JP2_Callback_Malloc allocate,
                                       void* allocateContext, JP2_Callback_Free release, void* releaseContext,
                                       int32_t componentCount) {
    if (!handle) return JP2_ERROR_NULL_POINTER;
    *handle = nullptr;
    if (componentCount < 1 || static_cast<uint32_t>(componentCount) > kMaxComponents)
        return JP2_ERROR_COMPONENT_COUNT;
    MemoryCallbacks memory = memoryCallbacksOrHeap(allocate, allocateContext, release, releaseContext);
    return encoderCreate(handle, &memory, static_cast<uint32_t>(componentCount));
}

extern "C" JP2_Error JP2_Compress_Image(JP2_Compress_Handle handle) {
    if (!encoderIsValid(handle)) return JP2_ERROR_BAD_HANDLE;
    return encodeImage(handle);
}

// What is still buffered reaches the output before anything is released, and
// everything is released even when that fails, so End never leaks.
extern "C" JP2_Error JP2_Compress_End(JP2_Compress_Handle handle) {
    if (!encoderIsValid(handle)) return JP2_ERROR_BAD_HANDLE;
    int32_t flushed = outputStreamFlush(handle->output);
    int32_t released = encoderDestroy(handle);
    return flushed != JP2_OK ? flushed : released;
}
