// The JP2 file layer as the decoder reads it: the signature and file-type
// boxes, the header superbox and the contiguous-codestream box.
#pragma once

#include <cstdint>

#include "core/stream_reader.h"

namespace corvane {

constexpr uint32_t boxType(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

constexpr uint32_t kBoxFileType = boxType('f', 't', 'y', 'p');
constexpr uint32_t kBoxHeader = boxType('j', 'p', '2', 'h');
constexpr uint32_t kBoxImageHeader = boxType('i', 'h', 'd', 'r');
constexpr uint32_t kBoxColour = boxType('c', 'o', 'l', 'r');
constexpr uint32_t kBoxCodestream = boxType('j', 'p', '2', 'c');
constexpr uint32_t kBrandJp2 = boxType('j', 'p', '2', ' ');
constexpr uint64_t kSignatureBoxLength = 12;

// The component count of a JP2 file's image header, read before any instance
// exists; false when the stream does not look like a JP2 file.
bool jp2ProbeComponentCount(StreamReader* reader, uint32_t* componentCount);

// Whether the stream at `start` is a JP2 file (signature, then a file-type box
// naming the JP2 brand); `consumed` is the length of those two boxes.
int jp2Recognise(StreamReader* reader, uint64_t start, bool* isJp2, uint64_t* consumed);

// Walks the boxes from `offset` to the contiguous codestream box and yields the
// offset of the codestream inside it.
int jp2FindCodestream(StreamReader* reader, uint64_t offset, uint64_t* codestreamStart);

}  // namespace corvane
