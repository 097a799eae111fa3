/*
 * Adapts an owned C FILE to the library's input stream interface. Reads, seeks and size queries go
 * through the runtime library and POSIX fstat/fseeko. Failures set the base error flag instead of
 * throwing. Every method copes with a closed stream, where file_ is null.
 */
#include "ovk/InterfaceImplementationsANSI/UFileInputStream.h"

#include <limits>
#include <sys/stat.h>
#include <sys/types.h>

namespace ovk {

UFileInputStream::UFileInputStream(std::FILE* file, const String& path) : file_(file), path_(path) {}

UFileInputStream::~UFileInputStream() { Close(); }

int64_t UFileInputStream::Read(void* buffer, int64_t count) {
    if (file_ == nullptr) {
        SetError();
        return 0;
    }
    // A zero or negative request reads nothing and leaves the error flag alone.
    if (count <= 0) {
        return 0;
    }
    const size_t taken = std::fread(buffer, 1, static_cast<size_t>(count), file_);
    // Reaching end of file with nothing read counts as an error. A short read that returned some
    // bytes does not, unless the stream itself reports an error.
    if (taken == 0 || std::ferror(file_) != 0) {
        SetError();
    }
    return static_cast<int64_t>(taken);
}

void UFileInputStream::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

// Size comes from the open descriptor, so it is the size on disk rather than what remains to be
// read.
int64_t UFileInputStream::GetSize() const {
    struct stat status;
    if (file_ == nullptr || fstat(fileno(file_), &status) != 0) {
        return 0;
    }
    return static_cast<int64_t>(status.st_size);
}

int64_t UFileInputStream::GetPosition() const {
    return file_ != nullptr ? static_cast<int64_t>(ftello(file_)) : 0;
}

void UFileInputStream::SeekToStart() { SeekTo(0); }

void UFileInputStream::SeekToEnd() { SeekTo(GetSize()); }

void UFileInputStream::Skip(int64_t count) {
    // A negative count becomes a backward skip of the same magnitude. INT64_MIN cannot be negated,
    // so it is mapped to INT64_MAX.
    if (count < 0) {
        SkipBack(count == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                              : -count);
        return;
    }
    const int64_t position = GetPosition();
    const int64_t size = GetSize();
    // Overshooting clamps to the end and flags an error: with size 100 and position 90, skipping
    // 20 leaves the position at 100.
    if (count > size - position) {
        SetError();
        SeekTo(size);
    } else {
        SeekTo(position + count);
    }
}

void UFileInputStream::SkipBack(int64_t count) {
    if (count < 0) {
        Skip(count == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                          : -count);
        return;
    }
    const int64_t position = GetPosition();
    // Going back past the start flags an error and clamps to position 0.
    if (count > position) {
        SetError();
        SeekTo(0);
    } else {
        SeekTo(position - count);
    }
}

// Also true when the stream is closed, since both sides are then 0.
bool UFileInputStream::IsAtEnd() const { return GetPosition() >= GetSize(); }

void UFileInputStream::SeekTo(int64_t position) {
    if (file_ == nullptr || fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) {
        SetError();
    }
}

}  // namespace ovk
