/*
 * Greedy LZ77 tokenizer: at each position it hashes three bytes, walks the chain of earlier
 * same-hash positions inside the window, keeps the longest match and emits a literal or a match
 * token. head_ is refilled on every call. Every chain entry read is written in that same call, so
 * nothing from an earlier segment is ever reached.
 */
#include "ResourceLoader/Image/MatchFinder.h"

#include <algorithm>

#include "ResourceLoader/Image/ByteOrder.h"
#include "ResourceLoader/Image/DeflateFormat.h"

namespace ovk {
namespace deflate {

namespace {

constexpr int32_t kHashSize = 1 << MatchFinder::kHashBits;
// previous_ has 32768 slots while distances stop at 32767, so a position still inside the window
// never has its slot overwritten.
constexpr int32_t kWindowMask = 32767;
// Far enough before any position that the window test alone ends a chain.
constexpr int32_t kEmpty = -0x40000000;

inline uint32_t HashAt(const uint8_t* bytes) {
    return ((uint32_t{bytes[0]} << 10) ^ (uint32_t{bytes[1]} << 5) ^ bytes[2]) & (kHashSize - 1);
}

// Number of equal leading bytes, at most `limit`.
inline int32_t CommonLength(const uint8_t* a, const uint8_t* b, int32_t limit) {
    int32_t length = 0;
    while (length + 8 <= limit) {
        const uint64_t difference = LoadLittleEndian64(a + length) ^ LoadLittleEndian64(b + length);
        if (difference != 0) {
            // The lowest set bit lies in the first differing byte. If bytes 0 to 2 agree and byte
            // 3 differs, ctz falls in 24..31 and 3 is returned.
            return length + (__builtin_ctzll(difference) >> 3);
        }
        length += 8;
    }
    while (length < limit && a[length] == b[length]) {
        ++length;
    }
    return length;
}

}  // namespace

MatchFinder::MatchFinder() {
    head_.Add(kHashSize);
    previous_.Add(kWindowMask + 1);
}

int32_t MatchFinder::Tokenize(const uint8_t* segment, int32_t length, uint32_t* tokens) {
    int32_t* const head = head_.Data();
    int32_t* const previous = previous_.Data();
    std::fill(head, head + kHashSize, kEmpty);

    int32_t count = 0;
    int32_t position = 0;
    // The last three bytes start no match: there is nothing after them to hash.
    const int32_t searchEnd = length - 3;
    while (position < searchEnd) {
        const uint32_t hash = HashAt(segment + position);
        const int32_t longest = std::min<int32_t>(kMaxMatch, length - position);
        const uint8_t* const here = segment + position;
        int32_t bestLength = kMinMatch - 1;
        int32_t bestDistance = 0;
        int32_t candidate = head[hash];
        for (int tries = kMaxCandidates; tries > 0 && position - candidate <= kWindow; --tries) {
            const uint8_t* const there = segment + candidate;
            // A candidate can only win if it also matches at the current best length.
            if (there[bestLength] == here[bestLength] && there[0] == here[0]) {
                const int32_t matched = CommonLength(there, here, longest);
                // Because bestLength starts at kMinMatch - 1, only matches of at least kMinMatch
                // bytes are kept.
                if (matched > bestLength) {
                    bestLength = matched;
                    bestDistance = position - candidate;
                    if (matched > kGoodEnough || matched == longest) {
                        break;
                    }
                }
            }
            candidate = previous[candidate & kWindowMask];
        }
        // A position is linked in only after its own search, so it never matches itself and every
        // distance is at least 1.
        previous[position & kWindowMask] = head[hash];
        head[hash] = position;

        if (bestDistance == 0) {
            tokens[count++] = here[0];
            ++position;
            continue;
        }
        // Example: distance 3 and length 7 give (3 << 16) | 7 = 0x30007.
        tokens[count++] = MatchToken(static_cast<uint32_t>(bestLength),
                                     static_cast<uint32_t>(bestDistance));
        const int32_t matchEnd = position + bestLength;
        const int32_t insertEnd = std::min(matchEnd, searchEnd);
        // Positions covered by the match are still hashed so that later searches can reach them.
        // Positions at or past searchEnd are not hashed.
        for (++position; position < insertEnd; ++position) {
            const uint32_t covered = HashAt(segment + position);
            previous[position & kWindowMask] = head[covered];
            head[covered] = position;
        }
        position = matchEnd;
    }
    // Emits the bytes after searchEnd, or after a match that ran past it, as literals. A segment
    // shorter than four bytes becomes literals only.
    for (; position < length; ++position) {
        tokens[count++] = segment[position];
    }
    return count;
}

}  // namespace deflate
}  // namespace ovk
