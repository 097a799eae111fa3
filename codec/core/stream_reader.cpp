/*
 * Reads big-endian integers and byte ranges through the caller's read callback at absolute
 * offsets, and records the furthest byte reached. It finds the stream's length by probing single
 * bytes and caches the answer.
 */
#include "core/stream_reader.h"

namespace corvane {

int readBytes(StreamReader* reader, uint64_t offset, void* destination, uint64_t count) {
    // Refuses any range ending past 2^32 - 1, so both casts below keep the full values.
    if (offset > UINT32_MAX || count > UINT32_MAX - offset) return JP2_ERROR_MALFORMED;
    int32_t status = reader->read(destination, static_cast<uint32_t>(offset), static_cast<uint32_t>(count),
                                  reader->context);
    if (status != 0) return status;
    // Only successful reads raise highestOffset, which streamLength starts from as a known-present
    // point.
    if (offset + count > reader->highestOffset) reader->highestOffset = offset + count;
    return JP2_OK;
}

int readU8(StreamReader* reader, uint64_t offset, uint32_t* value) {
    uint8_t byte;
    int status = readBytes(reader, offset, &byte, 1);
    *value = byte;
    return status;
}

int readU16(StreamReader* reader, uint64_t offset, uint32_t* value) {
    uint8_t bytes[2];
    int status = readBytes(reader, offset, bytes, 2);
    *value = status == JP2_OK ? (uint32_t{bytes[0]} << 8) | bytes[1] : 0;
    return status;
}

int readU32(StreamReader* reader, uint64_t offset, uint32_t* value) {
    uint8_t bytes[4];
    int status = readBytes(reader, offset, bytes, 4);
    *value = status == JP2_OK
                 ? (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3]
                 : 0;
    return status;
}

namespace {

bool byteAvailable(StreamReader* reader, uint64_t offset) {
    uint8_t byte;
    return reader->read(&byte, static_cast<uint32_t>(offset), 1, reader->context) == 0;
}

}  // namespace

uint64_t streamLength(StreamReader* reader) {
    if (reader->lengthProbed) return reader->length;
    // Invariant: the byte at `present - 1` exists (or present is 0), the byte at `absent` does not.
    uint64_t present = reader->highestOffset;
    uint64_t absent = present;
    // From highestOffset 100: if byte 100 exists, present becomes 101 and the next probe is 4096,
    // then 8192 and so on. Probing stops when a probe fails or passes the 32-bit range.
    while (absent <= UINT32_MAX && byteAvailable(reader, absent)) {
        present = absent + 1;
        absent = absent < 4096 ? 4096 : absent * 2;
    }
    // The callback's offsets end at 2^32 - 1, so 2^32 is the largest length worth searching below.
    if (absent > UINT32_MAX + uint64_t{1}) absent = UINT32_MAX + uint64_t{1};
    // Binary search keeps the invariant above until the two bounds meet at the length.
    while (absent > present) {
        uint64_t middle = present + (absent - present) / 2;
        if (byteAvailable(reader, middle)) {
            present = middle + 1;
        } else {
            absent = middle;
        }
    }
    reader->length = present;
    reader->lengthProbed = true;
    return present;
}

}  // namespace corvane
