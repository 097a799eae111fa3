// A sink of bytes. A write that cannot be completed raises the error flag.
#pragma once

#include <cstdint>

#include "ovk/Utils/UManagedObject.h"

namespace ovk {

class String;

class UOutputStream : public UManagedObject {
public:
    // Returns the count written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual ~UOutputStream() = default;
    // False when buffered bytes could not be delivered.
    virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void GetName(String& name) const = 0;
    virtual int64_t GetSize() const = 0;
    virtual int64_t GetPosition() const = 0;

    bool HasError() const noexcept { return error_; }
    void ClearError() noexcept { error_ = false; }

protected:
    void SetError() noexcept { error_ = true; }

private:
    bool error_ = false;
};

}  // namespace ovk
