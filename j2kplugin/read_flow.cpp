/*
 * Carries a document read through the host's phases. Prepare requests no buffer memory. Start
 * opens the decoder with its read and output callbacks and describes the image to the host.
 * Continue decodes the whole image in one call and tidies up. Finish releases anything left behind
 * when continue never ran. The decoder handle and sample buffer stay in the globals between calls,
 * and continue does nothing once start has set an error.
 */
#include "read_flow.h"

#include "decoder_callbacks.h"
#include "error_report.h"
#include "host_kind.h"
#include "host_services.h"
#include "hostapi/image_modes.h"
#include "hostapi/results.h"
#include "scripting.h"

namespace {

// Fixed point with 72 in the high 16 bits.
constexpr HostFixed kResolution72Dpi = 0x480000;
constexpr int32_t kLargestDepth = 16;

void EndDecoder(PluginGlobals* globals) {
    if (globals->decoder) JP2_Decompress_End(globals->decoder);
    globals->decoder = nullptr;
}

// Every query goes to the decoder that DoReadStart opened.
JP2_Error Query(PluginGlobals* globals, int32_t property, int32_t component, JP2_Property_Value* value) {
    return JP2_Decompress_GetProp(globals->decoder, property, value, -1, component);
}

// The number of tile columns that hold part of the image. Counting
// ceil(width / tile width) would miss one when the tile grid starts left of
// the image and the image's edges fall inside tiles on both sides.
JP2_Error CountTileColumns(PluginGlobals* globals, int64_t* columns) {
    JP2_Property_Value gridWidth, imageOffset, tileOffset, tileWidth;
    JP2_Error status = Query(globals, JP2_Prop_GridWidth, 0, &gridWidth);
    if (status == JP2_OK) status = Query(globals, JP2_Prop_ImageOffsetX, 0, &imageOffset);
    if (status == JP2_OK) status = Query(globals, JP2_Prop_TileOffsetX, 0, &tileOffset);
    if (status == JP2_OK) status = Query(globals, JP2_Prop_TileWidth, 0, &tileWidth);
    if (status != JP2_OK) return status;
    // Guards the divisions below.
    if (tileWidth <= 0) return JP2_ERROR_MALFORMED;
    // first is the column holding the image's left edge, and end is one past the column holding
    // its right edge. For example, tile offset 0, tile width 256, image offset 300 and grid width
    // 1000 give first 1 and end 4, so 3 columns.
    int64_t first = (imageOffset - tileOffset) / tileWidth;
    int64_t end = (gridWidth - tileOffset + tileWidth - 1) / tileWidth;
    *columns = end - first;
    return JP2_OK;
}

// Gathers every property before touching the globals, and rejects components whose depths differ
// from component 0's.
JP2_Error DescribeDocument(PluginGlobals* globals) {
    JP2_Property_Value width, height, components, depth, colourSpace;
    JP2_Error status = Query(globals, JP2_Prop_Width, 0, &width);
    if (status == JP2_OK) status = Query(globals, JP2_Prop_Height, 0, &height);
    if (status == JP2_OK) status = Query(globals, JP2_Prop_Components, 0, &components);
    if (status == JP2_OK) status = Query(globals, JP2_Prop_BitDepth, 0, &depth);
    for (int32_t component = 1; status == JP2_OK && component < components; ++component) {
        JP2_Property_Value componentDepth;
        status = Query(globals, JP2_Prop_BitDepth, component, &componentDepth);
        if (status == JP2_OK && componentDepth != depth) status = JP2_ERROR_UNSUPPORTED;
    }
    if (status == JP2_OK) status = Query(globals, JP2_Prop_ColourSpace, 0, &colourSpace);
    int64_t tileColumns = 0;
    if (status == JP2_OK) status = CountTileColumns(globals, &tileColumns);
    if (status != JP2_OK) return status;

    globals->width = static_cast<int32_t>(width);
    globals->height = static_cast<int32_t>(height);
    globals->planes = static_cast<int16_t>(components);
    globals->bitDepth = static_cast<int32_t>(depth);
    globals->colourSpace = static_cast<int32_t>(colourSpace);
    globals->progressDone = 0;
    // One output call per row of each tile column of each component; a count
    // beyond the progress word belongs to an image no host would open.
    int64_t total = tileColumns * components * height;
    // Clamped so the progress word cannot overflow.
    globals->progressTotal = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);

