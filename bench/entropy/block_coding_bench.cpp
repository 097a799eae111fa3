// Throughput of code-block encoding and decoding on the wavelet coefficients
// of a real photograph, in samples per second.
//   entropy_block_bench IMAGE.png [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "entropy/code_block_decoder.h"
#include "entropy/code_block_encoder.h"
#include "entropy/context_tables.h"
#include "kodak_coefficients.h"

namespace {

using bench::BenchBlock;

// main fills these before the benchmarks run. gSamples, which is width times height, scales the
// items-processed count of every benchmark.
std::vector<BenchBlock> gBlocks;
corvane::Tier1ContextTables gTables;
uint64_t gSamples = 0;

// One block encoded ahead of time for the decode benchmark: its bytes, its segment lengths and its
// pass count.
struct CodedBlock {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> segments;
    uint32_t passes;
};

// Reusable working memory, sized for the largest block.
struct Workspace {
    std::vector<uint8_t> scratchMemory;
    corvane::CodeBlockScratch scratch;
    std::vector<uint8_t> output;
    std::vector<uint32_t> lengths;
    std::vector<float> distortions;
    std::vector<uint32_t> segments;
    std::vector<uint32_t> decoded;

    // Every buffer is sized for a 64x64 block, the largest that codeBlocksOf produces, with 96
    // pass-record slots, so one Workspace serves every block.
    Workspace()
        : scratchMemory(corvane::codeBlockScratchBytes(64, 64)),
          output(corvane::codeBlockCodedBytesBound(64, 64, 31)),
          lengths(96),
          distortions(96),
          segments(96),
          decoded(corvane::codeBlockWords(64, 64)) {
        corvane::placeCodeBlockScratch(&scratch, scratchMemory.data(), scratchMemory.size());
    }
};

// Reads bit 1 as reset, bit 2 as termination on each pass, bit 3 as vertically causal and bit 5 as
// segmentation symbols; other bits are ignored. 46 = 2 + 4 + 8 + 32 sets all four.
corvane::CodeBlockStyle styleOf(int64_t bits) {
    corvane::CodeBlockStyle style{};
    style.reset = (bits >> 1) & 1;
    style.terminateEachPass = (bits >> 2) & 1;
    style.verticallyCausal = (bits >> 3) & 1;
    style.segmentationSymbols = (bits >> 5) & 1;
    return style;
}

// Asks for 3 * planes - 2 passes, or none for an all-zero block: 8 planes give 22 passes. Pass
// lengths and segment ends go into the workspace records, and the coded length goes into written.
int32_t encodeOne(Workspace* space, const BenchBlock& block, const corvane::CodeBlockStyle& style, uint32_t* written) {
    corvane::CodeBlockPassRecords records{space->lengths.data(), space->distortions.data(), 96, space->segments.data(), 96};
    const corvane::CodeBlockEncoding request{block.words.data(), block.width, block.height, block.planes,
                                             block.planes ? 3 * block.planes - 2 : 0,
                                             gTables.zeroCoding[block.zeroCodingTable], gTables.sign, 1.0f, style};
    return corvane::encodeCodeBlock(&request, &space->scratch, space->output.data(),
                                    static_cast<uint32_t>(space->output.size()), &records, written);
}

void BM_EncodeBlocks(benchmark::State& state) {
    const corvane::CodeBlockStyle style = styleOf(state.range(0));
    Workspace space;
    uint64_t bytes = 0;
    // bytes restarts on each iteration, so coded_bytes reports the output of one pass over all
    // blocks.
    for (auto _ : state) {
        bytes = 0;
        for (const BenchBlock& block : gBlocks) {
            uint32_t written = 0;
            if (encodeOne(&space, block, style, &written) != 0) state.SkipWithError("encoding failed");
            bytes += written;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * gSamples));
    state.counters["coded_bytes"] = static_cast<double>(bytes);
}

void BM_DecodeBlocks(benchmark::State& state) {
    const corvane::CodeBlockStyle style = styleOf(state.range(0));
    Workspace space;
    std::vector<CodedBlock> coded;
    // Every block is encoded once, outside the timed loop, so only decoding is measured.
    for (const BenchBlock& block : gBlocks) {
        uint32_t written = 0;
        if (encodeOne(&space, block, style, &written) != 0) {
            state.SkipWithError("encoding failed");
            return;
        }
        CodedBlock item{std::vector<uint8_t>(space.output.begin(), space.output.begin() + written), {}, 0};
        item.passes = block.planes ? 3 * block.planes - 2 : 0;
        // With termination on each pass, the encoder's per-pass segment records are copied;
        // otherwise the whole stream is one segment of written bytes.
        if (style.terminateEachPass) {
            item.segments.assign(space.segments.begin(), space.segments.begin() + item.passes);
        } else {
            item.segments.push_back(written);
        }
        coded.push_back(std::move(item));
    }
    for (auto _ : state) {
        for (size_t i = 0; i < gBlocks.size(); ++i) {
            const BenchBlock& block = gBlocks[i];
            // Blocks with no magnitude planes were encoded with zero passes and are not decoded.
            if (block.planes == 0) continue;
            corvane::CodeBlockDecoding request{};
            request.width = block.width;
            request.height = block.height;
            request.magnitudePlanes = static_cast<int32_t>(block.planes);
            request.passes = coded[i].passes;
            request.zeroCodingTable = gTables.zeroCoding[block.zeroCodingTable];
            request.signTable = gTables.sign;
            request.data = coded[i].bytes.data();
            request.dataLength = static_cast<uint32_t>(coded[i].bytes.size());
            request.segmentLengths = coded[i].segments.data();
            request.segmentCount = static_cast<uint32_t>(coded[i].segments.size());
            request.style = style;
            if (corvane::decodeCodeBlock(&request, &space.scratch, space.decoded.data(), space.decoded.size()) != 0) {
                state.SkipWithError("decoding failed");
            }
            benchmark::DoNotOptimize(space.decoded.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * gSamples));
}

// 0: no style; 46: reset, termination on each pass, vertically causal and segmentation symbols.
BENCHMARK(BM_EncodeBlocks)->Arg(0)->Arg(46)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBlocks)->Arg(0)->Arg(46)->Unit(benchmark::kMillisecond);

}  // namespace

// benchmark::Initialize removes its own flags from argv first, so exactly one argument, the image
// path, must remain.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s IMAGE.png [benchmark flags]\n", argv[0]);
        return 2;
    }
    uint32_t width = 0, height = 0;
    std::vector<int32_t> luma;
    std::string error;
    if (!bench::readLuma(argv[1], &width, &height, &luma, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    corvane::buildTier1ContextTables(&gTables);
    // Five decomposition levels, matching the summary printed below.
    gBlocks = bench::codeBlocksOf(luma, width, height, 5);
    gSamples = uint64_t{width} * height;
    std::printf("%s: %ux%u luma, 5/3 transform with 5 levels, %zu code-blocks of up to 64x64\n", argv[1], width,
                height, gBlocks.size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
