/*
 * Implements the library's file system on stdio and POSIX calls. Each public method runs its body
 * through RunAs, which appends the method's name to any ErrorDescription passing through or turns
 * another exception into one. Opening failures come back as null streams, 0 or false rather than
 * as exceptions. Copy and Move are built on the reader and writer factories and on Delete. The
 * working directory is cached with a trailing slash.
 */
#include "ovk/InterfaceImplementationsANSI/UFileSystemANSI.h"

#include <cstdio>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ovk/InterfaceImplementationsANSI/UFileInputStream.h"
#include "ovk/InterfaceImplementationsANSI/UFileOutputStream.h"
#include "ovk/Utils/ErrorDescription.h"

namespace ovk {

namespace {

const char kFile[] = ".\\InterfaceImplementationsANSI\\UFileSystemANSI";
// The size of the stack buffer used by Copy.
constexpr int64_t kCopyBlock = 1024;
constexpr size_t kPathCapacity = 4096;

}  // namespace

std::unique_ptr<UInputStream> UFileSystemANSI::CreateFileReader(const String& path) {
    return RunAs("UFileSystemANSI::CreateFileReader", kFile, __LINE__, [&] {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::unique_ptr<UInputStream> reader;
        if (file != nullptr) {
            reader.reset(new UFileInputStream(file, path));
        }
        return reader;
    });
}

std::unique_ptr<UOutputStream> UFileSystemANSI::CreateFileWriter(const String& path, bool append) {
    return RunAs("UFileSystemANSI::CreateFileWriter", kFile, __LINE__, [&] {
        // Without append, an existing target is truncated to zero length.
        std::FILE* file = std::fopen(path.c_str(), append ? "ab" : "wb");
        std::unique_ptr<UOutputStream> writer;
        if (file != nullptr) {
            writer.reset(new UFileOutputStream(file, path));
        }
        return writer;
    });
}

int64_t UFileSystemANSI::GetFileSize(const String& path) {
    return RunAs("UFileSystemANSI::GetFileSize", kFile, __LINE__, [&] {
        // A file that cannot be opened reports size 0, the same as an empty file.
        std::FILE* file = std::fopen(path.c_str(), "r");
        if (file == nullptr) {
            return int64_t{0};
        }
        int64_t size = 0;
        if (fseeko(file, 0, SEEK_END) == 0) {
            const off_t end = ftello(file);
            size = end > 0 ? static_cast<int64_t>(end) : 0;
        }
        std::fclose(file);
        return size;
    });
}

bool UFileSystemANSI::ExistsFile(const String& path) {
    return RunAs("UFileSystemANSI::ExistsFile", kFile, __LINE__, [&] {
        // Exists here means openable for reading, so an unreadable existing file reports false.
        std::FILE* file = std::fopen(path.c_str(), "r");
        if (file == nullptr) {
            return false;
        }
        std::fclose(file);
        return true;
    });
}

bool UFileSystemANSI::Delete(const String& path) {
    return RunAs("UFileSystemANSI::Delete", kFile, __LINE__,
                 [&] { return unlink(path.c_str()) == 0; });
}

bool UFileSystemANSI::Copy(const String& target, const String& source, bool append,
                           UProgressReceiver* progress) {
    return RunAs("UFileSystemANSI::Copy", kFile, __LINE__, [&] {
        const std::unique_ptr<UInputStream> reader = CreateFileReader(source);
        if (!reader) {
            return false;
        }
        const std::unique_ptr<UOutputStream> writer = CreateFileWriter(target, append);
        if (!writer) {
            return false;
        }
        // An empty source skips the loop. Progress then only ever reports 0, and the result
        // depends on closing the target.
        const int64_t total = reader->GetSize();
        if (progress != nullptr) {
            progress->Progress(0.0f);
        }
        unsigned char block[kCopyBlock];
        int64_t copied = 0;
        while (copied < total) {
            const int64_t wanted = total - copied < kCopyBlock ? total - copied : kCopyBlock;
            // Short reads are allowed: copied advances by what was actually read. A read of
            // nothing before total is reached aborts the copy.
            const int64_t read = reader->Read(block, wanted);
            if (read <= 0 || writer->Write(block, read) != read) {
                // Early returns leave whatever was already written. Both streams close when their
                // unique_ptrs are destroyed.
                return false;
            }
            copied += read;
            if (progress != nullptr) {
                progress->Progress(static_cast<float>(copied) / static_cast<float>(total));
            }
        }
        return writer->Close();
    });
}

bool UFileSystemANSI::Move(const String& target, const String& source, bool append,
                           UProgressReceiver* progress) {
    return RunAs("UFileSystemANSI::Move", kFile, __LINE__,
                 [&] { return Copy(target, source, append, progress) && Delete(source); });
}

bool UFileSystemANSI::MakeDirectory(const String& path) {
    // The requested mode 0777 is reduced by the process umask.
    return RunAs("UFileSystemANSI::MakeDirectory", kFile, __LINE__,
                 [&] { return mkdir(path.c_str(), 0777) == 0; });
}

bool UFileSystemANSI::DeleteDirectory(const String&) { return false; }

bool UFileSystemANSI::SetWorkingDirectory(const String& path) {
    return RunAs("UFileSystemANSI::SetWorkingDirectory", kFile, __LINE__, [&] {
        if (chdir(path.c_str()) != 0) {
            return false;
        }
        // Cached only after chdir succeeds, with a slash appended so callers can concatenate a
        // file name.
        workingDirectory_ = path;
        workingDirectory_.Append("/");
        return true;
    });
}

String UFileSystemANSI::GetWorkingDirectory() {
    // Filled lazily from getcwd on first use, or set earlier by SetWorkingDirectory.
    if (workingDirectory_.Length() == 0) {
        char current[kPathCapacity];
        if (getcwd(current, sizeof current) == nullptr) {
            throw ErrorDescription(ErrorDescription::UNKNOWN, "current path longer than 4096 bytes",
                                   "UFileSystemANSI::GetWorkingDirectory", kFile, 529);
        }
        RunAs("UFileSystemANSI::GetWorkingDirectory", kFile, __LINE__, [&] {
            workingDirectory_ = current;
            workingDirectory_.Append("/");
        });
    }
    return workingDirectory_;
}

UStringList UFileSystemANSI::FindFiles(const String& pattern) {
    return RunAs("UFileSystemANSI::FindFiles", kFile, __LINE__, [&] {
        UStringList found;
        glob_t matches;
        // Any nonzero result, including no match at all, yields an empty list.
        if (glob(pattern.c_str(), 0, nullptr, &matches) == 0) {
            try {
                for (size_t i = 0; i < matches.gl_pathc; ++i) {
                    found.Add(matches.gl_pathv[i]);
                }
            } catch (...) {
                // The glob buffer is freed on both paths, including when adding a match throws.
                globfree(&matches);
                throw;
            }
            globfree(&matches);
        }
        return found;
    });
}

}  // namespace ovk
