// Reads a file opened by the runtime library; closes it when destroyed.
#pragma once

#include <cstdio>

#include "ovk/Utils/String.h"
#include "ovk/Utils/UInputStream.h"

namespace ovk {

// A closed stream is one whose file_ is null. Close and the destructor both release the FILE, so
// closing twice is harmless.
class UFileInputStream final : public UInputStream {
public:
    // Takes ownership of `file`.
    UFileInputStream(std::FILE* file, const String& path);
    ~UFileInputStream() override;
    // Copying is forbidden, because two owners would close the same FILE.
    UFileInputStream(const UFileInputStream&) = delete;
    UFileInputStream& operator=(const UFileInputStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    void Close() override;
    bool IsOpen() const override { return file_ != nullptr; }
    void GetName(String& name) const override { name = path_; }
    int64_t GetSize() const override;
    int64_t GetPosition() const override;
    void SeekToStart() override;
    void SeekToEnd() override;
    void Skip(int64_t count) override;
    void SkipBack(int64_t count) override;
    bool IsAtEnd() const override;

private:
    // Any failed seek, or a seek on a closed stream, only sets the error flag.
    void SeekTo(int64_t position);

    std::FILE* file_;
    // Used only to answer GetName.
    String path_;
};

}  // namespace ovk
