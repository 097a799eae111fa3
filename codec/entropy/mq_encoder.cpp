/*
 * Binds the encoder to an output buffer, opens and terminates segments, and predicts the
 * termination length without writing. setMqEncoderOutput comes first, then start before each
 * segment and flush after it.
 */
#include "entropy/mq_encoder.h"

namespace corvane {

void setMqEncoderOutput(MqEncoder* encoder, uint8_t* output, uint32_t capacity) {
    encoder->base = output;
    encoder->cursor = output;
    encoder->end = output + capacity;
    encoder->segmentStart = output;
    encoder->overflowed = 0;
}

void start(MqEncoder* encoder) {
    encoder->a = 0x8000;
    encoder->c = 0;
    encoder->b = 0;
    encoder->ct = 12;
    // Zeroing byteOuts makes the first byteOut only form b, storing nothing ahead of the segment's
    // real bytes.
    encoder->byteOuts = 0;
    encoder->segmentStart = encoder->cursor;
}

void flush(MqEncoder* encoder) {
    int32_t bitsLeft = 12 - encoder->ct;
    encoder->c <<= encoder->ct;
    while (bitsLeft > 0) {
        byteOut(encoder);
        bitsLeft -= encoder->ct;
        encoder->c <<= encoder->ct;
    }
    byteOut(encoder);
    // Stops at segmentStart so earlier segments keep their bytes.
    while (encoder->cursor != encoder->segmentStart && encoder->cursor[-1] == 0xFF) {
        --encoder->cursor;
    }
}

uint32_t estimateFlushLength(const MqEncoder* encoder) {
    int32_t bitsLeft = 12 - encoder->ct;
    if (bitsLeft < 1) return 3;
    uint32_t c = encoder->c << encoder->ct;
    uint32_t b = encoder->b;
    uint32_t byteOuts = 0;
    while (bitsLeft > 0) {
        int32_t ct;
        // These branches mirror byteOut on copies of c and b, counting bytes instead of storing
        // them.
        if (b == 0xFF) {
            b = c >> 20;
            c &= 0xFFFFFu;
            ct = 7;
        } else if (c < 0x8000000u) {
            b = c >> 19;
            c &= 0x7FFFFu;
            ct = 8;
        } else if (b + 1 == 0xFF) {
            b = (c >> 20) & 0x7Fu;
            c &= 0xFFFFFu;
            ct = 7;
        } else {
            b = (c >> 19) & 0xFFu;
            c &= 0x7FFFFu;
            ct = 8;
        }
        bitsLeft -= ct;
        ++byteOuts;
        c <<= ct;
    }
    return byteOuts + 3;
}

}  // namespace corvane
