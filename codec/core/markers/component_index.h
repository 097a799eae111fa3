// Component indices in COC, QCC, RGN and POC take one byte below 257
// components, two from there on.
#pragma once

#include <cstdint>

#include "core/image_geometry.h"

namespace corvane {

inline uint32_t componentIndexBytes(const ImageGeometry* geometry) {
    return geometry->csiz < 257 ? 1 : 2;
}

}  // namespace corvane
