// The decoder instance: one block from the caller's allocation callback, laid
// out by a sizing pass and a placing pass from the number of components.
#pragma once

#include <cstdint>

#include "core/codec_memory.h"
#include "core/image_geometry.h"
#include "core/stream_reader.h"
#include "jp2_codec.h"

namespace corvane {

constexpr uint32_t kDecoderValidityMarker = 67890;

struct OutputDescription {
    // Per component.
    uint32_t* width;          // as delivered, after reduction or zoom
    uint32_t* height;
    uint32_t* originX;        // the top-left sample of the first tile
    uint32_t* originY;
    uint32_t* fullWidth;
    uint32_t* fullHeight;
    uint32_t* linesDelivered;
    uint32_t colourSpace;
    uint32_t requestedByteOrder;
    uint32_t machineByteOrder;
    uint32_t usesMultipleComponentTransform;
    CodecBlock lineBuffers;   // one line of the widest tile, four with the component transform
    int32_t* lines[4];
};

struct OutputCallback {
    JP2_Callback_Write write;
    void* context;
};

struct ScalingSettings {
    uint32_t noScalingRequested;
    uint32_t reduction;
    uint32_t zoom;
    CodecBlock buffers;
};

}  // namespace corvane

struct JP2_Decompress_Instance {
    uint32_t validityMarker;
    corvane::MemoryCallbacks memory;
    void* rawBlock;  // what the allocation callback returned for this instance
    corvane::StreamReader* reader;
    corvane::ImageGeometry* geometry;
    corvane::OutputDescription* output;
    corvane::OutputCallback* outputCallback;
    corvane::ScalingSettings* scaling;
    uint32_t imageDecoded;  // the image may be decoded once
    uint32_t streamCutShort;  // Image found the stream ending inside a packet or before all packets
};

namespace corvane {

using DecoderInstance = JP2_Decompress_Instance;

// Every entry point but Start checks the marker first.
inline bool decoderIsValid(const DecoderInstance* decoder) {
    return decoder && decoder->validityMarker == kDecoderValidityMarker;
}

// Allocates and lays out an instance for `componentCount` components.
int decoderCreate(DecoderInstance** decoder, const MemoryCallbacks* memory, uint32_t componentCount,
                  JP2_Callback_Read read, void* readContext);

// Everything Start does after the instance exists: JP2 recognition, the main
// header, output set-up and the line buffers.
int decoderOpen(DecoderInstance* decoder);

// Releases every block the instance owns, then the instance itself.
int decoderDestroy(DecoderInstance* decoder);

// Decodes the whole image and delivers it through the write callback.
int decoderDecodeImage(DecoderInstance* decoder);

// Output sizes for reduction factor f or zoom factor z (the other being 1).
int decoderApplyReduction(DecoderInstance* decoder, uint32_t factor);
int decoderApplyZoom(DecoderInstance* decoder, uint32_t factor);

}  // namespace corvane
