// Helpers for the code-block tests: blocks of coefficients, encoding and
// decoding through the caller-facing functions, and an independent model of
// what decoding a truncated block must give.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "entropy/code_block_decoder.h"
#include "entropy/code_block_encoder.h"
#include "entropy/code_block_layout.h"
#include "entropy/context_tables.h"

namespace corvane {

const Tier1ContextTables& tier1Tables();

// A bordered column-major block of sign-magnitude words.
struct CoefficientBlock {
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> words;
};

CoefficientBlock makeBlock(uint32_t width, uint32_t height);
uint32_t& sampleAt(CoefficientBlock& block, uint32_t x, uint32_t y);
uint32_t sampleAt(const CoefficientBlock& block, uint32_t x, uint32_t y);
uint32_t signMagnitude(int32_t value);
uint32_t significantPlanes(const CoefficientBlock& block);

// Random magnitudes below 2^planes, a share of them zero, some zeros with a sign bit.
CoefficientBlock randomBlock(uint32_t width, uint32_t height, uint32_t planes, std::mt19937& random);
// Wavelet-like content: a smooth field with an edge, mostly small values and a few large ones.
CoefficientBlock imageLikeBlock(uint32_t width, uint32_t height, std::mt19937& random);

struct EncodedBlock {
    uint32_t planes;
    uint32_t passes;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> lengths;
    std::vector<float> distortions;
    std::vector<uint32_t> segmentLengths;  // termination on each pass
};

// Encodes the block with all its passes; fails the test on a status.
EncodedBlock encodeBlock(const CoefficientBlock& block, const CodeBlockStyle& style, int zeroCodingTable = 0,
                         float distortionWeight = 1.0f, uint32_t roiPlanes = 0);

struct DecodeSetup {
    CodeBlockStyle style{};
    int zeroCodingTable = 0;
    uint8_t reconstruction = kReconstructReversible;
    uint8_t roiShift = 0;
};

// Decodes the first `passes` passes from exactly the bytes a decoder would get
// for them (the truncation length, or the first segments), each copied into a
// buffer of its own size so that any read beyond it is caught.
int32_t decodeTruncated(const EncodedBlock& encoded, uint32_t width, uint32_t height, uint32_t passes,
                        const DecodeSetup& setup, std::vector<uint32_t>* output);

// Runs the decoder on a prepared request with a fitting scratch and output.
int32_t decodeWithScratch(CodeBlockDecoding request, std::vector<uint32_t>* output);

// What decoding the first `passes` passes of a block must give.
std::vector<uint32_t> expectedDecoding(const CoefficientBlock& block, uint32_t planes, uint32_t passes,
                                       bool verticallyCausal, uint8_t reconstruction, uint8_t roiShift);

std::string describeStyle(const CodeBlockStyle& style);

}  // namespace corvane
