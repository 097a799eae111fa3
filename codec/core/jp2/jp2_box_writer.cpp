/*
 * Writes the JP2 file header ahead of the codestream and later fills in the codestream box's
 * length. putHeaderBoxes serves both writing and measuring: given a sink on the stream it emits
 * the bytes, given a sink with no stream it only adds up their length, so jp2HeaderLength matches
 * exactly what jp2HeaderWrite produces. The jp2c box goes out with length 0, and
 * jp2FinishCodestreamBox overwrites that field once the codestream behind it is complete.
 */
#include "core/jp2/jp2_box_writer.h"

#include "core/jp2/jp2_boxes.h"
#include "core/markers/segment_sink.h"

namespace corvane {
namespace {

constexpr uint32_t kBoxSignature = boxType('j', 'P', ' ', ' ');
constexpr uint32_t kSignatureContents = 0x0D0A870A;
constexpr uint32_t kBoxBitsPerComponent = boxType('b', 'p', 'c', 'c');
constexpr uint32_t kBoxHeaderLength = 8;
constexpr uint32_t kFileTypeLength = 20;
constexpr uint32_t kImageHeaderLength = 22;
constexpr uint32_t kColourLength = 15;
constexpr uint32_t kComponentsDiffer = 255;
constexpr uint32_t kCompressionType = 7;  // the JPEG 2000 codestream
constexpr uint32_t kEnumeratedColour = 1;
constexpr uint32_t kSrgb = 16;
constexpr uint32_t kGreyscale = 17;

// BPC: precision - 1, with bit 7 for a signed component.
uint32_t depthByte(const ImageGeometry* geometry, uint32_t component) {
    // An unsigned 8-bit component gives 7; a signed 12-bit one gives 11 | 0x80 = 0x8B.
    uint32_t depth = componentPrecision(geometry, component) - 1;
    return componentIsSigned(geometry, component) ? depth | 0x80 : depth;
}

bool componentsAgree(const ImageGeometry* geometry) {
    // The stored values carry the sign, so components differing only in signedness also disagree;
    // a single component always agrees.
    for (uint32_t c = 1; c < geometry->csiz; ++c) {
        if (geometry->precision[c] != geometry->precision[0]) return false;
    }
    return true;
}

void putBoxHeader(SegmentSink* sink, uint32_t length, uint32_t type) {
    sinkU32(sink, length);
    sinkU32(sink, type);
}

void putHeaderBoxes(SegmentSink* sink, const ImageGeometry* geometry, uint32_t colourSpace) {
    putBoxHeader(sink, kSignatureBoxLength, kBoxSignature);
    sinkU32(sink, kSignatureContents);

    // 20 bytes: the 8-byte header, brand, minor version and one compatibility entry.
    putBoxHeader(sink, kFileTypeLength, kBoxFileType);
    sinkU32(sink, kBrandJp2);
    sinkU32(sink, 0);  // minor version
    sinkU32(sink, kBrandJp2);

    const bool agree = componentsAgree(geometry);
    // The jp2h length sums its children: with three components of differing precision, bpcc is 8 +
    // 3 = 11 bytes and jp2h 8 + 22 + 11 + 15 = 56.
    const uint32_t bitsLength = agree ? 0 : kBoxHeaderLength + geometry->csiz;
    putBoxHeader(sink, kBoxHeaderLength + kImageHeaderLength + bitsLength + kColourLength, kBoxHeader);
    putBoxHeader(sink, kImageHeaderLength, kBoxImageHeader);
    // Height then width, each the grid extent minus the image offset.
    sinkU32(sink, geometry->ysiz - geometry->yosiz);
    sinkU32(sink, geometry->xsiz - geometry->xosiz);
    sinkU16(sink, geometry->csiz);
    // 255 tells the reader to take the depths from the bpcc box that follows.
    sinkU8(sink, agree ? depthByte(geometry, 0) : kComponentsDiffer);
    sinkU8(sink, kCompressionType);
    sinkU8(sink, 0);  // colour space known
    sinkU8(sink, 0);  // no intellectual property box
    if (!agree) {
        putBoxHeader(sink, bitsLength, kBoxBitsPerComponent);
        for (uint32_t c = 0; c < geometry->csiz; ++c) sinkU8(sink, depthByte(geometry, c));
    }
    // 15 bytes: header, method, precedence, approximation and a 4-byte enumerated colour space.
    putBoxHeader(sink, kColourLength, kBoxColour);
    sinkU8(sink, kEnumeratedColour);
    sinkU8(sink, 0);  // precedence
    sinkU8(sink, 0);  // approximation
    sinkU32(sink, colourSpace == JP2_ColourSpace_Colour ? kSrgb : kGreyscale);

    // The length 0 is a placeholder that jp2FinishCodestreamBox later overwrites.
    putBoxHeader(sink, 0, kBoxCodestream);
}

}  // namespace

int32_t jp2HeaderWrite(EncoderOutputStream* stream, const ImageGeometry* geometry, uint32_t colourSpace) {
    SegmentSink sink = segmentSinkTo(stream);
    putHeaderBoxes(&sink, geometry, colourSpace);
    return sink.status;
}

uint64_t jp2HeaderLength(const ImageGeometry* geometry) {
    SegmentSink sink = segmentSinkTo(nullptr);
    // colr has a fixed size, so the colour space passed here does not change the count.
    putHeaderBoxes(&sink, geometry, JP2_ColourSpace_Grey);
    return sink.length;
}

int32_t jp2FinishCodestreamBox(EncoderOutputStream* stream, uint64_t boxOffset) {
    // The length counts from the box header itself: a header at 85 with output 10085 bytes long
    // gives 10000.
    uint64_t length = outputStreamLength(stream) - boxOffset;
    uint32_t field = length > UINT32_MAX ? 0 : static_cast<uint32_t>(length);
    // Big-endian, overwriting the box header's 4 length bytes in place.
    const uint8_t bytes[4] = {static_cast<uint8_t>(field >> 24), static_cast<uint8_t>(field >> 16),
                              static_cast<uint8_t>(field >> 8), static_cast<uint8_t>(field)};
    return outputStreamWrite(stream, boxOffset, bytes, 4);
}

}  // namespace corvane
