/*
 * Creates, opens and destroys a decoder instance. decoderCreate lays out the fixed records and
 * per-component arrays in one zeroed block, through a sizing pass and a placing pass of
 * layOutInstance, and links them together. decoderOpen then reads the JP2 boxes and main header,
 * describes the output and allocates the line buffers. decoderDestroy returns the line buffers,
 * the geometry, the scaling buffers and finally the instance block.
 */
#include "core/decoder/decoder_instance.h"

#include "core/byte_order.h"
#include "core/jp2/jp2_boxes.h"
#include "core/decoder/decoder_headers.h"

namespace corvane {
namespace {

// Pointers into the one block, in layout order; in the sizing pass every one of them is null.
struct InstancePieces {
    DecoderInstance* head;
    StreamReader* reader;
    ImageGeometry* geometry;
    int8_t* precision;
    uint8_t* xrsiz;
    uint8_t* yrsiz;
    Tier1ContextTables* contextTables;
    OutputDescription* output;
    uint32_t* componentWords;
    OutputCallback* outputCallback;
    ScalingSettings* scaling;
};

// Must match the seven arrays decoderCreate slices from componentWords.
constexpr uint32_t kComponentWordArrays = 7;

// Runs unchanged in both passes, so sizing and placing see the same arrays at the same offsets.
// DecoderInstance comes first, at the block's aligned start.
InstancePieces layOutInstance(LayoutCursor* cursor, uint32_t componentCount) {
    InstancePieces pieces;
    pieces.head = layoutArray<DecoderInstance>(cursor, 1);
    pieces.reader = layoutArray<StreamReader>(cursor, 1);
    pieces.geometry = layoutArray<ImageGeometry>(cursor, 1);
    pieces.precision = layoutArray<int8_t>(cursor, componentCount);
    pieces.xrsiz = layoutArray<uint8_t>(cursor, componentCount);
    pieces.yrsiz = layoutArray<uint8_t>(cursor, componentCount);
    pieces.contextTables = layoutArray<Tier1ContextTables>(cursor, 1);
    pieces.output = layoutArray<OutputDescription>(cursor, 1);
    pieces.componentWords = layoutArray<uint32_t>(cursor, uint64_t{kComponentWordArrays} * componentCount);
    pieces.outputCallback = layoutArray<OutputCallback>(cursor, 1);
    pieces.scaling = layoutArray<ScalingSettings>(cursor, 1);
    return pieces;
}

// The component transform works on components 0, 1 and 2, which must agree.
int checkComponentTransform(const ImageGeometry* geometry) {
    if (!geometry->usesMultipleComponentTransform) return JP2_OK;
    if (geometry->csiz < 3) return JP2_ERROR_COMPONENT_COUNT;
    if (geometry->precision[1] != geometry->precision[0] || geometry->precision[2] != geometry->precision[0])
        return JP2_ERROR_COMPONENT_PRECISION;
    for (int c = 1; c < 3; ++c) {
        if (geometry->xrsiz[c] != geometry->xrsiz[0] || geometry->yrsiz[c] != geometry->yrsiz[0])
            return JP2_ERROR_COMPONENT_SAMPLING_DIFFERS;
    }
    return JP2_OK;
}

// Full sizes and origins of every component: the sums of the tile-component sizes
// along the first tile row and down the first tile column.
void describeComponents(DecoderInstance* decoder) {
    ImageGeometry* geometry = decoder->geometry;
    OutputDescription* output = decoder->output;
    for (uint32_t c = 0; c < geometry->csiz; ++c) {
        uint64_t width = 0, height = 0;
        // Tiles are stored row by row, so q × tilesAcross starts row q. Two tiles whose component
        // widths are 512 and 300 give 812.
        for (uint32_t p = 0; p < geometry->tilesAcross; ++p) width += geometry->tiles[p].components[c].width;
        for (uint32_t q = 0; q < geometry->tilesDown; ++q)
            height += geometry->tiles[q * geometry->tilesAcross].components[c].height;
        // The delivered size starts as the full size.
        output->fullWidth[c] = output->width[c] = static_cast<uint32_t>(width);
        output->fullHeight[c] = output->height[c] = static_cast<uint32_t>(height);
        output->originX[c] = geometry->tiles[0].components[c].tcx0;
        output->originY[c] = geometry->tiles[0].components[c].tcy0;
    }
}

int allocateLineBuffers(DecoderInstance* decoder) {
    OutputDescription* output = decoder->output;
    uint64_t width = geometryWidestTile(decoder->geometry);
    // Each line holds `width` int32 samples, and the lines follow one another in one block;
    // without the component transform only lines[0] is set.
    uint32_t lineCount = output->usesMultipleComponentTransform ? 4 : 1;
    int status = allocateBlock(&decoder->memory, width * lineCount * sizeof(int32_t), &output->lineBuffers);
    if (status != JP2_OK) return status;
    for (uint32_t i = 0; i < lineCount; ++i)
        output->lines[i] = reinterpret_cast<int32_t*>(output->lineBuffers.data) + width * i;
    return JP2_OK;
}

}  // namespace

int decoderCreate(DecoderInstance** decoder, const MemoryCallbacks* memory, uint32_t componentCount,
                  JP2_Callback_Read read, void* readContext) {
    CodecBlock block;
    InstancePieces pieces;
    int status = allocateLaidOut(
        memory, [&](LayoutCursor* cursor) { return layOutInstance(cursor, componentCount); }, &block, &pieces);
    if (status != JP2_OK) return status;

    DecoderInstance* instance = pieces.head;
    // decoderIsValid checks this marker. allocateBlock zeroed the rest of the block, so fields not
    // set here start at zero.
    instance->validityMarker = kDecoderValidityMarker;
    instance->memory = *memory;
    // The callback's own pointer is kept, since block.data may lie past it and only raw may be
    // released.
    instance->rawBlock = block.raw;
    instance->reader = pieces.reader;
    instance->geometry = pieces.geometry;
    instance->output = pieces.output;
    instance->outputCallback = pieces.outputCallback;
    instance->scaling = pieces.scaling;

    pieces.reader->read = read;
    pieces.reader->context = readContext;
    ImageGeometry* geometry = pieces.geometry;
    geometry->componentCapacity = componentCount;
    geometry->precision = pieces.precision;
    geometry->xrsiz = pieces.xrsiz;
    geometry->yrsiz = pieces.yrsiz;
    geometry->contextTables = pieces.contextTables;

    uint32_t* words = pieces.componentWords;
    uint32_t** arrays[kComponentWordArrays] = {&pieces.output->width,      &pieces.output->height,
                                               &pieces.output->originX,    &pieces.output->originY,
                                               &pieces.output->fullWidth,  &pieces.output->fullHeight,
                                               &pieces.output->linesDelivered};
    // Slices componentWords into seven runs of componentCount words; with three components, height
    // gets words 3 to 5.
    for (uint32_t i = 0; i < kComponentWordArrays; ++i) *arrays[i] = words + uint64_t{i} * componentCount;

    ScalingSettings* scaling = pieces.scaling;
    scaling->noScalingRequested = 1;
    scaling->reduction = 1;
    scaling->zoom = 1;
    *decoder = instance;
    return JP2_OK;
}

int decoderOpen(DecoderInstance* decoder) {
    ImageGeometry* geometry = decoder->geometry;
    bool isJp2;
    uint64_t boxesConsumed;
    int status = jp2Recognise(decoder->reader, 0, &isJp2, &boxesConsumed);
    if (status != JP2_OK) return status;
    geometry->isJp2File = isJp2;
    geometry->codestreamStart = 0;
    // Inside a JP2 file the codestream starts after the boxes; a bare codestream starts at byte 0.
    if (isJp2 && (status = jp2FindCodestream(decoder->reader, boxesConsumed, &geometry->codestreamStart)) != JP2_OK)
        return status;

    uint64_t firstTilePart;
    status = parseMainHeader(decoder, geometry->codestreamStart, &firstTilePart);
    // Once SIZ has built the tiles the components are described, even when a later
    // segment fails.
    if (geometry->tiles) describeComponents(decoder);
    if (status != JP2_OK) return status;

    OutputDescription* output = decoder->output;
    // Samples go out in the machine's byte order until the caller sets another.
    output->machineByteOrder = machineByteOrder();
    output->requestedByteOrder = output->machineByteOrder;
    output->usesMultipleComponentTransform = geometry->usesMultipleComponentTransform;
    output->colourSpace = geometry->usesMultipleComponentTransform ? JP2_ColourSpace_Colour : JP2_ColourSpace_Grey;
    // Runs after the output is described, so that description is filled even when the check fails.
    if ((status = checkComponentTransform(geometry)) != JP2_OK) return status;
    return allocateLineBuffers(decoder);
}

int decoderDestroy(DecoderInstance* decoder) {
    // Copied, because the callbacks live inside the instance block that the last call releases.
    const MemoryCallbacks memory = decoder->memory;
    // Each release's status is checked in turn, and the first nonzero one is returned at once.
    int status = releaseBlock(&memory, &decoder->output->lineBuffers);
    if (status != 0) return status;
    if ((status = geometryRelease(decoder->geometry, &memory)) != 0) return status;
    if (decoder->scaling->buffers.raw && (status = releaseBlock(&memory, &decoder->scaling->buffers)) != 0)
        return status;
    decoder->validityMarker = 0;
    return memory.release(decoder->rawBlock, memory.releaseContext);
}

}  // namespace corvane
