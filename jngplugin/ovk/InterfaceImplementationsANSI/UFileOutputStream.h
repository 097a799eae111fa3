// Writes a file opened by the runtime library; closes it when destroyed.
#pragma once

#include <cstdio>

#include "ovk/Utils/String.h"
#include "ovk/Utils/UOutputStream.h"

namespace ovk {

class UFileOutputStream final : public UOutputStream {
public:
    // Takes ownership of `file`.
    UFileOutputStream(std::FILE* file, const String& path);
    ~UFileOutputStream() override;
    UFileOutputStream(const UFileOutputStream&) = delete;
    UFileOutputStream& operator=(const UFileOutputStream&) = delete;

    int64_t Write(const void* buffer, int64_t count) override;
    bool Close() override;
    bool IsOpen() const override { return file_ != nullptr; }
    void GetName(String& name) const override { name = path_; }
    int64_t GetSize() const override;
    int64_t GetPosition() const override;

private:
    std::FILE* file_;
    String path_;
};

}  // namespace ovk
