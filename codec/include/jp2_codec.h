/*
 * corvane JPEG 2000 codec: the plain C interface.
 *
 * Decoding: a caller opens a decoder with JP2_Decompress_Start, handing it a
 * read callback that fetches bytes at an absolute offset and, optionally, its
 * own memory callbacks (null selects the C heap). Every image property and the
 * precinct sizes can then be queried; JP2_Decompress_Image delivers the image
 * one line segment at a time through the write callback set as property
 * JP2_Prop_WriteCallback, and JP2_Decompress_End releases the instance.
 *
 * Encoding: JP2_Compress_Start opens an encoder for a number of components;
 * the caller sets each component's width, height and bit depth, the input
 * callback that fills one line of one component on request, the output
 * callback that stores bytes at an absolute offset, and any coding parameter;
 * JP2_Compress_Image pulls every line and writes a raw codestream or a JP2
 * file; JP2_Compress_End flushes what is still buffered and releases the
 * instance. Width and height come before tile size and offsets; precinct
 * sizes come after the decomposition levels.
 *
 * Decoder and encoder share one property numbering and one status table.
 * Every function returns 0 on success, a negative JP2_ERROR_* code, or the
 * unchanged non-zero value that one of the caller's callbacks returned, so
 * callers should keep their own callback codes apart from the codes below.
 *
 * Property values are intptr_t wide: some carry a callback or a context pointer.
 */
#ifndef CORVANE_JP2_CODEC_H
#define CORVANE_JP2_CODEC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct JP2_Decompress_Instance *JP2_Decompress_Handle;
typedef struct JP2_Compress_Instance *JP2_Compress_Handle;
typedef int32_t JP2_Error;
typedef intptr_t JP2_Property_Value;

/* Stores exactly `count` bytes from absolute stream offset `offset` into `buffer`;
 * returns 0, or any other value to stop the codec, which returns it unchanged. */
typedef int32_t (*JP2_Callback_Read)(void *buffer, uint32_t offset, uint32_t count, void *context);
/* Returns a block of `size` bytes, or null. */
typedef void *(*JP2_Callback_Malloc)(uint32_t size, void *context);
/* Releases a block; must accept null. Returns 0, or a value that End returns unchanged. */
typedef int32_t (*JP2_Callback_Free)(void *pointer, void *context);
/* Receives one line segment of one component of one tile: `count` samples of
 * line `y` starting at column `x`, both relative to the component's origin.
 * Samples of up to 8 bits take one byte, 9 to 16 bits two bytes in the byte
 * order of JP2_Prop_ByteOrder. Returns 0 to go on; any other value stops
 * JP2_Decompress_Image, which returns it. */
typedef int32_t (*JP2_Callback_Write)(const void *samples, uint16_t component, uint32_t y,
                                      uint32_t x, uint32_t count, void *context);
/* Fills `samples` with `count` samples of line `y` of component `component`,
 * starting at column `x`; line and column count the component's own samples
 * from its top-left one. Samples are packed as the write callback's are, and
 * 17 to 32 bits take four bytes. Returns 0 when the samples were stored; any
 * other value stops JP2_Compress_Image, which returns it. */
typedef int32_t (*JP2_Callback_Input)(void *samples, uint16_t component, uint32_t y, uint32_t x,
                                      uint32_t count, void *context);
/* Stores `count` bytes at absolute offset `offset` of the output; the encoder
 * may come back to an earlier offset (a JP2 file's codestream box length is
 * written last). Returns 0, or any other value, which the encoder returns
 * unchanged. */
typedef int32_t (*JP2_Callback_Output)(const void *bytes, uint32_t offset, uint32_t count,
                                       void *context);

/*
 * Properties. "D" marks what the decoder answers (GetProp) or accepts (SetProp),
 * "E" what the encoder does. Per-component (c) and per-tile (t) properties take
 * those indices; elsewhere any index may be passed to GetProp, and SetProp of
 * the encoder wants -1 for an index the property does not use. On the encoder
 * -1 addresses every tile or every component.
 */
