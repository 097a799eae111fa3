#include "entropy/code_block_encoder.h"

#include <cmath>
#include <cstring>

#include "entropy/code_block_encode_passes.h"
#include "entropy/context_tables.h"
#include "entropy/mq_encoder.h"
#include "jp2_codec.h"

namespace corvane {
namespace {

// Largest number of shifts one decision can cause: an LPS whose Qe is 1.
constexpr uint64_t kMaxShiftsPerDecision = 15;
// Fewest shifts between two stored bytes: seven after a 0xFF.
constexpr uint64_t kMinShiftsPerByte = 7;
// Bytes a termination adds at most.
constexpr uint64_t kMaxFlushBytes = 3;

// A column of a stripe is four adjacent words on both sides, so whole stripes
// copy four words at a time. Only the rows past the block's height are
// cleared: the passes read no other entry that no sample fills.
// Each stripe's magnitudes ORed together go into `stripeMagnitudes`, stripe t
// at t + 1.
void copyIntoStripes(const CodeBlockEncoding& block, const StripeLayout& layout, uint32_t* magnitudes,
                     uint32_t* stripeMagnitudes) {
    const uint64_t columnWords = static_cast<uint64_t>(block.height) + 2;
    for (uint32_t stripe = 0; stripe < layout.stripes; ++stripe) {
        const uint32_t rows = layout.height - 4 * stripe < 4 ? layout.height - 4 * stripe : 4;
        const uint32_t* in = block.coefficients + columnWords + 1 + 4 * stripe;
        uint32_t* out = magnitudes + (stripe + 1) * static_cast<uint64_t>(layout.stripeStride) + 4;
        uint32_t all = 0;
        if (rows == 4) {
            for (uint32_t x = 0; x < layout.width; ++x, in += columnWords, out += 4) {
                std::memcpy(out, in, 16);
                all |= in[0] | in[1] | in[2] | in[3];
            }
        } else {
            for (uint32_t x = 0; x < layout.width; ++x, in += columnWords, out += 4) {
                for (uint32_t row = 0; row < 4; ++row) out[row] = row < rows ? in[row] : 0;
                all |= out[0] | out[1] | out[2] | out[3];
            }
        }
        stripeMagnitudes[stripe + 1] = all;
    }
}

void encodeSegmentationSymbols(MqEncoder* encoder) {
    encode(encoder, kUniformContext, 1);
    encode(encoder, kUniformContext, 0);
    encode(encoder, kUniformContext, 1);
    encode(encoder, kUniformContext, 0);
}

int32_t checkRequest(const CodeBlockEncoding& block, const StripeLayout& layout, const CodeBlockScratch& scratch,
                     const CodeBlockPassRecords& records, uint32_t passes) {
    if (block.style.bypass || block.bitPlanes > kMaxEncodedPlanes || layout.stripes > kMaxEncodedStripes)
        return JP2_ERROR_PROPERTY_VALUE;
    if (scratch.entries < layout.entries) return kStatusBufferTooSmall;
    if (block.bitPlanes > 0 && records.capacity < 3 * block.bitPlanes - 1) return kStatusBufferTooSmall;
    if (block.style.terminateEachPass && records.segmentCapacity < passes) return kStatusBufferTooSmall;
    return JP2_OK;
}

}  // namespace

uint64_t codeBlockCodedBytesBound(uint32_t width, uint32_t height, uint32_t bitPlanes) {
    // Per plane every sample takes at most one significance or refinement
    // decision, every column of a stripe at most three run decisions, and the
    // segmentation symbols four; every sample has one sign.
    const uint64_t samples = static_cast<uint64_t>(width) * height;
    const uint64_t columns = static_cast<uint64_t>(width) * ((static_cast<uint64_t>(height) + 3) / 4);
    const uint64_t decisions = bitPlanes * (samples + 3 * columns + 4) + samples;
    const uint64_t segments = 3 * static_cast<uint64_t>(bitPlanes);
    return (decisions * kMaxShiftsPerDecision + kMinShiftsPerByte - 1) / kMinShiftsPerByte + segments * kMaxFlushBytes;
}

int32_t encodeCodeBlock(const CodeBlockEncoding* block, CodeBlockScratch* scratch, uint8_t* output,
                        uint32_t outputCapacity, CodeBlockPassRecords* records, uint32_t* bytesWritten) {
    *bytesWritten = 0;
    const StripeLayout layout = makeStripeLayout(block->width, block->height);
    const uint32_t planes = block->bitPlanes;
    const uint32_t passLimit = planes > 0 ? 3 * planes - 2 : 0;
    const uint32_t passes = block->passes < passLimit ? block->passes : passLimit;
    const int32_t status = checkRequest(*block, layout, *scratch, *records, passes);
    if (status != JP2_OK) return status;
    if (planes == 0) return JP2_OK;

    uint32_t stripeMagnitudes[kMaxEncodedStripes + 2];
    copyIntoStripes(*block, layout, scratch->magnitudes, stripeMagnitudes);
    clearFlags(layout, scratch->flags);
    uint8_t stripeSignificant[kMaxEncodedStripes + 2];
    std::memset(stripeSignificant, 0, layout.stripes + 2);
    const EncodePassTarget target{layout,           scratch->flags,    scratch->magnitudes,
                                  block->zeroCodingTable, block->signTable, stripeSignificant,
                                  stripeMagnitudes, block->style.verticallyCausal != 0};
    MqEncoder encoder;
    setMqEncoderOutput(&encoder, output, outputCapacity);
    resetContexts(&encoder);
    start(&encoder);

    const bool terminateEachPass = block->style.terminateEachPass != 0;
    records->lengths[3 * planes - 2] = 0;
    records->distortions[3 * planes - 2] = 0.0f;
    float distortion = 0.0f;
    uint32_t segmentEnd = 0;
    uint32_t codedPlanes = 0;
    uint32_t pass = 0;
    for (int32_t signedPlane = static_cast<int32_t>(planes) - 1; signedPlane >= 0 && pass < passes; --signedPlane) {
        const uint32_t plane = static_cast<uint32_t>(signedPlane);
        // Squared-error reductions of one coefficient, magnitudes taken as uniform within their
        // interval: a new significance at plane p removes 9/4 of 4^p on average, a refinement 1/4.
        const float planeSquare = std::ldexp(block->distortionWeight, 2 * static_cast<int>(plane));
        const float significanceUnit = 2.25f * planeSquare;
        const float refinementUnit = 0.25f * planeSquare;
        const uint32_t firstKind = pass == 0 ? kCleanupPass : kSignificancePass;
        for (uint32_t kind = firstKind; kind <= kCleanupPass && pass < passes; ++kind, ++pass) {
            uint32_t count;
            if (kind == kSignificancePass) {
                count = encodeSignificancePass(&encoder, target, plane);
            } else if (kind == kRefinementPass) {
                count = encodeRefinementPass(&encoder, target, plane, codedPlanes);
            } else {
                count = encodeCleanupPass(&encoder, target, plane);
                if (block->style.segmentationSymbols) encodeSegmentationSymbols(&encoder);
                codedPlanes |= 1u << plane;
            }
            if (terminateEachPass) {
                // A pass that coded nothing leaves an empty segment.
                if (!isFresh(&encoder)) {
                    flush(&encoder);
                    start(&encoder);
                }
                records->segmentLengths[pass] = written(&encoder) - segmentEnd;
                segmentEnd = written(&encoder);
            }
            if (block->style.reset) resetContexts(&encoder);
            const uint32_t record = 3 * plane + kCleanupPass - kind;
            const float unit = kind == kRefinementPass ? refinementUnit : significanceUnit;
            distortion = static_cast<float>(count) * unit + distortion;
            records->distortions[record] = distortion;
            records->lengths[record] =
                terminateEachPass ? written(&encoder) : written(&encoder) + estimateFlushLength(&encoder);
        }
    }
    if (!terminateEachPass) flush(&encoder);
    if (encoder.overflowed) return kStatusBufferTooSmall;
    *bytesWritten = written(&encoder);
    return JP2_OK;
}

}  // namespace corvane
