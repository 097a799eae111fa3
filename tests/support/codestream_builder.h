// Builds small JPEG 2000 codestreams and JP2 files in memory for tests: each
// segment is written from fields, so a test changes exactly the field it is about.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

class ByteWriter {
public:
    ByteWriter& u8(uint32_t value);
    ByteWriter& u16(uint32_t value);
    ByteWriter& u32(uint32_t value);
    ByteWriter& bytes(const std::vector<uint8_t>& data);
    ByteWriter& text(const std::string& fourCharacters);
    // A marker segment: marker, then Lxxx = body size + 2, then the body.
    ByteWriter& segment(uint32_t marker, const std::vector<uint8_t>& body);
    const std::vector<uint8_t>& data() const { return data_; }
    std::vector<uint8_t>& data() { return data_; }

private:
    std::vector<uint8_t> data_;
};

std::vector<uint8_t> be16(uint32_t value);
std::vector<uint8_t> be32(uint32_t value);
std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts);

struct ImageDescription {
    uint32_t width = 16, height = 16;
    uint32_t offsetX = 0, offsetY = 0;
    uint32_t tileWidth = 16, tileHeight = 16;
    uint32_t tileOffsetX = 0, tileOffsetY = 0;
    uint32_t components = 1;
    uint32_t precision = 8;
    bool isSigned = false;
    uint32_t sampling = 1;
};

struct CodingStyle {
    uint32_t scod = 0;
    uint32_t progression = 0;
    uint32_t layers = 1;
    uint32_t transform = 0;  // multiple component transform
    uint32_t levels = 2;
    uint32_t blockWidthExponent = 6;   // as coded plus 2
    uint32_t blockHeightExponent = 6;
    uint32_t blockStyle = 0;
    uint32_t reversible = 1;
    std::vector<uint8_t> precincts;  // written when scod bit 0 is set
};

// Segment bodies (without marker and length).
std::vector<uint8_t> sizBody(const ImageDescription& image);
std::vector<uint8_t> codBody(const CodingStyle& style);
// No quantisation, `bands` exponent bytes.
std::vector<uint8_t> qcdBody(uint32_t levels, uint32_t guardBits = 2);

// SOC, SIZ, COD, QCD: the smallest main header the decoder accepts, without SOT.
ByteWriter mainHeader(const ImageDescription& image = {}, const CodingStyle& style = {});

// An SOT segment with its marker; then the caller adds segments, SOD and data.
ByteWriter& tilePart(ByteWriter& writer, uint32_t tile, uint32_t length, uint32_t part = 0, uint32_t parts = 1);

// Appends a tile-part with SOD and `dataBytes` zero bytes, and EOC.
ByteWriter& finishCodestream(ByteWriter& writer, uint32_t tile = 0, uint32_t dataBytes = 16);

// JP2 wrapping: signature, ftyp, jp2h with ihdr and colr, then jp2c.
struct Jp2Options {
    std::string brand = "jp2 ";
    std::vector<std::string> compatible = {"jp2 "};
    uint32_t colourMethod = 1;
    uint32_t imageHeaderComponents = 0;  // 0: from the SIZ of the codestream
    std::vector<std::vector<uint8_t>> boxesBeforeHeader;
    std::vector<std::vector<uint8_t>> boxesAfterHeader;
    uint32_t codestreamBoxLength = 0;  // 0: to the end of the file
};

std::vector<uint8_t> box(const std::string& type, const std::vector<uint8_t>& contents);
std::vector<uint8_t> jp2File(const std::vector<uint8_t>& codestream, const Jp2Options& options = {});

constexpr uint32_t SOC = 0xFF4F, SIZ = 0xFF51, COD = 0xFF52, COC = 0xFF53, TLM = 0xFF55, PLM = 0xFF57,
                   PLT = 0xFF58, QCD = 0xFF5C, QCC = 0xFF5D, RGN = 0xFF5E, POC = 0xFF5F, PPM = 0xFF60,
                   PPT = 0xFF61, CRG = 0xFF63, COM = 0xFF64, SOT = 0xFF90, SOP = 0xFF91, EPH = 0xFF92,
                   SOD = 0xFF93, EOC = 0xFFD9;

}  // namespace testsupport
