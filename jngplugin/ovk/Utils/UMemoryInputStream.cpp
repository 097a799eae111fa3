/*
 * Reads a borrowed byte range through a position index. Read copies at most the bytes that remain.
 * Skip and SkipBack clamp at the ends, raising the error flag when they would pass one, and hand a
 * negative count to each other. Close forgets the buffer, so IsOpen turns false and later reads
 * fail.
 */
#include "ovk/Utils/UMemoryInputStream.h"

#include <cstring>
#include <limits>

namespace ovk {

UMemoryInputStream::UMemoryInputStream(const void* bytes, int64_t size, const char* name)
    : bytes_(static_cast<const unsigned char*>(bytes)),
      size_(bytes != nullptr && size > 0 ? size : 0),
      name_(name) {}

int64_t UMemoryInputStream::Read(void* buffer, int64_t count) {
    if (count <= 0) {
        return 0;
    }
    // Only a read that starts at the end raises the error; a short read does not. With size 10 and
    // position 8, Read of 5 returns 2; the next Read returns 0 and raises the error.
    if (position_ >= size_) {
        SetError();
        return 0;
    }
    const int64_t available = size_ - position_;
    const int64_t taken = count < available ? count : available;
    std::memcpy(buffer, bytes_ + position_, static_cast<size_t>(taken));
    position_ += taken;
    return taken;
}

void UMemoryInputStream::Close() {
    bytes_ = nullptr;
    size_ = 0;
    position_ = 0;
}

void UMemoryInputStream::Skip(int64_t count) {
    if (count < 0) {
        // Negating INT64_MIN would overflow; INT64_MAX still goes past the start and so clamps to
        // 0 with the error set.
        SkipBack(count == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                              : -count);
    } else if (count > size_ - position_) {
        SetError();
        position_ = size_;
    } else {
        position_ += count;
    }
}

void UMemoryInputStream::SkipBack(int64_t count) {
    if (count < 0) {
        Skip(count == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                          : -count);
    } else if (count > position_) {
        SetError();
        position_ = 0;
    } else {
        position_ -= count;
    }
}

}  // namespace ovk
