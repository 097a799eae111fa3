// Codes a segment's tokens as one deflate block with dynamic Huffman codes
// built for exactly these tokens.
#pragma once

#include <cstdint>

#include "ResourceLoader/Image/DeflateBitWriter.h"

namespace ovk {
namespace deflate {

// `tokens` as MatchFinder writes them; the end-of-block code is added here.
void WriteDynamicBlock(const uint32_t* tokens, int32_t tokenCount, bool isFinal,
                       DeflateBitWriter& writer);

}  // namespace deflate
}  // namespace ovk
