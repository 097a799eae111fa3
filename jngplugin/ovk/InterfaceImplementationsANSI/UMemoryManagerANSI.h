// The library's memory manager: the runtime library's heap, tags ignored.
#pragma once

#include "ovk/Utils/MemoryManager.h"

namespace ovk {

class UMemoryManagerANSI final : public MemoryManager {
public:
    void* Allocate(size_t size, const char* tag) override;
    void Free(void* pointer, const char* tag) override;
    void* Reallocate(void* pointer, size_t size, const char* tag) override;
};

}  // namespace ovk
