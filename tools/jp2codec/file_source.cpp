#include "jp2codec/file_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace jp2codec {

FileSource::FileSource(const std::string& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (descriptor_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
}

FileSource::~FileSource() {
    ::close(descriptor_);
}

int32_t FileSource::read(void* buffer, uint32_t offset, uint32_t count, void* context) {
    auto* source = static_cast<FileSource*>(context);
    auto* bytes = static_cast<unsigned char*>(buffer);
    uint64_t position = offset;
    while (count > 0) {
        ssize_t got = ::pread(source->descriptor_, bytes, count, static_cast<off_t>(position));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return kReadFailed;
        bytes += got;
        position += static_cast<uint64_t>(got);
        count -= static_cast<uint32_t>(got);
    }
    return 0;
}

}  // namespace jp2codec
