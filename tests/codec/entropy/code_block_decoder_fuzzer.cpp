// Feeds arbitrary bytes to the code-block decoder, with the block's size,
// plane and pass counts, style, reconstruction and segment list taken from
// the front of the input. Layout: width, height, planes, passes, style bits,
// reconstruction and region shift, zero-coding table, segment count, then two
// bytes per segment length, then the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "entropy/code_block_decoder.h"
#include "entropy/context_tables.h"

namespace {

constexpr size_t kParameterBytes = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    using namespace corvane;
    static const Tier1ContextTables tables = [] {
        Tier1ContextTables built;
        buildTier1ContextTables(&built);
        return built;
    }();
    if (size < kParameterBytes) return 0;
    const uint32_t segmentCount = input[7] % (kCodeBlockSegmentCapacity + 1);
    if (size < kParameterBytes + 2 * segmentCount) return 0;
    std::vector<uint32_t> segments(segmentCount);
    for (uint32_t i = 0; i < segmentCount; ++i) {
        segments[i] = (uint32_t{input[kParameterBytes + 2 * i]} << 8) | input[kParameterBytes + 2 * i + 1];
    }
    const size_t dataStart = kParameterBytes + 2 * segmentCount;
    const std::vector<uint8_t> data(input + dataStart, input + size);

    CodeBlockDecoding request{};
    request.width = 1 + input[0] % 64;
    request.height = 1 + input[1] % 64;
    request.magnitudePlanes = input[2] % 34;
    request.passes = input[3];
    const uint8_t style = input[4];
    request.style = CodeBlockStyle{uint8_t(style & 1), uint8_t((style >> 1) & 1), uint8_t((style >> 2) & 1),
                                   uint8_t((style >> 3) & 1), uint8_t((style >> 4) & 1), uint8_t((style >> 5) & 1)};
    request.reconstruction = input[5] & 1;
    request.roiShift = static_cast<uint8_t>((input[5] >> 1) % 40);
    request.zeroCodingTable = tables.zeroCoding[input[6] % 3];
    request.signTable = tables.sign;
    request.data = data.data();
    request.dataLength = static_cast<uint32_t>(data.size());
    request.segmentLengths = segments.data();
    request.segmentCount = segmentCount;

    std::vector<uint8_t> scratchMemory(codeBlockScratchBytes(request.width, request.height));
    CodeBlockScratch scratch;
    placeCodeBlockScratch(&scratch, scratchMemory.data(), scratchMemory.size());
    std::vector<uint32_t> output(codeBlockWords(request.width, request.height));
    decodeCodeBlock(&request, &scratch, output.data(), output.size());
    return 0;
}
