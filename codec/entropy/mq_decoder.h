// The MQ arithmetic decoder and the raw (bypass) bit reader of tier-1 decoding.
//
// Symbol decoding sits in the innermost loops of code-block decoding, so the
// hot steps are inline here; the pass kernels work on a local copy of the
// record, which keeps the registers out of memory while flags are written.
#pragma once

#include <cstdint>

#include "entropy/mq_state_table.h"

namespace corvane {

struct MqDecoder {
    uint32_t a;              // interval, always below 0x10000
    uint32_t c;              // code register; bits 16..31 are compared with Qe
    int32_t ct;              // bits left in the low part of c before the next byte-in
    uint32_t b;              // last byte taken, or the 0xFF supplied past the end
    int64_t remaining;       // bytes of the segment not yet taken; negative past its end
    const uint8_t* cursor;   // next byte of the segment
    MqContexts contexts;
};

// Reads past the end of a segment see 0xFF and leave the cursor where it is,
// which is how a truncated segment completes its last interval.
inline uint32_t takeSegmentByte(MqDecoder* decoder) {
    if (decoder->remaining-- > 0) return *decoder->cursor++;
    return 0xFF;
}

inline void byteIn(MqDecoder* decoder) {
    if (decoder->b != 0xFF) {
        decoder->b = takeSegmentByte(decoder);
        decoder->c += decoder->b << 8;
        decoder->ct = 8;
        return;
    }
    decoder->b = takeSegmentByte(decoder);
    if (decoder->b < 0x90) {
        // The top bit after 0xFF is the encoder's stuffed zero.
        decoder->c += decoder->b << 9;
        decoder->ct = 7;
    } else {
        // A marker-like pair, or the end of data: feed ones.
        decoder->c += 0xFF00;
        decoder->ct = 8;
    }
}

// Begins an arithmetic-coded segment of `length` bytes; contexts are kept.
void startSegment(MqDecoder* decoder, const uint8_t* bytes, uint32_t length);

// Begins a raw segment of `length` bytes.
void startRawSegment(MqDecoder* decoder, const uint8_t* bytes, uint32_t length);

inline void resetContexts(MqDecoder* decoder) {
    resetContexts(&decoder->contexts);
}

inline void renormalise(MqDecoder* decoder) {
    // Shift as far as the bits in c allow, take a byte when they run out, and
    // go on until the interval is back above one half.
    int32_t shifts = __builtin_clz(decoder->a) - 16;
    while (shifts > decoder->ct) {
        decoder->a <<= decoder->ct;
        decoder->c <<= decoder->ct;
        shifts -= decoder->ct;
        byteIn(decoder);
    }
    decoder->a <<= shifts;
    decoder->c <<= shifts;
    decoder->ct -= shifts;
}

inline uint32_t decode(MqDecoder* decoder, uint32_t context) {
    const MqStateEntry* state = decoder->contexts.state[context];
    const uint32_t qe = state->qeAndSwitch & kMqQeMask;
    const uint32_t mps = decoder->contexts.mps[context];
    uint32_t symbol;
    decoder->a -= qe;
    if ((decoder->c >> 16) < qe) {
        // Conditional LPS exchange: the smaller sub-interval carries the MPS.
        if (decoder->a < qe) {
            symbol = mps;
            decoder->contexts.state[context] = state + state->mpsMove;
        } else {
            symbol = mps ^ 1u;
            decoder->contexts.mps[context] = mps ^ (state->qeAndSwitch >> kMqSwitchShift);
            decoder->contexts.state[context] = state + state->lpsMove;
        }
        decoder->a = qe;
    } else {
        decoder->c -= qe << 16;
        if (decoder->a & 0x8000u) return mps;
        // Conditional MPS exchange.
        if (decoder->a < qe) {
            symbol = mps ^ 1u;
            decoder->contexts.mps[context] = mps ^ (state->qeAndSwitch >> kMqSwitchShift);
            decoder->contexts.state[context] = state + state->lpsMove;
        } else {
            symbol = mps;
            decoder->contexts.state[context] = state + state->mpsMove;
        }
    }
    renormalise(decoder);
    return symbol;
}

// The first raw bit is bit 7 of the first byte; after a 0xFF byte the top bit
// of the next one is a stuffed zero and is skipped.
inline uint32_t decodeRaw(MqDecoder* decoder) {
    if (decoder->ct == 0) {
        decoder->ct = decoder->b == 0xFF ? 7 : 8;
        decoder->b = takeSegmentByte(decoder);
    }
    --decoder->ct;
    return (decoder->b >> decoder->ct) & 1u;
}

}  // namespace corvane
