#include "entropy/code_block_decoder.h"

#include <cstring>

#include "entropy/code_block_decode_passes.h"
#include "entropy/code_block_segments.h"
#include "entropy/context_tables.h"
#include "entropy/mq_decoder.h"
#include "jp2_codec.h"

namespace corvane {
namespace {

MqDecoder sharedDecoder;

// Where the passes of the block stopped, as reconstruction needs it.
struct DecodedExtent {
    uint32_t completePlanes;  // a bit for every plane whose cleanup pass was decoded
    uint32_t lowestPlane;     // the lowest plane with at least one decoded pass
    uint32_t lastPass;        // the kind of the last pass decoded
};

// Segments are located from the list rather than from where the previous
// segment's reads stopped, so that a segment read short or long does not
// shift the next one.
struct SegmentReader {
    const CodeBlockDecoding* block;
    uint32_t nextSegment;
    uint64_t offset;  // of the next segment in the block's data
};

void startNextSegment(SegmentReader* reader, MqDecoder* decoder, SegmentStart kind) {
    const CodeBlockDecoding& block = *reader->block;
    const uint64_t start = reader->offset < block.dataLength ? reader->offset : block.dataLength;
    const uint32_t listed = block.segmentLengths[reader->nextSegment++];
    const uint64_t available = block.dataLength - start;
    const uint32_t length = static_cast<uint32_t>(listed < available ? listed : available);
    if (kind == kStartRawSegment) {
        startRawSegment(decoder, block.data + start, length);
    } else {
        startSegment(decoder, block.data + start, length);
    }
    reader->offset += listed;
}

void decodeSegmentationSymbols(MqDecoder* decoder) {
    for (int symbol = 0; symbol < 4; ++symbol) decode(decoder, kUniformContext);
}

DecodedExtent decodePasses(const CodeBlockDecoding& block, const DecodePassTarget& target, uint32_t planes,
                           uint32_t passes) {
    DecodedExtent extent{0, 0, kCleanupPass};
    SegmentReader segments{&block, 0, 0};
    resetContexts(&sharedDecoder);
    uint32_t pass = 0;
    for (int32_t plane = static_cast<int32_t>(planes) - 1; plane >= 0 && pass < passes; --plane) {
        const uint32_t bitPlane = static_cast<uint32_t>(plane);
        extent.lowestPlane = bitPlane;
        const uint32_t firstKind = pass == 0 ? kCleanupPass : kSignificancePass;
        for (uint32_t kind = firstKind; kind <= kCleanupPass && pass < passes; ++kind, ++pass) {
            const SegmentStart start = segmentStartBefore(block.style, pass);
            if (start != kContinueSegment) startNextSegment(&segments, &sharedDecoder, start);
            const bool raw = isRawPass(block.style, pass);
            extent.lastPass = kind;
            if (kind == kSignificancePass) {
                decodeSignificancePass(&sharedDecoder, target, bitPlane, raw);
            } else if (kind == kRefinementPass) {
                decodeRefinementPass(&sharedDecoder, target, bitPlane, extent.completePlanes, raw);
            } else {
                decodeCleanupPass(&sharedDecoder, target, bitPlane);
                if (block.style.segmentationSymbols) decodeSegmentationSymbols(&sharedDecoder);
                extent.completePlanes |= 1u << bitPlane;
            }
            if (block.style.reset) resetContexts(&sharedDecoder);
        }
    }
    return extent;
}

// Places every significant sample inside the interval its decoded bits leave
// open, undoes the region-of-interest scaling, and writes the block out column
// by column. A sample's bits are known down to the lowest plane, except when
// decoding stopped after a significance propagation pass: the samples that were
// significant before that plane missed its refinement and are known one plane
// higher. Irreversible samples take the mid-point of their interval (in half
// units: one more low bit), reversible ones three eighths of it.
void reconstruct(const CodeBlockDecoding& block, const StripeLayout& layout, const uint32_t* magnitudes,
                 const DecodedExtent& extent, uint32_t* output) {
    const uint32_t shift = block.roiShift;
    const bool irreversible = block.reconstruction == kReconstructIrreversible;
    const bool earlierSamplesUnrefined = extent.lastPass == kSignificancePass;
    auto offsetOfPlane = [irreversible](uint32_t plane) {
        const uint32_t value = 1u << plane;
        return irreversible ? value : (value >> 2) + (value >> 3);
    };
    const uint32_t offsetOfLastPlane = offsetOfPlane(extent.lowestPlane);
    const uint32_t offsetOfEarlierSamples =
        earlierSamplesUnrefined ? offsetOfPlane(extent.lowestPlane + 1) : offsetOfLastPlane;
    const uint32_t planesOfWord = irreversible ? extent.completePlanes << 1 : extent.completePlanes;
    const uint32_t roiThreshold = shift == 0 ? 0 : (irreversible ? (2u << shift) - 1 : (1u << shift) - 1);
    const uint64_t columnWords = static_cast<uint64_t>(block.height) + 2;
    for (uint32_t x = 0; x < layout.width; ++x) {
        uint32_t* out = output + (x + 1) * columnWords + 1;
        // A column's samples lie four to a stripe, the stripes one stride apart.
        const uint32_t* column = magnitudes + stripeEntry(layout, x, 0);
        for (uint32_t y = 0; y < layout.height; ++y) {
            const uint32_t word = column[(y >> 2) * uint64_t{layout.stripeStride} + (y & 3)];
            uint32_t magnitude = word & kMagnitudeMask;
            if (irreversible) magnitude <<= 1;
            if (magnitude & planesOfWord) {
                magnitude |= offsetOfEarlierSamples;
            } else if (magnitude) {
                magnitude |= offsetOfLastPlane;
            }
            // Background coefficients stay below 2^shift; the region's were scaled above it.
            if (shift != 0 && magnitude > roiThreshold) magnitude >>= shift;
            out[y] = magnitude | (word & kSignBit);
        }
    }
}

bool decodable(const CodeBlockDecoding& block, const StripeLayout& layout, const CodeBlockScratch& scratch,
               uint64_t outputWords, uint32_t passes) {
    if (int64_t{block.magnitudePlanes} + block.roiShift < 0) return false;
    if (block.reconstruction != kReconstructReversible && block.reconstruction != kReconstructIrreversible) return false;
    const int32_t planes = block.magnitudePlanes + block.roiShift;
    const int32_t maxPlanes = block.reconstruction == kReconstructIrreversible ? kMaxIrreversiblePlanes : kMaxReversiblePlanes;
    if (planes > maxPlanes) return false;
    if (scratch.entries < layout.entries) return false;
    if (outputWords < codeBlockWords(block.width, block.height)) return false;
    return segmentsSpanned(block.style, passes) <= block.segmentCount;
}

}  // namespace

int32_t decodeCodeBlock(const CodeBlockDecoding* block, CodeBlockScratch* scratch, uint32_t* output,
                        uint64_t outputWords) {
    if (block->width == 0 || block->height == 0) return JP2_OK;
    const StripeLayout layout = makeStripeLayout(block->width, block->height);
    const int64_t planes = static_cast<int64_t>(block->magnitudePlanes) + block->roiShift;
    // Passes beyond the last cleanup pass have nothing to decode.
    const uint64_t passLimit = planes > 0 ? 3 * static_cast<uint64_t>(planes) - 2 : 0;
    const uint32_t passes = static_cast<uint32_t>(block->passes < passLimit ? block->passes : passLimit);
    if (!decodable(*block, layout, *scratch, outputWords, passes)) return JP2_ERROR_MALFORMED;

    clearFlags(layout, scratch->flags);
    std::memset(scratch->magnitudes, 0, layout.entries * sizeof(uint32_t));
    const DecodePassTarget target{layout,           scratch->flags,   scratch->magnitudes, block->zeroCodingTable,
                                  block->signTable, block->style.verticallyCausal != 0};
    const DecodedExtent extent = decodePasses(*block, target, static_cast<uint32_t>(planes), passes);
    reconstruct(*block, layout, scratch->magnitudes, extent, output);
    return JP2_OK;
}

}  // namespace corvane
