// The encoder's buffered output: which writes reach the output callback when,
// with what bytes, and what the caller's file looks like in the end.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "core/encoder/encoder_instance.h"
#include "core/encoder/output_stream.h"
#include "memory_stream.h"

using namespace corvane;
using namespace testsupport;

namespace {

// The output callback's view: every call, and the file the calls make.
struct RecordingOutput {
    struct Call {
        uint32_t offset;
        uint32_t count;
    };
    std::vector<Call> calls;
    std::vector<uint8_t> file;
    // When nonzero, the call is still recorded, but nothing is written and this value is returned.
    int32_t failWith = 0;

    static int32_t write(const void* bytes, uint32_t offset, uint32_t count, void* context) {
        auto* output = static_cast<RecordingOutput*>(context);
        output->calls.push_back({offset, count});
        if (output->failWith) return output->failWith;
        // The sum is computed in 64 bits so offset + count cannot wrap. Any gap left by resize
        // stays zero-filled.
        if (output->file.size() < uint64_t{offset} + count) output->file.resize(uint64_t{offset} + count);
        std::memcpy(output->file.data() + offset, bytes, count);
        return 0;
    }
};

class OutputStream : public ::testing::Test {
protected:
    void SetUp() override {
        memory_ = memoryCallbacksOrHeap(CountingMemory::allocate, &counting_, CountingMemory::release, &counting_);
        outputStreamInit(&stream_, &memory_);
        stream_.write = RecordingOutput::write;
        stream_.context = &output_;
        // A 16-byte capacity lets each test reach the buffer's edge with a handful of bytes.
        ASSERT_EQ(outputStreamSetCapacity(&stream_, 16), JP2_OK);
    }
    void TearDown() override {
        // Release returns 0 here, and afterwards no allocation may still be live.
        EXPECT_EQ(outputStreamRelease(&stream_), 0);
        EXPECT_TRUE(counting_.live.empty());
    }
    // Ascending values starting at first, so bytes(5, 5) is 5..9. Writes that follow on from each
    // other therefore reassemble into bytes(n, 0).
    std::vector<uint8_t> bytes(uint32_t count, uint8_t first) {
        std::vector<uint8_t> values(count);
        std::iota(values.begin(), values.end(), first);
        return values;
    }
    int32_t write(uint64_t offset, const std::vector<uint8_t>& values) {
        // The count is narrowed to uint32_t, which is the width the stream API takes.
        return outputStreamWrite(&stream_, offset, values.data(), static_cast<uint32_t>(values.size()));
    }

