// Files on a host handle and movable memory blocks.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel.h"

namespace {

// Creates a unique file with mkstemp, which rewrites the XXXXXX in place, so the name must be a
// writable array; the destructor closes the descriptor and removes the file.
class TemporaryFile {
public:
    TemporaryFile() {
        char name[] = "/tmp/platform_kernel_XXXXXX";
        descriptor_ = mkstemp(name);
        path_ = name;
    }
    ~TemporaryFile() {
        ::close(descriptor_);
        ::unlink(path_.c_str());
    }
    // The POSIX descriptor itself serves as the HANDLE, so the file calls below work on
    // descriptors.
    HANDLE handle() const { return descriptor_; }

private:
    int descriptor_;
    std::string path_;
};

TEST(Files, WriteSeekReadAndSize) {
    TemporaryFile file;
    std::vector<unsigned char> bytes(100000);
    // Each byte is i * 7 cut to eight bits, so neighbouring bytes differ; i = 40 gives 280, stored
    // as 24.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    DWORD moved = 0;
    ASSERT_TRUE(WriteFile(file.handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &moved, nullptr));
    EXPECT_EQ(moved, bytes.size());
    EXPECT_EQ(GetFileSize(file.handle(), nullptr), bytes.size());

    EXPECT_EQ(SetFilePointer(file.handle(), 99990, nullptr, FILE_BEGIN), 99990u);
    std::vector<unsigned char> tail(32, 0xEE);
    // At the end of the file a read succeeds with fewer bytes.
    ASSERT_TRUE(ReadFile(file.handle(), tail.data(), 32, &moved, nullptr));
    EXPECT_EQ(moved, 10u);
    EXPECT_EQ(tail[0], bytes[99990]);
    // The byte after the ten read keeps its 0xEE fill, so nothing past the reported count was
    // written.
    EXPECT_EQ(tail[10], 0xEE);

    LONG high = 0;
    EXPECT_EQ(SetFilePointer(file.handle(), 5, &high, FILE_BEGIN), 5u);
    // Relative moves: 5 - 2 = 3 from the current position here, and 100000 - 1 = 99999 from the
    // end below.
    EXPECT_EQ(SetFilePointer(file.handle(), -2, nullptr, FILE_CURRENT), 3u);
    EXPECT_EQ(SetFilePointer(file.handle(), -1, nullptr, FILE_END), 99999u);
}

TEST(Files, BadHandlesFail) {
    // moved starts at 99 so the check below sees the failed read reset it to 0.
    DWORD moved = 99;
    char byte;
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &byte, 1, &moved, nullptr));
    EXPECT_EQ(moved, 0u);
    EXPECT_FALSE(WriteFile(987654, &byte, 1, &moved, nullptr));
    EXPECT_EQ(SetFilePointer(INVALID_HANDLE_VALUE, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
}

TEST(GlobalMemory, BlocksAreZeroedLockedAndFoundFromTheirAddress) {
    SIZE_T before = GlobalBlocksInUse();
    HGLOBAL block = GlobalAlloc(GHND, 4096);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 4096u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(bytes[i], 0);
    EXPECT_EQ(GlobalHandle(bytes), block);
    // Only the block's starting address maps back to its handle; an address one byte in does not.
    EXPECT_EQ(GlobalHandle(bytes + 1), nullptr);
    EXPECT_EQ(GlobalLock(block), bytes);
    // With two locks held, the first unlock reports the block still locked, the second releases
    // it, and a third finds nothing to release.
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalBlocksInUse(), before + 1);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalBlocksInUse(), before);
}

TEST(GlobalMemory, FreedOrForeignBlocksAreRefused) {
    // Even a zero-byte movable block gives a non-null address when locked.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(block, nullptr);
    void* address = GlobalLock(block);
    ASSERT_NE(address, nullptr);
    GlobalFree(block);
    // Once freed, its old address maps to no handle, just like a stack address or null.
    EXPECT_EQ(GlobalHandle(address), nullptr);
    int local = 0;
    EXPECT_EQ(GlobalHandle(&local), nullptr);
    EXPECT_EQ(GlobalHandle(nullptr), nullptr);
}

}  // namespace
