// Readers of image files that hand out one row at a time, top to bottom: PNM
// and PGX files and non-interlaced PNG files are never held whole (an
// interlaced PNG is decoded whole on the first request). Every reader checks
// the size its header claims against the bytes present before allocating.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imagefiles/byte_source.h"
#include "imagefiles/image_shape.h"

namespace imagefiles {

class ImageReader {
public:
    virtual ~ImageReader() = default;
    const ImageShape& shape() const { return shape_; }
    // The next row: shape().samplesPerRow() samples. Throws ImageFileError
    // when the file's samples are damaged or end early.
    virtual void readRow(uint32_t* samples) = 0;

protected:
    ImageShape shape_;
};

// Binary PGM (P5) and PPM (P6), maxval 1 to 65535: one or three channels.
std::unique_ptr<ImageReader> openPnmReader(ByteSource source);
// One PGX file: one channel of 1 to 32 bits, either byte order, signed or not.
std::unique_ptr<ImageReader> openPgxReader(ByteSource source);
// PNG of every colour type and depth, as libpng expands it: palettes become
// RGB, transparency an alpha channel, grey of 1, 2 or 4 bits the range 0..255.
// 16-bit samples whose sBIT chunk names 9 to 15 bits come at that depth.
std::unique_ptr<ImageReader> openPngReader(ByteSource source);

}  // namespace imagefiles