enum {
    JP2_Prop_Width = 1,           /* c. D: as delivered (after reduction or zoom). E: set, not 0 */
    JP2_Prop_Height = 2,          /* c. D: as delivered. E: set, not 0 */
    JP2_Prop_Components = 3,      /* read only */
    JP2_Prop_BitDepth = 4,        /* c. E: up to 28; 0 leaves the component without one */
    JP2_Prop_Signed = 5,          /* c: 1 signed, 0 unsigned */
    JP2_Prop_TileWidth = 6,       /* E: 0 (one tile as wide as the grid) or the tile width */
    JP2_Prop_TileHeight = 7,
    JP2_Prop_Tiles = 8,           /* read only */
    JP2_Prop_IsJP2File = 9,       /* E: 1 writes a JP2 file, 0 a raw codestream */
    JP2_Prop_GridWidth = 10,      /* read only; the encoder derives it from the widths */
    JP2_Prop_GridHeight = 11,     /* read only */
    JP2_Prop_ImageOffsetX = 12,
    JP2_Prop_ImageOffsetY = 13,
    JP2_Prop_TileOffsetX = 14,
    JP2_Prop_TileOffsetY = 15,
    JP2_Prop_ColourSpace = 20,    /* JP2_ColourSpace_Grey or JP2_ColourSpace_Colour */
    JP2_Prop_ByteOrder = 21,      /* JP2_ByteOrder_LeastSignificantFirst or ..._MostSignificantFirst */
    JP2_Prop_OutputBufferSize = 22, /* E only: bytes gathered before the output callback is called */
    JP2_Prop_Reduce = 23,         /* D only, write only: decimation factor, a power of two */
    JP2_Prop_Zoom = 24,           /* D only, write only: enlargement factor, a power of two up to 32 */
    JP2_Prop_InputCallback = 40,  /* E only: a JP2_Callback_Input */
    JP2_Prop_InputContext = 41,   /* E only */
    JP2_Prop_OutputCallback = 42, /* E only: a JP2_Callback_Output */
    JP2_Prop_OutputContext = 43,  /* E only */
    JP2_Prop_WriteCallback = 50,  /* D only: a JP2_Callback_Write */
    JP2_Prop_WriteContext = 51,   /* D only */
    JP2_Prop_TileMarkers = 60,    /* t: bit 0 SOP markers used, bit 1 EPH markers used */
    JP2_Prop_Progression = 61,    /* t: 0 LRCP, 1 RLCP, 2 RPCL, 3 PCRL, 4 CPRL */
    JP2_Prop_EncodedLayers = 62,  /* t, read only: always 1, the one layer the encoder writes */
    JP2_Prop_TargetSize = 63,     /* E only: bytes of the whole output; 0 keeps every coding pass */
    JP2_Prop_Layers = 65,         /* D only, t: number of quality layers */
    JP2_Prop_Truncated = 66,      /* D only, read only, after JP2_Decompress_Image: 1 when the stream
                                     ended before its last tile-part or inside a packet (some packet
                                     never arrived or arrived cut), so part of the image was decoded
                                     from what arrived and the rest is missing; else 0 (and 0 before
                                     the image is decoded) */
    JP2_Prop_GuardBits = 70,      /* t and c: 0 to 7 */
    JP2_Prop_Reversible = 71,     /* t and c: 1 for 5/3, 0 for 9/7 */
    JP2_Prop_Levels = 72,         /* t and c: decomposition levels, E: 0 to 16 */
    JP2_Prop_BlockWidth = 73,     /* t and c, in samples: E: a power of two from 4 to 1024 */
    JP2_Prop_BlockHeight = 74,    /* t and c, in samples; width times height at most 4096 */
    JP2_Prop_BlockStyle = 75,     /* t and c: JP2_BlockStyle_* bits; E: c, all tiles, no bypass */
    JP2_Prop_QuantStyle = 76,     /* E only, c, all tiles: JP2_QuantStyle_* matching the filter */
    JP2_Prop_RoiLeft = 90,        /* E only, write only: region of interest in thousandths */
    JP2_Prop_RoiTop = 91,         /*   of the image width and height; used when its width */
    JP2_Prop_RoiWidth = 92,       /*   and height are both non-zero */
    JP2_Prop_RoiHeight = 93
};

