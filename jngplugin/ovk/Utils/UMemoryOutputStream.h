// Collects written bytes in an array it owns; the owner reads them back with
// Data and GetSize, also after Close.
#pragma once

#include "ovk/Utils/String.h"
#include "ovk/Utils/UArray.h"
#include "ovk/Utils/UOutputStream.h"

namespace ovk {

class UMemoryOutputStream final : public UOutputStream {
public:
    explicit UMemoryOutputStream(int32_t initialCapacity = 1024, const char* name = "memory stream");

    int64_t Write(const void* buffer, int64_t count) override;
    bool Close() override;
    bool IsOpen() const override { return open_; }
    void GetName(String& name) const override { name = name_; }
    int64_t GetSize() const override { return bytes_.Num(); }
    int64_t GetPosition() const override { return bytes_.Num(); }

    const unsigned char* Data() const noexcept { return bytes_.Data(); }

private:
    UArray<unsigned char> bytes_;
    String name_;
    bool open_ = true;
};

}  // namespace ovk
