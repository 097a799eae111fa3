// Where every allocation of the library goes. The tag names the kind of
// request ("operator new", "operator delete[]", ...) for managers that track.
#pragma once

#include <cstddef>

namespace ovk {

class MemoryManager {
public:
    virtual ~MemoryManager() = default;
    // Null when the memory is not available.
    virtual void* Allocate(size_t size, const char* tag) = 0;
    virtual void Free(void* pointer, const char* tag) = 0;
    virtual void* Reallocate(void* pointer, size_t size, const char* tag) = 0;
};

}  // namespace ovk