enum {
    JP2_ColourSpace_Grey = 10,
    JP2_ColourSpace_Colour = 20
};

enum {
    JP2_ByteOrder_LeastSignificantFirst = 0,
    JP2_ByteOrder_MostSignificantFirst = 1
};

enum {
    JP2_QuantStyle_None = 0,              /* with the reversible 5/3 filter */
    JP2_QuantStyle_ScalarDerived = 1,     /* with the irreversible 9/7 filter */
    JP2_QuantStyle_ScalarExpounded = 2    /* with the irreversible 9/7 filter */
};

enum {
    JP2_BlockStyle_Bypass = 1,
    JP2_BlockStyle_Reset = 2,
    JP2_BlockStyle_TerminateEachPass = 4,
    JP2_BlockStyle_VerticallyCausal = 8,
    JP2_BlockStyle_PredictableTermination = 16,
    JP2_BlockStyle_SegmentationSymbols = 32
};

/*
 * Status codes, shared by both directions. Where a code means something else
 * on each side, "D:" gives the decoding and "E:" the encoding meaning.
 */
enum {
    JP2_OK = 0,
    JP2_ERROR_OUT_OF_MEMORY = -1,        /* the allocation callback failed, or a block would pass 4 GiB */
    JP2_ERROR_BUFFER_FULL = -3,          /* a work buffer is too small; E: the output would pass 4 GiB */
    JP2_ERROR_BAD_HANDLE = -4,           /* bad or stale handle */
    JP2_ERROR_NULL_POINTER = -5,         /* null handle or value pointer */
    JP2_ERROR_COMPONENT_COUNT = -6,      /* outside 1..16384, or fewer than 3 with the colour transform */
    JP2_ERROR_COMPONENT_INDEX = -7,
    JP2_ERROR_PROPERTY_VALUE = -8,
    JP2_ERROR_UNKNOWN_PROPERTY = -9,
    JP2_ERROR_NO_WIDTH = -10,            /* E: a component has no width */
    JP2_ERROR_NO_HEIGHT = -11,           /* E: a component has no height */
    JP2_ERROR_COMPONENT_PRECISION = -12, /* D: components 0..2 differ in precision under the colour
                                            transform. E: a component has no precision */
    JP2_ERROR_TILE_OFFSETS = -13,        /* tile grid inconsistent with the image offsets */
    JP2_ERROR_COLOUR_SPACE = -14,        /* E: colour space not handled */
    JP2_ERROR_COMPONENT_SAMPLING_DIFFERS = -15, /* components 0..2 differ in sampling (E: or in
                                                   precision) under the colour transform */
    JP2_ERROR_TILE_INDEX = -16,
    JP2_ERROR_RESOLUTION_LEVEL = -17,
    JP2_ERROR_REVERSIBLE_DIFFERS = -18,  /* E: components 0..2 of a tile differ in filter under the
                                            colour transform */
    JP2_ERROR_MALFORMED = -19,           /* D: malformed codestream or file */
    JP2_ERROR_NOT_PER_COMPONENT = -20,   /* E: a component index given for a global property */
    JP2_ERROR_NOT_PER_TILE = -21,        /* E: a tile index given for a property not set per tile */
    JP2_ERROR_READ_ONLY_PROPERTY = -22,
    JP2_ERROR_DECODER_PROPERTY = -25,    /* E: the property belongs to decoding */
    JP2_ERROR_NOT_ON_THIS_SIDE = -26,    /* D: the property belongs to encoding */
    JP2_ERROR_PRECISION_TOO_HIGH = -27,  /* E: above 28 bits */
    JP2_ERROR_NO_INPUT_CALLBACK = -28,   /* E */
    JP2_ERROR_NO_WRITE_CALLBACK = -29,   /* D: no JP2_Prop_WriteCallback. E: no JP2_Prop_OutputCallback */
    JP2_ERROR_NO_READ_CALLBACK = -30,    /* D */
    JP2_ERROR_GRID_SIZE = -31,           /* E: grid size not set or not derivable, or image size 0 */
    JP2_ERROR_TARGET_TOO_SMALL = -33,    /* E: target size below the bytes of the headers */
    JP2_ERROR_SAMPLING_NOT_POWER_OF_TWO = -34, /* E: sampling factor not a power of two with RPCL or PCRL */
    JP2_ERROR_UNSUPPORTED = -35,         /* feature not supported */
    JP2_ERROR_QUANT_STYLE = -37,         /* E: quantisation style does not match the filter */
    JP2_ERROR_PRECINCT_EXPONENT = -38,   /* E: precinct exponent above 15, or 0 above resolution 0 */
    JP2_ERROR_ROI_SHIFT = -39,           /* E: region-of-interest shift above 16, or a region block too deep to decode */
    JP2_ERROR_EMPTY_IMAGE = -40,         /* D: scaling would leave nothing, or zoom above 32 */
    JP2_ERROR_INCONSISTENT_REDUCTION = -100 /* D: reduced size inconsistent across tiles */
};

