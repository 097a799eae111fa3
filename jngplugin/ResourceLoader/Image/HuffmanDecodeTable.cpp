/*
 * Builds the lookup tables the decompressor reads Huffman codes with, and holds the per-symbol
 * entry templates of the three alphabets, made at compile time. BuildDecodeTable checks the
 * lengths against Kraft's inequality and lists the used symbols in canonical order with their
 * bit-reversed codes. It then fills the primary table by repeating each short code's entry over
 * every slot it matches. Longer codes sharing a primary prefix get one subtable, linked from that
 * prefix's slot, and each stored entry is its template with the bits to consume ORed in.
 */
#include "ResourceLoader/Image/HuffmanDecodeTable.h"

#include "ResourceLoader/Image/DeflateFormat.h"

namespace ovk {
namespace deflate {

namespace {

// Wraps the array so that a constexpr function can return it by value.
template <int N>
struct Entries {
    uint32_t entry[N];
};

constexpr Entries<kLiteralLengthSymbols> MakeLiteralLengthEntries() {
    Entries<kLiteralLengthSymbols> result{};
    for (int symbol = 0; symbol < kLiteralLengthSymbols; ++symbol) {
        if (symbol < kEndOfBlock) {
            result.entry[symbol] = uint32_t(symbol) << 16 | kEntryLiteral;
        } else if (symbol == kEndOfBlock) {
            result.entry[symbol] = kEntryEndOfBlock;
        } else if (symbol < kFirstLengthSymbol + kLengthCodes) {
            const int code = symbol - kFirstLengthSymbol;
            // Length symbols carry no flag: the base length as value and the extra-bit count in
            // bits 4-7; symbol 265 (code 8) gets 11 << 16 | 1 << 4.
            result.entry[symbol] = uint32_t(kLengthBase[code]) << 16 | uint32_t(kLengthExtraBits[code]) << 4;
        } else {
            // Symbols 286 and 287 get lengths in the fixed code but never stand for a value.
            result.entry[symbol] = kEntryInvalid;
        }
    }
    return result;
}

constexpr Entries<kDistanceSymbols> MakeDistanceEntries() {
    Entries<kDistanceSymbols> result{};
    for (int code = 0; code < kDistanceSymbols; ++code) {
        result.entry[code] = code < kDistanceCodes ? uint32_t(kDistanceBase[code]) << 16 |
                                                         uint32_t(kDistanceExtraBits[code]) << 4
                                                   : kEntryInvalid;
    }
    return result;
}

constexpr Entries<kCodeLengthSymbols> MakeCodeLengthEntries() {
    Entries<kCodeLengthSymbols> result{};
    for (int symbol = 0; symbol < kCodeLengthSymbols; ++symbol) {
        result.entry[symbol] = uint32_t(symbol) << 16;
    }
    return result;
}

constexpr Entries<kLiteralLengthSymbols> kLiteralLength = MakeLiteralLengthEntries();
constexpr Entries<kDistanceSymbols> kDistance = MakeDistanceEntries();
constexpr Entries<kCodeLengthSymbols> kCodeLength = MakeCodeLengthEntries();

}  // namespace

const uint32_t* LiteralLengthEntries() { return kLiteralLength.entry; }
const uint32_t* DistanceEntries() { return kDistance.entry; }
const uint32_t* CodeLengthEntries() { return kCodeLength.entry; }

bool BuildDecodeTable(const uint8_t* lengths, int symbolCount, const uint32_t* symbolEntries,
                      int primaryBits, CodeCompleteness completeness, uint32_t* table) {
    int lengthCount[kMaxCodeLength + 1] = {};
    for (int symbol = 0; symbol < symbolCount; ++symbol) {
        ++lengthCount[lengths[symbol]];
    }
    // Kraft's inequality, counted in codes of each length still free.
    int32_t unused = 1;
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        // Lengths {1, 2, 2} leave 0 unused (complete); {1, 1, 1} drive it to -1 (over-subscribed);
        // a lone length-1 code leaves codes free at every length (incomplete).
        unused = unused * 2 - lengthCount[length];
        if (unused < 0) {
            return false;
        }
    }
    if (unused != 0 && completeness == CodeCompleteness::kMustBeComplete) {
        return false;
    }

