// Code lengths for the compressor: optimal prefix codes whose lengths stay
// within a limit, and the canonical codes that belong to them.
#pragma once

#include <cstdint>

namespace ovk {
namespace deflate {

constexpr int kMaxAlphabet = 288;

// Lengths of an optimal prefix code over the symbols of non-zero frequency,
// none longer than `maxLength`; unused symbols get 0 and a lone symbol gets 1.
// Needs symbolCount <= kMaxAlphabet and 2^maxLength >= the symbols in use.
void BuildLimitedCodeLengths(const uint32_t* frequencies, int symbolCount, int maxLength,
                             uint8_t* lengths);

// The canonical codes of RFC 1951 for `lengths`, bit-reversed so that they can
// be sent least significant bit first.
void BuildReversedCanonicalCodes(const uint8_t* lengths, int symbolCount, uint16_t* codes);

}  // namespace deflate
}  // namespace ovk