JP2_Error JP2_Decompress_Start(JP2_Decompress_Handle *handle,
                               JP2_Callback_Malloc allocate, void *allocateContext,
                               JP2_Callback_Free release, void *releaseContext,
                               JP2_Callback_Read read, void *readContext);
JP2_Error JP2_Decompress_SetProp(JP2_Decompress_Handle handle, int32_t property,
                                 JP2_Property_Value value);
/* Tile and component indices are used only by the properties marked per tile
 * or per component; elsewhere any value (-1, say) may be passed. */
JP2_Error JP2_Decompress_GetProp(JP2_Decompress_Handle handle, int32_t property,
                                 JP2_Property_Value *value, int32_t tile, int32_t component);
/* Precinct size exponents of a resolution level (0 the lowest); 15 and 15 when
 * the codestream defines no precincts. */
JP2_Error JP2_Decompress_GetPrecinct(JP2_Decompress_Handle handle, uint8_t *widthExponent,
                                     uint8_t *heightExponent, int32_t tile, uint16_t component,
                                     int32_t resolution);
/* Decodes the whole image and delivers it through the write callback set as
 * JP2_Prop_WriteCallback, line segment by line segment, tile by tile. May be
 * called once per instance. */
JP2_Error JP2_Decompress_Image(JP2_Decompress_Handle handle);
JP2_Error JP2_Decompress_End(JP2_Decompress_Handle handle);

/* Opens an encoder for 1 to 16384 components with default parameters. On
 * failure *handle is null. */
JP2_Error JP2_Compress_Start(JP2_Compress_Handle *handle,
                             JP2_Callback_Malloc allocate, void *allocateContext,
                             JP2_Callback_Free release, void *releaseContext,
                             int32_t componentCount);
/* Tile -1 and component -1 (or 65535) address every tile and every component. */
JP2_Error JP2_Compress_SetProp(JP2_Compress_Handle handle, int32_t property, JP2_Property_Value value,
                               int32_t tile, int32_t component);
JP2_Error JP2_Compress_GetProp(JP2_Compress_Handle handle, int32_t property, JP2_Property_Value *value,
                               int32_t tile, int32_t component);
/* Precinct size exponents (0 to 15, 0 only at resolution 0) of one resolution
 * level, or of every level with resolution -1. */
JP2_Error JP2_Compress_SetPrecinct(JP2_Compress_Handle handle, int32_t widthExponent,
                                   int32_t heightExponent, int32_t tile, int32_t component,
                                   int32_t resolution);
/* Codes the whole image; may be called once per instance. */
JP2_Error JP2_Compress_Image(JP2_Compress_Handle handle);
/* Flushes the output still buffered and releases the instance; call it also
 * after a failure, once Start has stored a handle. */
JP2_Error JP2_Compress_End(JP2_Compress_Handle handle);

#ifdef __cplusplus
}
#endif

#endif
