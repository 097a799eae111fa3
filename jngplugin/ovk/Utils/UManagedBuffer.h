// A block of bytes from the services' memory manager, sized in size_t: image
// planes and whole files outgrow the 32-bit counts of UArray.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ovk/Utils/UManagedObject.h"

namespace ovk {

class UManagedBuffer : public UManagedObject {
public:
    UManagedBuffer() noexcept = default;
    // Throws ErrorDescription BAD_ALLOC when the memory is not available.
    explicit UManagedBuffer(size_t size);
    ~UManagedBuffer();
    UManagedBuffer(UManagedBuffer&& other) noexcept;
    UManagedBuffer& operator=(UManagedBuffer&& other) noexcept;
    UManagedBuffer(const UManagedBuffer&) = delete;
    UManagedBuffer& operator=(const UManagedBuffer&) = delete;

    uint8_t* Data() noexcept { return bytes_; }
    const uint8_t* Data() const noexcept { return bytes_; }
    size_t Size() const noexcept { return size_; }
    bool Empty() const noexcept { return bytes_ == nullptr; }
    void Release() noexcept;

private:
    uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
};

}  // namespace ovk
