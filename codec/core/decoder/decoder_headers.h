// The decoder reads the codestream's headers into its own records, through its
// own stream reader and memory.
#pragma once

#include "core/decoder/decoder_instance.h"
#include "core/markers/header_parser.h"

namespace corvane {

inline HeaderReading decoderHeaderReading(DecoderInstance* decoder) {
    return HeaderReading{decoder->reader, decoder->geometry, &decoder->memory};
}

inline int parseMainHeader(DecoderInstance* decoder, uint64_t start, uint64_t* firstTilePart) {
    HeaderReading headers = decoderHeaderReading(decoder);
    return parseMainHeader(&headers, start, firstTilePart);
}

inline int parseTilePartHeader(DecoderInstance* decoder, uint64_t offset, TilePart* part) {
    HeaderReading headers = decoderHeaderReading(decoder);
    return parseTilePartHeader(&headers, offset, part);
}

}  // namespace corvane
