// A source of bytes. Read, Skip and SkipBack raise the error flag when they
// run past an end; the flag stays up until cleared.
#pragma once

#include <cstdint>

#include "ovk/Utils/UManagedObject.h"

namespace ovk {

class String;

class UInputStream : public UManagedObject {
public:
    // Returns the count read, at most `count`.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual ~UInputStream() = default;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void GetName(String& name) const = 0;
    virtual int64_t GetSize() const = 0;
    virtual int64_t GetPosition() const = 0;
    virtual void SeekToStart() = 0;
    // Past the last byte, where IsAtEnd holds and Read yields nothing.
    virtual void SeekToEnd() = 0;
    // A negative count moves the other way.
    virtual void Skip(int64_t count) = 0;
    virtual void SkipBack(int64_t count) = 0;
    virtual bool IsAtEnd() const = 0;

    bool HasError() const noexcept { return error_; }
    void ClearError() noexcept { error_ = false; }

protected:
    void SetError() noexcept { error_ = true; }

private:
    bool error_ = false;
};

}  // namespace ovk
