// The file system on the runtime library's and the system's file functions.
#pragma once

#include "ovk/Utils/UFileSystem.h"

namespace ovk {

class UFileSystemANSI final : public UFileSystem {
public:
    std::unique_ptr<UInputStream> CreateFileReader(const String& path) override;
    std::unique_ptr<UOutputStream> CreateFileWriter(const String& path, bool append) override;
    int64_t GetFileSize(const String& path) override;
    bool ExistsFile(const String& path) override;
    bool Delete(const String& path) override;
    bool Copy(const String& target, const String& source, bool append,
              UProgressReceiver* progress) override;
    bool Move(const String& target, const String& source, bool append,
              UProgressReceiver* progress) override;
    bool MakeDirectory(const String& path) override;
    // Refuses: directories are never removed through this library.
    bool DeleteDirectory(const String& path) override;
    bool SetWorkingDirectory(const String& path) override;
    String GetWorkingDirectory() override;
    // Shell wildcards, matches in sorted order.
    UStringList FindFiles(const String& pattern) override;

private:
    String workingDirectory_;
};

}  // namespace ovk
