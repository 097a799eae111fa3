/*
 * corvane JPEG 2000 codec: the plain C interface.
 *
 * A caller opens a decoder with JP2_Decompress_Start, handing it a read
 * callback that fetches bytes at an absolute offset and, optionally, its own
 * memory callbacks (null selects the C heap). Every image property and the
 * precinct sizes can then be queried; JP2_Decompress_Image delivers the image
 * one line segment at a time through the write callback set as property
 * JP2_Prop_WriteCallback, and JP2_Decompress_End releases the instance.
 *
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

enum {
    JP2_Prop_Width = 1,           /* per component, as delivered (after reduction or zoom) */
    JP2_Prop_Height = 2,          /* per component, as delivered */
    JP2_Prop_Components = 3,
    JP2_Prop_BitDepth = 4,        /* per component */
    JP2_Prop_Signed = 5,          /* per component: 1 signed, 0 unsigned */
    JP2_Prop_TileWidth = 6,
    JP2_Prop_TileHeight = 7,
    JP2_Prop_Tiles = 8,
    JP2_Prop_IsJP2File = 9,
    JP2_Prop_GridWidth = 10,
    JP2_Prop_GridHeight = 11,
    JP2_Prop_ImageOffsetX = 12,
    JP2_Prop_ImageOffsetY = 13,
    JP2_Prop_TileOffsetX = 14,
    JP2_Prop_TileOffsetY = 15,
    JP2_Prop_ColourSpace = 20,    /* JP2_ColourSpace_Grey or JP2_ColourSpace_Colour */
    JP2_Prop_ByteOrder = 21,      /* JP2_ByteOrder_LeastSignificantFirst or ..._MostSignificantFirst */
    JP2_Prop_Reduce = 23,         /* write only: decimation factor, a power of two */
    JP2_Prop_Zoom = 24,           /* write only: enlargement factor, a power of two up to 32 */
    JP2_Prop_WriteCallback = 50,  /* a JP2_Callback_Write */
    JP2_Prop_WriteContext = 51,
    JP2_Prop_TileMarkers = 60,    /* per tile: bit 0 SOP markers used, bit 1 EPH markers used */
    JP2_Prop_Progression = 61,    /* per tile: 0 LRCP, 1 RLCP, 2 RPCL, 3 PCRL, 4 CPRL */
    JP2_Prop_Layers = 65,         /* per tile: number of quality layers */
    JP2_Prop_Truncated = 66,      /* read only, after JP2_Decompress_Image: 1 when the stream ended
                                     before its last tile-part or inside a packet (some packet
                                     never arrived or arrived cut), so part of the image was
                                     decoded from what arrived and the rest is missing; else 0
                                     (and 0 before the image is decoded) */
    JP2_Prop_GuardBits = 70,      /* per tile and component */
    JP2_Prop_Reversible = 71,     /* per tile and component: 1 for 5/3, 0 for 9/7 */
    JP2_Prop_Levels = 72,         /* per tile and component */
    JP2_Prop_BlockWidth = 73,     /* per tile and component, in samples */
    JP2_Prop_BlockHeight = 74,    /* per tile and component, in samples */
    JP2_Prop_BlockStyle = 75      /* per tile and component: JP2_BlockStyle_* bits */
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
    JP2_BlockStyle_Bypass = 1,
    JP2_BlockStyle_Reset = 2,
    JP2_BlockStyle_TerminateEachPass = 4,
    JP2_BlockStyle_VerticallyCausal = 8,
    JP2_BlockStyle_PredictableTermination = 16,
    JP2_BlockStyle_SegmentationSymbols = 32
};

enum {
    JP2_OK = 0,
    JP2_ERROR_OUT_OF_MEMORY = -1,
    JP2_ERROR_BUFFER_FULL = -3,          /* a work or output buffer is too small */
    JP2_ERROR_BAD_HANDLE = -4,
    JP2_ERROR_NULL_POINTER = -5,
    JP2_ERROR_COMPONENT_COUNT = -6,
    JP2_ERROR_COMPONENT_INDEX = -7,
    JP2_ERROR_PROPERTY_VALUE = -8,
    JP2_ERROR_UNKNOWN_PROPERTY = -9,
    JP2_ERROR_COMPONENT_PRECISIONS_DIFFER = -12,
    JP2_ERROR_TILE_OFFSETS = -13,
    JP2_ERROR_COMPONENT_SAMPLING_DIFFERS = -15,
    JP2_ERROR_TILE_INDEX = -16,
    JP2_ERROR_RESOLUTION_LEVEL = -17,
    JP2_ERROR_MALFORMED = -19,
    JP2_ERROR_READ_ONLY_PROPERTY = -22,
    JP2_ERROR_NO_WRITE_CALLBACK = -29,
    JP2_ERROR_NOT_ON_THIS_SIDE = -26,
    JP2_ERROR_NO_READ_CALLBACK = -30,
    JP2_ERROR_UNSUPPORTED = -35,
    JP2_ERROR_EMPTY_IMAGE = -40,
    JP2_ERROR_INCONSISTENT_REDUCTION = -100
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

#ifdef __cplusplus
}
#endif

#endif
