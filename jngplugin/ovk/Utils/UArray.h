// Typed view of UBaseArray for elements that may be moved as bytes.
#pragma once

#include <type_traits>

#include "ovk/Utils/UBaseArray.h"

namespace ovk {

template <class T>
class UArray : public UBaseArray {
    // UBaseArray copies, reallocates and memmoves elements as bytes and never runs constructors or
    // destructors, so only trivially copyable types are allowed.
    static_assert(std::is_trivially_copyable<T>::value, "UArray moves its elements as bytes");

public:
    UArray() noexcept = default;
    // Starts empty; Assign then sizes the new array to the other's count, rounded up to 64, and
    // copies its bytes.
    UArray(const UArray& other) : UBaseArray() { UBaseArray::Assign(other, sizeof(T)); }
    UArray(UArray&& other) noexcept : UBaseArray() { UBaseArray::Swap(other); }
    UArray& operator=(const UArray& other) {
        if (this != &other) {
            UBaseArray::Assign(other, sizeof(T));
        }
        return *this;
    }
    UArray& operator=(UArray&& other) noexcept {
        // Moving into a temporary leaves other empty. The temporary frees the old contents when it
        // goes out of scope. A self-move swaps twice and so keeps the contents.
        UArray taken(static_cast<UArray&&>(other));
        UBaseArray::Swap(taken);
        return *this;
    }

    int32_t Add(int32_t n = 1) { return UBaseArray::Add(n, sizeof(T)); }
    int32_t AddItem(const T& value) {
        const int32_t index = Add(1);
        Data()[index] = value;
        return index;
    }
    void Remove(int32_t index, int32_t n = 1) { UBaseArray::Remove(index, n, sizeof(T)); }
    void Realloc(int32_t capacity) { UBaseArray::Realloc(capacity, sizeof(T)); }
    void Reserve(int32_t capacity) { UBaseArray::Reserve(capacity, sizeof(T)); }

    T& operator[](int32_t i) {
        // An index outside 0 to Num minus 1 throws ErrorDescription through ThrowBadIndex. Data()
        // skips this check.
        CheckIndex(i);
        return Data()[i];
    }
    const T& operator[](int32_t i) const {
        CheckIndex(i);
        return Data()[i];
    }

    // Unchecked access for loops that have already sized the array.
    T* Data() noexcept { return static_cast<T*>(data); }
    const T* Data() const noexcept { return static_cast<const T*>(data); }

private:
    void CheckIndex(int32_t i) const {
        if (i < 0 || i >= m_arrayNum) {
            ThrowBadIndex(i);
        }
    }
};

}  // namespace ovk
