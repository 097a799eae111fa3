/*
 * Takes the interleaved wavelet rows of one tile-component, as componentFeederRows receives them,
 * and hands each row to the bands whose samples it holds. Each band quantizes its samples into
 * bordered column-major buffers for the code-blocks of its current block row, then entropy-codes
 * those blocks once the row's last band row has been stored. The layout function sizes and places
 * each band's slot and word arrays for its tallest block row. The record-word and block-bound
 * functions give upper bounds for the resources every feeder of a tile shares. A feeder's region
 * and resources are read here but not set, so they must be filled in before rows arrive, and its
 * status keeps the first failure.
 */
#include "core/encoder/block_feeder.h"

#include "core/grid_arithmetic.h"
#include "entropy/code_block_encoder.h"
#include "entropy/rate_control.h"
#include "signal/band_parts.h"

namespace corvane {
namespace {

// Zero-coding table of each band: LL and LH share one, HL and HH have their own.
constexpr int kZeroCodingTableOfBand[4] = {kZeroCodingLlLh, kZeroCodingHl, kZeroCodingLlLh, kZeroCodingHh};

// A block whose magnitudes need more planes than its band announces cannot be
// described to a decoder: the component has too few guard bits.
constexpr int32_t kStatusGuardBitsTooFew = JP2_ERROR_PROPERTY_VALUE;

// Samples quantized together before they are spread into a block.
constexpr uint32_t kQuantizedChunk = 64;

// Bits needed to hold value, which is its count of magnitude bit-planes: 5 (101b) gives 3. The
// zero test matters because __builtin_clz(0) is undefined; 0 gives 0.
uint32_t significantBits(uint32_t value) {
    return value ? 32u - static_cast<uint32_t>(__builtin_clz(value)) : 0u;
}

// Resolution 0 is the LL band at level NL, and resolution r above it holds detail bands of level
// NL - r + 1, so with 5 levels r = 1 gives 5 and r = 5 gives 1.
uint32_t bandLevel(uint32_t levels, uint32_t r) {
    return r == 0 ? levels : levels - r + 1;
}

// The first part of band k in the resolution's precincts: every part holds
// the band's steps.
const PrecinctBand* representativePart(const Resolution* resolution, uint32_t k) {
    // The product is taken in 64 bits. With no precincts or no band parts there is nothing to
    // read, and setUpBand then falls back to zero bit-planes, unit step scale and zero weight.
    uint64_t precincts = uint64_t{resolution->precinctsAcross} * resolution->precinctsDown;
    if (precincts == 0 || !resolution->precincts || !resolution->precincts[0].bands) return nullptr;
    return &resolution->precincts[0].bands[k];
}

// Upper bound on the blocks in one block row, counted on the block grid: x0 = 10, x1 = 100 and
// 32-wide blocks (xcb = 5) give ceil(100 / 32) - 10 / 32 = 4 - 0 = 4.
uint32_t blocksAcrossBand(uint32_t x0, uint32_t x1, uint32_t xcb) {
    if (x0 >= x1) return 0;
    return static_cast<uint32_t>(ceilShift(x1, xcb) - (x0 >> xcb));
}

// Height of the tallest block row, used to size the row buffers: a band of 40 rows with 64-high
// blocks gives 40.
uint32_t tallestBlockRow(uint32_t y0, uint32_t y1, uint32_t ycb) {
    if (y0 >= y1) return 0;
    return minU32(y1 - y0, 1u << ycb);
}

// Words of the buffers of one row of blocks: every block of the row is at most
// as tall as the tallest row, and their widths add up to the band's width.
uint64_t rowWords(uint32_t x0, uint32_t x1, uint32_t slots, uint32_t height) {
    // Each block adds a border column on both sides, hence 2 * slots extra columns, and each
    // column has a border word above and below. Example: x0 = 10, x1 = 100, 4 slots and height 32
    // give (90 + 8) * 34 = 3332 words.
    return (uint64_t{x1 - x0} + 2 * uint64_t{slots}) * (uint64_t{height} + 2);
}

void setUpBand(BandFeeder* band, const TileComponent* component, uint32_t r, uint32_t k) {
    const Resolution* resolution = &component->resolutions[r];
    // firstBandOf(r) plus the part index k gives the orientation, which indexes the resolution's
    // band bounds here and the zero-coding table in codeBlock.
    const uint32_t orientation = static_cast<uint32_t>(firstBandOf(r)) + k;
    band->resolution = r;
    band->orientation = orientation;
    band->level = bandLevel(component->levels, r);
    // A band of level l repeats every 2^l interleaved samples, with its high-pass samples 2^(l -
    // 1) after the low-pass ones. Orientation bit 0 marks HL and HH, which get the column offset,
    // and bit 1 marks LH and HH, which get the row offset. So level 3 HH samples start at column 4
    // and row 4.
    const uint32_t half = band->level == 0 ? 0 : 1u << (band->level - 1);
    band->xOffset = orientation & 1 ? half : 0;
    band->yOffset = orientation & 2 ? half : 0;
    band->x0 = resolution->bandX0[orientation];
    band->y0 = resolution->bandY0[orientation];
    band->x1 = resolution->bandX1[orientation];
    band->y1 = resolution->bandY1[orientation];
    band->rowStart = band->rowEnd = 0;
    band->slotCount = 0;
    const PrecinctBand* part = representativePart(resolution, k);
    band->bitPlanes = part ? part->bitPlanes : 0;
    band->stepScale = part ? part->stepScale : 1.0f;
    band->distortionWeight = part ? part->distortionWeight : 0.0f;
}

// Points the band's slots at the blocks of the row holding band row v, in
// raster order across the precincts of that row.
void startBlockRow(const TileComponent* component, BandFeeder* band, uint32_t v) {
    const Resolution* resolution = &component->resolutions[band->resolution];
    // LL is part 0 of its resolution, and a detail band's part index is its orientation minus one.
    const uint32_t k = band->orientation == kBandLl ? 0 : band->orientation - 1;
    band->rowStart = v;
    // The block row ends at the next multiple of the block height or at the band's bottom. With
    // 64-high blocks (ycb = 6), v = 70 and y1 = 100, the boundary 128 lies past the band, so
    // rowEnd is 100. rowStart is v itself, the first band row feedBand receives for this block
    // row.
    band->rowEnd = static_cast<uint32_t>(
        uint64_t{((uint64_t{v} >> resolution->ycb) + 1) << resolution->ycb} < band->y1
            ? ((uint64_t{v} >> resolution->ycb) + 1) << resolution->ycb
            : band->y1);
    const uint32_t height = band->rowEnd - band->rowStart;
    band->slotCount = 0;
    uint64_t used = 0;
    // Only the first precinct row whose clipped band rows contain v is used. Every precinct in it
    // adds its blocks of block row j from left to right, and the return after that row ends the
    // search.
    for (uint32_t pj = 0; pj < resolution->precinctsDown; ++pj) {
        const Precinct* first = &resolution->precincts[uint64_t{pj} * resolution->precinctsAcross];
        if (!first->bands) continue;
        const CodeBlockBox& rows = first->bands[k].clipped;
        if (v < rows.y0 || v >= rows.y1) continue;
        for (uint32_t pi = 0; pi < resolution->precinctsAcross; ++pi) {
            PrecinctBand* part = &first[pi].bands[k];
            if (!part->blocksAcross || !part->blocksDown) continue;
            // Block row within this part is the band's block row of v less the row where the
            // part's grid begins. Example: v = 200, ycb = 6 and a grid starting at 128 give 3 - 2
            // = 1.
            const uint32_t j = (v >> resolution->ycb) - (part->blockGrid.y0 >> resolution->ycb);
            for (uint32_t i = 0; i < part->blocksAcross && band->slotCount < band->slotCapacity; ++i) {
                CodeBlock* block = &part->codeBlocks[uint64_t{j} * part->blocksAcross + i];
                // Each buffer spans the block's width plus two border columns, each column height
                // plus two words long, and buffers are carved one after another from the band's
                // word array.
                const uint64_t words = (uint64_t{block->width} + 2) * (uint64_t{height} + 2);
                // Once the word array would overrun, the function returns and later blocks get no
                // slot. The slot-capacity test in the loop likewise stops adding blocks.
                if (used + words > band->wordCapacity) return;
                BlockSlot* slot = &band->slots[band->slotCount++];
                slot->block = block;
                slot->words = band->words + used;
                // Both accumulators restart at zero for the new row, since storeBandRow and
                // shiftRegionRow only OR into them.
                slot->accumulator = 0;
                slot->shiftedAccumulator = 0;
                used += words;
            }
        }
        return;
    }
}

// Stores one band row of a block row: the quantized sign-magnitude words go
// down the block's columns, the magnitudes into its accumulator.
template <typename Sample, uint32_t (*Quantize)(Sample, float)>
void storeBandRow(const ComponentFeeder* feeder, BandFeeder* band, const Sample* row, uint32_t v) {
    const TileComponent* component = feeder->component;
    // Words per block column: the row's height plus the top and bottom border words.
    const uint64_t columnWords = uint64_t{band->rowEnd - band->rowStart} + 2;
    const uint64_t step = uint64_t{1} << band->level;
    const float stepScale = band->stepScale;
    for (uint32_t s = 0; s < band->slotCount; ++s) {
        BlockSlot* slot = &band->slots[s];
        const CodeBlock* block = slot->block;
        // Column of the block's first sample in the interleaved row, which starts at tcx0.
        // Example: block x0 = 10 at level 2 with xOffset 2 and tcx0 = 0 is column 42, and the next
        // samples lie 4 apart.
        const uint64_t firstColumn = (uint64_t{block->clipped.x0} << band->level) + band->xOffset - component->tcx0;
        const Sample* in = row + firstColumn;
        // Skips the left border column and the top border word, then moves down to this row's
        // place within the column.
        uint32_t* out = slot->words + columnWords + (v - band->rowStart) + 1;
        // Quantized a chunk at a time into a local row, which the compiler can
        // vectorize, then spread down the block's columns.
        const uint32_t width = block->width;
        uint32_t accumulator = 0;
        // A 100-wide block, for example, is handled as chunks of 64 and 36 samples.
        for (uint32_t first = 0; first < width; first += kQuantizedChunk) {
            const uint32_t count = width - first < kQuantizedChunk ? width - first : kQuantizedChunk;
            uint32_t words[kQuantizedChunk];
            const Sample* chunk = in + first * step;
            for (uint32_t i = 0; i < count; ++i) words[i] = Quantize(chunk[i * step], stepScale);
            uint32_t* column = out + first * columnWords;
            for (uint32_t i = 0; i < count; ++i) {
                column[i * columnWords] = words[i];
                accumulator |= words[i];
            }
        }
        // Only magnitude bits enter the accumulator, so the sign bit never counts as a bit-plane
        // in codeBlock.
        slot->accumulator |= accumulator & kMagnitudeMask;
    }
}

// Region of interest: magnitudes inside the region move up by the shift, so
// that they lie above every magnitude of the background.
void shiftRegionRow(const ComponentFeeder* feeder, BandFeeder* band, uint32_t v) {
    const TileComponent* component = feeder->component;
    const uint64_t columnWords = uint64_t{band->rowEnd - band->rowStart} + 2;
    // Row of the samples in the component plane relative to its top, found as the columns are in
    // storeBandRow; the region test adds the feeder's origin to both.
    const uint32_t planeY = (v << band->level) + band->yOffset - component->tcy0;
    for (uint32_t s = 0; s < band->slotCount; ++s) {
        BlockSlot* slot = &band->slots[s];
        const CodeBlock* block = slot->block;
        uint32_t* out = slot->words + columnWords + (v - band->rowStart) + 1;
        uint32_t accumulator = 0;
        for (uint32_t x = 0; x < block->width; ++x) {
            const uint32_t planeX = ((block->clipped.x0 + x) << band->level) + band->xOffset - component->tcx0;
            uint32_t word = out[x * columnWords];
            // Covered samples keep their sign and have their magnitude shifted up; samples outside
            // the region stay as stored.
            if (regionCovers(feeder->region, feeder->roiOriginX + planeX, feeder->roiOriginY + planeY,
                             component->levels)) {
                word = ((word & kMagnitudeMask) << feeder->roiShift) | (word & kSignBit);
                out[x * columnWords] = word;
            }
            // Unshifted background words are ORed in too, so shiftedAccumulator covers every
            // magnitude the coder will see.
            accumulator |= word;
        }
        slot->shiftedAccumulator |= accumulator & kMagnitudeMask;
    }
}

uint32_t quantizeFloat(float coefficient, float stepScale) {
    return quantizeCoefficient(coefficient, stepScale);
}

// The reversible path takes no step scale, so that argument is unnamed and unused.
uint32_t quantizeInteger(int32_t coefficient, float) {
    return quantizeReversibleCoefficient(coefficient);
}

void storeRow(const ComponentFeeder* feeder, BandFeeder* band, const float* row, uint32_t v) {
    storeBandRow<float, quantizeFloat>(feeder, band, row, v);
}

void storeRow(const ComponentFeeder* feeder, BandFeeder* band, const int32_t* row, uint32_t v) {
    storeBandRow<int32_t, quantizeInteger>(feeder, band, row, v);
}

// Codes one block of a finished row. It checks the block's magnitudes against the band's planes
// and the region shift, reserves pass records from the shared arena and runs the entropy coder
// into the shared output. It then stores the bytes in the pool and fills the block's coding state.
int32_t codeBlock(ComponentFeeder* feeder, const BandFeeder* band, BlockSlot* slot, uint32_t height) {
    BlockCodingResources* resources = feeder->resources;
    const TileComponent* component = feeder->component;
    CodeBlock* block = slot->block;
    // The planes tested are those before any region shift; more than bitPlanes means the band's Mb
    // cannot describe the block.
    if (significantBits(slot->accumulator) > band->bitPlanes) return kStatusGuardBitsTooFew;
    // Shifted region magnitudes must still fit the 31 bits of a magnitude.
    if (significantBits(slot->accumulator) + feeder->roiShift > kMaxEncodedPlanes) return JP2_ERROR_ROI_SHIFT;
    const uint32_t stored = feeder->roiShift ? slot->shiftedAccumulator : slot->accumulator;
    const uint32_t planes = significantBits(stored);
    // The top plane gets only a cleanup pass and every lower plane three, so 4 planes give 10
    // passes; an all-zero block has no planes and no passes.
    const uint32_t passes = planes ? 3 * planes - 2 : 0;
    // A decoder holds one length per pass for at most this many passes.
    if (component->style.terminateEachPass && passes > kCodeBlockSegmentCapacity) return JP2_ERROR_UNSUPPORTED;

    CodeBlockEncoding encoding;
    encoding.coefficients = slot->words;
    encoding.width = block->width;
    encoding.height = height;
    encoding.bitPlanes = planes;
    encoding.passes = passes;
    encoding.zeroCodingTable = resources->tables->zeroCoding[kZeroCodingTableOfBand[band->orientation]];
    encoding.signTable = resources->tables->sign;
    encoding.distortionWeight = band->distortionWeight;
    encoding.style = component->style;

    // Each of the two record arrays, lengths first and then distortions, gets one word more than
    // the pass count: 4 planes take 11 words each, 22 from the arena. componentFeederRecordWords
    // reserves the same count from band planes plus shift, which bounds planes here by the checks
    // above.
    const uint64_t recordWords = planes ? 3 * uint64_t{planes} - 1 : 0;
    if (2 * recordWords > resources->recordWordsLeft) return JP2_ERROR_OUT_OF_MEMORY;
    CodeBlockPassRecords records;
    records.lengths = resources->recordArena;
    // The distortions occupy the arena's 32-bit words after the lengths, reinterpreted as floats.
    records.distortions = reinterpret_cast<float*>(resources->recordArena + recordWords);
    records.capacity = static_cast<uint32_t>(recordWords);
    records.segmentLengths = block->segmentLengths;
    records.segmentCapacity = kCodeBlockSegmentCapacity;
    resources->recordArena += 2 * recordWords;
    resources->recordWordsLeft -= 2 * recordWords;

    uint32_t bytes = 0;
    int32_t status = encodeCodeBlock(&encoding, &resources->scratch, resources->output, resources->outputCapacity,
                                     &records, &bytes);
    if (status != JP2_OK) return status;
    const uint8_t* data = nullptr;
    // The coder writes into the output shared by every block, so the bytes go to the pool and
    // block->data points there before the next block reuses that output.
    if ((status = storeCodeBlockBytes(resources->pool, resources->output, bytes, &data)) != JP2_OK) return status;

    block->data = data;
    // The missing most significant planes are counted from the band's planes raised by the shift:
    // 10 band planes, no shift and 7 coded planes give 3.
    block->zeroBitPlanes = band->bitPlanes + feeder->roiShift - planes;
    CodeBlockCoding* coding = &block->coding;
    coding->passes = passes;
    coding->bitPlanes = planes;
    coding->codedLength = bytes;
    coding->passLengths = records.lengths;
    coding->passSlopes = records.distortions;
    // Slopes come from the pass lengths and distortions just recorded; a block with no passes gets
    // none.
    if (resources->rateControlled && passes) computeSlopes(block);
    return JP2_OK;
}

int32_t codeBlockRow(ComponentFeeder* feeder, BandFeeder* band) {
    // Every block of the row shares the row's height; only the widths differ.
    const uint32_t height = band->rowEnd - band->rowStart;
    for (uint32_t s = 0; s < band->slotCount; ++s) {
        int32_t status = codeBlock(feeder, band, &band->slots[s], height);
        if (status != JP2_OK) return status;
    }
    // An empty slot list makes feedBand start a new block row on the band's next row.
    band->slotCount = 0;
    return JP2_OK;
}

template <typename Sample>
int32_t feedBand(ComponentFeeder* feeder, BandFeeder* band, const Sample* row, uint32_t v) {
    // A band with no columns, or a row outside the band, takes no work.
    if (band->x0 >= band->x1 || v < band->y0 || v >= band->y1) return JP2_OK;
    if (band->slotCount == 0 || v >= band->rowEnd) startBlockRow(feeder->component, band, v);
    storeRow(feeder, band, row, v);
    if (feeder->roiShift) shiftRegionRow(feeder, band, v);
    // The row's blocks are coded as soon as its last band row has been stored and, for a region,
    // shifted.
    return v + 1 == band->rowEnd ? codeBlockRow(feeder, band) : JP2_OK;
}

// Hands one interleaved row to every band that has samples in it: a row at an
// odd multiple of 2^l holds the LH and HH rows of level l + 1 and the HL rows
// of every finer level; a row at a multiple of 2^NL holds the LL row too.
template <typename Sample>
int32_t feedRow(ComponentFeeder* feeder, const Sample* row, uint32_t y) {
    const uint32_t levels = feeder->component->levels;
    // The trailing zero bits of y, capped at the level count, decide which bands have a row here;
    // row 0 counts as divisible by every power.
    const uint32_t zeros = y == 0 ? levels : minU32(static_cast<uint32_t>(__builtin_ctz(y)), levels);
    int32_t status = JP2_OK;
    // Example with 3 levels and y = 12 (1100b): zeros = 2, so there is no LL row. n = 1 and 2 give
    // HL rows 6 and 3 of resolutions 3 and 2, and n = 3 gives LH and HH row 1 of resolution 1,
    // whose rows lie at 4 mod 8.
    if (zeros >= levels) status = feedBand(feeder, &feeder->bands[0], row, y >> levels);
    for (uint32_t n = 1; n <= zeros && status == JP2_OK; ++n)
        status = feedBand(feeder, &feeder->bands[bandIndex(levels - n + 1, 0)], row, y >> n);
    if (zeros < levels && status == JP2_OK) {
        const uint32_t n = zeros + 1;
        status = feedBand(feeder, &feeder->bands[bandIndex(levels - n + 1, 1)], row, y >> n);
        if (status == JP2_OK) status = feedBand(feeder, &feeder->bands[bandIndex(levels - n + 1, 2)], row, y >> n);
    }
    return status;
}

}  // namespace

void componentFeederLayOut(LayoutCursor* cursor, ComponentFeeder* feeder, TileComponent* component) {
    // One LL band plus three detail bands per level, placed by bandIndex(r, k).
    const uint32_t bandCount = 3 * uint32_t{component->levels} + 1;
    BandFeeder* bands = layoutArray<BandFeeder>(cursor, bandCount);
    // Stops once the cursor reports it has run past its capacity.
    for (uint32_t r = 0; r <= component->levels && !layoutExceeded(cursor); ++r) {
        const Resolution* resolution = &component->resolutions[r];
        for (uint32_t k = 0; k < resolution->bandCount; ++k) {
            const uint32_t orientation = static_cast<uint32_t>(firstBandOf(r)) + k;
            const uint32_t x0 = resolution->bandX0[orientation], x1 = resolution->bandX1[orientation];
            const uint32_t y0 = resolution->bandY0[orientation], y1 = resolution->bandY1[orientation];
            // A band with no rows gets no slots or words; otherwise both are sized for a
            // full-width block row at the tallest height.
            const uint32_t slots = y0 < y1 ? blocksAcrossBand(x0, x1, resolution->xcb) : 0;
            const uint32_t height = tallestBlockRow(y0, y1, resolution->ycb);
            const uint64_t words = slots ? rowWords(x0, x1, slots, height) : 0;
            // The arrays are laid out even when bands is null, as in the sizing pass, so both
            // passes advance the cursor by the same amounts in the same order.
            BlockSlot* slotArray = layoutArray<BlockSlot>(cursor, slots);
            uint32_t* wordArray = layoutArray<uint32_t>(cursor, words);
            if (!bands) continue;
            BandFeeder* band = &bands[bandIndex(r, k)];
            setUpBand(band, component, r, k);
            band->slotCapacity = slots;
            band->slots = slotArray;
            band->words = wordArray;
            band->wordCapacity = words;
        }
    }
    // In the sizing pass the feeder itself is left untouched.
    if (!bands) return;
    feeder->component = component;
    feeder->bandCount = bandCount;
    feeder->bands = bands;
    feeder->status = JP2_OK;
}

uint64_t componentFeederRecordWords(const TileComponent* component, uint32_t roiShift) {
    // Sums, over every block of every precinct, the two record arrays codeBlock reserves, with
    // planes capped as codeBlock caps them. Example: 9 band planes and no shift give 2 * (3 * 9 -
    // 1) = 52 words per block.
    uint64_t words = 0;
    for (uint32_t r = 0; r <= component->levels; ++r) {
        const Resolution* resolution = &component->resolutions[r];
        const uint64_t precincts = uint64_t{resolution->precinctsAcross} * resolution->precinctsDown;
        for (uint64_t p = 0; p < precincts; ++p) {
            const Precinct* precinct = &resolution->precincts[p];
            for (uint32_t k = 0; k < resolution->bandCount && precinct->bands; ++k) {
                const PrecinctBand* part = &precinct->bands[k];
                const uint64_t planes = minU32(part->bitPlanes + roiShift, kMaxEncodedPlanes);
                words += uint64_t{part->blocksAcross} * part->blocksDown * 2 * (planes ? 3 * planes - 1 : 0);
            }
        }
    }
    return words;
}

void componentFeederBlockBounds(const TileComponent* component, uint32_t roiShift, uint32_t* width,
                                uint32_t* height, uint32_t* planes) {
    // Maximums are taken against the values already held, so the caller must initialize them and
    // can carry them across components. Widths and heights are the nominal 2^xcb by 2^ycb, not the
    // clipped sizes.
    for (uint32_t r = 0; r <= component->levels; ++r) {
        const Resolution* resolution = &component->resolutions[r];
        *width = maxU32(*width, 1u << resolution->xcb);
        *height = maxU32(*height, 1u << resolution->ycb);
        for (uint32_t k = 0; k < resolution->bandCount; ++k) {
            const PrecinctBand* part = representativePart(resolution, k);
            if (part) *planes = maxU32(*planes, minU32(part->bitPlanes + roiShift, kMaxEncodedPlanes));
        }
    }
}

int32_t componentFeederRows(void* context, const void* rows, uint64_t rowStride, uint32_t firstRow,
                            uint32_t rowCount) {
    ComponentFeeder* feeder = static_cast<ComponentFeeder*>(context);
    // After a failure, every later call returns that failure without reading its rows.
    if (feeder->status != JP2_OK) return feeder->status;
    // Rows arrive relative to the component's top, while band bounds and the row test in feedRow
    // use absolute rows.
    const uint32_t top = feeder->component->tcy0 + firstRow;
    for (uint32_t i = 0; i < rowCount && feeder->status == JP2_OK; ++i) {
        // The component's reversibility decides whether the buffer holds int32 or float values;
        // rowStride counts values, not bytes.
        if (feeder->component->reversible) {
            const int32_t* row = static_cast<const int32_t*>(rows) + i * rowStride;
            feeder->status = feedRow(feeder, row, top + i);
        } else {
            const float* row = static_cast<const float*>(rows) + i * rowStride;
            feeder->status = feedRow(feeder, row, top + i);
        }
    }
    return feeder->status;
}

}  // namespace corvane
