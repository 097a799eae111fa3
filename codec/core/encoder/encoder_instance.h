// The encoder instance: one block from the caller's allocation callback, laid
// out by a sizing pass and a placing pass from the number of components, plus
// the per-tile parameter records, rebuilt in one block whenever the tile count
// changes.
#pragma once

#include <cstdint>

#include "core/codec_memory.h"
#include "core/encoder/output_stream.h"
#include "core/tile_component.h"
#include "jp2_codec.h"

namespace corvane {

constexpr uint32_t kEncoderValidityMarker = 12345;
constexpr uint32_t kPrecinctSlots = kMaxDecompositionLevels + 1;

enum RateMode : uint32_t {
    kRateModeAllPasses = 0,
    kRateModeTargetSize = 2,
};

struct EncoderTileComponentParameters {
    uint8_t guardBits;
    uint8_t levels;
    uint8_t reversible;         // 1 for 5/3, 0 for 9/7
    uint8_t quantizationStyle;  // QuantizationStyle
    uint8_t xcb, ycb;           // code-block exponents
    uint8_t blockStyle;         // JP2_BlockStyle_* bits
    uint8_t precinctExponents[kPrecinctSlots];  // PPx low, PPy high nibble; resolution 0 first
};

struct EncoderTileParameters {
    uint8_t tileMarkers;       // bit 0 SOP, bit 1 EPH
    uint8_t progressionOrder;  // ProgressionOrder
    EncoderTileComponentParameters* components;  // one per component
};

// The image as the caller describes it, and the reference grid derived from it.
struct EncoderImage {
    uint32_t xsiz, ysiz;
    uint32_t xosiz, yosiz;
    uint32_t xtsiz, ytsiz;      // 0: one tile as large as the grid
    uint32_t xtosiz, ytosiz;
    uint32_t csiz;
    uint32_t* width;            // per component
    uint32_t* height;
    int8_t* precision;          // bits, negative while the component is signed; 0 until set
    uint8_t* isSigned;
    uint8_t* xrsiz;             // sampling factors, 1 to 255
    uint8_t* yrsiz;
    uint32_t tilesAcross, tilesDown, tileCount;
    uint32_t roi[4];            // left, top, width, height in thousandths of the image
};

struct EncoderParameters {
    EncoderTileParameters* tiles;  // tileCount records
    CodecBlock tileBlock;          // the tile records, then every tile's component records
    uint32_t colourSpace;          // JP2_ColourSpace_*
    uint32_t byteOrder;            // of the samples the input callback delivers
    uint32_t usesMultipleComponentTransform;  // derived by Image from the colour space
    uint32_t rateMode;             // RateMode
    uint64_t targetSize;           // bytes of the whole output when rateMode is kRateModeTargetSize
    uint32_t isJp2File;
    CodecBlock lineBuffer;         // one line for the input callback, allocated by Image
};

struct EncoderInput {
    JP2_Callback_Input read;
    void* context;
};

}  // namespace corvane

struct JP2_Compress_Instance {
    uint32_t validityMarker;
    corvane::MemoryCallbacks memory;
    void* rawBlock;  // what the allocation callback returned for this instance
    corvane::EncoderImage* image;
    corvane::EncoderParameters* parameters;
    corvane::EncoderInput* input;
    corvane::EncoderOutputStream* output;
    uint32_t imageCoded;  // the image may be coded once
};

namespace corvane {

using EncoderInstance = JP2_Compress_Instance;

// Every entry point but Start checks the marker first.
inline bool encoderIsValid(const EncoderInstance* encoder) {
    return encoder && encoder->validityMarker == kEncoderValidityMarker;
}

inline uint32_t encoderPrecision(const EncoderImage* image, uint32_t component) {
    int value = image->precision[component];
    return static_cast<uint32_t>(value < 0 ? -value : value);
}

// The tile size in effect: a size of 0 stands for the grid size.
inline uint32_t encoderTileWidth(const EncoderImage* image) {
    return image->xtsiz ? image->xtsiz : image->xsiz;
}
inline uint32_t encoderTileHeight(const EncoderImage* image) {
    return image->ytsiz ? image->ytsiz : image->ysiz;
}

// Allocates and lays out an instance for `componentCount` components with the
// default parameters and one tile record.
int encoderCreate(EncoderInstance** encoder, const MemoryCallbacks* memory, uint32_t componentCount);

// Releases the tile records, the line buffer and the output buffer, then the
// instance itself; stops at the first failing release.
int encoderDestroy(EncoderInstance* encoder);

}  // namespace corvane
