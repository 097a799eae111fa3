/*
 * Loads the registers for the start of an arithmetic or raw segment; contexts are left as they
 * are.
 */
#include "entropy/mq_decoder.h"

namespace corvane {

void startSegment(MqDecoder* decoder, const uint8_t* bytes, uint32_t length) {
    decoder->cursor = bytes;
    decoder->remaining = length;
    decoder->a = 0x8000;
    decoder->b = takeSegmentByte(decoder);
    decoder->c = decoder->b << 16;
    decoder->ct = 0;
    byteIn(decoder);
    decoder->c <<= 7;
    decoder->ct -= 7;
}

void startRawSegment(MqDecoder* decoder, const uint8_t* bytes, uint32_t length) {
    decoder->cursor = bytes;
    decoder->remaining = length;
    decoder->b = takeSegmentByte(decoder);
    // With ct 8 the first decodeRaw returns bit 7 of the first byte.
    decoder->ct = 8;
}

}  // namespace corvane
