/*
 * Writes one output file under a temporary name that mkstemp makes unique, then moves it to its
 * real path. The constructor creates the temporary file. writeAt, readAt and setLength work on it
 * by offset through a single descriptor. commitAll is the only caller of rename, which closes the
 * descriptor and renames the file. Until that succeeds, the destructor deletes the temporary file.
 */
#include "jp2codec/pending_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace jp2codec {
namespace {

// The message is built from errno, so this must be called straight after the failing system call,
// before anything else can change errno.
std::runtime_error failure(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

PendingFile::PendingFile(const std::string& path) : path_(path), temporary_(path + ".partial-XXXXXX") {
    {
        InterruptsHeld held;
        // mkstemp rewrites the six X characters of temporary_ in place and opens the file. The
        // guard in this block covers both this step and registering the cleanup.
        descriptor_ = ::mkstemp(temporary_.data());
        if (descriptor_ < 0) throw failure("cannot create", path);
        cleanup_ = std::make_unique<InterruptCleanup>(temporary_);
    }
    // The finished file gets the permissions any new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor_, 0666 & ~mask);
}

PendingFile::~PendingFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!committed_) ::unlink(temporary_.c_str());
}

void PendingFile::writeAt(uint64_t offset, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t written = ::pwrite(descriptor_, bytes, size, static_cast<off_t>(offset));
        // A short write is resumed where it stopped. A write of zero bytes counts as a failure, so
        // the loop cannot spin forever.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw failure("cannot write", path_);
        bytes += written;
        offset += static_cast<uint64_t>(written);
        size -= static_cast<size_t>(written);
    }
}

void PendingFile::readAt(uint64_t offset, void* data, size_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    std::memset(bytes, 0, size);
    while (size > 0) {
        ssize_t got = ::pread(descriptor_, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw failure("cannot read back", path_);
        // At end of file the rest of the buffer keeps the zeros from the memset.
        if (got == 0) return;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<size_t>(got);
    }
}

void PendingFile::setLength(uint64_t length) {
    if (::ftruncate(descriptor_, static_cast<off_t>(length)) != 0) throw failure("cannot size", path_);
}

void PendingFile::rename() {
    int descriptor = descriptor_;
    // This is cleared before close so the destructor never closes the descriptor twice, even when
    // close fails. committed_ then stays false, so the temporary file is unlinked.
    descriptor_ = -1;
    if (::close(descriptor) != 0 || ::rename(temporary_.c_str(), path_.c_str()) != 0)
        throw failure("cannot write", path_);
    committed_ = true;
    cleanup_.reset();
}

void commitAll(const std::vector<PendingFile*>& files) {
    InterruptsHeld held;
    for (size_t i = 0; i < files.size(); ++i) {
        try {
            files[i]->rename();
        } catch (const std::exception&) {
            // Files before i already sit at their final names and are removed. File i and those
            // after it are still temporary, and their destructors delete them.
            for (size_t done = 0; done < i; ++done) ::unlink(files[done]->path().c_str());
            throw;
        }
    }
}

}  // namespace jp2codec