    CountingMemory counting_;
    MemoryCallbacks memory_;
    EncoderOutputStream stream_;
    RecordingOutput output_;
};

TEST_F(OutputStream, ContinuingWritesGatherInTheBuffer) {
    ASSERT_EQ(write(0, bytes(5, 0)), JP2_OK);
    ASSERT_EQ(outputStreamAppend(&stream_, bytes(5, 5).data(), 5), JP2_OK);
    // Ten contiguous bytes fit in the 16-byte buffer, so the callback is not called before the
    // flush.
    EXPECT_TRUE(output_.calls.empty());
    EXPECT_EQ(outputStreamLength(&stream_), 10u);
    ASSERT_EQ(outputStreamFlush(&stream_), JP2_OK);
    ASSERT_EQ(output_.calls.size(), 1u);
    EXPECT_EQ(output_.calls[0].offset, 0u);
    EXPECT_EQ(output_.calls[0].count, 10u);
    EXPECT_EQ(output_.file, bytes(10, 0));
    // A second flush with an empty buffer makes no call.
    ASSERT_EQ(outputStreamFlush(&stream_), JP2_OK);
    EXPECT_EQ(output_.calls.size(), 1u);
}

TEST_F(OutputStream, AJumpFlushesFirst) {
    ASSERT_EQ(write(0, bytes(4, 0)), JP2_OK);
    // Offset 100 does not follow the buffered end at 4, so the first 4 bytes go out before the new
    // ones are buffered. The length becomes the highest end: 100 + 4 = 104.
    ASSERT_EQ(write(100, bytes(4, 50)), JP2_OK);
    ASSERT_EQ(output_.calls.size(), 1u);
    EXPECT_EQ(output_.calls[0].offset, 0u);
    EXPECT_EQ(output_.calls[0].count, 4u);
    EXPECT_EQ(outputStreamLength(&stream_), 104u);
    ASSERT_EQ(outputStreamFlush(&stream_), JP2_OK);
    ASSERT_EQ(output_.calls.size(), 2u);
    EXPECT_EQ(output_.calls[1].offset, 100u);
    EXPECT_EQ(output_.calls[1].count, 4u);
}

// A length written last, back at the start, as the codestream box needs.
TEST_F(OutputStream, AnEarlierOffsetIsWrittenOver) {
    ASSERT_EQ(write(0, bytes(12, 0)), JP2_OK);
    // Bytes 2..3 lie inside the buffered range and are overwritten there. The length stays 12
    // because this write ends at 4.
    ASSERT_EQ(write(2, {0xAA, 0xBB}), JP2_OK);
    EXPECT_EQ(outputStreamLength(&stream_), 12u);
    ASSERT_EQ(outputStreamFlush(&stream_), JP2_OK);
    std::vector<uint8_t> expected = bytes(12, 0);
    expected[2] = 0xAA;
    expected[3] = 0xBB;
    EXPECT_EQ(output_.file, expected);
}

TEST_F(OutputStream, AFullBufferGoesOutAtOnce) {
    ASSERT_EQ(write(0, bytes(10, 0)), JP2_OK);
    // 10 + 6 = 16 bytes reach the capacity, so they leave as a single call of 16.
    ASSERT_EQ(write(10, bytes(6, 10)), JP2_OK);
    ASSERT_EQ(output_.calls.size(), 1u);
    EXPECT_EQ(output_.calls[0].count, 16u);
    ASSERT_EQ(write(16, bytes(20, 16)), JP2_OK);  // straight through: the buffer was empty
    ASSERT_EQ(output_.calls.size(), 2u);
    EXPECT_EQ(output_.calls[1].offset, 16u);
    EXPECT_EQ(output_.calls[1].count, 20u);
    ASSERT_EQ(write(36, bytes(3, 36)), JP2_OK);
    ASSERT_EQ(write(39, bytes(30, 39)), JP2_OK);  // fills the buffer, then continues in it
    ASSERT_EQ(outputStreamFlush(&stream_), JP2_OK);
    EXPECT_EQ(output_.file, bytes(69, 0));
    // No call carries more than the 20 bytes of the one straight-through write.
    for (const auto& call : output_.calls) EXPECT_LE(call.count, 20u);
}

TEST_F(OutputStream, AFailingCallbackValueIsReturnedUnchanged) {
    output_.failWith = -4242;
    ASSERT_EQ(write(0, bytes(4, 0)), JP2_OK);
    // The jump forces a flush, and the callback's value is passed back without being mapped to an
    // error code.
    EXPECT_EQ(write(50, bytes(4, 0)), -4242);
    EXPECT_EQ(outputStreamFlush(&stream_), -4242);
    EXPECT_EQ(write(100, bytes(16, 0)), -4242);
}

TEST_F(OutputStream, NoCallback) {
    stream_.write = nullptr;
    ASSERT_EQ(write(0, bytes(4, 0)), JP2_OK);
    // Buffering needs no callback. The error appears only when bytes must leave the buffer.
    EXPECT_EQ(outputStreamFlush(&stream_), JP2_ERROR_NO_WRITE_CALLBACK);
    EXPECT_EQ(write(8, bytes(4, 0)), JP2_ERROR_NO_WRITE_CALLBACK);
}

TEST_F(OutputStream, ANewCapacityFlushesTheOldBuffer) {
    ASSERT_EQ(write(0, bytes(4, 0)), JP2_OK);
    // Changing the capacity first sends out the 4 buffered bytes as call 1. Afterwards 3 + 1 bytes
    // fill the new 4-byte buffer and go out as call 2.
    ASSERT_EQ(outputStreamSetCapacity(&stream_, 4), JP2_OK);
    ASSERT_EQ(output_.calls.size(), 1u);
    ASSERT_EQ(write(4, bytes(3, 4)), JP2_OK);
    ASSERT_EQ(write(7, bytes(1, 7)), JP2_OK);
    EXPECT_EQ(output_.calls.size(), 2u);
    EXPECT_EQ(output_.file, bytes(8, 0));
}

TEST_F(OutputStream, NothingBeyondWhatTheCallbackCanAddress) {
    // Callback offsets are 32-bit, so 2^32 is the first byte that cannot be addressed. A write
    // ending exactly there is accepted; one ending at 2^32 + 1 is not.
    const uint64_t end = uint64_t{UINT32_MAX} + 1;
    EXPECT_EQ(write(end - 2, bytes(2, 0)), JP2_OK);
    EXPECT_EQ(write(end - 1, bytes(2, 0)), JP2_ERROR_BUFFER_FULL);
    EXPECT_EQ(write(end + 5, bytes(1, 0)), JP2_ERROR_BUFFER_FULL);
}

TEST_F(OutputStream, ABufferTooLargeForTheAllocationCallback) {
    // Setting the capacity allocates nothing. The first write then refuses the size without ever
    // calling the allocation callback.
    ASSERT_EQ(outputStreamSetCapacity(&stream_, uint64_t{UINT32_MAX}), JP2_OK);
    EXPECT_EQ(write(0, bytes(1, 0)), JP2_ERROR_OUT_OF_MEMORY);
    EXPECT_EQ(counting_.allocations, 0u);
}

// Through the interface: End hands over what is still buffered, or says why not,
// and releases everything either way.
struct EndCase {
    const char* name;
    bool withCallback;
    int32_t callbackResult;
    int32_t expected;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const EndCase& item, std::ostream* out) {
    *out << item.name;
}

class EncoderEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(EncoderEnd, FlushesThenReleases) {
    const EndCase& item = GetParam();
    CountingMemory memory;
    RecordingOutput output;
    output.failWith = item.callbackResult;
    JP2_Compress_Handle handle = nullptr;
    ASSERT_EQ(JP2_Compress_Start(&handle, CountingMemory::allocate, &memory, CountingMemory::release, &memory, 1),
              JP2_OK);
    if (item.withCallback) {
        ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_OutputCallback,
                                       reinterpret_cast<intptr_t>(&RecordingOutput::write), -1, -1),
                  JP2_OK);
        ASSERT_EQ(JP2_Compress_SetProp(handle, JP2_Prop_OutputContext, reinterpret_cast<intptr_t>(&output), -1, -1),
                  JP2_OK);
    }
    const uint8_t pending[3] = {1, 2, 3};
    // Three bytes are left buffered at offset 7, so End has something to hand over.
    ASSERT_EQ(outputStreamWrite(handle->output, 7, pending, 3), JP2_OK);
    // End returns the flush result, and the memory check below shows it releases everything in
    // every case.
    EXPECT_EQ(JP2_Compress_End(handle), item.expected);
    EXPECT_TRUE(memory.live.empty());
    if (item.withCallback) {
        // Even when the callback fails, it was called exactly once with the pending bytes.
        ASSERT_EQ(output.calls.size(), 1u);
        EXPECT_EQ(output.calls[0].offset, 7u);
        EXPECT_EQ(output.calls[0].count, 3u);
    }
}

const EndCase kEndCases[] = {
    {"Flushed", true, 0, JP2_OK},
    {"CallbackFails", true, -31337, -31337},
    {"NoCallback", false, 0, JP2_ERROR_NO_WRITE_CALLBACK},
};

INSTANTIATE_TEST_SUITE_P(Table, EncoderEnd, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

}  // namespace
