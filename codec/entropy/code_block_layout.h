// What code-block decoding and encoding share: the style flags, the stripe
// layout of the working arrays, the flag word and the caller's scratch.
#pragma once

#include <cstdint>

namespace corvane {

// Segment lengths a code-block's pass area holds.
constexpr uint32_t kCodeBlockSegmentCapacity = 60;

// The code-block style of a tile-component, one flag per byte, in the order
// of the style bits of the codestream (bit 0 bypass ... bit 5 segmentation).
struct CodeBlockStyle {
    uint8_t bypass;
    uint8_t reset;
    uint8_t terminateEachPass;
    uint8_t verticallyCausal;
    uint8_t predictableTermination;
    uint8_t segmentationSymbols;
};

// The three passes of a bit-plane, in coding order; the first plane has only
// its cleanup pass.
enum PassKind : uint32_t {
    kSignificancePass = 0,
    kRefinementPass = 1,
    kCleanupPass = 2,
};

// Flag word of one sample. The low byte says which of the eight neighbours are
// significant and is the index into a zero-coding table; bits 11..14 are the
// index into the sign table.
enum : uint16_t {
    kFlagNorthWest = 1u << 0,
    kFlagNorth = 1u << 1,
    kFlagNorthEast = 1u << 2,
    kFlagWest = 1u << 3,
    kFlagEast = 1u << 4,
    kFlagSouthWest = 1u << 5,
    kFlagSouth = 1u << 6,
    kFlagSouthEast = 1u << 7,
    kFlagVisited = 1u << 8,       // coded in a significance propagation pass; never cleared
    kFlagSignificant = 1u << 9,
    kFlagOutside = 1u << 10,      // a row of the last stripe at or past the block's height
    kFlagVerticalPositive = 1u << 11,
    kFlagVerticalNegative = 1u << 12,
    kFlagHorizontalPositive = 1u << 13,
    kFlagHorizontalNegative = 1u << 14,
};
constexpr uint16_t kFlagNeighbours = 0xFF;
constexpr unsigned kFlagSignIndexShift = 11;

constexpr uint32_t kSignBit = 0x80000000u;
constexpr uint32_t kMagnitudeMask = 0x7FFFFFFFu;

// Both working arrays hold stripes of four rows, with a border stripe above
// and below and a border column left and right; entry (stripe t, column c,
// row r) is at (t * (width + 2) + c) * 4 + r, so the four rows of a column
// are adjacent and one 64-bit load reads a column's flags.
struct StripeLayout {
    uint32_t width;
    uint32_t height;
    uint32_t stripes;        // (height + 3) / 4, borders not counted
    uint32_t stripeStride;   // entries from one stripe to the next: (width + 2) * 4
    uint64_t entries;        // (stripes + 2) * stripeStride
};

StripeLayout makeStripeLayout(uint32_t width, uint32_t height);

inline uint64_t stripeEntry(const StripeLayout& layout, uint32_t x, uint32_t y) {
    return (static_cast<uint64_t>(1 + y / 4) * (layout.width + 2) + 1 + x) * 4 + y % 4;
}

// Working memory of one code-block coding, supplied by the caller: a magnitude
// word and a flag word per stripe-layout entry.
struct CodeBlockScratch {
    uint32_t* magnitudes;
    uint16_t* flags;
    uint64_t entries;  // capacity of each array
};

// Bytes of scratch memory a block of this size needs (alignment slack included).
uint64_t codeBlockScratchBytes(uint32_t width, uint32_t height);

// Lays both arrays out in `memory`; the capacity follows from `bytes`.
void placeCodeBlockScratch(CodeBlockScratch* scratch, void* memory, uint64_t bytes);

// Words of the bordered, column-major block that decoding fills and encoding
// reads: (width + 2) columns of (height + 2) words.
inline uint64_t codeBlockWords(uint32_t width, uint32_t height) {
    return (static_cast<uint64_t>(width) + 2) * (static_cast<uint64_t>(height) + 2);
}

// Zeroes the flags and marks the rows past the block's height as outside.
void clearFlags(const StripeLayout& layout, uint16_t* flags);

}  // namespace corvane
