#include "core/packets/header_bits.h"

#include "jp2_codec.h"

namespace corvane {

void headerBitsStart(HeaderBitReader* reader, const uint8_t* data, uint32_t length) {
    *reader = HeaderBitReader{data, length, 0, 0, 0, 0, 0};
}

int readHeaderBit(HeaderBitReader* reader) {
    if (reader->ended) return -1;
    if (reader->bitsLeft == 0) {
        if (reader->position >= reader->length) {
            reader->ended = 1;
            return -1;
        }
        bool afterFF = reader->lastByte == 0xFF;
        reader->current = reader->data[reader->position++];
        reader->lastByte = reader->current;
        reader->bitsLeft = 8;
        if (afterFF) {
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
        value = (value << 1) | static_cast<uint32_t>(bit < 0 ? endBit : bit);
    }
    return value;
}

uint32_t headerBitsFinish(HeaderBitReader* reader) {
    reader->bitsLeft = 0;
    uint32_t length = reader->position;
    if (reader->lastByte == 0xFF) ++length;
    return length;
}

void headerBitsStartWriting(HeaderBitWriter* writer, uint8_t* data, uint32_t capacity) {
    *writer = HeaderBitWriter{data, capacity, 0, 0, 8, 8, 0, 0, 0};
}

void headerBitsStartUnstuffed(HeaderBitWriter* writer, uint8_t* data, uint32_t capacity) {
    *writer = HeaderBitWriter{data, capacity, 0, 0, 8, 8, 0, 0, 1};
}

namespace {

void completeByte(HeaderBitWriter* writer) {
    if (writer->position >= writer->capacity) {
        writer->full = 1;
    } else {
        writer->data[writer->position++] = static_cast<uint8_t>(writer->current);
    }
    writer->lastByte = writer->current;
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
    for (uint32_t i = count; i-- > 0;) writeHeaderBit(writer, (value >> i) & 1);
}

int32_t headerBitsFinishWriting(HeaderBitWriter* writer) {
    if (writer->bitsFree < writer->byteCapacity) completeByte(writer);
    if (writer->lastByte == 0xFF) completeByte(writer);
    if (writer->full) return JP2_ERROR_BUFFER_FULL;
    return static_cast<int32_t>(writer->position);
}

}  // namespace corvane
