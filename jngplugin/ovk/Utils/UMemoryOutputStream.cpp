/*
 * Appends each write to an owned byte array, rejecting totals beyond the int32 limit. Capacity is
 * reserved by doubling before Add, which on its own would grow only in steps of 64. Close only
 * stops further writes; the collected bytes stay readable.
 */
#include "ovk/Utils/UMemoryOutputStream.h"

#include <cstring>
#include <limits>

#include "ovk/Utils/ErrorDescription.h"

namespace ovk {

UMemoryOutputStream::UMemoryOutputStream(int32_t initialCapacity, const char* name) : name_(name) {
    bytes_.Reserve(initialCapacity);
}

int64_t UMemoryOutputStream::Write(const void* buffer, int64_t count) {
    // After Close every write returns 0 and raises the error flag.
    if (!open_) {
        SetError();
        return 0;
    }
    if (count <= 0) {
        return 0;
    }
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    const int64_t needed = bytes_.Num() + count;
    if (needed > kLargest) {
        throw ErrorDescription(ErrorDescription::BAD_ALLOC, "stream too large",
                               "UMemoryOutputStream::Write", ".\\Utils\\UMemoryStream", __LINE__);
    }
    // Doubling keeps a long series of small writes linear in their total size.
    if (needed > bytes_.Max()) {
        const int64_t doubled = int64_t{bytes_.Max()} * 2;
        // With 1024 reserved and 1000 written, a write of 100 reserves 2048; a write of 5000 needs
        // 6000, more than double, so it reserves exactly 6000.
        bytes_.Reserve(static_cast<int32_t>(doubled > needed ? (doubled < kLargest ? doubled : kLargest)
                                                             : needed));
    }
    // The capacity already covers the new count, so this Add does not reallocate.
    const int32_t first = bytes_.Add(static_cast<int32_t>(count));
    std::memcpy(bytes_.Data() + first, buffer, static_cast<size_t>(count));
    return count;
}

bool UMemoryOutputStream::Close() {
    open_ = false;
    return true;
}

}  // namespace ovk
