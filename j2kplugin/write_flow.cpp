/*
 * These are the save selectors, and they share globals->saveOptions across calls. DoOptionsStart
 * describes the document, applies the first-use defaults, takes any options the host plays back
 * and may run the dialog. DoEstimateStart reports the raw sample size. DoWriteStart takes the
 * played options again but allows no dialog, then starts, configures and runs the encoder in one
 * pass and ends it whatever happened. DoWriteFinish records the options as a descriptor for
 * Photoshop hosts. Each start selector clears record->data before it returns.
 */
#include "write_flow.h"

#include <algorithm>

#include "decoder_callbacks.h"
#include "encoder_callbacks.h"
#include "encoder_setup.h"
#include "error_report.h"
#include "host_kind.h"
#include "host_services.h"
#include "hostapi/image_modes.h"
#include "hostapi/results.h"
#include "options_dialog.h"
#include "preview.h"
#include "scripting.h"

namespace {

// 16-bit documents hold 0 to 32768, which 15 bits take whole but for the top value.
constexpr int32_t kWideDocumentDepth = 15;
// Images from this size on are cut into tiles of kTileSide in that direction.
constexpr int32_t kTilingThreshold = 1538;
// For example, a width of 2000 is at least 1538, so columns are 1024 pixels wide and there are 2
// of them. A width of 1537 stays a single tile.
constexpr int32_t kTileSide = 1024;

void DescribeDocument(PluginGlobals* globals) {
    const FormatRecord* record = globals->formatRecord;
    globals->planes = record->planes;
    // A 16-bit document is described as 15 bits; the other depths pass through unchanged.
    globals->bitDepth = record->depth == 16 ? kWideDocumentDepth : record->depth;
    globals->width = record->imageSize.h;
    globals->height = record->imageSize.v;
    // Bitmap mode counts as grey along with both grey modes.
    bool grey = record->imageMode == plugInModeBitmap || record->imageMode == plugInModeGrayScale ||
                record->imageMode == plugInModeGray16;
    globals->colourSpace = grey ? JP2_ColourSpace_Grey : JP2_ColourSpace_Colour;
}

void ApplyFirstUseOptions(PluginGlobals* globals) {
    // The defaults are applied once per globals lifetime, so later saves keep the choices already
    // made.
    if (!globals->firstUse) return;
    globals->saveOptions = FirstUseOptions();
    globals->firstUse = false;
}

// Takes the options the host plays back; false after setting the result when
// they are incomplete and no dialog may ask for the rest.
bool TakePlayedOptions(PluginGlobals* globals, bool mayShowDialog) {
    FormatRecord* record = globals->formatRecord;
    globals->showDialog = mayShowDialog;
    // Other host kinds read no descriptor, and showDialog stays as the caller asked.
    if (HostKindOf(record) != kHostPhotoshop) return true;
    PlayedOptions played = ReadSaveDescriptor(record, &globals->saveOptions);
    // With DontDisplay, the dialog appears only when it is allowed and the options are incomplete.
    // Silent never shows it, and any other mode keeps the request. DoWriteStart passes false, so
    // incomplete options there always end with kResultIncompleteParameters.
    switch (PlayMode(record)) {
        case plugInDialogDontDisplay: globals->showDialog = mayShowDialog && played.incomplete; break;
        case plugInDialogSilent: globals->showDialog = false; break;
        default: break;
    }
    if (played.incomplete && !globals->showDialog) {
        *globals->result = kResultIncompleteParameters;
        return false;
    }
    return true;
}

// This is for positive values only: CeilDivide(2000, 1024) is 2.
int64_t CeilDivide(int64_t value, int64_t divisor) { return (value + divisor - 1) / divisor; }

JP2_Error Configure(PluginGlobals* globals) {
    const SaveOptions& options = globals->saveOptions;
    JP2_Compress_Handle encoder = globals->encoder;
    EncoderSetup setup{!options.codestreamOnly, EncoderInput,    globals,           EncoderOutput,        globals,
                       globals->width,          globals->height, globals->bitDepth, globals->colourSpace, options.lossy,
                       options.levels};
    JP2_Error status = ConfigureEncoder(encoder, setup);
    if (status != JP2_OK) return status;

    // The progress total counts each row once per plane and once per tile column.
    int64_t tileColumns = 1;
    if (globals->width >= kTilingThreshold) {
        status = SetForAll(encoder, JP2_Prop_TileWidth, kTileSide);
        tileColumns = CeilDivide(globals->width, kTileSide);
    }
    // The height is tiled only if the width step succeeded.
    if (status == JP2_OK && globals->height >= kTilingThreshold)
        status = SetForAll(encoder, JP2_Prop_TileHeight, kTileSide);
    if (status != JP2_OK) return status;
    globals->progressDone = 0;
    int64_t total = tileColumns * globals->planes * globals->height;
    // The total is clamped so it fits the int32 field.
    globals->progressTotal = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));

    if (options.lossy) {
        // For example, a width of 1000 at 15 bits gives 15000 >> 3 = 1875 bytes per row and plane.
        // At 8 bits it gives 1000.
        uint64_t sampleBytes = (static_cast<uint64_t>(globals->width) * static_cast<uint64_t>(globals->bitDepth) >> 3) *
                               static_cast<uint64_t>(globals->planes) * static_cast<uint64_t>(globals->height);
        status =
            SetForAll(encoder, JP2_Prop_TargetSize, static_cast<JP2_Property_Value>(TargetSize(options, sampleBytes)));
    }
    return status;
}

}  // namespace

