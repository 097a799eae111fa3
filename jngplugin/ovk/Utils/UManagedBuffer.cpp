/*
 * Owns one block from the memory manager and gives it back in Release, which both the destructor
 * and move assignment call. A move hands over the pointer and size and leaves the source empty. A
 * size of 0 still gets a one-byte block, so Empty is false while Size is 0.
 */
#include "ovk/Utils/UManagedBuffer.h"

namespace ovk {

UManagedBuffer::UManagedBuffer(size_t size)
    : bytes_(static_cast<uint8_t*>(AllocateManaged(size, "operator new[]"))), size_(size) {}

UManagedBuffer::~UManagedBuffer() { Release(); }

UManagedBuffer::UManagedBuffer(UManagedBuffer&& other) noexcept
    : bytes_(other.bytes_), size_(other.size_) {
    other.bytes_ = nullptr;
    other.size_ = 0;
}

UManagedBuffer& UManagedBuffer::operator=(UManagedBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        bytes_ = other.bytes_;
        size_ = other.size_;
        other.bytes_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

void UManagedBuffer::Release() noexcept {
    FreeManaged(bytes_, "operator delete[]");
    bytes_ = nullptr;
    size_ = 0;
}

}  // namespace ovk
