/*
 * Encodes one tile from the caller's input into packets on the output stream. encodeTile first
 * sizes the tile's working storage from its code blocks and precincts. It allocates that storage
 * as one block, using a sizing pass and a placing pass of the same layout routine. It then pulls
 * every reference-grid line of the tile through the input callback and converts the samples. Each
 * row is pushed into its component's forward wavelet, whose output rows go to that component's
 * feeder. Finally passes are chosen, the tile part is written, and the storage block and byte pool
 * are released whatever the outcome.
 */
#include "core/encoder/tile_encoder.h"

#include "core/encoder/block_feeder.h"
#include "core/encoder/codestream_output.h"
#include "core/grid_arithmetic.h"
#include "entropy/code_block_encoder.h"
#include "entropy/rate_control.h"
#include "signal/component_transform.h"
#include "signal/forward_wavelet.h"
#include "signal/sample_conversion.h"

namespace corvane {
namespace {

// The forward wavelet wants its memory on a 64-byte boundary.
constexpr uint64_t kWaveletAlignment = 64;

// Everything one tile needs, in one block released when the tile is written.
struct TileStorage {
    // This block holds every piece below and is released in encodeTile.
    CodecBlock block;
    ForwardWavelet* wavelets;
    ComponentFeeder* feeders;
    // Each row buffer is as wide as its component, and rows[0] to rows[2] are transformed together
    // when the colour transform is on.
    int32_t** rows;               // one prepared row per component
    // All feeders of the tile point at these shared resources.
    BlockCodingResources resources;
    // The header buffer is sized for the largest precinct bound in the tile.
    uint8_t* headerBuffer;
    uint32_t headerCapacity;
};

struct TileNeeds {
    // These hold the block dimensions and bit planes the shared scratch and output buffers are
    // sized for.
    uint32_t blockWidth, blockHeight, blockPlanes;
    uint64_t recordWords;
    uint64_t headerBytes;
};

// Packet header bytes a precinct may need at most: room for SOP and EPH and
// the first bits, then per code-block its inclusion and zero bit-plane tree
// bits, pass count, length indicator and length (one per pass when every
// pass is terminated), with the stuffed bits.
uint64_t precinctHeaderBound(const Precinct* precinct, bool terminateEachPass) {
    // Example: 16 code blocks without per-pass termination give 512 + 48 × 16 = 1280 bytes.
    constexpr uint64_t kFixed = 512, kPerBlock = 48, kPerTerminatedPass = 6;
    const uint64_t perBlock = kPerBlock + (terminateEachPass ? kPerTerminatedPass * kCodeBlockSegmentCapacity : 0);
    return kFixed + perBlock * precinct->codeBlockCount;
}

TileNeeds tileNeeds(const EncodingSession* session, const Tile* tile) {
    TileNeeds needs{};
    for (uint32_t c = 0; c < session->geometry.csiz; ++c) {
        const TileComponent* component = &tile->components[c];
        const uint32_t shift = session->roiShifts[c];
        componentFeederBlockBounds(component, shift, &needs.blockWidth, &needs.blockHeight, &needs.blockPlanes);
        // Record words are summed over components, because every feeder draws from the one record
        // arena.
        needs.recordWords += componentFeederRecordWords(component, shift);
        for (uint32_t r = 0; r <= component->levels; ++r) {
            const Resolution* resolution = &component->resolutions[r];
            const uint64_t precincts = uint64_t{resolution->precinctsAcross} * resolution->precinctsDown;
            for (uint64_t p = 0; p < precincts; ++p) {
                const uint64_t bound = precinctHeaderBound(&resolution->precincts[p], component->style.terminateEachPass);
                // Only the largest bound is kept, and the header buffer is sized to it.
                if (bound > needs.headerBytes) needs.headerBytes = bound;
            }
        }
    }
    return needs;
}

ForwardWaveletShape waveletShape(const TileComponent* component) {
    return ForwardWaveletShape{component->tcx0, component->tcy0, component->tcx1, component->tcy1,
                               component->levels, component->reversible != 0};
}

void* alignedPiece(LayoutCursor* cursor, uint64_t bytes) {
    // The piece is over-allocated by the alignment − 1, so rounding up stays inside it. Example: a
    // piece at an address ending 0x10 starts its aligned part at 0x40. In the sizing pass there is
    // no piece, and nullptr comes back.
    unsigned char* piece = layoutArray<unsigned char>(cursor, bytes ? bytes + kWaveletAlignment - 1 : 0);
    if (!piece || !bytes) return nullptr;
    const uintptr_t address = reinterpret_cast<uintptr_t>(piece);
    return reinterpret_cast<void*>((address + kWaveletAlignment - 1) & ~uintptr_t{kWaveletAlignment - 1});
}

// Both passes over the tile's storage: sizing without a base, placing and
// starting every piece with one.
void layOutStorage(LayoutCursor* cursor, EncodingSession* session, Tile* tile, const TileNeeds& needs,
                   TileStorage* storage) {
    const uint32_t components = session->geometry.csiz;
    // In the sizing pass these arrays come back null, and the checks below use that to tell the
    // passes apart.
    storage->wavelets = layoutArray<ForwardWavelet>(cursor, components);
    storage->feeders = layoutArray<ComponentFeeder>(cursor, components);
    storage->rows = layoutArray<int32_t*>(cursor, components);
    for (uint32_t c = 0; c < components && !layoutExceeded(cursor); ++c) {
        TileComponent* component = &tile->components[c];
        int32_t* row = layoutArray<int32_t>(cursor, component->width);
        const ForwardWaveletShape shape = waveletShape(component);
        void* waveletMemory = alignedPiece(cursor, forwardWaveletBytes(&shape));
        ComponentFeeder sizing{};
        ComponentFeeder* feeder = storage->feeders ? &storage->feeders[c] : &sizing;
        componentFeederLayOut(cursor, feeder, component);
        // The sizing pass only measures here; feeder settings and the wavelet start belong to the
        // placing pass.
        if (!storage->rows) continue;
        storage->rows[c] = row;
        feeder->roiShift = session->roiShifts[c];
        feeder->region = session->region;
        feeder->roiOriginX = tile->tx0;
        feeder->roiOriginY = tile->ty0;
        feeder->resources = &storage->resources;
        // A wavelet is started only where its memory was placed.
        if (waveletMemory)
            forwardWaveletStart(&storage->wavelets[c], waveletMemory, &shape,
                                ForwardWaveletSink{componentFeederRows, feeder});
    }
    // Scratch and output are sized once, for the largest code block, and shared by every
    // component.
    const uint64_t scratchBytes = codeBlockScratchBytes(needs.blockWidth, needs.blockHeight);
    const uint64_t outputBytes = codeBlockCodedBytesBound(needs.blockWidth, needs.blockHeight, needs.blockPlanes);
    void* scratch = layoutArray<unsigned char>(cursor, scratchBytes);
    uint8_t* output = layoutArray<uint8_t>(cursor, outputBytes);
    uint32_t* records = layoutArray<uint32_t>(cursor, needs.recordWords);
    storage->headerBuffer = layoutArray<uint8_t>(cursor, needs.headerBytes);
    // A null header buffer means the sizing pass, so the resources are left unset.
    if (!storage->headerBuffer) return;
    BlockCodingResources* resources = &storage->resources;
    resources->tables = &session->tables;
    placeCodeBlockScratch(&resources->scratch, scratch, scratchBytes);
    resources->output = output;
    resources->outputCapacity = static_cast<uint32_t>(outputBytes);
    resources->pool = &session->pool;
    resources->recordArena = records;
    resources->recordWordsLeft = needs.recordWords;
    resources->rateControlled = session->encoder->parameters->rateMode == kRateModeTargetSize;
    storage->headerCapacity = static_cast<uint32_t>(needs.headerBytes);
}

int32_t allocateStorage(EncodingSession* session, Tile* tile, TileStorage* storage) {
    const TileNeeds needs = tileNeeds(session, tile);
    // The casts to 32 bits in layOutStorage need both sizes to fit, so they are checked before any
    // layout.
    if (needs.headerBytes > UINT32_MAX ||
        codeBlockCodedBytesBound(needs.blockWidth, needs.blockHeight, needs.blockPlanes) > UINT32_MAX)
        return JP2_ERROR_OUT_OF_MEMORY;
    TileStorage sizing{};
    LayoutCursor cursor{nullptr, 0, UINT32_MAX};
    // The sizing pass needs the same needs and the same order as the placing pass, so the measured
    // size covers every piece.
    layOutStorage(&cursor, session, tile, needs, &sizing);
    if (layoutExceeded(&cursor)) return JP2_ERROR_OUT_OF_MEMORY;
    const uint64_t size = cursor.offset;
    int32_t status = allocateBlock(&session->encoder->memory, size, &storage->block);
    if (status != JP2_OK) return status;
    cursor = LayoutCursor{storage->block.data, 0, size};
    layOutStorage(&cursor, session, tile, needs, storage);
    return JP2_OK;
}

int32_t pushRow(TileStorage* storage, const TileComponent* component, uint32_t c) {
    if (component->width == 0) return JP2_OK;
    return forwardWaveletPushRow(&storage->wavelets[c], storage->rows[c]);
}

void forwardColourTransform(const Tile* tile, int32_t** rows) {
    const uint32_t count = tile->components[0].width;
    if (tile->components[0].reversible)
        forwardReversibleColourTransform(rows[0], rows[1], rows[2], count);
    else
        forwardIrreversibleColourTransform(rows[0], rows[1], rows[2], count);
}

// Pulls line y of the reference grid: one row of every component sampled on
// it, prepared, colour-transformed on components 0 to 2 when the tile uses
// the transform, and pushed into each component's analysis.
int32_t pullLine(EncodingSession* session, Tile* tile, TileStorage* storage, uint32_t y) {
    const EncoderInstance* encoder = session->encoder;
    const EncoderImage* image = encoder->image;
    const bool transform = tile->multipleComponentTransform != 0;
    void* line = encoder->parameters->lineBuffer.data;
    for (uint32_t c = 0; c < image->csiz; ++c) {
        const uint32_t yrsiz = image->yrsiz[c], xrsiz = image->xrsiz[c];
        // A component takes part only on grid lines that are multiples of its vertical sampling;
        // with yrsiz 2, only on even lines.
        if (y % yrsiz != 0) continue;
        const TileComponent* component = &tile->components[c];
        if (component->width == 0) continue;
        // Lines and columns count from the component's first sample, which the
        // image offset puts at ceil(offset / sampling) on the component grid.
        const uint32_t lineIndex = y / yrsiz - static_cast<uint32_t>(ceilDivide(image->yosiz, yrsiz));
        const uint32_t column = component->tcx0 - static_cast<uint32_t>(ceilDivide(image->xosiz, xrsiz));
        int32_t status = encoder->input->read(line, static_cast<uint16_t>(c), lineIndex, column, component->width,
                                              encoder->input->context);
        if (status != 0) return status;
        const uint32_t precision = encoderPrecision(image, c);
        const bool irreversible = !component->reversible;
        // Irreversible samples are shifted by 32 − guard bits − precision; for example 8-bit
        // samples with 2 guard bits shift by 22. Reversible samples are not shifted.
        const int32_t shift = irreversible ? 32 - static_cast<int32_t>(component->guardBits) -
                                                 static_cast<int32_t>(precision)
                                           : 0;
        // A negative precision marks the component's samples as signed.
        status = prepareSamples(line, storage->rows[c], component->width, precision, image->precision[c] < 0,
                                session->swapBytes, shift, irreversible);
        if (status != 0) return status;
        if (transform && c < 3) {
            // Components 0 and 1 wait until component 2's row is prepared, and then the three rows
            // are transformed and pushed together.
            if (c < 2) continue;
            forwardColourTransform(tile, storage->rows);
            for (uint32_t k = 0; k < 3; ++k)
                if ((status = pushRow(storage, &tile->components[k], k)) != JP2_OK) return status;
            continue;
        }
        if ((status = pushRow(storage, component, c)) != JP2_OK) return status;
    }
    return JP2_OK;
}

// Adapts the output stream to the packet sink callback; the context is the encoder's output
// stream.
int32_t appendToOutput(void* context, const uint8_t* data, uint32_t length) {
    return outputStreamAppend(static_cast<EncoderOutputStream*>(context), data, length);
}

int32_t codeLines(EncodingSession* session, Tile* tile, TileStorage* storage) {
    // Every reference-grid line from ty0 up to ty1 is pulled, since each line may carry rows of
    // several components.
    for (uint32_t y = tile->ty0; y < tile->ty1; ++y) {
        int32_t status = pullLine(session, tile, storage, y);
        if (status != JP2_OK) return status;
    }
    return JP2_OK;
}

int32_t chooseAndWrite(EncodingSession* session, uint32_t tileIndex, TileStorage* storage) {
    Tile* tile = &session->geometry.tiles[tileIndex];
    EncoderInstance* encoder = session->encoder;
    PacketWriting writing{};
    writing.tile = tile;
    writing.headerBuffer = storage->headerBuffer;
    writing.headerCapacity = storage->headerCapacity;
    writing.sink = PacketSink{appendToOutput, encoder->output};
    int32_t status = JP2_OK;
    // In target-size mode, allocateTile chooses passes from the tile budgets; otherwise every
    // coded pass is included.
    if (encoder->parameters->rateMode == kRateModeTargetSize)
        status = allocateTile(&session->geometry, tileIndex, session->tileBudgets, &writing);
    else
        includeAllPasses(tile);
    if (status != JP2_OK) return status;
    // Measuring coded SOP segments too; a tile's packets are numbered from 0.
    writing.sopCounter = 0;
    return writeTilePart(session, tileIndex, &writing);
}

}  // namespace

int32_t encodeTile(EncodingSession* session, uint32_t tileIndex) {
    Tile* tile = &session->geometry.tiles[tileIndex];
    TileStorage storage{};
    int32_t status = allocateStorage(session, tile, &storage);
    if (status == JP2_OK) status = codeLines(session, tile, &storage);
    if (status == JP2_OK) status = chooseAndWrite(session, tileIndex, &storage);
    // Both releases run even after an error. A coding or writing error is returned first, then a
    // failed block release, then the pool's result.
    const int32_t released = releaseBlock(&session->encoder->memory, &storage.block);
    const int32_t pooled = releaseCodeBlockBytePool(&session->pool);
    if (status != JP2_OK) return status;
    return released != 0 ? released : pooled;
}

}  // namespace corvane