    FormatRecord* record = globals->formatRecord;
    record->planes = globals->planes;
    // The host sees 16 bits for any depth above 8. maxValue marks the real top; for example, 12
    // bits gives 65535 >> 4 = 4095.
    record->depth = static_cast<int16_t>(depth > 8 ? 16 : depth);
    record->imageSize.h = globals->width;
    record->imageSize.v = globals->height;
    record->imageHRes = kResolution72Dpi;
    record->imageVRes = kResolution72Dpi;
    bool grey = colourSpace == JP2_ColourSpace_Grey;
    // On this failure the record is already partly filled; DoReadStart then ends the decoder and
    // reports the error.
    if (depth < 2 || depth > kLargestDepth) return JP2_ERROR_UNSUPPORTED;
    if (depth <= 8) {
        record->imageMode = grey ? plugInModeGrayScale : plugInModeRGBColor;
    } else {
        record->imageMode = grey ? plugInModeGray16 : plugInModeRGB48;
        record->maxValue = static_cast<uint16_t>(65535 >> (16 - depth));
    }
    return JP2_OK;
}

}  // namespace

// A maxData of zero asks the host for no buffer memory.
void DoReadPrepare(PluginGlobals* globals) {
    globals->formatRecord->maxData = 0;
    globals->direction = kDirectionReading;
}

void DoReadStart(PluginGlobals* globals) {
    FormatRecord* record = globals->formatRecord;
    // Only Photoshop hosts get the descriptor step, here and its counterpart in DoReadFinish.
    if (HostKindOf(record) == kHostPhotoshop) SkipReadDescriptor(record);
    // Missing host services end the read with userCanceledErr rather than a decoder error.
    if (!CheckHostServices(record)) {
        *globals->result = userCanceledErr;
        return;
    }
    // The decoder pulls bytes through DecoderRead and pushes rows through DecoderOutput, with the
    // globals as the context for both.
    JP2_Error status = JP2_Decompress_Start(&globals->decoder, DecoderAllocate, nullptr, DecoderRelease, nullptr,
                                            DecoderRead, globals);
    if (status == JP2_OK) status = JP2_Decompress_SetProp(globals->decoder, JP2_Prop_WriteCallback,
                                                          reinterpret_cast<JP2_Property_Value>(DecoderOutput));
    if (status == JP2_OK) status = JP2_Decompress_SetProp(globals->decoder, JP2_Prop_WriteContext,
                                                          reinterpret_cast<JP2_Property_Value>(globals));
    if (status == JP2_OK) status = DescribeDocument(globals);
    if (status != JP2_OK) {
        EndDecoder(globals);
        *globals->result = ResultFromStatus(status);
    }
}

void DoReadContinue(PluginGlobals* globals) {
    // After a start error the decoder is already ended, so decoding is skipped.
    if (*globals->result != noErr) return;
    JP2_Error status = JP2_Decompress_Image(globals->decoder);
    JP2_Property_Value truncated = 0;
    // Truncation is queried only after a successful decode.
    if (status == JP2_OK) status = JP2_Decompress_GetProp(globals->decoder, JP2_Prop_Truncated, &truncated, -1, -1);
    // The record's data pointer is cleared before the sample buffer is released below.
    globals->formatRecord->data = nullptr;
    EndDecoder(globals);
    if (truncated) ShowImageIncompleteWarning(globals->formatRecord);
    ReleaseSampleBuffer(globals);
    // When the host stopped the decoding (the user cancelled, say), its own
    // answer stays the result: the user needs no error message for it.
    bool hostStopped = status == kOutputStopped && *globals->result != noErr;
    if (status != JP2_OK && !hostStopped) *globals->result = ResultFromStatus(status);
}

void DoReadFinish(PluginGlobals* globals) {
    FormatRecord* record = globals->formatRecord;
    record->data = nullptr;
    // A host that gives up after read start never calls read continue.
    EndDecoder(globals);
    ReleaseSampleBuffer(globals);
    // Mirrors the descriptor step made in DoReadStart.
    if (HostKindOf(record) == kHostPhotoshop) WriteEmptyDescriptor(record);
}
