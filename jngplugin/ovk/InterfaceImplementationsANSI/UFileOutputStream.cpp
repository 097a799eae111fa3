/*
 * Adapts an owned C FILE to the library's output stream interface, reporting short writes and
 * close failures through the base error flag.
 */
#include "ovk/InterfaceImplementationsANSI/UFileOutputStream.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace ovk {

UFileOutputStream::UFileOutputStream(std::FILE* file, const String& path)
    : file_(file), path_(path) {}

UFileOutputStream::~UFileOutputStream() { Close(); }

int64_t UFileOutputStream::Write(const void* buffer, int64_t count) {
    if (file_ == nullptr) {
        SetError();
        return 0;
    }
    if (count <= 0) {
        return 0;
    }
    const size_t written = std::fwrite(buffer, 1, static_cast<size_t>(count), file_);
    // A partial write is flagged, but the count actually written is still returned.
    if (written != static_cast<size_t>(count)) {
        SetError();
    }
    return static_cast<int64_t>(written);
}

// Closing an already closed stream succeeds without touching the error flag.
bool UFileOutputStream::Close() {
    if (file_ == nullptr) {
        return true;
    }
    // fclose flushes buffered data, so a failure here can mean bytes never reached the file.
    const bool delivered = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!delivered) {
        SetError();
    }
    return delivered;
}

int64_t UFileOutputStream::GetSize() const {
    struct stat status;
    // Flushes first so that bytes still buffered in the FILE count towards the size.
    if (file_ == nullptr || std::fflush(file_) != 0 || fstat(fileno(file_), &status) != 0) {
        return 0;
    }
    return static_cast<int64_t>(status.st_size);
}

int64_t UFileOutputStream::GetPosition() const {
    return file_ != nullptr ? static_cast<int64_t>(ftello(file_)) : 0;
}

}  // namespace ovk
