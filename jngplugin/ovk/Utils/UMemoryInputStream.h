// Reads a caller's buffer, which must outlive the stream.
#pragma once

#include "ovk/Utils/String.h"
#include "ovk/Utils/UInputStream.h"

namespace ovk {

class UMemoryInputStream final : public UInputStream {
public:
    // `name` is what messages about the stream call it.
    UMemoryInputStream(const void* bytes, int64_t size, const char* name = "memory stream");

    int64_t Read(void* buffer, int64_t count) override;
    void Close() override;
    bool IsOpen() const override { return bytes_ != nullptr && size_ != 0; }
    void GetName(String& name) const override { name = name_; }
    int64_t GetSize() const override { return size_; }
    int64_t GetPosition() const override { return position_; }
    void SeekToStart() override { position_ = 0; }
    void SeekToEnd() override { position_ = size_; }
    void Skip(int64_t count) override;
    void SkipBack(int64_t count) override;
    bool IsAtEnd() const override { return position_ >= size_; }

private:
    const unsigned char* bytes_;
    int64_t size_;
    int64_t position_ = 0;
    String name_;
};

}  // namespace ovk
