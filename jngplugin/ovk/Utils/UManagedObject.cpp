/*
 * Routes the library's allocations to whichever memory manager SystemServices holds at the moment
 * of each call. A null answer from the manager becomes a thrown BAD_ALLOC carrying the caller's
 * tag.
 */
#include "ovk/Utils/UManagedObject.h"

#include "ovk/Utils/ErrorDescription.h"
#include "ovk/Utils/MemoryManager.h"
#include "ovk/Utils/SystemServices.h"

namespace ovk {

void* AllocateManaged(size_t size, const char* tag) {
    // A zero-byte request still yields a distinct pointer, as `new` promises.
    void* pointer = SystemServices::Get().GetMemoryManager().Allocate(size != 0 ? size : 1, tag);
    if (pointer == nullptr) {
        throw ErrorDescription(ErrorDescription::BAD_ALLOC, "out of memory", tag,
                               ".\\Utils\\UManagedObject", __LINE__);
    }
    return pointer;
}

void FreeManaged(void* pointer, const char* tag) noexcept {
    // Null is skipped, so destructors of empty arrays and buffers may free without checking.
    if (pointer != nullptr) {
        SystemServices::Get().GetMemoryManager().Free(pointer, tag);
    }
}

}  // namespace ovk
