/*
 * Reads just enough of the JP2 file layer to locate the codestream. readBoxHeader turns each of
 * the three length forms into a box's contents and end, and every walk steps from one box's end to
 * the next. jp2Recognise checks the signature and file-type boxes; jp2FindCodestream then walks
 * from past them to the jp2c box, descending into jp2h to check its children.
 * jp2ProbeComponentCount reads the component count straight from the stream's start.
 */
#include "core/jp2/jp2_boxes.h"

#include <cstring>

#include "jp2_codec.h"

namespace corvane {
namespace {

// Compared byte for byte against the whole signature box, its length and type included.
constexpr uint8_t kSignature[kSignatureBoxLength] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                                     0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};

struct BoxHeader {
    uint32_t type;
    uint64_t contents;   // first byte after the header
    uint64_t end;        // first byte after the box
    bool toEndOfStream;  // LBox 0: the box runs to the end of the data
};

// A box header, with the extended length form; a box shorter than its own
// header is malformed.
int readBoxHeader(StreamReader* reader, uint64_t offset, BoxHeader* box) {
    uint32_t length, type;
    int status = readU32(reader, offset, &length);
    if (status == JP2_OK) status = readU32(reader, offset + 4, &type);
    if (status != JP2_OK) return status;
    box->type = type;
    box->toEndOfStream = false;
    // Length 1 puts a 64-bit length after the type, making a 16-byte header, so a shorter extended
    // length is malformed; a high word above 1 is rejected too.
    if (length == 1) {
        uint32_t high, low;
        if ((status = readU32(reader, offset + 8, &high)) != JP2_OK) return status;
        if ((status = readU32(reader, offset + 12, &low)) != JP2_OK) return status;
        uint64_t extended = uint64_t{high} << 32 | low;
        if (extended < 16 || high > 1) return JP2_ERROR_MALFORMED;
        box->contents = offset + 16;
        box->end = offset + extended;
    } else if (length == 0) {
        box->contents = offset + 8;
        box->end = streamLength(reader);
        box->toEndOfStream = true;
    } else {
        // A length of 20 at offset 100 gives contents 108 and end 120; every accepted bounded box
        // ends past its offset, so the walks below always advance.
        if (length < 8) return JP2_ERROR_MALFORMED;
        box->contents = offset + 8;
        box->end = offset + length;
    }
    return JP2_OK;
}

bool hasSignature(StreamReader* reader, uint64_t start) {
    uint8_t bytes[kSignatureBoxLength];
    // A failed read counts as no signature, so a stream shorter than 12 bytes is simply not JP2.
    return readBytes(reader, start, bytes, sizeof bytes) == JP2_OK &&
           std::memcmp(bytes, kSignature, sizeof bytes) == 0;
}

int walkHeaderBox(StreamReader* reader, const BoxHeader* header) {
    uint64_t offset = header->contents;
    while (offset < header->end) {
        BoxHeader box;
        int status = readBoxHeader(reader, offset, &box);
        if (status != JP2_OK) return status;
        // Children must end inside jp2h and may not run to the end of the stream.
        if (box.toEndOfStream || box.end > header->end) return JP2_ERROR_MALFORMED;
        if (box.type == kBoxColour) {
            uint32_t method, enumeratedColourSpace;
            if ((status = readU8(reader, box.contents, &method)) != JP2_OK) return status;
            // Only method 1, an enumerated colour space, is accepted.
            if (method != 1) return JP2_ERROR_UNSUPPORTED;
            // The enumerated value sits 3 bytes in, past method, precedence and approximation.
            if ((status = readU32(reader, box.contents + 3, &enumeratedColourSpace)) != JP2_OK) return status;
        }
        offset = box.end;
    }
    return JP2_OK;
}

}  // namespace

bool jp2ProbeComponentCount(StreamReader* reader, uint32_t* componentCount) {
    if (!hasSignature(reader, 0)) return false;
    uint64_t offset = kSignatureBoxLength;
    BoxHeader box;
    for (;;) {
        // A failed read or an unbounded box before jp2h gives false rather than an error.
        if (readBoxHeader(reader, offset, &box) != JP2_OK || box.toEndOfStream) return false;
        if (box.type == kBoxHeader) break;
        offset = box.end;
    }
    uint64_t headerEnd = box.end;
    for (offset = box.contents; offset < headerEnd; offset = box.end) {
        if (readBoxHeader(reader, offset, &box) != JP2_OK || box.toEndOfStream) return false;
        // The component count follows the 4-byte height and width.
        if (box.type == kBoxImageHeader) return readU16(reader, box.contents + 8, componentCount) == JP2_OK;
    }
    return false;
}

int jp2Recognise(StreamReader* reader, uint64_t start, bool* isJp2, uint64_t* consumed) {
    *isJp2 = false;
    *consumed = 0;
    // Every mismatch below returns JP2_OK with isJp2 false, so a non-JP2 stream is an answer, not
    // a failure.
    if (!hasSignature(reader, start)) return JP2_OK;
    uint32_t length, type, brand;
    uint64_t fileType = start + kSignatureBoxLength;
    // 20 bytes is the least that holds header, brand, minor version and one compatibility entry.
    if (readU32(reader, fileType, &length) != JP2_OK || length < 20) return JP2_OK;
    if (readU32(reader, fileType + 4, &type) != JP2_OK || type != kBoxFileType) return JP2_OK;
    if (readU32(reader, fileType + 8, &brand) != JP2_OK) return JP2_OK;
    bool found = brand == kBrandJp2;
    uint64_t end = fileType + length;
    // Compatibility entries run from fileType + 16 to the box's end, 4 bytes each, and are not
    // read when the brand already matched.
    for (uint64_t entry = fileType + 16; !found && entry + 4 <= end; entry += 4) {
        uint32_t compatible;
        if (readU32(reader, entry, &compatible) != JP2_OK) return JP2_OK;
        found = compatible == kBrandJp2;
    }
    if (found) {
        *isJp2 = true;
        *consumed = kSignatureBoxLength + length;
    }
    return JP2_OK;
}

int jp2FindCodestream(StreamReader* reader, uint64_t offset, uint64_t* codestreamStart) {
    for (;;) {
        BoxHeader box;
        int status = readBoxHeader(reader, offset, &box);
        if (status != JP2_OK) return status;
        if (box.type == kBoxCodestream) {
            *codestreamStart = box.contents;
            return JP2_OK;
        }
        // Nothing can follow a box that runs to the end, so no codestream is left.
        if (box.toEndOfStream) return JP2_ERROR_MALFORMED;
        // jp2h is walked so its children are checked before the walk steps past it.
        if (box.type == kBoxHeader && (status = walkHeaderBox(reader, &box)) != JP2_OK) return status;
        offset = box.end;
    }
}

}  // namespace corvane
