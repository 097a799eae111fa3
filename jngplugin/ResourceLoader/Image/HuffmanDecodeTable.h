// Lookup tables for the decompressor. The next `primaryBits` stream bits index
// the primary table; a code longer than that leads to a subtable indexed by the
// bits that follow. Every slot that no code reaches holds an invalid entry, so
// incomplete codes decode safely.
#pragma once

#include <cstdint>

namespace ovk {
namespace deflate {

// Entry layout: bits 0-3 stream bits to consume, bits 4-7 extra bits that
// follow (or, for a subtable link, the subtable's index bits), bits 8-15 flags,
// bits 16-31 the value (literal byte, length or distance base, code-length
// symbol, or subtable offset).
constexpr uint32_t kEntryLiteral = 0x8000;
constexpr uint32_t kEntrySubtable = 0x4000;
constexpr uint32_t kEntryEndOfBlock = 0x2000;
constexpr uint32_t kEntryInvalid = 0x1000;

inline uint32_t EntryBits(uint32_t entry) { return entry & 0xFu; }
inline uint32_t EntryExtraBits(uint32_t entry) { return (entry >> 4) & 0xFu; }
inline uint32_t EntryValue(uint32_t entry) { return entry >> 16; }

constexpr int kLiteralLengthPrimaryBits = 11;
constexpr int kDistancePrimaryBits = 8;
constexpr int kCodeLengthPrimaryBits = 7;

// Room for the primary table and the largest set of subtables a code without
// over-subscription can need: at most one subtable per symbol.
constexpr int kLiteralLengthTableSize = (1 << 11) + 288 * (1 << (15 - 11));
constexpr int kDistanceTableSize = (1 << 8) + 32 * (1 << (15 - 8));
constexpr int kCodeLengthTableSize = 1 << 7;

enum class CodeCompleteness { kMayBeIncomplete, kMustBeComplete };

// Builds the table of the canonical code with `lengths` (0 = symbol unused).
// `symbolEntries` gives each symbol's entry without its bit count. False for an
// over-subscribed code, or an incomplete one when completeness is demanded.
bool BuildDecodeTable(const uint8_t* lengths, int symbolCount, const uint32_t* symbolEntries,
                      int primaryBits, CodeCompleteness completeness, uint32_t* table);

// Entry templates of the three alphabets, indexed by symbol.
const uint32_t* LiteralLengthEntries();
const uint32_t* DistanceEntries();
const uint32_t* CodeLengthEntries();

}  // namespace deflate
}  // namespace ovk
