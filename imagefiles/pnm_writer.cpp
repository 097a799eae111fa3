/*
 * Writes binary PGM (one channel) or PPM (three channels) files with unsigned samples of up to 16
 * bits. The constructor checks the shape, writes the text header and sets the file to its full
 * final length, so every later write has a fixed offset. Whole rows arrive in order through
 * writeRow, which counts them with nextRow_. Line segments arrive in any order through
 * writeSegment, which interleaves each channel into a held line buffer. That buffer is written out
 * when a segment for another place arrives, and commit writes it once more before calling
 * file_.rename().
 */
#include <algorithm>
#include <cstring>

#include "imagefiles/image_writer.h"

namespace imagefiles {

PnmWriter::PnmWriter(const std::string& path, const ImageShape& shape) : file_(path) {
    // Only gray (1) and colour (3) map onto P5 and P6, so two or four channels are refused before
    // anything is written.
    if (shape.channels != 1 && shape.channels != 3) {
        throw ImageFileError(path + ": PGM holds one channel and PPM three, not " + std::to_string(shape.channels));
    }
    if (shape.isSigned) throw ImageFileError(path + ": PGM and PPM hold unsigned samples only");
    // A maximum of 0 is refused, and so is one above 65535, since neither fits one or two bytes.
    if (shape.maximum == 0 || shape.maximum > 65535) throw ImageFileError(path + ": PGM and PPM hold at most 16 bits");
    shape_ = shape;
    // The maximum sets the sample width: 255 gives 1 byte and 256 gives 2 bytes.
    sampleBytes_ = shape.maximum > 255 ? 2 : 1;
    // For 3 channels, 640 by 480, maximum 255, the header is "P6\n640 480\n255\n", which is 15
    // bytes. Its length varies with the numbers, so headerLength_ is taken from the string.
    std::string header = std::string(shape.channels == 3 ? "P6" : "P5") + "\n" + std::to_string(shape.width) + " " +
                         std::to_string(shape.height) + "\n" + std::to_string(shape.maximum) + "\n";
    file_.writeAt(0, header.data(), header.size());
    headerLength_ = header.size();
    // Setting the length up front lets rows and segments be written at any offset, and lets
    // writeSegment read back places that no segment has filled yet.
    file_.setLength(headerLength_ + shape.samplesPerRow() * shape.height * sampleBytes_);
}

void PnmWriter::writeRow(const uint32_t* samples) {
    if (nextRow_ >= shape_.height) throw ImageFileError(file_.path() + ": more rows than the image has");
    auto count = static_cast<std::size_t>(shape_.samplesPerRow());
    line_.resize(count * sampleBytes_);
    if (sampleBytes_ == 1) {
        // One-byte files keep the low 8 bits of each sample.
        for (std::size_t i = 0; i < count; ++i) line_[i] = static_cast<uint8_t>(samples[i]);
    } else {
        // Two-byte samples are stored high byte first: 300 becomes the bytes 1 and 44.
        for (std::size_t i = 0; i < count; ++i) {
            line_[2 * i] = static_cast<uint8_t>(samples[i] >> 8);
            line_[2 * i + 1] = static_cast<uint8_t>(samples[i]);
        }
    }
    // The row offset is computed in 64 bits so that large images do not overflow. Rows land in
    // call order, and nextRow_ is only advanced after the write returns.
    file_.writeAt(headerLength_ + uint64_t{nextRow_} * line_.size(), line_.data(), line_.size());
    ++nextRow_;
}

void PnmWriter::writeRow(const uint8_t* samples) {
    // Byte rows cannot fill 2-byte samples directly, so 16-bit files hand them to ImageWriter's
    // version.
    if (sampleBytes_ != 1) return ImageWriter::writeRow(samples);
    if (nextRow_ >= shape_.height) throw ImageFileError(file_.path() + ": more rows than the image has");
    auto bytes = static_cast<std::size_t>(shape_.samplesPerRow());
    // With one byte per sample, the caller's bytes already have the file's layout and are written
    // without a copy.
    file_.writeAt(headerLength_ + uint64_t{nextRow_} * bytes, samples, bytes);
    ++nextRow_;
}

// The channels of one line segment arrive one after another, so the
// interleaved segment is held until a segment of another place arrives.
void PnmWriter::writeSegment(uint32_t channel, uint32_t y, uint32_t x, uint32_t count, const void* samples) {
    // Writing the test as count > width - x avoids overflowing x + count. A zero-length segment at
    // x == width passes.
    if (channel >= shape_.channels || y >= shape_.height || x > shape_.width || count > shape_.width - x) {
        throw ImageFileError(file_.path() + ": a line segment outside the image");
    }
    std::size_t channels = shape_.channels;
    // For RGB at 8 bits with width 640, y 2 and x 10, the offset is the header plus (2*640+10)*3 =
    // 3870 bytes.
    uint64_t start = headerLength_ + (uint64_t{y} * shape_.width + x) * channels * sampleBytes_;
    if (channels == 1) {
        // A single channel needs no interleaving, so the segment goes straight to the file.
        file_.writeAt(start, samples, std::size_t{count} * sampleBytes_);
        return;
    }
    // A segment for another place, or with another length, ends the current line. That line is
    // written out first, and the new line starts from the file's present bytes, so channels that
    // have not arrived yet keep what is already there.
    if (!held_ || heldStart_ != start || heldCount_ != count) {
        flushHeldLine();
        line_.resize(std::size_t{count} * channels * sampleBytes_);
        file_.readAt(start, line_.data(), line_.size());
        held_ = true;
        heldStart_ = start;
        heldCount_ = count;
    }
    const auto* source = static_cast<const uint8_t*>(samples);
    // The channel's first byte sits at channel*sampleBytes and repeats every stride bytes. For
    // 16-bit RGB the stride is 6, so channel 2 starts at byte 4.
    uint8_t* target = &line_[channel * sampleBytes_];
    std::size_t stride = channels * sampleBytes_;
    if (sampleBytes_ == 1) {
        for (uint32_t i = 0; i < count; ++i) target[i * stride] = source[i];
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            // Two-byte samples are copied in the byte order the caller gave, not converted.
            target[i * stride] = source[2 * i];
            target[i * stride + 1] = source[2 * i + 1];
        }
    }
}

void PnmWriter::flushHeldLine() {
    // held_ is cleared even when nothing was held, so calling this twice writes the line once.
    if (held_) file_.writeAt(heldStart_, line_.data(), line_.size());
    held_ = false;
}

void PnmWriter::commit() {
    // The last line held by writeSegment would otherwise never reach the file.
    flushHeldLine();
    file_.rename();
}

}  // namespace imagefiles
