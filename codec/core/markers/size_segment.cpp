/*
 * Parses and checks the image-size segment, then sizes the decoder's tile structures from it.
 * readGrid fills the reference-grid fields, and the component bytes follow. checkGrid runs only
 * after every component byte has been read. The tile count is then bounded against the stream's
 * length. Only after all checks pass are the tiles built and the tier-1 context tables filled.
 */
#include "core/grid_arithmetic.h"
#include "core/markers/segment_handlers.h"

namespace corvane {
namespace {

// Record memory allowed whatever the stream's length, and per byte of stream beyond
// that: generous for real images, fatal to headers that claim what no data backs.
constexpr uint64_t kRecordBudgetFloor = uint64_t{64} << 20;
// Example: a 1 MiB stream gets 64 MiB + 64 MiB = 128 MiB of record budget.
constexpr uint64_t kRecordBytesPerStreamByte = 64;

// Reads Rsiz at `offset` and the eight 32-bit grid fields right after it, ending 34 bytes in. It
// stops at the first failed read, so later fields keep their old values.
int readGrid(StreamReader* reader, uint64_t offset, ImageGeometry* geometry) {
    uint32_t* fields[] = {&geometry->xsiz,  &geometry->ysiz,  &geometry->xosiz,  &geometry->yosiz,
                          &geometry->xtsiz, &geometry->ytsiz, &geometry->xtosiz, &geometry->ytosiz};
    int status = readU16(reader, offset, &geometry->rsiz);
    for (int i = 0; i < 8 && status == JP2_OK; ++i) status = readU32(reader, offset + 2 + 4 * i, fields[i]);
    return status;
}

int checkGrid(const ImageGeometry* geometry) {
    // The image area must hold at least one sample in each direction.
    if (geometry->xsiz <= geometry->xosiz || geometry->ysiz <= geometry->yosiz) return JP2_ERROR_MALFORMED;
    if (geometry->xtsiz == 0 || geometry->ytsiz == 0) return JP2_ERROR_MALFORMED;
    // The tile grid origin may not lie past the image origin, and the first tile must reach into
    // the image: xtosiz <= xosiz < xtosiz + xtsiz. The sums are widened so that they cannot wrap.
    if (geometry->xtosiz > geometry->xosiz || geometry->ytosiz > geometry->yosiz ||
        uint64_t{geometry->xtosiz} + geometry->xtsiz <= geometry->xosiz ||
        uint64_t{geometry->ytosiz} + geometry->ytsiz <= geometry->yosiz)
        return JP2_ERROR_TILE_OFFSETS;
    return JP2_OK;
}

}  // namespace

int readSizeSegment(HeaderReading* headers, const SegmentPlace* place) {
    ImageGeometry* geometry = headers->geometry;
    StreamReader* reader = headers->reader;
    // 41 is the smallest length that holds one component (38 + 3).
    if (place->length < 41) return JP2_ERROR_MALFORMED;
    int status = readGrid(reader, place->offset, geometry);
    uint32_t componentCount;
    // The component count follows the 2-byte Rsiz and 32 bytes of grid.
    if (status == JP2_OK) status = readU16(reader, place->offset + 34, &componentCount);
    if (status != JP2_OK) return status;
    if (componentCount == 0 || componentCount > kMaxComponents) return JP2_ERROR_COMPONENT_COUNT;
    // The length counts 2 bytes before `offset` as well as the 36 + 3 * count that follow it.
    // Example: 3 components give 47.
    if (place->length != 38 + 3 * componentCount) return JP2_ERROR_MALFORMED;
    // The instance was sized from the count the stream announced first.
    if (componentCount > geometry->componentCapacity) return JP2_ERROR_MALFORMED;
    geometry->csiz = componentCount;

    for (uint32_t c = 0; c < componentCount; ++c) {
        uint32_t ssiz, xrsiz, yrsiz;
        // Widened so that the offset of a large component index cannot wrap.
        uint64_t at = place->offset + 36 + 3 * uint64_t{c};
        if ((status = readU8(reader, at, &ssiz)) != JP2_OK) return status;
        if ((status = readU8(reader, at + 1, &xrsiz)) != JP2_OK) return status;
        if ((status = readU8(reader, at + 2, &yrsiz)) != JP2_OK) return status;
        // Only components at full resolution are accepted, so both subsampling factors must be 1.
        if (xrsiz != 1 || yrsiz != 1) return JP2_ERROR_UNSUPPORTED;
        // The low 7 bits hold the depth minus 1 and the top bit marks a signed component. Example:
        // 0x87 gives precision 8, stored as -8.
        int precision = static_cast<int>(ssiz & 0x7F) + 1;
        if (precision > static_cast<int>(kMaxPrecision)) return JP2_ERROR_MALFORMED;
        geometry->precision[c] = static_cast<int8_t>(ssiz & 0x80 ? -precision : precision);
        geometry->xrsiz[c] = static_cast<uint8_t>(xrsiz);
        geometry->yrsiz[c] = static_cast<uint8_t>(yrsiz);
    }
    if ((status = checkGrid(geometry)) != JP2_OK) return status;

    // Every tile needs a tile-part and every tile-component at least one packet byte.
    uint64_t length = streamLength(reader);
    // Tiles are counted from the tile grid origin. Example: xsiz 1000, xtosiz 0 and xtsiz 256 give
    // ceil(1000 / 256) = 4 across.
    uint64_t across = ceilDivide(uint64_t{geometry->xsiz} - geometry->xtosiz, geometry->xtsiz);
    uint64_t down = ceilDivide(uint64_t{geometry->ysiz} - geometry->ytosiz, geometry->ytsiz);
    // Example: 4 × 4 tiles with 3 components need a stream of at least 48 bytes.
    if (across * down > kMaxTiles || across * down * componentCount > length) return JP2_ERROR_MALFORMED;
    geometry->recordBudget = kRecordBudgetFloor + kRecordBytesPerStreamByte * length;

    // Tiles are allocated only once all of the header's values have been checked.
    if ((status = geometryBuildTiles(geometry, headers->memory)) != JP2_OK) return status;
    buildTier1ContextTables(geometry->contextTables);
    return JP2_OK;
}

}  // namespace corvane
