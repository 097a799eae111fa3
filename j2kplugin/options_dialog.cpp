/*
 * Runs the modal save-options dialog. RunOptionsDialog copies the saved options into a DialogState
 * on its stack and passes it through WM_INITDIALOG, where Open stores it in the file-scope state
 * that every handler reads. The command, spin, timer and mouse handlers edit the copy and keep the
 * controls and the preview in step. Typed values reach the options only after a pause in typing,
 * while clicks take effect at once. The copy goes back to the globals only when the dialog ends
 * with OK, and state is cleared after the dialog returns.
 */
#include "options_dialog.h"

#include <algorithm>

#include "option_fields.h"
#include "plugin_module.h"
#include "preview.h"
#include "write_flow.h"

namespace {

// Dialog units: the dialog's width, its height without the preview area and with it.
constexpr LONG kDialogWidth = 273;
constexpr LONG kCompactHeight = 170;
constexpr LONG kPreviewHeight = 307;
// Typing waits this long for a pause before the preview follows.
constexpr UINT_PTR kTypingTimer = 42;
// The pause is in milliseconds. Each change restarts the timer, so the preview follows only once
// typing stops for half a second.
constexpr UINT kTypingPause = 500;
// These values fill the fields that are not selected when the dialog opens, and they are also the
// values restored by Defaults.
constexpr uint32_t kOpeningQuality = 80;
constexpr uint32_t kOpeningRate = 10;

// Lives on RunOptionsDialog's stack; state points to it only while the dialog runs.
struct DialogState {
    PluginGlobals* globals;
    SaveOptions options;  // the copy worked on; stored back on OK
    uint64_t uncompressedSize;
    bool previewOn;
    Preview preview;
};

// The dialog is modal: one runs at a time.
DialogState* state = nullptr;

// The edit and its spin are set together, so a later click steps from the value shown.
void SetField(HWND dialog, ValueKind kind, uint32_t value) {
    const OptionField& field = FieldOf(kind);
    SetDlgItemInt(dialog, field.edit, value, FALSE);
    SendDlgItemMessage(dialog, field.spin, SBM_SETPOS, value, 0);
}

// With lossless every value control is off; with lossy only the selected field's edit and spin are on.
void Enable(HWND dialog) {
    const bool lossy = state->options.lossy;
    const ValueKind selected = KindOf(state->options);
    for (ValueKind kind : {ValueKind::Rate, ValueKind::Size, ValueKind::Quality}) {
        const OptionField& field = FieldOf(kind);
        EnableWindow(GetDlgItem(dialog, field.radio), lossy);
        EnableWindow(GetDlgItem(dialog, field.edit), lossy && kind == selected);
        EnableWindow(GetDlgItem(dialog, field.spin), lossy && kind == selected);
    }
}

void ShowChoice(HWND dialog) {
    // CheckRadioButton checks one id and unchecks the others in the id range, so each call covers
    // one radio group.
    CheckRadioButton(dialog, kRadioLossless, kRadioLossy, state->options.lossy ? kRadioLossy : kRadioLossless);
    CheckRadioButton(dialog, kRadioRate, kRadioSize, FieldOf(KindOf(state->options)).radio);
    CheckDlgButton(dialog, kCheckCodestreamOnly, state->options.codestreamOnly ? BST_CHECKED : BST_UNCHECKED);
    Enable(dialog);
}

// Sizes the dialog to `height` dialog units and centres it on the screen.
void PlaceDialog(HWND dialog, LONG height) {
    // Dialog units are mapped to pixels for this dialog's font, and the window is centred on the
    // primary screen.
    RECT size{0, 0, kDialogWidth, height};
    MapDialogRect(dialog, &size);
    int width = size.right, pixels = size.bottom;
    MoveWindow(dialog, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - pixels) / 2, width,
               pixels, TRUE);
}

void RedrawPreview(HWND dialog) {
    if (!state->previewOn) return;
    // The image is rendered first and the area is then invalidated without erasing, so the next
    // WM_PAINT draws the new picture.
    RenderPreview(state->globals, &state->preview, state->options);
    InvalidateRect(GetDlgItem(dialog, kPreviewArea), nullptr, FALSE);
}

