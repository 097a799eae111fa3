/*
 * Opens a file read-only and checks its first bytes before the codec sees them, then serves the
 * codec's read callback. All reads go through pread at absolute offsets, so no file position has
 * to be kept between calls.
 */
#include "jp2codec/file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace jp2codec {
namespace {

// A codestream starts with SOC and SIZ; a JP2 file with its signature box.
constexpr uint8_t kCodestreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};

bool startsWith(const uint8_t* bytes, size_t count, const uint8_t* prefix, size_t prefixLength) {
    return count >= prefixLength && std::equal(prefix, prefix + prefixLength, bytes);
}

}  // namespace

// A constructor that throws runs no destructor, so the catch below closes the descriptor opened
// here before the error goes on.
FileSource::FileSource(const std::string& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (descriptor_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    try {
        requireJpeg2000(path);
    } catch (...) {
        ::close(descriptor_);
        throw;
    }
}

FileSource::~FileSource() {
    ::close(descriptor_);
}

void FileSource::requireJpeg2000(const std::string& path) {
    struct stat status;
    if (::fstat(descriptor_, &status) != 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    if (S_ISDIR(status.st_mode)) throw std::runtime_error(path + " is a directory");
    uint8_t start[sizeof kJp2Signature];
    ssize_t got;
    do {
        // Reads at most the signature's length. A shorter file can still pass: a four-byte file
        // that holds the whole codestream start matches it.
        got = ::pread(descriptor_, start, sizeof start, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    size_t count = static_cast<size_t>(got);
    if (count == 0) throw std::runtime_error(path + " is empty");
    if (!startsWith(start, count, kCodestreamStart, std::size(kCodestreamStart)) &&
        !startsWith(start, count, kJp2Signature, std::size(kJp2Signature)))
        throw std::runtime_error(path + " is not a JPEG 2000 codestream or JP2 file");
}

int32_t FileSource::read(void* buffer, uint32_t offset, uint32_t count, void* context) {
    auto* source = static_cast<FileSource*>(context);
    auto* bytes = static_cast<unsigned char*>(buffer);
    // The offset is widened to 64 bits, so adding the bytes already read cannot wrap.
    uint64_t position = offset;
    while (count > 0) {
        ssize_t got = ::pread(source->descriptor_, bytes, count, static_cast<off_t>(position));
        if (got < 0 && errno == EINTR) continue;
        // pread may return fewer bytes than asked, so the loop goes on. Zero means the file ended
        // first, and that fails the whole request.
        if (got <= 0) return kReadFailed;
        bytes += got;
        position += static_cast<uint64_t>(got);
        count -= static_cast<uint32_t>(got);
    }
    return 0;
}

}  // namespace jp2codec
