// The entry the host calls for every selector. Each handler turns whatever
// goes wrong into a host result; anything that still escapes leaves the
// result at paramErr. A non-zero result releases the held image.
#include <cstdint>

#include "AboutBox.h"
#include "FilterFile.h"
#include "JngPluginState.h"
#include "OptionsDialog.h"
#include "ReadFlow.h"
#include "WriteFlow.h"
#include "hostapi/format_record.h"
#include "hostapi/image_modes.h"
#include "hostapi/results.h"
#include "hostapi/selectors.h"

namespace {

int16_t OptionsStart(const FormatRecord& record, JngPluginState& state) {
    // RGB with four or more planes, or grayscale with two or more, counts as having alpha; a
    // three-plane RGB image opens the dialog with its alpha controls disabled.
    const bool hasAlpha = (record.imageMode == plugInModeRGBColor && record.planes >= 4) ||
                          (record.imageMode == plugInModeGrayScale && record.planes >= 2);
    switch (RunOptionsDialog(hasAlpha, state.options)) {
    case OptionsAnswer::kOk:
        return noErr;
    case OptionsAnswer::kCancel:
        return userCanceledErr;
    default:
        return paramErr;
    }
}

int16_t Dispatch(int16_t selector, FormatRecord* record, JngPluginState& state) {
    // The About box needs no record, so it is handled before the record check.
    if (selector == formatSelectorAbout) {
        ShowAboutBox();
        return noErr;
    }
    // ReadFinish, WriteFinish and WritePrepare are left out because ReleaseImage accepts a null
    // record and WritePrepare uses only the state.
    const bool needsRecord = selector == formatSelectorReadStart || selector == formatSelectorReadContinue ||
                             selector == formatSelectorOptionsStart || selector == formatSelectorEstimateStart ||
                             selector == formatSelectorWriteStart || selector == formatSelectorWriteContinue ||
                             selector == formatSelectorFilterFile;
    if (needsRecord && record == nullptr) {
        return paramErr;
    }
    switch (selector) {
    case formatSelectorReadStart:
        return ReadStart(*record, state);
    case formatSelectorReadContinue:
        return ReadContinue(*record, state);
    case formatSelectorReadFinish:
    case formatSelectorWriteFinish:
        // Both finish selectors free the held image; after a read this also drops a record data
        // pointer that still points into its pixels.
        state.ReleaseImage(record);
        return noErr;
    case formatSelectorOptionsStart:
        return OptionsStart(*record, state);
    case formatSelectorEstimateStart:
        return EstimateStart(*record);
    case formatSelectorWritePrepare:
        WritePrepare(state);
        return noErr;
    case formatSelectorWriteStart:
        return WriteStart(*record, state);
    case formatSelectorWriteContinue:
        return WriteContinue(*record, state);
    case formatSelectorFilterFile:
        return FilterFile(*record);
    // Selectors not listed here succeed without doing anything.
    default:
        return noErr;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, FormatRecord* record,
                                                                  intptr_t*, int16_t* result) {
    // With nowhere to put the result nothing can be reported, so the selector is not run.
    if (result == nullptr) {
        return;
    }
    *result = paramErr;
    JngPluginState& state = JngPluginState::Get();
    try {
        *result = Dispatch(selector, record, state);
    } catch (...) {
        *result = paramErr;
    }
    // Every non-zero result frees the held image, including userCanceledErr from the options
    // dialog.
    if (*result != noErr) {
        state.ReleaseImage(record);
    }
}
