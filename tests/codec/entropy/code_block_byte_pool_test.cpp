/*
 * Tests the pool that copies code-block bytes into chunks taken from an allocation callback:
 * stores fill the current chunk or open a new one, a zero-length store keeps nothing and yields
 * null, and releasing the pool hands every chunk back and reports the release callback's status. A
 * counting allocator records each granted size and can refuse requests or fail releases.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "entropy/code_block_byte_pool.h"

namespace corvane {
namespace {

// An allocator that records what was asked of it and can be told to refuse.
struct CountingAllocator {
    // Sizes of granted allocations only; refused requests are not recorded.
    std::vector<uint32_t> requests;
    // Post-decrement means a value of 1 grants exactly one allocation and refuses the next.
    int allocationsLeft = 1000;
    int releases = 0;
    // Status every release returns, so a failed release can be simulated.
    int32_t releaseResult = 0;
};

void* allocate(uint32_t size, void* context) {
    auto* allocator = static_cast<CountingAllocator*>(context);
    if (allocator->allocationsLeft-- <= 0) return nullptr;
    allocator->requests.push_back(size);
    return std::malloc(size);
}

int32_t release(void* pointer, void* context) {
    auto* allocator = static_cast<CountingAllocator*>(context);
    std::free(pointer);
    ++allocator->releases;
    return allocator->releaseResult;
}

TEST(CodeBlockBytePool, ChunksGrowByTheRuleAndKeepEveryBlocksBytes) {
    CountingAllocator allocator;
    CodeBlockBytePool pool;
    initCodeBlockBytePool(&pool, allocate, &allocator, release, &allocator);
    struct Case {
        uint32_t length;
        size_t chunksAfter;
    };
    // 100 opens a chunk of 1000; 900 fills it; 1 opens one of the previous
    // 1000; 5000 opens one of 50000; 0 stores nothing.
    const Case cases[] = {{100, 1}, {900, 1}, {1, 2}, {5000, 3}, {0, 3}};
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<const uint8_t*> stored;
    uint8_t fill = 1;
    for (const Case& c : cases) {
        blocks.emplace_back(c.length, fill++);
        // A non-null sentinel, so a zero-length store is seen to set the result to null.
        const uint8_t* copy = reinterpret_cast<const uint8_t*>(1);
        ASSERT_EQ(0, storeCodeBlockBytes(&pool, blocks.back().data(), c.length, &copy));
        EXPECT_EQ(c.chunksAfter, allocator.requests.size()) << "length " << c.length;
        EXPECT_EQ(c.length == 0, copy == nullptr);
        stored.push_back(copy);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].empty()) continue;
        EXPECT_EQ(0, std::memcmp(stored[i], blocks[i].data(), blocks[i].size())) << i;
    }
    ASSERT_EQ(3u, allocator.requests.size());
    // Whatever the first request adds beyond its 1000 payload bytes is taken as the per-chunk
    // overhead, and later chunks must add the same.
    const uint32_t header = allocator.requests[0] - 1000;
    EXPECT_EQ(1000u + header, allocator.requests[1]);
    EXPECT_EQ(50000u + header, allocator.requests[2]);
    EXPECT_EQ(0, releaseCodeBlockBytePool(&pool));
    // Three chunks were granted, so three releases.
    EXPECT_EQ(3, allocator.releases);
}

TEST(CodeBlockBytePool, ReportsARefusedChunkAndAFailedRelease) {
    CountingAllocator allocator;
    allocator.allocationsLeft = 1;
    CodeBlockBytePool pool;
    initCodeBlockBytePool(&pool, allocate, &allocator, release, &allocator);
    const std::vector<uint8_t> bytes(64, 7);
    const uint8_t* stored = nullptr;
    ASSERT_EQ(0, storeCodeBlockBytes(&pool, bytes.data(), 64, &stored));
    // 1000 bytes do not fit beside the 64 already stored, a new chunk is refused, and the store
    // fails with the result pointer set to null.
    EXPECT_EQ(-1, storeCodeBlockBytes(&pool, bytes.data(), 1000, &stored));
    EXPECT_EQ(nullptr, stored);
    allocator.releaseResult = -77;
    // The release callback's failure is passed through, after the only chunk was released.
    EXPECT_EQ(-77, releaseCodeBlockBytePool(&pool));
    EXPECT_EQ(1, allocator.releases);
}

TEST(CodeBlockBytePool, RefusesAChunkBeyondTheAllocatorsSizeRange) {
    CountingAllocator allocator;
    CodeBlockBytePool pool;
    initCodeBlockBytePool(&pool, allocate, &allocator, release, &allocator);
    static const uint8_t byte = 0;
    const uint8_t* stored = nullptr;
    // Ten times this length does not fit the callback's 32-bit size; the
    // length itself is never read because no chunk is opened.
    EXPECT_EQ(-1, storeCodeBlockBytes(&pool, &byte, 0x20000000u, &stored));
    // No request at all reaches the allocator.
    EXPECT_TRUE(allocator.requests.empty());
    EXPECT_EQ(0, releaseCodeBlockBytePool(&pool));
}

}  // namespace
}  // namespace corvane
