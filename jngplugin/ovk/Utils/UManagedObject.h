// Allocation through the services' memory manager. Classes of the library
// derive from UManagedObject so that `new` and `delete` on them go through the
// manager with their tags; array storage uses the two functions below. The
// global operators stay untouched, so a host process and the other libraries
// in it keep their own allocator.
#pragma once

#include <cstddef>

namespace ovk {

// Throws ErrorDescription BAD_ALLOC when the manager has no memory.
void* AllocateManaged(size_t size, const char* tag);
void FreeManaged(void* pointer, const char* tag) noexcept;

class UManagedObject {
public:
    static void* operator new(size_t size) { return AllocateManaged(size, "operator new"); }
    static void* operator new[](size_t size) { return AllocateManaged(size, "operator new[]"); }
    static void operator delete(void* pointer) noexcept { FreeManaged(pointer, "operator delete"); }
    static void operator delete[](void* pointer) noexcept {
        FreeManaged(pointer, "operator delete[]");
    }
};

}  // namespace ovk
