// The plug-in's own managers for libjpeg: errors thrown, not printed; input
// from a block of memory; output into a growable array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "ovk/Utils/UArray.h"

namespace ovk {
namespace jpeg {

// Fills `manager` so that errors throw and warnings are dropped.
jpeg_error_mgr* InstallErrorManager(jpeg_error_mgr& manager);

// Reads (data, length), which must outlive the decompressor. The source has
// nothing beyond its block: asking for more suspends the decompressor.
void InstallMemorySource(jpeg_decompress_struct& info, jpeg_source_mgr& source,
                         const uint8_t* data, size_t length);

// Writes into `output`, emptied first; when compression ends the array holds
// exactly the JPEG stream.
struct ArrayDestination {
    jpeg_destination_mgr manager;
    UArray<uint8_t>* output;
};
void InstallArrayDestination(jpeg_compress_struct& info, ArrayDestination& destination,
                             UArray<uint8_t>& output);

}  // namespace jpeg
}  // namespace ovk
