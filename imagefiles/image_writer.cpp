/*
 * Widens byte samples into a reused 32-bit buffer and hands them to the 32-bit writeRow.
 */
#include "imagefiles/image_writer.h"

namespace imagefiles {

void ImageWriter::writeRow(const uint8_t* samples) {
    widened_.assign(samples, samples + shape_.samplesPerRow());
    writeRow(widened_.data());
}

}  // namespace imagefiles
