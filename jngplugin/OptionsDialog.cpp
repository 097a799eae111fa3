/*
 * Builds the save options dialog at run time. RunOptionsDialog passes a DialogContext through the
 * dialog's init parameter, and OptionsProcedure keeps it in activeContext. At WM_INITDIALOG the
 * procedure makes the font and controls; on OK it copies the radio choice and both slider
 * positions into the caller's options. The font is deleted at WM_DESTROY, and activeContext is
 * cleared both there and when RunOptionsDialog returns.
 */
#include "OptionsDialog.h"

#include "RuntimeDialog.h"

namespace {

constexpr uint32_t kOptionsStyle = 0x90C00008;  // popup, visible, caption
constexpr int kWidth = 400;
constexpr int kHeight = 180;

constexpr DWORD kDefaultButton = 0x50010001;
constexpr DWORD kButton = 0x50018000;
constexpr DWORD kGroupBox = 0x50020007;
constexpr DWORD kText = 0x50000000;
constexpr DWORD kDisabledText = 0x58000000;
constexpr DWORD kRightText = 0x50000002;
constexpr DWORD kSlider = 0x50010040;
constexpr DWORD kDisabledSlider = 0x58010040;
constexpr DWORD kRadio = 0x50010009;
constexpr DWORD kSeparator = 0x50000005;

constexpr int kSliderMin = 0;
constexpr int kSliderMax = 100;
constexpr int kSliderStart = 75;
constexpr int kThumbLength = 16;

// Reaches the dialog through RunRuntimeDialog's last argument; hasAlpha and options come from the
// caller, and font stays null until WM_INITDIALOG.
struct DialogContext {
    bool hasAlpha;
    ovk::JngSaveOptions* options;
    HFONT font;
};

// The dialog is modal and the host calls from one thread: one context at a time.
DialogContext* activeContext = nullptr;

// Places the controls from the client size: the compression group spans 4 to cw - 166 and each
// slider 44 to cw - 172, and the two caption labels split the slider width in halves. For cw = 380
// the sliders are 164 wide and each label is 82.
void CreateControls(HWND dialog, bool hasAlpha) {
    RECT client;
    GetClientRect(dialog, &client);
    const int cw = client.right;
    const int ch = client.bottom;
    const int sliderWidth = cw - 216;
    const int labelWidth = sliderWidth / 2;
    // Without alpha, the alpha group and both radios are created disabled, so the PNG choice set
    // in SetUpControls cannot be changed.
    const DWORD alphaOff = hasAlpha ? 0 : WS_DISABLED;
    CreateControl(dialog, kOkButton, WC_BUTTON, "OK", kDefaultButton, cw - 128, ch - 24, 60, 20);
    CreateControl(dialog, kCancelButton, WC_BUTTON, "Cancel", kButton, cw - 64, ch - 24, 60, 20);
    CreateControl(dialog, kCompressionGroup, WC_BUTTON, "Compression:", kGroupBox, 4, 4, cw - 170, 110);
    CreateControl(dialog, kImageLabel, WC_STATIC, "Image:", kText, 14, 28, 30, 16);
    CreateControl(dialog, kImageSlider, TRACKBAR_CLASS, "", kSlider, 44, 28, sliderWidth, 24);
    CreateControl(dialog, kAlphaLabel, WC_STATIC, "Alpha:", kDisabledText, 14, 54, 30, 16);
    CreateControl(dialog, kAlphaSlider, TRACKBAR_CLASS, "", kDisabledSlider, 44, 54, sliderWidth, 24);
    CreateControl(dialog, kSmallerFileLabel, WC_STATIC, "Smaller file\nPoor quality", kText, 44, 80, labelWidth, 32);
    CreateControl(dialog, kBiggerFileLabel, WC_STATIC, "Bigger file\nGood quality", kRightText, 44 + labelWidth, 80,
                  labelWidth, 32);
    CreateControl(dialog, kAlphaGroup, WC_BUTTON, "Alpha channel:", kGroupBox | alphaOff, cw - 156, 4, 152, 110);
    CreateControl(dialog, kPngAlphaRadio, WC_BUTTON, "PNG encoded (lossless)", kRadio | alphaOff, cw - 146, 26, 136,
                  20);
    CreateControl(dialog, kJpegAlphaRadio, WC_BUTTON, "JPEG encoded (lossy)", kRadio | alphaOff, cw - 146, 52, 136,
                  20);
    CreateControl(dialog, 0, WC_STATIC, "", kSeparator, 4, ch - 33, cw - 8, 1);
}

void SetUpControls(HWND dialog, HFONT font) {
    SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // Sends the font to each id from kOkButton through kLastFontedControl; the separator has id 0
    // and is not reached.
    for (int id = kOkButton; id <= kLastFontedControl; ++id) {
        SendDlgItemMessage(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    // The dialog always opens with PNG alpha and both sliders at 75, whatever the options hold.
    CheckRadioButton(dialog, kPngAlphaRadio, kJpegAlphaRadio, kPngAlphaRadio);
    for (int slider : {kImageSlider, kAlphaSlider}) {
        SendDlgItemMessage(dialog, slider, TBM_SETRANGE, TRUE, MAKELPARAM(kSliderMin, kSliderMax));
        SendDlgItemMessage(dialog, slider, TBM_SETPOS, TRUE, kSliderStart);
        SendDlgItemMessage(dialog, slider, TBM_SETTHUMBLENGTH, kThumbLength, 0);
    }
}

void EnableAlphaQuality(HWND dialog, BOOL enable) {
    EnableWindow(GetDlgItem(dialog, kAlphaSlider), enable);
    EnableWindow(GetDlgItem(dialog, kAlphaLabel), enable);
}

// 0 is the best quality, 1 the smallest file.
float CompressionOf(HWND dialog, int slider) {
    // Position 75 gives (100 - 75) / 100 = 0.25; 0 gives 1 and 100 gives 0.
    const int position = static_cast<int>(SendDlgItemMessage(dialog, slider, TBM_GETPOS, 0, 0));
    return static_cast<float>(100 - position) / 100.0f;
}

INT_PTR OptionsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        activeContext = reinterpret_cast<DialogContext*>(lParam);
        activeContext->font = CreateDialogFont();
        CreateControls(dialog, activeContext->hasAlpha);
        SetUpControls(dialog, activeContext->font);
        return TRUE;
    case WM_COMMAND: {
        // Enter and Escape arrive as IDOK and IDCANCEL with notification code 0, the same as
        // BN_CLICKED, so they pass this test. Commands before WM_INITDIALOG or after WM_DESTROY
        // find no context and are ignored.
        if (HIWORD(wParam) != BN_CLICKED || activeContext == nullptr) {
            return FALSE;
        }
        switch (LOWORD(wParam)) {
        case kPngAlphaRadio:
            EnableAlphaQuality(dialog, FALSE);
            return TRUE;
        case kJpegAlphaRadio:
            EnableAlphaQuality(dialog, TRUE);
            return TRUE;
        case kOkButton:
        case IDOK: {
            ovk::JngSaveOptions& options = *activeContext->options;
            // The alpha slider is read even when PNG is chosen or the image has no alpha, so
            // alphaCompression always takes its position.
            options.alphaAsJpeg = IsDlgButtonChecked(dialog, kJpegAlphaRadio) == BST_CHECKED;
            options.imageCompression = CompressionOf(dialog, kImageSlider);
            options.alphaCompression = CompressionOf(dialog, kAlphaSlider);
            EndDialog(dialog, 1);
            return TRUE;
        }
        case kCancelButton:
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_DESTROY:
        if (activeContext != nullptr) {
            DeleteObject(activeContext->font);
            activeContext = nullptr;
        }
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

OptionsAnswer RunOptionsDialog(bool hasAlpha, ovk::JngSaveOptions& options) {
    DialogContext context{hasAlpha, &options, nullptr};
    const INT_PTR answer = RunRuntimeDialog(kOptionsStyle, kWidth, kHeight, "JNG-Options", OptionsProcedure,
                                            reinterpret_cast<LPARAM>(&context));
    // Cleared again here so that no pointer to the local context outlives the call, however the
    // dialog ended.
    activeContext = nullptr;
    if (answer == 1) {
        return OptionsAnswer::kOk;
    }
    return answer == 0 ? OptionsAnswer::kCancel : OptionsAnswer::kFailed;
}