void SetPreview(HWND dialog, bool on) {
    state->previewOn = on;
    ShowWindow(GetDlgItem(dialog, kPreviewArea), on ? SW_SHOW : SW_HIDE);
    // Turning the preview off also shrinks the dialog, and RedrawPreview then does nothing.
    PlaceDialog(dialog, on ? kPreviewHeight : kCompactHeight);
    RedrawPreview(dialog);
}

// The value of the selected field, when lossy; true when it is allowed (or lossless).
bool ValidateSelected(HWND dialog) {
    // Lossless saves use no value, so nothing is checked.
    if (!state->options.lossy) return true;
    uint32_t value;
    ValueKind kind = KindOf(state->options);
    if (!ValidateField(dialog, kind, &value)) return false;
    ChooseValue(&state->options, kind, value);
    return true;
}

void Open(HWND dialog, DialogState* opening) {
    // state is set first because every helper called below reads it.
    state = opening;
    const SaveOptions& options = state->options;
    const ValueKind kind = KindOf(options);
    uint32_t quality = kind == ValueKind::Quality ? options.value : kOpeningQuality;
    uint32_t rate = kind == ValueKind::Rate ? options.value : kOpeningRate;
    // A size that is not the saved one is derived from the rate: 3,000,000 bytes at rate 10 gives
    // 300,000. The max guards against a rate of 0, and the clamp keeps the result at kSizeMinimum
    // or more.
    uint32_t size = kind == ValueKind::Size
                        ? options.value
                        : static_cast<uint32_t>(std::clamp<uint64_t>(
                              state->uncompressedSize / std::max<uint32_t>(rate, 1), kSizeMinimum, UINT32_MAX));
    for (ValueKind each : {ValueKind::Rate, ValueKind::Size, ValueKind::Quality}) {
        const OptionField& field = FieldOf(each);
        SendDlgItemMessage(dialog, field.edit, EM_LIMITTEXT, static_cast<WPARAM>(field.digits), 0);
        int low, high;
        SpinRange(each, state->uncompressedSize, &low, &high);
        SendDlgItemMessage(dialog, field.spin, SBM_SETRANGE, static_cast<WPARAM>(low), high);
    }
    SetField(dialog, ValueKind::Quality, quality);
    SetField(dialog, ValueKind::Rate, rate);
    SetField(dialog, ValueKind::Size, size);
    ShowChoice(dialog);
    // Deeper documents have no preview.
    EnableWindow(GetDlgItem(dialog, kButtonPreview), state->globals->bitDepth <= 8);
    // The preview is sized to the area's client rectangle while the area still exists, before
    // SetPreview(false) hides it.
    RECT area{};
    GetClientRect(GetDlgItem(dialog, kPreviewArea), &area);
    StartPreview(state->globals, &state->preview, area.right, area.bottom);
    SetPreview(dialog, false);
}

void ChangeLossy(HWND dialog, bool lossy) {
    if (lossy == state->options.lossy) return;
    // Validation can fail only while lossy, so the lossy radio is checked again and the preview is
    // turned off until the value is corrected.
    if (!ValidateSelected(dialog)) {
        CheckRadioButton(dialog, kRadioLossless, kRadioLossy, kRadioLossy);
        SetPreview(dialog, false);
        return;
    }
    state->options.lossy = lossy;
    Enable(dialog);
    RedrawPreview(dialog);
}

void ChangeKind(HWND dialog, ValueKind kind) {
    ValueKind previous = KindOf(state->options);
    if (kind == previous) return;
    // The old field's value must be valid before switching. On failure the previous radio is
    // checked again.
    if (!ValidateSelected(dialog)) {
        CheckRadioButton(dialog, kRadioRate, kRadioSize, FieldOf(previous).radio);
        SetPreview(dialog, false);
        return;
    }
    uint32_t value = 0;
    // The newly selected field's edit supplies the value. If it cannot be read, the value passed
    // on stays 0.
    ReadField(dialog, kind, &value);
    ChooseValue(&state->options, kind, value);
    Enable(dialog);
    RedrawPreview(dialog);
}