uint64_t UncompressedSize(const PluginGlobals* globals) {
    // 15 >> 3 and 8 >> 3 are both 1, so every sample counts as one byte.
    return static_cast<uint64_t>(globals->bitDepth >> 3) * static_cast<uint64_t>(globals->planes) *
           static_cast<uint64_t>(globals->height) * static_cast<uint64_t>(globals->width);
}

void DoOptionsStart(PluginGlobals* globals) {
    FormatRecord* record = globals->formatRecord;
    // A failed host check is answered as userCanceledErr.
    if (!CheckHostServices(record)) {
        *globals->result = userCanceledErr;
        return;
    }
    DescribeDocument(globals);
    ApplyFirstUseOptions(globals);
    // The dialog runs only when the played options were accepted and showDialog is set. When
    // TakePlayedOptions returns false, it has already set the result. The cancel code depends on
    // the host kind.
    if (TakePlayedOptions(globals, true) && globals->showDialog && !RunOptionsDialog(globals)) {
        *globals->result = HostKindOf(record) == kHostPspi ? kResultCancelledPspi : kResultCancelled;
    }
    // The preview is released and data cleared whether or not the dialog ran.
    ReleasePreview(globals);
    record->data = nullptr;
}

void DoEstimateStart(PluginGlobals* globals) {
    FormatRecord* record = globals->formatRecord;
    if (!CheckHostServices(record)) {
        *globals->result = userCanceledErr;
        return;
    }
    // The samples as they are: an estimate the file will rarely exceed. A
    // figure beyond what the record holds is told as the most it holds.
    uint64_t rowBytes = (static_cast<uint64_t>(record->imageSize.h) * static_cast<uint64_t>(record->depth) + 7) >> 3;
    uint64_t bytes = rowBytes * static_cast<uint64_t>(record->planes) * static_cast<uint64_t>(record->imageSize.v);
    record->minDataBytes = record->maxDataBytes = static_cast<int32_t>(std::min<uint64_t>(bytes, INT32_MAX));
    record->data = nullptr;
}

void DoWriteStart(PluginGlobals* globals) {
    FormatRecord* record = globals->formatRecord;
    // Unlike the options selector, this one takes the options before the host check and passes
    // false. Options left incomplete therefore fail the save rather than prompting.
    ApplyFirstUseOptions(globals);
    if (!TakePlayedOptions(globals, false)) return;
    if (!CheckHostServices(record)) {
        *globals->result = userCanceledErr;
        return;
    }
    DescribeDocument(globals);
    JP2_Error status =
        JP2_Compress_Start(&globals->encoder, DecoderAllocate, nullptr, DecoderRelease, nullptr, globals->planes);
    if (status == JP2_OK) status = Configure(globals);
    if (status == JP2_OK) status = JP2_Compress_Image(globals->encoder);
    // End is called whenever an encoder handle was created, even after a failure. Its error is
    // kept only if nothing failed before it.
    if (globals->encoder) {
        JP2_Error ended = JP2_Compress_End(globals->encoder);
        if (status == JP2_OK) status = ended;
    }
    // The handle is cleared so that no later selector reaches the ended encoder.
    globals->encoder = nullptr;
    record->data = nullptr;
    // When the host stopped the saving (the user cancelled, say), its own
    // answer stays the result: the user needs no error message for it.
    bool hostStopped = status == kInputStopped && *globals->result != noErr;
    if (status != JP2_OK && !hostStopped) *globals->result = ResultFromStatus(status);
}

void DoWriteFinish(PluginGlobals* globals) {
    FormatRecord* record = globals->formatRecord;
    // Only Photoshop hosts get a descriptor, just as TakePlayedOptions reads one only from them.
    if (HostKindOf(record) == kHostPhotoshop) WriteSaveDescriptor(record, globals->saveOptions);
}
