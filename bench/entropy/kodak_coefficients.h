// Code-blocks of real wavelet coefficients for the benchmarks: an image's luma
// through a plain reversible 5/3 transform, cut into 64x64 blocks per band.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct BenchBlock {
    uint32_t width;
    uint32_t height;
    uint32_t planes;
    int zeroCodingTable;           // 0 LL and LH, 1 HL, 2 HH
    std::vector<uint32_t> words;   // bordered, column by column, sign and magnitude
};

// Reads an 8-bit PNG (grey or RGB), or returns false with a message.
bool readLuma(const std::string& path, uint32_t* width, uint32_t* height, std::vector<int32_t>* luma,
              std::string* error);

std::vector<BenchBlock> codeBlocksOf(const std::vector<int32_t>& luma, uint32_t width, uint32_t height,
                                     uint32_t levels);

}  // namespace bench
