// The file operations the services object hands out. Paths are in the
// system's code page.
#pragma once

#include <cstdint>
#include <memory>

#include "ovk/Utils/String.h"
#include "ovk/Utils/UInputStream.h"
#include "ovk/Utils/UOutputStream.h"
#include "ovk/Utils/UStringList.h"

namespace ovk {

class UProgressReceiver {
public:
    virtual ~UProgressReceiver() = default;
    // `fraction` runs from 0 to 1.
    virtual void Progress(float fraction) = 0;
};

class UFileSystem {
public:
    virtual ~UFileSystem() = default;
    // Null when the file cannot be opened.
    virtual std::unique_ptr<UInputStream> CreateFileReader(const String& path) = 0;
    virtual std::unique_ptr<UOutputStream> CreateFileWriter(const String& path, bool append) = 0;
    // 0 when the file cannot be opened.
    virtual int64_t GetFileSize(const String& path) = 0;
    virtual bool ExistsFile(const String& path) = 0;
    virtual bool Delete(const String& path) = 0;
    // `progress` may be null.
    virtual bool Copy(const String& target, const String& source, bool append,
                      UProgressReceiver* progress) = 0;
    virtual bool Move(const String& target, const String& source, bool append,
                      UProgressReceiver* progress) = 0;
    virtual bool MakeDirectory(const String& path) = 0;
    virtual bool DeleteDirectory(const String& path) = 0;
    virtual bool SetWorkingDirectory(const String& path) = 0;
    // Ends with "/".
    virtual String GetWorkingDirectory() = 0;
    virtual UStringList FindFiles(const String& pattern) = 0;
};

}  // namespace ovk
