// What the marker segment readers work on: the stream they read, the image
// records they fill, and the memory those records come from.
#pragma once

#include "core/codec_memory.h"
#include "core/image_geometry.h"
#include "core/stream_reader.h"

namespace corvane {

struct HeaderReading {
    StreamReader* reader;
    ImageGeometry* geometry;
    const MemoryCallbacks* memory;
};

}  // namespace corvane