void TogglePreview(HWND dialog) {
    if (state->previewOn) {
        SetPreview(dialog, false);
    } else if (ValidateSelected(dialog)) {
        SetPreview(dialog, true);
    }
}

void Defaults(HWND dialog) {
    // Killing the timer stops a pending typed value from overwriting the defaults.
    KillTimer(dialog, kTypingTimer);
    state->options.lossy = false;
    // The defaults are lossless with rate selected at kOpeningRate.
    ChooseValue(&state->options, ValueKind::Rate, kOpeningRate);
    SetField(dialog, ValueKind::Quality, kOpeningQuality);
    SetField(dialog, ValueKind::Rate, kOpeningRate);
    // At least the smallest size allowed, so that choosing size mode next is valid.
    SetField(
        dialog, ValueKind::Size,
        static_cast<uint32_t>(std::clamp<uint64_t>(state->uncompressedSize / kOpeningRate, kSizeMinimum, UINT32_MAX)));
    ShowChoice(dialog);
    SetPreview(dialog, false);
}

void Confirm(HWND dialog) {
    uint32_t value;
    ValueKind kind = KindOf(state->options);
    // Unlike ValidateSelected, this checks the selected field even when the save is lossless, so
    // OK stays open until that field is valid.
    if (!ValidateField(dialog, kind, &value)) return;
    ChooseValue(&state->options, kind, value);
    state->options.codestreamOnly = IsDlgButtonChecked(dialog, kCheckCodestreamOnly) == BST_CHECKED;
    EndDialog(dialog, IDOK);
}

void Spin(HWND dialog, HWND spin, bool up) {
    const OptionField* field = FieldWithControl(GetDlgCtrlID(spin));
    if (!field) return;
    int low, high;
    SpinRange(field->kind, state->uncompressedSize, &low, &high);
    BOOL translated = FALSE;
    // When the edit does not hold a number, the spin's own position is stepped instead.
    uint32_t value = GetDlgItemInt(dialog, field->edit, &translated, FALSE);
    if (!translated) value = static_cast<uint32_t>(SendMessage(spin, SBM_GETPOS, 0, 0));
    uint32_t next = SpinStep(field->kind, value, up, low, high);
    SetField(dialog, field->kind, next);
    // Stepping a field that is not selected changes only its controls, not the options or the
    // preview.
    if (field->kind == KindOf(state->options)) {
        ChooseValue(&state->options, field->kind, next);
        RedrawPreview(dialog);
    }
}

void Command(HWND dialog, int id, int notification) {
    const OptionField* field = FieldWithControl(id);
    if (field && id == field->edit) {
        // Edits act only through the typing timer. Their other notifications are ignored.
        if (notification == EN_CHANGE) SetTimer(dialog, kTypingTimer, kTypingPause, nullptr);
        return;
    }
    if (notification != BN_CLICKED) return;
    if (field && id == field->radio) {
        ChangeKind(dialog, field->kind);
        return;
    }
    switch (id) {
        case kRadioLossless: ChangeLossy(dialog, false); break;
        case kRadioLossy: ChangeLossy(dialog, true); break;
        case kCheckCodestreamOnly:
            state->options.codestreamOnly = IsDlgButtonChecked(dialog, kCheckCodestreamOnly) == BST_CHECKED;
            break;
        case kButtonPreview: TogglePreview(dialog); break;
        case kButtonDefault: Defaults(dialog); break;
        case IDOK: Confirm(dialog); break;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
        default: break;
    }
}

