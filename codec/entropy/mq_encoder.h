// The MQ arithmetic encoder of tier-1 coding, with the segment termination and
// the length estimate that gives every coding pass its truncation length.
#pragma once

#include <cstdint>

#include "entropy/mq_encoder_states.h"

namespace corvane {

struct MqEncoder {
    uint32_t a;               // interval
    uint32_t c;               // bits 0..15 fraction, 16..18 spacer, 19..26 byte being formed, 27 carry
    int32_t ct;               // shifts left before the next byte is complete
    uint32_t b;               // pending byte, not yet stored
    uint32_t byteOuts;        // since the last start; the first one stores nothing
    uint8_t* base;            // first byte of the code-block's output
    uint8_t* cursor;          // where the next byte is stored
    uint8_t* end;             // one past the last byte the output can hold
    uint8_t* segmentStart;    // first byte of the current segment
    uint32_t overflowed;      // a byte did not fit; the output is incomplete
    const MqEncoderState* contexts[kMqContextCount];
};

// Points the encoder at the output of one code-block; `written` restarts at 0.
void setMqEncoderOutput(MqEncoder* encoder, uint8_t* output, uint32_t capacity);

// Begins a segment at the cursor; contexts are kept.
void start(MqEncoder* encoder);

// Terminates the segment. The lower bound of the interval is written as it is:
// the decoder's supply of 0xFF past the end completes it, so trailing 0xFF
// bytes are dropped.
void flush(MqEncoder* encoder);

// The bytes a termination right now would add beyond `written`, plus the two
// or three that make any prefix of that length decode every symbol so far.
uint32_t estimateFlushLength(const MqEncoder* encoder);

inline bool isFresh(const MqEncoder* encoder) {
    return encoder->a == 0x8000u && encoder->c == 0 && encoder->ct == 12;
}

inline uint32_t written(const MqEncoder* encoder) {
    return static_cast<uint32_t>(encoder->cursor - encoder->base);
}

inline void resetContexts(MqEncoder* encoder) {
    for (int context = 0; context < kMqContextCount; ++context)
        encoder->contexts[context] = &kMqEncoderStates[2 * kMqInitialStates[context]];
}

inline void byteOut(MqEncoder* encoder) {
    bool stored = false;
    if (encoder->byteOuts++ != 0) {
        if (encoder->cursor != encoder->end) {
            *encoder->cursor++ = static_cast<uint8_t>(encoder->b);
            stored = true;
        } else {
            encoder->overflowed = 1;
        }
    }
    if (encoder->b == 0xFF) {
        // Only seven bits follow a 0xFF, so that no marker can appear.
        encoder->b = encoder->c >> 20;
        encoder->c &= 0xFFFFFu;
        encoder->ct = 7;
    } else if (encoder->c < 0x8000000u) {
        encoder->b = encoder->c >> 19;
        encoder->c &= 0x7FFFFu;
        encoder->ct = 8;
    } else {
        // Carry into the byte just stored.
        encoder->b += 1;
        if (stored) encoder->cursor[-1] = static_cast<uint8_t>(encoder->b);
        if (encoder->b == 0xFF) {
            encoder->b = (encoder->c >> 20) & 0x7Fu;
            encoder->c &= 0xFFFFFu;
            encoder->ct = 7;
        } else {
            encoder->b = (encoder->c >> 19) & 0xFFu;
            encoder->c &= 0x7FFFFu;
            encoder->ct = 8;
        }
    }
}

inline void renormalise(MqEncoder* encoder) {
    // Shift up to each byte boundary at once, and emit the byte completed there.
    int32_t shifts = __builtin_clz(encoder->a) - 16;
    while (shifts >= encoder->ct) {
        encoder->a <<= encoder->ct;
        encoder->c <<= encoder->ct;
        shifts -= encoder->ct;
        byteOut(encoder);
    }
    encoder->a <<= shifts;
    encoder->c <<= shifts;
    encoder->ct -= shifts;
}

inline void encode(MqEncoder* encoder, uint32_t context, uint32_t bit) {
    const MqEncoderState* state = encoder->contexts[context];
    const uint32_t qe = state->qe;
    encoder->a -= qe;
    if (bit == state->mps) {
        if (encoder->a & 0x8000u) {
            encoder->c += qe;
            return;
        }
        // Conditional exchange: the larger sub-interval goes to the MPS.
        if (encoder->a < qe) {
            encoder->a = qe;
        } else {
            encoder->c += qe;
        }
        encoder->contexts[context] = state->afterMps;
    } else {
        if (encoder->a < qe) {
            encoder->c += qe;
        } else {
            encoder->a = qe;
        }
        encoder->contexts[context] = state->afterLps;
    }
    renormalise(encoder);
}

}  // namespace corvane
