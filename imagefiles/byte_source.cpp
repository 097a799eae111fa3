/*
 * Reads an image file's bytes either from a stdio stream or from a caller's buffer. Read, peek and
 * get all count position against the size fixed at creation, so they stop at the same end. File
 * failures become ImageFileError carrying the source's name.
 */
#include "imagefiles/byte_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "imagefiles/image_shape.h"

namespace imagefiles {

ByteSource ByteSource::fromFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) throw ImageFileError("cannot open " + path + ": " + std::strerror(errno));
    struct stat status {};
    // Only regular files pass, since st_size is the size every read is counted against; errno is
    // saved before fclose can change it.
    if (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        int error = errno;
        std::fclose(file);
        throw ImageFileError("cannot read " + path + ": " + (error ? std::strerror(error) : "not a regular file"));
    }
    ByteSource source(path, static_cast<uint64_t>(status.st_size));
    source.file_.reset(file);
    return source;
}

ByteSource ByteSource::fromMemory(const uint8_t* bytes, std::size_t size, const std::string& name) {
    ByteSource source(name, size);
    source.memory_ = bytes;
    return source;
}

std::size_t ByteSource::read(void* into, std::size_t count) {
    // Clamping to remaining() makes a read at the end answer 0 instead of touching bytes past the
    // buffer.
    if (count > remaining()) count = static_cast<std::size_t>(remaining());
    if (count == 0) return 0;
    if (memory_) {
        std::memcpy(into, memory_ + position_, count);
    } else {
        std::size_t got = std::fread(into, 1, count, file_.get());
        // A short fread with no stream error is taken as the file ending early, and position
        // advances only by what arrived.
        if (got != count && std::ferror(file_.get())) {
            throw ImageFileError("cannot read " + name_ + ": " + std::strerror(errno));
        }
        count = got;
    }
    position_ += count;
    return count;
}

int ByteSource::peek() {
    if (remaining() == 0) return -1;
    if (memory_) return memory_[position_];
    int byte = std::getc(file_.get());
    // The byte is put back so the next read or get still sees it.
    if (byte != EOF) std::ungetc(byte, file_.get());
    return byte == EOF ? -1 : byte;
}

int ByteSource::get() {
    uint8_t byte = 0;
    return read(&byte, 1) == 1 ? byte : -1;
}

}  // namespace imagefiles
