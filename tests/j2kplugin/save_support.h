// What the saving tests share: documents to save, the scripting keys of the
// save options, and the selectors an editor runs before writing.
#pragma once

#include <cstdint>
#include <vector>

#include "hostapi/descriptors.h"
#include "hostapi/image_modes.h"
#include "hostapi/results.h"
#include "hostapi/selectors.h"
#include "test_host.h"

namespace savetest {

using hostapi::fourCharCode;
using testhost::DescriptorItem;
using testhost::Document;

inline const FourCharCode kMode = fourCharCode("jkmO");
inline const FourCharCode kModeType = fourCharCode("jtmO");
inline const FourCharCode kLossless = fourCharCode("jelL");
inline const FourCharCode kLossy = fourCharCode("jelY");
inline const FourCharCode kSize = fourCharCode("jkmX");
inline const FourCharCode kRate = fourCharCode("jkrT");
inline const FourCharCode kFormat = fourCharCode("jkfF");
inline const FourCharCode kFormatType = fourCharCode("jtfF");
inline const FourCharCode kCodestream = fourCharCode("jecS");
inline const FourCharCode kJp2 = fourCharCode("jefF");
inline const FourCharCode kQuality = fourCharCode("jkqU");

inline DescriptorItem integer(FourCharCode key, int32_t value) {
    return DescriptorItem{key, typeInteger, value};
}
inline DescriptorItem mode(FourCharCode value) {
    return DescriptorItem{kMode, kModeType, static_cast<int32_t>(value)};
}
inline DescriptorItem format(FourCharCode value) {
    return DescriptorItem{kFormat, kFormatType, static_cast<int32_t>(value)};
}

// A document whose samples follow a smooth pattern with some texture, so
// that lossy coding has something to lose; 16-bit samples span 0..32768.
inline Document pattern(int16_t mode, int16_t depth, int32_t width, int32_t height, std::size_t planes) {
    Document document{mode, depth, width, height, {}};
    const uint32_t top = depth == 16 ? 32768 : 255;
    for (std::size_t plane = 0; plane < planes; ++plane) {
        std::vector<uint16_t> samples(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                uint32_t ramp = (static_cast<uint32_t>(x) * 7 + static_cast<uint32_t>(y) * 3 + plane * 40) % 256;
                uint32_t texture = (static_cast<uint32_t>(x * y) * 2654435761u >> 27) & 15;
                uint32_t value = (ramp + texture) % 256;
                samples[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    static_cast<uint16_t>(value * top / 255);
            }
        }
        document.planes.push_back(std::move(samples));
    }
    return document;
}

// Options prepare and start; the result of options start.
inline int16_t chooseOptions(testhost::TestHost& host) {
    host.call(formatSelectorOptionsPrepare);
    return host.call(formatSelectorOptionsStart);
}

}  // namespace savetest
