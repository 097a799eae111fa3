/*
 * Creates a uniquely named temporary file beside the final path and registers it for removal on
 * interrupt, with signals held so the file never exists unregistered. It reads and writes at
 * explicit offsets, and renames the file into place with signals held. The destructor removes the
 * file unless it was renamed, and always drops it from the interrupt list.
 */
#include "imagefiles/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "imagefiles/image_shape.h"
#include "imagefiles/interrupt_cleanup.h"
#include "pending_paths.h"

namespace imagefiles {

PendingFile::PendingFile(const std::string& path) : path_(path), temporary_(path + ".partial-XXXXXX") {
    {
        InterruptsHeld held;
        // mkostemp replaces the trailing XXXXXX inside temporary_'s own buffer, so temporary_
        // holds the real name afterwards. O_CLOEXEC keeps the descriptor out of programs started
        // by exec.
        descriptor_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
        if (descriptor_ < 0) fail("cannot write");
        registerPendingPath(temporary_);
    }
    // The finished file gets the permissions any new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor_, 0666 & ~mask);
}

PendingFile::~PendingFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!renamed_) ::unlink(temporary_.c_str());
    forgetPendingPath(temporary_);
}

void PendingFile::fail(const char* what) const {
    throw ImageFileError(std::string(what) + " " + path_ + ": " + std::strerror(errno));
}

void PendingFile::writeAt(uint64_t offset, const void* bytes, std::size_t size) {
    const auto* from = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        ssize_t written = ::pwrite(descriptor_, from, size, static_cast<off_t>(offset));
        // An interrupted call is retried. A return of zero counts as failure, so the loop cannot
        // spin without progress.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) fail("cannot write");
        from += written;
        offset += static_cast<uint64_t>(written);
        size -= static_cast<std::size_t>(written);
    }
}

void PendingFile::readAt(uint64_t offset, void* bytes, std::size_t size) {
    auto* into = static_cast<uint8_t*>(bytes);
    // Zeroing first means a read that reaches end of file leaves zeros in the rest of the buffer.
    std::memset(into, 0, size);
    while (size > 0) {
        ssize_t got = ::pread(descriptor_, into, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail("cannot read back");
        if (got == 0) return;
        into += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
}

void PendingFile::setLength(uint64_t length) {
    if (::ftruncate(descriptor_, static_cast<off_t>(length)) != 0) fail("cannot size");
}

void PendingFile::close() {
    if (descriptor_ < 0) return;
    int result = ::close(descriptor_);
    // The descriptor is cleared before fail can throw, so the destructor never closes it a second
    // time.
    descriptor_ = -1;
    if (result != 0) fail("cannot write");
}

void PendingFile::rename() {
    close();
    // With signals held, the rename and the removal from the interrupt list happen as one step as
    // far as the handler is concerned.
    InterruptsHeld held;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) fail("cannot write");
    renamed_ = true;
    forgetPendingPath(temporary_);
}

}  // namespace imagefiles
