/*
 * Writes JPEG 2000 bytes big-endian into a growing vector through chained ByteWriter calls.
 * Segment bodies come from ImageDescription and CodingStyle fields, and mainHeader joins SOC, SIZ,
 * COD and QCD; a test then adds tile-parts by hand with tilePart or closes the stream with
 * finishCodestream. jp2File wraps a finished codestream in boxes, taking the component count from
 * its SIZ unless told otherwise.
 */
#include "codestream_builder.h"

namespace testsupport {

// Only the low eight bits are kept, which lets u16 and u32 pass shifted values; 0x1FF writes 0xFF.
ByteWriter& ByteWriter::u8(uint32_t value) {
    data_.push_back(static_cast<uint8_t>(value));
    return *this;
}

ByteWriter& ByteWriter::u16(uint32_t value) {
    return u8(value >> 8).u8(value);
}

ByteWriter& ByteWriter::u32(uint32_t value) {
    return u16(value >> 16).u16(value);
}

ByteWriter& ByteWriter::bytes(const std::vector<uint8_t>& data) {
    data_.insert(data_.end(), data.begin(), data.end());
    return *this;
}

// Writes every character given; box's eight-byte overhead assumes exactly four.
ByteWriter& ByteWriter::text(const std::string& fourCharacters) {
    for (char c : fourCharacters) u8(static_cast<uint8_t>(c));
    return *this;
}

ByteWriter& ByteWriter::segment(uint32_t marker, const std::vector<uint8_t>& body) {
    return u16(marker).u16(static_cast<uint32_t>(body.size() + 2)).bytes(body);
}

std::vector<uint8_t> be16(uint32_t value) {
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

std::vector<uint8_t> be32(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<uint8_t> sizBody(const ImageDescription& image) {
    ByteWriter body;
    body.u16(0)
        .u32(image.width)
        .u32(image.height)
        .u32(image.offsetX)
        .u32(image.offsetY)
        .u32(image.tileWidth)
        .u32(image.tileHeight)
        .u32(image.tileOffsetX)
        .u32(image.tileOffsetY)
        .u16(image.components);
    for (uint32_t c = 0; c < image.components; ++c)
        body.u8((image.precision - 1) | (image.isSigned ? 0x80 : 0)).u8(image.sampling).u8(image.sampling);
    return body.data();
}

std::vector<uint8_t> codBody(const CodingStyle& style) {
    ByteWriter body;
    body.u8(style.scod)
        .u8(style.progression)
        .u16(style.layers)
        .u8(style.transform)
        .u8(style.levels)
        .u8(style.blockWidthExponent - 2)
        .u8(style.blockHeightExponent - 2)
        .u8(style.blockStyle)
        .u8(style.reversible);
    if (style.scod & 1) body.bytes(style.precincts);
    return body.data();
}

// One byte per band, 3 * levels + 1 of them, each with 9 in its upper five bits, so 2 levels give
// 7 bytes; guard bits fill the top three bits of the first byte, 2 giving 0x40.
std::vector<uint8_t> qcdBody(uint32_t levels, uint32_t guardBits) {
    ByteWriter body;
    body.u8(guardBits << 5);
    for (uint32_t band = 0; band < 3 * levels + 1; ++band) body.u8(9 << 3);
    return body.data();
}

ByteWriter mainHeader(const ImageDescription& image, const CodingStyle& style) {
    ByteWriter writer;
    // QCD takes its band count from the COD levels, so the two segments stay consistent.
    writer.u16(SOC).segment(SIZ, sizBody(image)).segment(COD, codBody(style)).segment(QCD, qcdBody(style.levels));
    return writer;
}

ByteWriter& tilePart(ByteWriter& writer, uint32_t tile, uint32_t length, uint32_t part, uint32_t parts) {
    return writer.u16(SOT).u16(10).u16(tile).u32(length).u8(part).u8(parts);
}

ByteWriter& finishCodestream(ByteWriter& writer, uint32_t tile, uint32_t dataBytes) {
    // 12 bytes of SOT segment with its marker, 2 of SOD and the data; the default 16 gives 30. EOC
    // lies outside the tile-part.
    tilePart(writer, tile, 12 + 2 + dataBytes);
    writer.u16(SOD);
    for (uint32_t i = 0; i < dataBytes; ++i) writer.u8(0);
    return writer.u16(EOC);
}

std::vector<uint8_t> box(const std::string& type, const std::vector<uint8_t>& contents) {
    ByteWriter writer;
    writer.u32(static_cast<uint32_t>(contents.size() + 8)).text(type).bytes(contents);
    return writer.data();
}

std::vector<uint8_t> jp2File(const std::vector<uint8_t>& codestream, const Jp2Options& options) {
    ByteWriter writer;
    writer.bytes({0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A});
    ByteWriter fileType;
    fileType.text(options.brand).u32(0);
    for (const auto& entry : options.compatible) fileType.text(entry);
    writer.bytes(box("ftyp", fileType.data()));
    for (const auto& extra : options.boxesBeforeHeader) writer.bytes(extra);

    uint32_t components = options.imageHeaderComponents;
    // Csiz sits at byte 40 of a codestream laid out as mainHeader writes it: SOC, SIZ marker, Lsiz
    // and Rsiz take 8 bytes, then eight 32-bit fields take 32.
    if (components == 0) components = (uint32_t{codestream[40]} << 8) | codestream[41];
    ByteWriter imageHeader;
    // Height and width are both written as 16, whatever the SIZ holds.
    imageHeader.u32(16).u32(16).u16(components).u8(7).u8(7).u8(0).u8(0);
    ByteWriter colour;
    colour.u8(options.colourMethod).u8(0).u8(0).u32(16);
    writer.bytes(box("jp2h", concat({box("ihdr", imageHeader.data()), box("colr", colour.data())})));
    for (const auto& extra : options.boxesAfterHeader) writer.bytes(extra);

    // The length is written as given, never derived from the codestream size.
    writer.u32(options.codestreamBoxLength).text("jp2c").bytes(codestream);
    return writer.data();
}

}  // namespace testsupport
