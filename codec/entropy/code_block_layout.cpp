/*
 * Derives the striped geometry of a code-block's working arrays and sizes the caller's scratch for
 * it. It then splits that scratch into an 8-byte-aligned magnitude array followed by an aligned
 * flag array. placeCodeBlockScratch works from the byte count alone, and clearFlags expects at
 * least the layout's entries of flags.
 */
#include "entropy/code_block_layout.h"

#include <cstring>

namespace corvane {
namespace {

constexpr uint64_t kScratchAlignment = 8;
constexpr uint64_t kBytesPerEntry = sizeof(uint32_t) + sizeof(uint16_t);
// At most this many bytes lie between the magnitude array and the flag array.
constexpr uint64_t kFlagArrayAlignmentSlack = kScratchAlignment - sizeof(uint32_t);

uint64_t alignUp(uint64_t value) {
    return (value + kScratchAlignment - 1) & ~(kScratchAlignment - 1);
}

}  // namespace

StripeLayout makeStripeLayout(uint32_t width, uint32_t height) {
    StripeLayout layout;
    layout.width = width;
    layout.height = height;
    // Example: width 5, height 10 gives 3 stripes, stride 28 and 5 * 28 = 140 entries.
    layout.stripes = static_cast<uint32_t>((static_cast<uint64_t>(height) + 3) / 4);
    layout.stripeStride = static_cast<uint32_t>((static_cast<uint64_t>(width) + 2) * 4);
    layout.entries = (static_cast<uint64_t>(layout.stripes) + 2) * ((static_cast<uint64_t>(width) + 2) * 4);
    return layout;
}

uint64_t codeBlockScratchBytes(uint32_t width, uint32_t height) {
    uint64_t entries = makeStripeLayout(width, height).entries;
    // The 7 covers a misaligned start; for 140 entries this is 7 + 4 + 840 = 851 bytes.
    return kScratchAlignment - 1 + kFlagArrayAlignmentSlack + entries * kBytesPerEntry;
}

void placeCodeBlockScratch(CodeBlockScratch* scratch, void* memory, uint64_t bytes) {
    uintptr_t address = reinterpret_cast<uintptr_t>(memory);
    uint64_t slack = alignUp(address) - address;
    // A buffer no larger than the alignment slack yields zero entries.
    uint64_t usable = bytes > slack ? bytes - slack : 0;
    // The magnitudes come first; the flags start at the next aligned byte.
    uint64_t entries = usable > kFlagArrayAlignmentSlack ? (usable - kFlagArrayAlignmentSlack) / kBytesPerEntry : 0;
    uint8_t* start = static_cast<uint8_t*>(memory) + slack;
    scratch->magnitudes = reinterpret_cast<uint32_t*>(start);
    scratch->flags = reinterpret_cast<uint16_t*>(start + alignUp(entries * sizeof(uint32_t)));
    scratch->entries = entries;
}

void clearFlags(const StripeLayout& layout, uint16_t* flags) {
    std::memset(flags, 0, layout.entries * sizeof(uint16_t));
    uint32_t rowsInLastStripe = layout.height % 4;
    if (rowsInLastStripe == 0) return;
    // Stripe t sits at (t + 1) * stripeStride because of the top border, so this is the last real
    // stripe; with height 10, rows 2 and 3 of every column are marked, border columns included.
    uint16_t* lastStripe = flags + static_cast<uint64_t>(layout.stripes) * layout.stripeStride;
    for (uint32_t column = 0; column < layout.width + 2; ++column) {
        for (uint32_t row = rowsInLastStripe; row < 4; ++row) {
            lastStripe[column * 4 + row] = kFlagOutside;
        }
    }
}

}  // namespace corvane
