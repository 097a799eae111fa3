// The bytes of an image file being read: a file read as it is needed, or
// bytes already in memory. Its size is known from the start, so a reader can
// refuse a header that claims more samples than the file holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace imagefiles {

class ByteSource {
public:
    // Throws ImageFileError with the reason when the file cannot be opened.
    static ByteSource fromFile(const std::string& path);
    // `bytes` must outlive the source; `name` is used in messages.
    static ByteSource fromMemory(const uint8_t* bytes, std::size_t size, const std::string& name);

    const std::string& name() const { return name_; }
    uint64_t remaining() const { return size_ - position_; }
    // Up to `count` bytes; fewer only at the end of the data.
    std::size_t read(void* into, std::size_t count);
    // The next byte without taking it, or -1 at the end.
    int peek();
    // The next byte, or -1 at the end.
    int get();

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    ByteSource(std::string name, uint64_t size) : name_(std::move(name)), size_(size) {}

    std::string name_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    const uint8_t* memory_ = nullptr;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};

}  // namespace imagefiles
