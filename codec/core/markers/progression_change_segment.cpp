/*
 * Reads POC segments into the main-header list or the current tile's list, one fixed-size entry at
 * a time. Each entry holds a resolution start byte, a start component index, a two-byte layer end,
 * a resolution end byte, an end component index and an order byte. Component indices take one or
 * two bytes as componentIndexBytes decides.
 */
#include "core/markers/segment_handlers.h"

namespace corvane {
namespace {

int readEntry(HeaderReading* headers, uint64_t offset, uint32_t indexBytes, ProgressionChange* entry) {
    StreamReader* reader = headers->reader;
    auto readComponent = [&](uint64_t at, uint32_t* value) {
        return indexBytes == 1 ? readU8(reader, at, value) : readU16(reader, at, value);
    };
    int status = readU8(reader, offset, &entry->resolutionStart);
    if (status == JP2_OK) status = readComponent(offset + 1, &entry->componentStart);
    uint64_t at = offset + 1 + indexBytes;
    if (status == JP2_OK) status = readU16(reader, at, &entry->layerEnd);
    if (status == JP2_OK) status = readU8(reader, at + 2, &entry->resolutionEnd);
    if (status == JP2_OK) status = readComponent(at + 3, &entry->componentEnd);
    if (status == JP2_OK) status = readU8(reader, at + 3 + indexBytes, &entry->order);
    return status;
}

}  // namespace

int readProgressionChangeSegment(HeaderReading* headers, const SegmentPlace* place) {
    ImageGeometry* geometry = headers->geometry;
    uint32_t indexBytes = componentIndexBytes(geometry);
    uint32_t entryBytes = 5 + 2 * indexBytes;
    uint32_t entriesLength = place->length - 2;
    // Entries are 7 bytes with one-byte indices or 9 with two; a length of 16 leaves 14 bytes for
    // two 7-byte entries, while 17 is rejected.
    if (place->length < 2 + entryBytes || entriesLength % entryBytes != 0) return JP2_ERROR_MALFORMED;
    ProgressionChanges* list =
        place->mainHeader ? &geometry->progressionChanges : &geometry->tiles[geometry->currentTile].progressionChanges;
    for (uint32_t i = 0; i < entriesLength / entryBytes; ++i) {
        ProgressionChange entry;
        int status = readEntry(headers, place->offset + uint64_t{i} * entryBytes, indexBytes, &entry);
        if (status != JP2_OK) return status;
        // Only the start component is checked against csiz here.
        if (entry.componentStart >= geometry->csiz) return JP2_ERROR_MALFORMED;
        if ((status = progressionChangesAppend(list, headers->memory, &entry)) != JP2_OK) return status;
    }
    return JP2_OK;
}

}  // namespace corvane
