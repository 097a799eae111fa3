// Bits of packet headers, most significant first, with a 0 bit stuffed after
// every 0xFF byte so that no marker can appear inside a header.
#pragma once

#include <cstdint>

namespace corvane {

// Lengths of k passes take Lblock + floorLog2(k) bits.
inline uint32_t floorLog2(uint32_t value) {
    return 31u - static_cast<uint32_t>(__builtin_clz(value));
}

// Where a header reader finds more bytes when the buffered ones run out, so
// that a header of any length is read through a buffer of bounded size. `fetch`
// stores up to `capacity` bytes into `buffer`, taken `offset` bytes after the
// start of the header data, and how many it got in `got` (0 at the end of the
// data); a non-zero result is a read failure and is kept by the reader.
struct HeaderRefill {
    int (*fetch)(void* context, uint64_t offset, uint8_t* buffer, uint32_t capacity, uint32_t* got);
    void* context;
    uint8_t* buffer;
    uint32_t capacity;
};

struct HeaderBitReader {
    const uint8_t* data;
    uint32_t length;
    uint32_t position;    // bytes of `data` started
    uint32_t bitsLeft;    // in the current byte
    uint32_t current;
    uint32_t lastByte;    // the byte most recently started
    uint32_t ended;       // a read found no more header bits
    uint64_t dataOffset;  // of data[0] from the start of the header data
    const HeaderRefill* refill;  // null when `data` is all there is
    int32_t status;       // the failed refill's result, else 0
};

void headerBitsStart(HeaderBitReader* reader, const uint8_t* data, uint32_t length);

// Starts on `data`, which lies `dataOffset` bytes into the header data, and
// continues through `refill` (may be null) past its end.
void headerBitsStartRefilling(HeaderBitReader* reader, const uint8_t* data, uint32_t length, uint64_t dataOffset,
                              const HeaderRefill* refill);

// The next bit, or -1 past the end of the data (and for a stuffed bit that is
// not 0, which means a marker: the header cannot go on).
int readHeaderBit(HeaderBitReader* reader);

// `count` bits (up to 32) as a number; a bit past the end reads as `endBit`.
uint32_t readHeaderBits(HeaderBitReader* reader, uint32_t count, int endBit);

// Skips to the byte boundary and returns the bytes the header occupies, counted
// from the start of the header data: a header never ends on 0xFF, so the byte
// holding the stuffed bit belongs to it.
uint64_t headerBitsFinish(HeaderBitReader* reader);

// After the header: whether the two bytes `offset` bytes into the header data
// are `first` and `second` (refilling when they are not buffered).
bool headerBitsBytesAre(HeaderBitReader* reader, uint64_t offset, uint8_t first, uint8_t second);

struct HeaderBitWriter {
    uint8_t* data;
    uint32_t capacity;
    uint32_t position;    // bytes completed
    uint32_t current;
    uint32_t byteCapacity;  // bits the current byte carries: 7 after 0xFF, else 8
    uint32_t bitsFree;      // of those, still unwritten
    uint32_t lastByte;      // the byte most recently completed
    uint32_t full;          // a write did not fit
    uint32_t unstuffed;     // bits are packed as they come, with no stuffed bit
};

void headerBitsStartWriting(HeaderBitWriter* writer, uint8_t* data, uint32_t capacity);

// A writer that packs the bits as they come, 8 to a byte, without stuffing:
// what a packet header's bits are before they are laid into bytes.
void headerBitsStartUnstuffed(HeaderBitWriter* writer, uint8_t* data, uint32_t capacity);

// Bits written so far by an unstuffed writer.
inline uint32_t headerBitsWritten(const HeaderBitWriter* writer) {
    return writer->position * 8 + (8 - writer->bitsFree);
}
void writeHeaderBit(HeaderBitWriter* writer, uint32_t bit);
void writeHeaderBits(HeaderBitWriter* writer, uint32_t value, uint32_t count);
// Pads with 0 bits to the byte boundary (and past a final 0xFF); returns the
// header's length, or -3 when it did not fit.
int32_t headerBitsFinishWriting(HeaderBitWriter* writer);

}  // namespace corvane
