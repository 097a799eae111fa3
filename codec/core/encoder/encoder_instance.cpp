/*
 * Creates and destroys an encoder instance held in one allocation. layOutInstance places the head,
 * the image record, six per-component arrays, and the parameters, input and output records in a
 * fixed order. encoderCreate links the pointers between them, sets the defaults and builds one
 * tile record; only then does it stamp the validity marker. encoderDestroy releases the tile
 * records, the line buffer and the output buffer before the block itself.
 */
#include "core/encoder/encoder_instance.h"

#include "core/byte_order.h"
#include "core/encoder/encoder_tiles.h"

namespace corvane {
namespace {

// Where each piece landed in the block, returned from the layout so that encoderCreate can link
// them.
struct InstancePieces {
    EncoderInstance* head;
    EncoderImage* image;
    uint32_t* width;
    uint32_t* height;
    int8_t* precision;
    uint8_t* isSigned;
    uint8_t* xrsiz;
    uint8_t* yrsiz;
    EncoderParameters* parameters;
    EncoderInput* input;
    EncoderOutputStream* output;
};

InstancePieces layOutInstance(LayoutCursor* cursor, uint32_t componentCount) {
    InstancePieces pieces;
    pieces.head = layoutArray<EncoderInstance>(cursor, 1);
    pieces.image = layoutArray<EncoderImage>(cursor, 1);
    pieces.width = layoutArray<uint32_t>(cursor, componentCount);
    pieces.height = layoutArray<uint32_t>(cursor, componentCount);
    pieces.precision = layoutArray<int8_t>(cursor, componentCount);
    pieces.isSigned = layoutArray<uint8_t>(cursor, componentCount);
    pieces.xrsiz = layoutArray<uint8_t>(cursor, componentCount);
    pieces.yrsiz = layoutArray<uint8_t>(cursor, componentCount);
    pieces.parameters = layoutArray<EncoderParameters>(cursor, 1);
    pieces.input = layoutArray<EncoderInput>(cursor, 1);
    pieces.output = layoutArray<EncoderOutputStream>(cursor, 1);
    return pieces;
}

void setDefaults(EncoderInstance* encoder, uint32_t componentCount) {
    EncoderImage* image = encoder->image;
    image->csiz = componentCount;
    for (uint32_t c = 0; c < componentCount; ++c) {
        image->xrsiz[c] = 1;
        image->yrsiz[c] = 1;
    }
    EncoderParameters* parameters = encoder->parameters;
    parameters->colourSpace = JP2_ColourSpace_Grey;
    parameters->byteOrder = machineByteOrder();
    parameters->rateMode = kRateModeAllPasses;
    // Receives the address of the instance's memory callbacks, which encoderCreate copies into the
    // head before calling here.
    outputStreamInit(encoder->output, &encoder->memory);
}

}  // namespace

int encoderCreate(EncoderInstance** encoder, const MemoryCallbacks* memory, uint32_t componentCount) {
    CodecBlock block;
    InstancePieces pieces;
    int status = allocateLaidOut(
        memory, [&](LayoutCursor* cursor) { return layOutInstance(cursor, componentCount); }, &block, &pieces);
    if (status != JP2_OK) return status;
    EncoderInstance* head = pieces.head;
    head->memory = *memory;
    head->rawBlock = block.raw;
    head->image = pieces.image;
    head->image->width = pieces.width;
    head->image->height = pieces.height;
    head->image->precision = pieces.precision;
    head->image->isSigned = pieces.isSigned;
    head->image->xrsiz = pieces.xrsiz;
    head->image->yrsiz = pieces.yrsiz;
    head->parameters = pieces.parameters;
    head->input = pieces.input;
    head->output = pieces.output;
    setDefaults(head, componentCount);
    // A failed tile build frees the whole block through the caller's callbacks. The marker is not
    // set yet, so no handle ever refers to a half-built instance.
    if ((status = encoderRebuildTiles(head, 1, 1)) != JP2_OK) {
        memory->release(block.raw, memory->releaseContext);
        return status;
    }
    head->validityMarker = kEncoderValidityMarker;
    *encoder = head;
    return JP2_OK;
}

int encoderDestroy(EncoderInstance* encoder) {
    // Copied to a local because the final release frees the block that holds encoder->memory.
    MemoryCallbacks memory = encoder->memory;
    int status = encoderReleaseTiles(encoder);
    // A failed release returns at once, leaving the marker set and the remaining pieces allocated.
    if (status != 0) return status;
    if (encoder->parameters->lineBuffer.raw && (status = releaseBlock(&memory, &encoder->parameters->lineBuffer)) != 0)
        return status;
    if ((status = outputStreamRelease(encoder->output)) != 0) return status;
    encoder->validityMarker = 0;
    return memory.release(encoder->rawBlock, memory.releaseContext);
}

}  // namespace corvane
