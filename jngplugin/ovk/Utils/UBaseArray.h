// Untyped growable storage: `m_arrayNum` elements in use out of `m_arrayMax`
// allocated, elements moved as bytes. Capacity grows and shrinks in steps of
// 64 elements; callers that append a lot reserve ahead themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ovk/Utils/UManagedObject.h"

namespace ovk {

class UBaseArray : public UManagedObject {
public:
    int32_t Num() const noexcept { return m_arrayNum; }
    int32_t Max() const noexcept { return m_arrayMax; }

protected:
    UBaseArray() noexcept = default;
    ~UBaseArray();
    UBaseArray(const UBaseArray&) = delete;
    UBaseArray& operator=(const UBaseArray&) = delete;

    // Returns the index of the first new element.
    int32_t Add(int32_t n, size_t elementSize);
    void Remove(int32_t index, int32_t n, size_t elementSize);
    void Realloc(int32_t capacity, size_t elementSize);
    void Reserve(int32_t capacity, size_t elementSize);
    void Assign(const UBaseArray& other, size_t elementSize);
    void Swap(UBaseArray& other) noexcept;

    [[noreturn]] static void ThrowBadIndex(int32_t i);

    void* data = nullptr;
    int32_t m_arrayNum = 0;
    int32_t m_arrayMax = 0;
};

}  // namespace ovk
