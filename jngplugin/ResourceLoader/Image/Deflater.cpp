/*
 * Compresses a buffer into raw deflate by cutting it into segments of at most kSegmentSize bytes.
 * Each segment is turned into tokens by the member match finder and coded as its own
 * dynamic-Huffman block through one shared bit writer, and only the last segment's block is marked
 * final.
 */
#include "ResourceLoader/Image/Deflater.h"

#include "ResourceLoader/Image/DeflateBitWriter.h"
#include "ResourceLoader/Image/DynamicBlockWriter.h"

namespace ovk {

Deflater::Deflater() = default;

size_t Deflater::Deflate(const uint8_t* source, size_t length, UArray<uint8_t>& destination) {
    const int32_t start = destination.Num();
    deflate::DeflateBitWriter writer(destination);
    size_t offset = 0;
    // An empty input still needs its one final block.
    do {
        const size_t remaining = length - offset;
        const int32_t segment =
            remaining < static_cast<size_t>(kSegmentSize) ? static_cast<int32_t>(remaining) : kSegmentSize;
        if (tokens_.Num() < segment) {
            tokens_.Add(segment - tokens_.Num());
        }
        const int32_t tokenCount = matchFinder_.Tokenize(source + offset, segment, tokens_.Data());
        offset += static_cast<size_t>(segment);
        // offset == length holds only for the last segment; with length 0 the single empty segment
        // is already final.
        deflate::WriteDynamicBlock(tokens_.Data(), tokenCount, offset == length, writer);
    } while (offset < length);
    writer.Finish();
    return static_cast<size_t>(destination.Num() - start);
}

}  // namespace ovk
