// Appends a deflate bit stream to a byte array, least significant bit first.
// Each block announces its exact size first, so the writer makes room once per
// block and then stores eight bytes at a time without checks.
#pragma once

#include <cassert>
#include <cstdint>

#include "ResourceLoader/Image/ByteOrder.h"
#include "ovk/Utils/UArray.h"

namespace ovk {
namespace deflate {

class DeflateBitWriter {
public:
    explicit DeflateBitWriter(UArray<uint8_t>& destination) : destination_(destination) {}

    // Makes room for the next `bitCount` bits.
    void BeginBlock(uint64_t bitCount);
    // Checks that the block had exactly the announced size.
    void EndBlock() const { assert(cursor_ == destination_.Data() + destination_.Num()); }
    // Writes the last, partial byte.
    void Finish();

    // `count` <= 48, and the pending bits are flushed after each call.
    void Put(uint64_t bits, int count) {
        pending_ |= bits << pendingCount_;
        pendingCount_ += count;
        StoreLittleEndian64(cursor_, pending_);
        const int whole = pendingCount_ >> 3;
        cursor_ += whole;
        pending_ >>= whole * 8;
        pendingCount_ &= 7;
    }

private:
    UArray<uint8_t>& destination_;
    uint8_t* cursor_ = nullptr;
    uint64_t pending_ = 0;
    int pendingCount_ = 0;
};

}  // namespace deflate
}  // namespace ovk
