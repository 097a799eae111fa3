// Package-merge (Larmore and Hirschberg): at each of `maxLength` levels the
// list is the leaves merged with the pairs ("packages") of the level below;
// the cheapest 2n - 2 items of the top level decide how many levels each leaf
// takes part in, which is its code length. Within every level the chosen
// leaves are the lightest ones, so a count per level is all that is kept.
#include "ResourceLoader/Image/HuffmanCodeLengths.h"

#include <algorithm>

#include "ResourceLoader/Image/DeflateFormat.h"

namespace ovk {
namespace deflate {

namespace {

constexpr int kMaxItems = 2 * kMaxAlphabet;

struct Leaf {
    uint32_t frequency;
    uint16_t symbol;
};

}  // namespace

void BuildLimitedCodeLengths(const uint32_t* frequencies, int symbolCount, int maxLength,
                             uint8_t* lengths) {
    Leaf leaves[kMaxAlphabet];
    int leafCount = 0;
    for (int symbol = 0; symbol < symbolCount; ++symbol) {
        lengths[symbol] = 0;
        if (frequencies[symbol] != 0) {
            leaves[leafCount++] = Leaf{frequencies[symbol], static_cast<uint16_t>(symbol)};
        }
    }
    if (leafCount == 0) {
        return;
    }
    if (leafCount == 1) {
        lengths[leaves[0].symbol] = 1;
        return;
    }
    std::sort(leaves, leaves + leafCount, [](const Leaf& x, const Leaf& y) {
        return x.frequency != y.frequency ? x.frequency < y.frequency : x.symbol < y.symbol;
    });

    // isLeaf[level][i]: whether item i of that level's list is a leaf. Level 0
    // is the deepest (leaves only), level maxLength - 1 the top.
    bool isLeaf[kMaxCodeLength][kMaxItems];
    int itemCount[kMaxCodeLength];
    uint64_t below[kMaxItems];
    uint64_t current[kMaxItems];

    for (int i = 0; i < leafCount; ++i) {
        below[i] = leaves[i].frequency;
        isLeaf[0][i] = true;
    }
    itemCount[0] = leafCount;
    for (int level = 1; level < maxLength; ++level) {
        const int packages = itemCount[level - 1] / 2;
        int leaf = 0;
        int package = 0;
        int count = 0;
        while (leaf < leafCount || package < packages) {
            const bool takeLeaf =
                package == packages ||
                (leaf < leafCount &&
                 leaves[leaf].frequency <= below[2 * package] + below[2 * package + 1]);
            if (takeLeaf) {
                current[count] = leaves[leaf++].frequency;
            } else {
                current[count] = below[2 * package] + below[2 * package + 1];
                ++package;
            }
            isLeaf[level][count++] = takeLeaf;
        }
        itemCount[level] = count;
        std::copy(current, current + count, below);
    }

    int chosen = 2 * leafCount - 2;
    for (int level = maxLength - 1; level >= 0 && chosen > 0; --level) {
        int chosenLeaves = 0;
        for (int i = 0; i < chosen; ++i) {
            chosenLeaves += isLeaf[level][i] ? 1 : 0;
        }
        for (int i = 0; i < chosenLeaves; ++i) {
            ++lengths[leaves[i].symbol];
        }
        chosen = 2 * (chosen - chosenLeaves);
    }
}

void BuildReversedCanonicalCodes(const uint8_t* lengths, int symbolCount, uint16_t* codes) {
    int lengthCount[kMaxCodeLength + 1] = {};
    for (int symbol = 0; symbol < symbolCount; ++symbol) {
        ++lengthCount[lengths[symbol]];
    }
    lengthCount[0] = 0;
    uint32_t nextCode[kMaxCodeLength + 1] = {};
    uint32_t code = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        code = (code + lengthCount[length - 1]) << 1;
        nextCode[length] = code;
    }
    for (int symbol = 0; symbol < symbolCount; ++symbol) {
        const int length = lengths[symbol];
        codes[symbol] =
            length != 0 ? static_cast<uint16_t>(ReverseBits(nextCode[length]++, length)) : 0;
    }
}

}  // namespace deflate
}  // namespace ovk
