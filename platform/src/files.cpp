// Reading and writing a host file handle, which is a descriptor of this process.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/kernel.h"

namespace {

// Turns the handle value into a descriptor, or -1 when it is negative or beyond int range. Every
// entry point below rejects -1 before making any system call.
int descriptor(HANDLE file) {
    return file < 0 || file > INT32_MAX ? -1 : static_cast<int>(file);
}

}  // namespace

extern "C" {

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
    // Any other move method fails with INVALID_SET_FILE_POINTER.
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0 || descriptor(file) < 0) return INVALID_SET_FILE_POINTER;
    // With a high word, the signed high half and the unsigned low half form one 64-bit offset:
    // high -1 and low 0xFFFFFFFE give -2. Without it, distance is sign-extended alone.
    int64_t offset = distanceHigh ? (static_cast<int64_t>(*distanceHigh) * 4294967296LL) +
                                        static_cast<int64_t>(static_cast<uint32_t>(distance))
                                  : static_cast<int64_t>(distance);
    off_t position = ::lseek(descriptor(file), static_cast<off_t>(offset), whence);
    if (position < 0) return INVALID_SET_FILE_POINTER;
    // The high half of the new position is written back only when the seek succeeded.
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
    return static_cast<DWORD>(static_cast<uint64_t>(position));
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* moved, void*) {
    if (moved) *moved = 0;
    // A null buffer is accepted only for a zero count.
    if (descriptor(file) < 0 || (!buffer && count > 0)) return FALSE;
    auto* bytes = static_cast<unsigned char*>(buffer);
    DWORD done = 0;
    // Keeps reading until count bytes arrive or end of file, retrying reads interrupted by
    // signals.
    while (done < count) {
        ssize_t got = ::read(descriptor(file), bytes + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // On an error, moved still reports the bytes read before it.
            if (moved) *moved = done;
            return FALSE;
        }
        // End of file is success with fewer bytes than asked for.
        if (got == 0) break;
        done += static_cast<DWORD>(got);
    }
    if (moved) *moved = done;
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* moved, void*) {
    if (moved) *moved = 0;
    if (descriptor(file) < 0 || (!buffer && count > 0)) return FALSE;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    DWORD done = 0;
    while (done < count) {
        ssize_t put = ::write(descriptor(file), bytes + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        // A write that makes no progress counts as failure, unlike a zero read, so the loop cannot
        // spin.
        if (put <= 0) {
            if (moved) *moved = done;
            return FALSE;
        }
        done += static_cast<DWORD>(put);
    }
    if (moved) *moved = done;
    return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
    struct stat status {};
    if (descriptor(file) < 0 || ::fstat(descriptor(file), &status) != 0) return INVALID_FILE_SIZE;
    auto size = static_cast<uint64_t>(status.st_size);
    // st_size is split into the high word and the returned low word.
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

}  // extern "C"
