// An output file written under a temporary name beside its final one, and
// renamed into place only once it is whole: a failure or an interrupt leaves
// nothing behind under the final name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace imagefiles {

class PendingFile {
public:
    // Throws ImageFileError with the reason when the file cannot be created.
    explicit PendingFile(const std::string& path);
    // Removes the temporary file unless it was committed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::string& path() const { return path_; }
    void writeAt(uint64_t offset, const void* bytes, std::size_t size);
    // Fills `bytes` with what lies at `offset`; zeros where nothing was written yet.
    void readAt(uint64_t offset, void* bytes, std::size_t size);
    void setLength(uint64_t length);
    // Closes the file; then `rename` moves it to its final name.
    void close();
    void rename();

private:
    [[noreturn]] void fail(const char* what) const;

    std::string path_;
    std::string temporary_;
    int descriptor_ = -1;
    bool renamed_ = false;
};

}  // namespace imagefiles
