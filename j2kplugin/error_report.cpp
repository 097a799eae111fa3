/*
 * Maps codec statuses to host results and shows the error and warning boxes. The error text is
 * chosen from the result and the direction, and loaded from the module's string resources.
 */
#include "error_report.h"

#include "hostapi/results.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "plugin_module.h"

namespace {

constexpr int16_t kStatusToResult = 300;
constexpr char kErrorCaption[] = "Ошибка";
constexpr char kWarningCaption[] = "Предупреждение";

}  // namespace

int16_t ResultFromStatus(JP2_Error status) {
    if (status == JP2_ERROR_OUT_OF_MEMORY) return memFullErr;
    // For example, a status of -60 becomes the result 240, which is at least kFirstToldResult, so
    // the user is shown a box.
    return static_cast<int16_t>(status + kStatusToResult);
}

void ShowErrorMessage(FormatRecord* record, uint8_t direction, int16_t result) {
    // An unsupported feature wins over the direction. Any other result uses the compression text
    // when writing and the decompression text otherwise.
    UINT id = kStringDecompressionFailed;
    if (result == ResultFromStatus(JP2_ERROR_UNSUPPORTED)) {
        id = kStringUnsupportedFeatures;
    } else if (direction == kDirectionWriting) {
        id = kStringCompressionFailed;
    }
    char text[512];
    LoadString(PluginModule(), id, text, sizeof text);
    MessageBox(static_cast<HWND>(record->parentWindow), text, kErrorCaption, MB_OK | MB_ICONEXCLAMATION);
}

void ShowImageIncompleteWarning(FormatRecord* record) {
    char text[512];
    LoadString(PluginModule(), kStringImageIncomplete, text, sizeof text);
    MessageBox(static_cast<HWND>(record->parentWindow), text, kWarningCaption, MB_OK | MB_ICONEXCLAMATION);
}
