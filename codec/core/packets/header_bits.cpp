#include "core/packets/header_bits.h"

#include "jp2_codec.h"

namespace corvane {

void headerBitsStart(HeaderBitReader* reader, const uint8_t* data, uint32_t length) {
    // With no refill, the buffer is all the data and starts at offset 0.
    headerBitsStartRefilling(reader, data, length, 0, nullptr);
}

void headerBitsStartRefilling(HeaderBitReader* reader, const uint8_t* data, uint32_t length, uint64_t dataOffset,
                              const HeaderRefill* refill) {
    *reader = HeaderBitReader{data, length, 0, 0, 0, 0, 0, dataOffset, refill, 0};
}

namespace {

// Replaces the buffered bytes by those from `offset` on; false when there are
// none (or the fetch failed, which the reader keeps).
bool refillFrom(HeaderBitReader* reader, uint64_t offset) {
    const HeaderRefill* refill = reader->refill;
    // Once a fetch has failed, it is never retried.
    if (!refill || reader->status != JP2_OK) return false;
    uint32_t got = 0;
    int status = refill->fetch(refill->context, offset, refill->buffer, refill->capacity, &got);
    if (status != JP2_OK) {
        reader->status = status;
        return false;
    }
    if (got == 0) return false;
    reader->data = refill->buffer;
    // The result is clamped to the buffer's capacity, whatever `got` says.
    reader->length = got < refill->capacity ? got : refill->capacity;
    reader->dataOffset = offset;
    reader->position = 0;
    return true;
}

}  // namespace

int readHeaderBit(HeaderBitReader* reader) {
    // Once ended, the reader stays ended and every later bit reads as -1.
    if (reader->ended) return -1;
    if (reader->bitsLeft == 0) {
        // The refill asks for the bytes right after the ones just used up.
        if (reader->position >= reader->length && !refillFrom(reader, reader->dataOffset + reader->length)) {
            reader->ended = 1;
            return -1;
        }
        // This must be tested before lastByte is replaced by the new byte.
        bool afterFF = reader->lastByte == 0xFF;
        reader->current = reader->data[reader->position++];
        reader->lastByte = reader->current;
        reader->bitsLeft = 8;
        if (afterFF) {
            // A byte after 0xFF carries only 7 bits and must have a top bit of 0. Example: FF 91
            // ends the header here.
            reader->bitsLeft = 7;
            if (reader->current & 0x80) {
                reader->ended = 1;
                return -1;
            }
        }
    }
    --reader->bitsLeft;
    return static_cast<int>((reader->current >> reader->bitsLeft) & 1);
}

uint32_t readHeaderBits(HeaderBitReader* reader, uint32_t count, int endBit) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int bit = readHeaderBit(reader);
        // A missing bit becomes `endBit`, so a truncated field still yields a number.
        value = (value << 1) | static_cast<uint32_t>(bit < 0 ? endBit : bit);
    }
    return value;
}

uint64_t headerBitsFinish(HeaderBitReader* reader) {
    reader->bitsLeft = 0;
    uint64_t length = reader->dataOffset + reader->position;
    // Example: three bytes started from offset 0 with the last one 0xFF give 4.
    if (reader->lastByte == 0xFF) ++length;
    return length;
}

bool headerBitsBytesAre(HeaderBitReader* reader, uint64_t offset, uint8_t first, uint8_t second) {
    bool buffered = offset >= reader->dataOffset && offset - reader->dataOffset + 2 <= reader->length;
    // A refill replaces the buffer, so this is only for use after the header's bits.
    if (!buffered && (!refillFrom(reader, offset) || reader->length < 2)) return false;
    const uint8_t* bytes = reader->data + (offset - reader->dataOffset);
    return bytes[0] == first && bytes[1] == second;
}

void headerBitsStartWriting(HeaderBitWriter* writer, uint8_t* data, uint32_t capacity) {
    *writer = HeaderBitWriter{data, capacity, 0, 0, 8, 8, 0, 0, 0};
}

void headerBitsStartUnstuffed(HeaderBitWriter* writer, uint8_t* data, uint32_t capacity) {
    *writer = HeaderBitWriter{data, capacity, 0, 0, 8, 8, 0, 0, 1};
}

namespace {

void completeByte(HeaderBitWriter* writer) {
    // A byte that does not fit is dropped and `full` is set, but the state still advances.
    if (writer->position >= writer->capacity) {
        writer->full = 1;
    } else {
        writer->data[writer->position++] = static_cast<uint8_t>(writer->current);
    }
    writer->lastByte = writer->current;
    // The byte after 0xFF starts with its top bit free and never set, because `current` is reset
    // to 0 and the next write uses bit 6.
    writer->byteCapacity = writer->current == 0xFF && !writer->unstuffed ? 7 : 8;
    writer->bitsFree = writer->byteCapacity;
    writer->current = 0;
}

}  // namespace

void writeHeaderBit(HeaderBitWriter* writer, uint32_t bit) {
    --writer->bitsFree;
    writer->current |= (bit & 1) << writer->bitsFree;
    if (writer->bitsFree == 0) completeByte(writer);
}

void writeHeaderBits(HeaderBitWriter* writer, uint32_t value, uint32_t count) {
    // The bits of `value` are written from bit count-1 down to bit 0.
    for (uint32_t i = count; i-- > 0;) writeHeaderBit(writer, (value >> i) & 1);
}

int32_t headerBitsFinishWriting(HeaderBitWriter* writer) {
    // A partly filled byte is padded with 0 bits.
    if (writer->bitsFree < writer->byteCapacity) completeByte(writer);
    // A final 0xFF gets a zero byte after it, so the header never ends on 0xFF.
    if (writer->lastByte == 0xFF) completeByte(writer);
    if (writer->full) return JP2_ERROR_BUFFER_FULL;
    return static_cast<int32_t>(writer->position);
}

}  // namespace corvane
