/*
 * Implements the untyped storage behind UArray, treating elements as raw bytes whose size each
 * caller passes in. Add and Remove keep the capacity at the next multiple of 64 at or above the
 * count by calling Realloc. Realloc takes a new block through AllocateManaged, copies the elements
 * it keeps and frees the old block. A broken precondition or an oversized request throws
 * ErrorDescription. Remove and Realloc run their bodies through RunAs under their own name and
 * file tag.
 */
#include "ovk/Utils/UBaseArray.h"

#include <cstring>
#include <limits>

#include "ovk/Utils/ErrorDescription.h"

namespace ovk {

namespace {

const char kArrayFile[] = ".\\Utils\\UArray";
constexpr int64_t kLargestCount = std::numeric_limits<int32_t>::max();

// Clears the low six bits; callers add 63 first, so 1 becomes 64, 64 stays 64 and 65 becomes 128.
int64_t RoundDownTo64(int64_t count) { return count & ~int64_t{63}; }

}  // namespace

UBaseArray::~UBaseArray() { FreeManaged(data, "operator delete[]"); }

int32_t UBaseArray::Add(int32_t n, size_t elementSize) {
    if (n < 0) {
        throw ErrorDescription(ErrorDescription::UNKNOWN, "assert failed: n>=0", "UBaseArray::Add",
                               kArrayFile, __LINE__);
    }
    // Summed in 64 bits so that a count near INT32_MAX plus n cannot wrap before the limit check.
    const int64_t wanted = int64_t{m_arrayNum} + n;
    if (wanted > kLargestCount) {
        throw ErrorDescription(ErrorDescription::BAD_ALLOC, "array too large", "UBaseArray::Add",
                               kArrayFile, __LINE__);
    }
    if (m_arrayMax < wanted) {
        const int64_t capacity = RoundDownTo64(wanted + 63);
        // Any wanted count above 2147483584 would round up to 2147483648, past the limit, so the
        // capacity is then exactly the wanted count.
        Realloc(static_cast<int32_t>(capacity <= kLargestCount ? capacity : wanted), elementSize);
    }
    const int32_t first = m_arrayNum;
    m_arrayNum = static_cast<int32_t>(wanted);
    return first;
}

void UBaseArray::Remove(int32_t index, int32_t n, size_t elementSize) {
    if (index < 0 || n < 0 || int64_t{index} + n > m_arrayNum) {
        throw ErrorDescription(ErrorDescription::UNKNOWN, "assert failed: index+n<=m_arrayNum",
                               "UBaseArray::Remove", kArrayFile, __LINE__);
    }
    RunAs("UBaseArray::Remove", kArrayFile, 97, [&] {
        char* bytes = static_cast<char*>(data);
        // memmove, because the tail slides down over the removed run and the two ranges can
        // overlap.
        const size_t tail = static_cast<size_t>(m_arrayNum - index - n) * elementSize;
        if (tail != 0) {
            std::memmove(bytes + index * elementSize, bytes + (index + n) * elementSize, tail);
        }
        m_arrayNum -= n;
        // Shrinks only when the capacity drops by at least one step: with 130 elements of 192,
        // removing 10 leaves 120, which rounds to 128, and that is below 192. Removing everything
        // gives 0 and frees the block.
        const int64_t capacity = RoundDownTo64(int64_t{m_arrayNum} + 63);
        if (capacity < m_arrayMax) {
            Realloc(static_cast<int32_t>(capacity), elementSize);
        }
    });
}

void UBaseArray::Realloc(int32_t capacity, size_t elementSize) {
    if (capacity < 0) {
        throw ErrorDescription(ErrorDescription::UNKNOWN, "assert failed: capacity>=0",
                               "UBaseArray::Realloc", kArrayFile, __LINE__);
    }
    RunAs("UBaseArray::Realloc", kArrayFile, 172, [&] {
        if (capacity == m_arrayMax) {
            return;
        }
        void* fresh = nullptr;
        if (capacity > 0) {
            // Rejects a capacity whose byte size would overflow size_t.
            if (elementSize > std::numeric_limits<size_t>::max() / static_cast<size_t>(capacity)) {
                throw ErrorDescription(ErrorDescription::BAD_ALLOC, "array too large",
                                       "UBaseArray::Realloc", kArrayFile, __LINE__);
            }
            fresh = AllocateManaged(static_cast<size_t>(capacity) * elementSize, "operator new[]");
            // Realloc to a smaller capacity keeps only the first elements that fit.
            const int32_t kept = m_arrayNum < capacity ? m_arrayNum : capacity;
            if (kept > 0) {
                std::memcpy(fresh, data, static_cast<size_t>(kept) * elementSize);
            }
        }
        // The old block is freed only after the copy; if AllocateManaged throws, the array is left
        // as it was.
        FreeManaged(data, "operator delete[]");
        data = fresh;
        m_arrayMax = capacity;
        if (m_arrayNum > capacity) {
            m_arrayNum = capacity;
        }
    });
}

void UBaseArray::Reserve(int32_t capacity, size_t elementSize) {
    // Never shrinks; a smaller request is ignored.
    if (capacity > m_arrayMax) {
        Realloc(capacity, elementSize);
    }
}

void UBaseArray::Assign(const UBaseArray& other, size_t elementSize) {
    // The count is reset first so that Add grows from zero; an existing block large enough is
    // reused, and a replacement copies nothing old.
    m_arrayNum = 0;
    Add(other.m_arrayNum, elementSize);
    if (other.m_arrayNum > 0) {
        std::memcpy(data, other.data, static_cast<size_t>(other.m_arrayNum) * elementSize);
    }
}

void UBaseArray::Swap(UBaseArray& other) noexcept {
    void* const otherData = other.data;
    const int32_t otherNum = other.m_arrayNum;
    const int32_t otherMax = other.m_arrayMax;
    other.data = data;
    other.m_arrayNum = m_arrayNum;
    other.m_arrayMax = m_arrayMax;
    data = otherData;
    m_arrayNum = otherNum;
    m_arrayMax = otherMax;
}

void UBaseArray::ThrowBadIndex(int32_t i) {
    throw ErrorDescription(ErrorDescription::UNKNOWN,
                           i < 0 ? "assert failed: i>=0" : "assert failed: i<m_arrayNum",
                           "UArray::operator[]", ".\\Utils/UArray", 436);
}

}  // namespace ovk
