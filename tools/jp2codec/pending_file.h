// An output file written under a temporary name beside its final one and
// renamed into place only when whole: a failed or interrupted run leaves
// neither a partial file nor a changed old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jp2codec/interrupt_cleanup.h"

namespace jp2codec {

class PendingFile {
public:
    explicit PendingFile(const std::string& path);
    ~PendingFile();  // removes the temporary file unless it was committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::string& path() const { return path_; }
    void writeAt(uint64_t offset, const void* data, size_t size);
    // Reads back what was written; bytes beyond the end read as zeros.
    void readAt(uint64_t offset, void* data, size_t size);
    void setLength(uint64_t length);

private:
    friend void commitAll(const std::vector<PendingFile*>& files);
    void rename();

    std::string path_;
    std::string temporary_;
    int descriptor_ = -1;
    bool committed_ = false;
    std::unique_ptr<InterruptCleanup> cleanup_;
};

// Closes the files and moves each to its final name, with interrupts held so
// that an interrupt sees either all of them in place or none.
void commitAll(const std::vector<PendingFile*>& files);

}  // namespace jp2codec
