// A file opened for the codec's read callback: reads at absolute offsets.
#pragma once

#include <cstdint>
#include <string>

namespace jp2codec {

class FileSource {
public:
    // Refuses, with a message naming the file, a path that cannot be opened, a
    // directory, an empty file, and a file that starts as neither a JPEG 2000
    // codestream nor a JP2 file: the codec would take any bytes for a
    // codestream and report whatever their misread header implies.
    explicit FileSource(const std::string& path);
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // The JP2_Callback_Read of this source; its context is the FileSource.
    static int32_t read(void* buffer, uint32_t offset, uint32_t count, void* context);

private:
    void requireJpeg2000(const std::string& path);

    int descriptor_;
};

// The status the read callback returns when the file holds fewer bytes than asked for.
constexpr int32_t kReadFailed = -1000;

}  // namespace jp2codec
