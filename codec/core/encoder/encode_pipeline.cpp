/*
 * Runs one encoding of the image held by an encoder instance. encodeImage checks the parameters,
 * builds the geometry records and calls encodeWithRecords. That function allocates the session
 * tables and line buffer, writes the JP2 header, then derives steps and region shifts. It writes
 * the main header, splits any target size into tile budgets, encodes each tile and ends the
 * codestream. Whatever the outcome, the byte pool, session tables and geometry are released, and
 * the first failure is the one returned.
 */
#include "core/encoder/encode_pipeline.h"

#include "core/encoder/codestream_output.h"
#include "core/encoder/encoder_checks.h"
#include "core/encoder/encoder_records.h"
#include "core/encoder/tile_encoder.h"
#include "core/grid_arithmetic.h"
#include "entropy/rate_control.h"
#include "signal/band_parts.h"

namespace corvane {
namespace {

// The region-of-interest shift must lift every region magnitude above every
// background one, and the shifted magnitudes must fit a 31-bit magnitude word.
constexpr uint32_t kHighestRoiShift = 16;

// A 16-bit 1 whose lowest-addressed byte is 0 means the machine stores the most significant byte
// first.
bool machineIsBigEndian() {
    const uint16_t probe = 1;
    return *reinterpret_cast<const uint8_t*>(&probe) == 0;
}

// Only the third and fourth region values are tested: a zero in either means no region.
bool regionRequested(const EncoderImage* image) {
    return image->roi[2] != 0 && image->roi[3] != 0;
}

// Per-tile pieces that live for the whole encoding: the tile budgets and the
// components' region shifts.
int32_t allocateSessionTables(EncodingSession* session) {
    const ImageGeometry* geometry = &session->geometry;
    // Sizing pass: a cursor with no base and the largest capacity only adds up the offsets.
    LayoutCursor cursor{nullptr, 0, UINT32_MAX};
    layoutArray<uint32_t>(&cursor, geometry->tileCount);
    layoutArray<uint8_t>(&cursor, geometry->csiz);
    const uint64_t size = cursor.offset;
    int32_t status = allocateBlock(&session->encoder->memory, size, &session->budgetBlock);
    if (status != JP2_OK) return status;
    // The same calls in the same order over the allocated block place each array at the offset
    // measured above.
    cursor = LayoutCursor{session->budgetBlock.data, 0, size};
    session->tileBudgets = layoutArray<uint32_t>(&cursor, geometry->tileCount);
    session->roiShifts = layoutArray<uint8_t>(&cursor, geometry->csiz);
    return JP2_OK;
}

void deriveSteps(EncodingSession* session) {
    ImageGeometry* geometry = &session->geometry;
    for (uint32_t t = 0; t < geometry->tileCount; ++t)
        for (uint32_t c = 0; c < geometry->csiz; ++c)
            encoderDeriveSteps(&geometry->tiles[t].components[c], componentPrecision(geometry, c), kEncoderBaseStep);
}

// The implicit region shift of a component: the most magnitude bit-planes of
// any of its bands, over every tile, so that one shift serves the whole
// component as the main header announces it.
int32_t deriveRegionShifts(EncodingSession* session) {
    ImageGeometry* geometry = &session->geometry;
    const EncoderImage* image = session->encoder->image;
    if (!regionRequested(image)) return JP2_OK;
    session->region = regionOfInterest(image->roi[0], image->roi[1], image->roi[2], image->roi[3], geometry->xosiz,
                                       geometry->yosiz, geometry->xsiz, geometry->ysiz);
    for (uint32_t c = 0; c < geometry->csiz; ++c) {
        // Example: band planes of 9, 11 and 10 across the tiles give a shift of 11, which is
        // within the limit of 16.
        uint32_t shift = 0;
        for (uint32_t t = 0; t < geometry->tileCount; ++t) {
            const TileComponent* component = &geometry->tiles[t].components[c];
            const uint32_t bands = 3 * uint32_t{component->levels} + 1;
            for (uint32_t b = 0; b < bands; ++b)
                shift = maxU32(shift, bandBitPlanes(component->exponents[b], component->guardBits));
        }
        if (shift > kHighestRoiShift) return JP2_ERROR_ROI_SHIFT;
        // The shift is kept for the session and copied into the component of every tile.
        session->roiShifts[c] = static_cast<uint8_t>(shift);
        for (uint32_t t = 0; t < geometry->tileCount; ++t)
            geometry->tiles[t].components[c].roiShift = static_cast<uint8_t>(shift);
    }
    return JP2_OK;
}

// The input callback's line buffer: the widest line of any tile-component at
// the sample size of its precision.
int32_t allocateLineBuffer(EncodingSession* session) {
    EncoderInstance* encoder = session->encoder;
    const ImageGeometry* geometry = &session->geometry;
    uint64_t bytes = 0;
    for (uint32_t t = 0; t < geometry->tileCount; ++t) {
        for (uint32_t c = 0; c < geometry->csiz; ++c) {
            const uint32_t precision = componentPrecision(geometry, c);
            // Samples take 1, 2 or 4 bytes by precision, so precision 12 with width 1000 needs
            // 2000 bytes.
            const uint64_t sampleBytes = precision <= 8 ? 1 : (precision <= 16 ? 2 : 4);
            const uint64_t line = sampleBytes * geometry->tiles[t].components[c].width;
            if (line > bytes) bytes = line;
        }
    }
    CodecBlock* buffer = &encoder->parameters->lineBuffer;
    // A buffer already held is released before the new one is allocated.
    if (buffer->raw) {
        int32_t status = releaseBlock(&encoder->memory, buffer);
        if (status != 0) return status;
    }
    return allocateBlock(&encoder->memory, bytes, buffer);
}

// SOP and EPH markers every packet carries, even an empty one: bytes the
// budget must leave aside beside the one header byte of each packet.
uint64_t packetMarkerBytes(const Tile* tile) {
    constexpr uint64_t kSopBytes = 6, kEphBytes = 2;
    const uint64_t perPacket = (tile->usesSop ? kSopBytes : 0) + (tile->usesEph ? kEphBytes : 0);
    if (perPacket == 0) return 0;
    // Counts one packet per precinct not marked empty: with SOP and EPH both on, 50 such precincts
    // give 50 * 8 = 400 bytes.
    uint64_t packets = 0;
    for (uint32_t c = 0; c < tile->componentCount; ++c) {
        const TileComponent* component = &tile->components[c];
        for (uint32_t r = 0; r <= component->levels; ++r) {
            const Resolution* resolution = &component->resolutions[r];
            const uint64_t precincts = uint64_t{resolution->precinctsAcross} * resolution->precinctsDown;
            for (uint64_t p = 0; p < precincts; ++p) packets += resolution->precincts[p].empty ? 0 : 1;
        }
    }
    return packets * perPacket;
}

int32_t distributeTargetSize(EncodingSession* session) {
    const EncoderParameters* parameters = session->encoder->parameters;
    if (parameters->rateMode != kRateModeTargetSize) return JP2_OK;
    // This runs after the main header is written, so the output length already counts the JP2 and
    // main headers. The end marker, each tile-part header and the packet markers are added, and
    // distributeBudget splits the target less this overhead into tileBudgets.
    uint64_t overhead = outputStreamLength(session->encoder->output) + codestreamEndBytes();
    for (uint32_t t = 0; t < session->geometry.tileCount; ++t)
        overhead += tilePartHeaderBytes(session, t) + packetMarkerBytes(&session->geometry.tiles[t]);
    return distributeBudget(&session->geometry, parameters->targetSize, overhead, session->tileBudgets);
}

int32_t encodeWithRecords(EncodingSession* session) {
    EncoderInstance* encoder = session->encoder;
    int32_t status = allocateSessionTables(session);
    if (status == JP2_OK) status = allocateLineBuffer(session);
    if (status == JP2_OK && encoder->parameters->isJp2File) status = writeFileHeader(session);
    if (status != JP2_OK) return status;
    // deriveSteps runs before the region shifts read the components' exponents and guard bits, and
    // both run before the main header is written.
    deriveSteps(session);
    if ((status = deriveRegionShifts(session)) != JP2_OK) return status;
    if ((status = writeMainHeader(session)) != JP2_OK) return status;
    if ((status = distributeTargetSize(session)) != JP2_OK) return status;
    // Tiles are encoded in index order, stopping at the first failure.
    for (uint32_t t = 0; t < session->geometry.tileCount && status == JP2_OK; ++t) status = encodeTile(session, t);
    if (status == JP2_OK) status = writeCodestreamEnd(session);
    return status;
}

}  // namespace

int32_t encodeImage(EncoderInstance* encoder) {
    if (!encoderIsValid(encoder)) return JP2_ERROR_BAD_HANDLE;
    // The flag is set before the checks, so an encoder codes at most one image even when this call
    // fails.
    if (encoder->imageCoded) return JP2_ERROR_BAD_HANDLE;
    encoder->imageCoded = 1;
    int32_t status = encoderCheckParameters(encoder);
    if (status != JP2_OK) return status;

    EncodingSession session{};
    session.encoder = encoder;
    // Samples are swapped when the requested byte order differs from the machine's.
    session.swapBytes = (encoder->parameters->byteOrder == JP2_ByteOrder_MostSignificantFirst) != machineIsBigEndian();
    buildTier1ContextTables(&session.tables);
    initCodeBlockBytePool(&session.pool, encoder->memory.allocate, encoder->memory.allocateContext,
                          encoder->memory.release, encoder->memory.releaseContext);
    status = encoderBuildRecords(encoder, &session.geometry);
    if (status == JP2_OK) status = encodeWithRecords(&session);

    // The pool is always released, and the tables and records only if their blocks were allocated.
    // The encoding status wins, then the pool's, then the tables', then the records'.
    const int32_t pooled = releaseCodeBlockBytePool(&session.pool);
    const int32_t tables = session.budgetBlock.raw ? releaseBlock(&encoder->memory, &session.budgetBlock) : 0;
    const int32_t records = session.geometry.tileBlock.raw ? geometryRelease(&session.geometry, &encoder->memory) : 0;
    if (status != JP2_OK) return status;
    if (pooled != 0) return pooled;
    return tables != 0 ? tables : records;
}

}  // namespace corvane