    // Symbols in canonical order (by length, then by value) with their codes,
    // bit-reversed as they arrive in the stream.
    int offset[kMaxCodeLength + 2] = {};
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        offset[length + 1] = offset[length] + lengthCount[length];
    }
    uint16_t sorted[kLiteralLengthSymbols];
    for (int symbol = 0; symbol < symbolCount; ++symbol) {
        if (lengths[symbol] != 0) {
            sorted[offset[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
        }
    }
    // The fill loop moved each offset to the end of its group, so this is the number of used
    // symbols.
    const int codeCount = offset[kMaxCodeLength];
    uint16_t reversed[kLiteralLengthSymbols];
    uint32_t code = 0;
    int previousLength = 0;
    for (int i = 0; i < codeCount; ++i) {
        const int length = lengths[sorted[i]];
        // At the same length the next code is one more; at a longer length it shifts left by the
        // difference. Lengths {2, 1, 3, 3} for A-D give B 0, A 10, C 110, D 111.
        code <<= length - previousLength;
        previousLength = length;
        reversed[i] = static_cast<uint16_t>(ReverseBits(code++, length));
    }

    const uint32_t primarySize = 1u << primaryBits;
    const uint32_t primaryMask = primarySize - 1;
    for (uint32_t slot = 0; slot < primarySize; ++slot) {
        table[slot] = kEntryInvalid;
    }
    uint32_t nextSubtable = primarySize;
    uint32_t subtableStart = 0;
    int subtableBits = 0;
    for (int i = 0; i < codeCount; ++i) {
        const int symbol = sorted[i];
        const int length = lengths[symbol];
        if (length <= primaryBits) {
            const uint32_t entry = symbolEntries[symbol] | uint32_t(length);
            // A short code matches every slot whose low `length` bits equal it: with 7 primary
            // bits a 5-bit code fills 4 slots, 32 apart.
            for (uint32_t slot = reversed[i]; slot < primarySize; slot += 1u << length) {
                table[slot] = entry;
            }
            continue;
        }
        // The first primaryBits stream bits of a long code pick the primary slot that links to its
        // subtable.
        const uint32_t prefix = reversed[i] & primaryMask;
        if (i == 0 || lengths[sorted[i - 1]] <= primaryBits ||
            (reversed[i - 1] & primaryMask) != prefix) {
            // Codes sharing a prefix are consecutive and grow longer, so the
            // last of them sets the subtable's size.
            int last = i;
            while (last + 1 < codeCount && (reversed[last + 1] & primaryMask) == prefix) {
                ++last;
            }
            subtableStart = nextSubtable;
            subtableBits = lengths[sorted[last]] - primaryBits;
            nextSubtable += 1u << subtableBits;
            for (uint32_t slot = 0; slot < (1u << subtableBits); ++slot) {
                table[subtableStart + slot] = kEntryInvalid;
            }
            // Link entry: subtable offset as value, primaryBits as bits to consume, subtable index
            // bits in bits 4-7.
            table[prefix] = subtableStart << 16 | kEntrySubtable | uint32_t(subtableBits) << 4 |
                            uint32_t(primaryBits);
        }
        // Only the bits after the primary ones are counted, since the decoder has already dropped
        // those.
        const uint32_t entry = symbolEntries[symbol] | uint32_t(length - primaryBits);
        for (uint32_t slot = uint32_t(reversed[i]) >> primaryBits; slot < (1u << subtableBits);
             slot += 1u << (length - primaryBits)) {
            table[subtableStart + slot] = entry;
        }
    }
    return true;
}

}  // namespace deflate
}  // namespace ovk
