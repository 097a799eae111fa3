// Encoding planes through the codec's C interface, with every parameter a
// test may want to vary, into bytes in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image_planes.h"
#include "memory_stream.h"

namespace testsupport {

struct EncodeSettings {
    uint32_t tileWidth = 0, tileHeight = 0;
    uint32_t imageOffsetX = 0, imageOffsetY = 0;
    uint32_t tileOffsetX = 0, tileOffsetY = 0;
    int levels = -1;             // -1: the default
    bool reversible = true;
    int progression = -1;
    int markers = -1;            // bit 0 SOP, bit 1 EPH
    uint32_t blockWidth = 0, blockHeight = 0;
    int blockStyle = -1;
    int guardBits = -1;
    int quantStyle = -1;
    std::vector<std::pair<int, int>> precincts;  // per resolution from 0; the last one for all above
    int colourSpace = -1;        // -1: colour for three or more components, grey otherwise
    bool jp2 = false;
    uint64_t targetSize = 0;
    uint32_t roi[4] = {0, 0, 0, 0};
    int byteOrder = -1;
    bool setInputCallback = true;
    bool setOutputCallback = true;
};

struct EncodeResult {
    int32_t status = 0;          // of the first call that failed, else of End
    std::string failedCall;      // which call that was
    std::vector<uint8_t> bytes;
    uint64_t linesRead = 0;
};

// Default settings with `change` applied, for tables of cases.
EncodeSettings settingsWith(const std::function<void(EncodeSettings&)>& change);

// Encodes the planes (their sizes give the components' sampling) with the
// settings. `memory` may be given to count or fail allocations.
EncodeResult encodePlanes(const std::vector<Plane>& planes, const EncodeSettings& settings,
                          CountingMemory* memory = nullptr);

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace testsupport
