// The host's descriptor services as a plug-in uses them: keys written with
// their types come back in order, and a value read as the wrong type is refused.
#include <gtest/gtest.h>

#include "descriptors.h"
#include "host_blocks.h"
#include "hostapi/four_char_code.h"
#include "hostapi/results.h"

namespace {

using namespace plughost;
using hostapi::fourCharCode;

// Three keys are written with three different types. The reader must return them in the order they
// were put, each readable only through the getter of its type.
TEST(Descriptors, WrittenKeysReadBackInOrderWithTheirTypes) {
    WriteDescriptorProcs* write = writeDescriptorProcs();
    PIWriteDescriptor writer = write->openWriteDescriptorProc();
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(write->putEnumeratedProc(writer, fourCharCode("jkmO"), fourCharCode("jtmO"), fourCharCode("jelY")), noErr);
    EXPECT_EQ(write->putIntegerProc(writer, fourCharCode("jkqU"), 80), noErr);
    EXPECT_EQ(write->putBooleanProc(writer, fourCharCode("flag"), 1), noErr);
    HostHandle descriptor = nullptr;
    // Closing the writer hands over the finished descriptor as a handle. The caller owns that
    // handle and disposes of it at the end.
    ASSERT_EQ(write->closeWriteDescriptorProc(writer, &descriptor), noErr);
    ASSERT_NE(descriptor, nullptr);
    // A closed writer is gone.
    EXPECT_EQ(write->putIntegerProc(writer, fourCharCode("late"), 1), paramErr);

    ReadDescriptorProcs* read = readDescriptorProcs();
    PIReadDescriptor reader = read->openReadDescriptorProc(descriptor, nullptr);
    ASSERT_NE(reader, nullptr);
    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;
    int32_t flags = -1;
    int32_t integer = 0;
    DescriptorEnumID value = 0;
    uint8_t boolean = 0;

    // getKeyProc moves to the next key and reports its key, type and flags.
    ASSERT_TRUE(read->getKeyProc(reader, &key, &type, &flags));
    EXPECT_EQ(key, fourCharCode("jkmO"));
    EXPECT_EQ(type, fourCharCode("jtmO"));
    EXPECT_EQ(flags, 0);
    // A getter of the wrong type fails without using up the value. That is why the enumerated read
    // that follows still succeeds.
    EXPECT_EQ(read->getIntegerProc(reader, &integer), paramErr);
    EXPECT_EQ(read->getEnumeratedProc(reader, &value), noErr);
    EXPECT_EQ(value, fourCharCode("jelY"));

    ASSERT_TRUE(read->getKeyProc(reader, &key, &type, &flags));
    EXPECT_EQ(type, static_cast<DescriptorTypeID>(typeInteger));
    EXPECT_EQ(read->getEnumeratedProc(reader, &value), paramErr);
    EXPECT_EQ(read->getIntegerProc(reader, &integer), noErr);
    EXPECT_EQ(integer, 80);

    ASSERT_TRUE(read->getKeyProc(reader, &key, &type, &flags));
    EXPECT_EQ(read->getBooleanProc(reader, &boolean), noErr);
    EXPECT_EQ(boolean, 1);
    // After the last key, getKeyProc returns false.
    EXPECT_FALSE(read->getKeyProc(reader, &key, &type, &flags));
    EXPECT_EQ(read->closeReadDescriptorProc(reader), noErr);
    // A reader that is already closed is refused like the writer above.
    EXPECT_EQ(read->closeReadDescriptorProc(reader), paramErr);
    disposeHandle(descriptor);
}

TEST(Descriptors, NothingIsReadBeforeTheFirstKeyOrFromAStaleHandle) {
    // An empty descriptor yields a reader with no keys.
    HostHandle empty = descriptorHandle({});
    ReadDescriptorProcs* read = readDescriptorProcs();
    PIReadDescriptor reader = read->openReadDescriptorProc(empty, nullptr);
    int32_t integer = 0;
    // Reading a value before any getKeyProc call is refused even though the reader is open.
    EXPECT_EQ(read->getIntegerProc(reader, &integer), paramErr);
    // Null output pointers are accepted when there is no key to report.
    EXPECT_FALSE(read->getKeyProc(reader, nullptr, nullptr, nullptr));
    read->closeReadDescriptorProc(reader);
    disposeHandle(empty);
    // Once its handle is disposed, the descriptor can no longer be opened.
    EXPECT_EQ(read->openReadDescriptorProc(empty, nullptr), nullptr);
}

}  // namespace
