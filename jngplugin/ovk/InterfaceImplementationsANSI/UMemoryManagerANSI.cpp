/*
 * Backs the library's memory manager with malloc, free and realloc. The tags are ignored, and
 * failure shows up as a null pointer.
 */
#include "ovk/InterfaceImplementationsANSI/UMemoryManagerANSI.h"

#include <cstdlib>

namespace ovk {

void* UMemoryManagerANSI::Allocate(size_t size, const char*) { return std::malloc(size); }

void UMemoryManagerANSI::Free(void* pointer, const char*) { std::free(pointer); }

void* UMemoryManagerANSI::Reallocate(void* pointer, size_t size, const char*) {
    // On failure realloc returns null and the old block stays valid. A null pointer acts as a
    // plain allocation.
    return std::realloc(pointer, size);
}

}  // namespace ovk
