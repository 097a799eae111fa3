// LZ77 for the compressor: turns one segment into literals and matches with
// hash chains over three-byte prefixes, greedily, in a window of 32767 bytes.
#pragma once

#include <cstdint>

#include "ovk/Utils/UArray.h"

namespace ovk {
namespace deflate {

// One token per literal or match: a literal is its byte value, a match
// (distance << 16) | length with distance >= 1, so any token of 0x10000 or
// more is a match.
constexpr uint32_t kFirstMatchToken = 0x10000;

inline uint32_t MatchToken(uint32_t length, uint32_t distance) { return distance << 16 | length; }
inline uint32_t MatchLength(uint32_t token) { return token & 0xFFFFu; }
inline uint32_t MatchDistance(uint32_t token) { return token >> 16; }

class MatchFinder {
public:
    static constexpr int32_t kWindow = 32767;
    static constexpr int kHashBits = 15;
    static constexpr int kMaxCandidates = 127;
    // A match longer than this ends the search at once.
    static constexpr int kGoodEnough = 32;

    MatchFinder();

    // Writes the tokens of `segment` to `tokens`, which holds at least
    // `length` entries, and returns their count. Matches reach back only within
    // the segment.
    int32_t Tokenize(const uint8_t* segment, int32_t length, uint32_t* tokens);

private:
    // Chain heads by hash, and for each position in the window the previous
    // position with the same hash.
    UArray<int32_t> head_;
    UArray<int32_t> previous_;
};

}  // namespace deflate
}  // namespace ovk
