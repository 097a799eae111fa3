/*
 * Implements block reservation and the final flush. BeginBlock grows the array to hold a block's
 * whole bytes plus room for the eight-byte stores. Finish appends the bits left pending.
 */
#include "ResourceLoader/Image/DeflateBitWriter.h"

#include <limits>

#include "ovk/Utils/ErrorDescription.h"

namespace ovk {
namespace deflate {

namespace {

// Room past the last byte for the eight-byte stores.
constexpr int64_t kStoreSlack = 8;

}  // namespace

void DeflateBitWriter::BeginBlock(uint64_t bitCount) {
    // Pending bits count toward the block: 5 pending plus 20 new bits make 3 whole bytes, and the
    // 1 bit left over stays pending.
    const uint64_t wholeBytes = (pendingCount_ + bitCount) / 8;
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    const int64_t used = destination_.Num();
    // Checked so that needed below stays within int32 range.
    if (wholeBytes > static_cast<uint64_t>(kLargest - used - kStoreSlack - 1)) {
        throw ErrorDescription(ErrorDescription::BAD_ALLOC, "deflate output too large",
                               "DeflateBitWriter::BeginBlock", ".\\Image\\DeflateBitWriter",
                               __LINE__);
    }
    const int64_t needed = used + static_cast<int64_t>(wholeBytes) + kStoreSlack + 1;
    if (needed > destination_.Max()) {
        // Doubling keeps the copies of a many-block output linear in its size.
        const int64_t doubled = int64_t{destination_.Max()} * 2;
        // With capacity 1000 and 1500 needed, the array grows to 2000; needed itself is used when
        // doubling falls short.
        const int64_t capacity = doubled > needed ? (doubled < kLargest ? doubled : kLargest) : needed;
        destination_.Reserve(static_cast<int32_t>(capacity));
    }
    // The cursor points at the first new byte, and Put's eight-byte stores past the block end land
    // in the reserved slack.
    const int32_t first = destination_.Add(static_cast<int32_t>(wholeBytes));
    cursor_ = destination_.Data() + first;
}

void DeflateBitWriter::Finish() {
    if (pendingCount_ != 0) {
        destination_.AddItem(static_cast<uint8_t>(pending_));
        pending_ = 0;
        pendingCount_ = 0;
    }
}

}  // namespace deflate
}  // namespace ovk