void TypingPaused(HWND dialog) {
    uint32_t value;
    ValueKind kind = KindOf(state->options);
    // When lossless, or when the value cannot be read, the timer is left running, so it fires
    // again every pause until the value can be read.
    if (!state->options.lossy || !ReadField(dialog, kind, &value)) return;
    KillTimer(dialog, kTypingTimer);
    ChooseValue(&state->options, kind, value);
    SendDlgItemMessage(dialog, FieldOf(kind).spin, SBM_SETPOS, value, 0);
    RedrawPreview(dialog);
}

bool InPreviewArea(HWND dialog, POINT point) {
    HWND area = GetDlgItem(dialog, kPreviewArea);
    RECT place{}, dialogPlace{};
    GetWindowRect(area, &place);
    GetWindowRect(dialog, &dialogPlace);
    // The point is in dialog client coordinates. It is moved by the dialog window's top-left
    // corner so it can be compared with the area's screen rectangle.
    LONG x = point.x + dialogPlace.left, y = point.y + dialogPlace.top;
    return IsWindowVisible(area) && x >= place.left && x < place.right && y >= place.top && y < place.bottom;
}

void Mouse(HWND dialog, UINT message, LPARAM where) {
    POINT point{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    Preview& preview = state->preview;
    if (message == WM_LBUTTONDOWN) {
        // A drag starts only inside the shown preview area. It saves the pointer and the preview's
        // offset, then captures the mouse so moves outside the dialog still arrive.
        if (!state->previewOn || !InPreviewArea(dialog, point)) return;
        preview.dragging = true;
        preview.anchor = point;
        preview.anchorLeft = preview.left;
        preview.anchorTop = preview.top;
        SetCapture(dialog);
        return;
    }
    if (!preview.dragging) return;
    // The picture follows the pointer: dragging right shows what lies further left.
    PanPreview(state->globals, &preview, preview.anchorLeft - (point.x - preview.anchor.x),
               preview.anchorTop - (point.y - preview.anchor.y));
    if (message == WM_LBUTTONUP) {
        preview.dragging = false;
        ReleaseCapture();
        // Releasing the button ends the drag, frees the capture and renders again at the new
        // place.
        RedrawPreview(dialog);
    }
}

INT_PTR OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_INITDIALOG find state null and are left to the dialog
    // manager.
    if (!state && message != WM_INITDIALOG) return FALSE;
    switch (message) {
        case WM_INITDIALOG: Open(dialog, reinterpret_cast<DialogState*>(lParam)); return TRUE;
        case WM_COMMAND: Command(dialog, LOWORD(wParam), HIWORD(wParam)); return TRUE;
        case WM_VSCROLL:
            // Only single-step clicks move a spin. Other scroll codes are ignored.
            if (LOWORD(wParam) == SB_LINEUP || LOWORD(wParam) == SB_LINEDOWN) {
                Spin(dialog, reinterpret_cast<HWND>(lParam), LOWORD(wParam) == SB_LINEUP);
            }
            return TRUE;
        case WM_TIMER:
            if (wParam == kTypingTimer) TypingPaused(dialog);
            return TRUE;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: Mouse(dialog, message, lParam); return TRUE;
        case WM_PAINT:
            if (state->previewOn) PaintPreview(state->globals, &state->preview, GetDlgItem(dialog, kPreviewArea));
            return TRUE;
        case WM_DESTROY: KillTimer(dialog, kTypingTimer); return TRUE;
        default: return FALSE;
    }
}

}  // namespace

bool RunOptionsDialog(PluginGlobals* globals) {
    // The state lives on this stack frame and reaches Open as the WM_INITDIALOG parameter.
    DialogState opening{};
    opening.globals = globals;
    opening.options = globals->saveOptions;
    opening.uncompressedSize = UncompressedSize(globals);
    INT_PTR result =
        DialogBoxParam(PluginModule(), kDialogOptions, static_cast<HWND>(globals->formatRecord->parentWindow),
                       OptionsProc, reinterpret_cast<LPARAM>(&opening));
    // state is cleared so that no handler can reach this frame once it is gone.
    state = nullptr;
    if (result != IDOK) return false;
    // Options are stored back only on OK. Cancel leaves the globals as they were.
    globals->saveOptions = opening.options;
    return true;
}
