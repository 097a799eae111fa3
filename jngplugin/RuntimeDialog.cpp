/*
 * Runs a modal dialog from a control-less in-memory template, turning pixel sizes into dialog
 * units. It also makes the shared dialog font and the child controls.
 */
#include "RuntimeDialog.h"

#include <algorithm>

#include "PluginModule.h"
#include "platform/dialog_template.h"

namespace {

constexpr int kFontHeight = 14;
constexpr int kFontWeight = 400;
constexpr DWORD kVariablePitchSwiss = 32;

}  // namespace

INT_PTR RunRuntimeDialog(uint32_t style, int width, int height, const char* title, DLGPROC procedure,
                         LPARAM parameter) {
    HWND owner = GetActiveWindow();
    // With no active window the area stays empty and the dialog lands at 0, 0. Over an 800 by 600
    // window, a 300 by 200 dialog goes to 250, 100.
    RECT area{0, 0, 0, 0};
    if (owner != nullptr) {
        GetWindowRect(owner, &area);
    }
    // The platform places a template relative to its owner's window.
    const int x = std::max(0, (static_cast<int>(area.right - area.left) - width) / 2);
    const int y = std::max(0, static_cast<int>(area.bottom - area.top) / 3 - height / 2);
    const LONG base = GetDialogBaseUnits();
    const int baseX = LOWORD(base);
    const int baseY = HIWORD(base);
    // Template sizes are in dialog units: pixels times 4 over the horizontal base unit, and times
    // 8 over the vertical one.
    const platform::dialog_template::Box place{
        static_cast<int16_t>(x * 4 / baseX), static_cast<int16_t>(y * 8 / baseY),
        static_cast<int16_t>(width * 4 / baseX), static_cast<int16_t>(height * 8 / baseY)};
    const platform::dialog_template::Writer layout(style, place, title);
    return DialogBoxIndirectParam(PluginModule(), layout.bytes().data(), owner, procedure, parameter);
}

HFONT CreateDialogFont() {
    return CreateFont(kFontHeight, 0, 0, 0, kFontWeight, 0, 0, 0, 0, 0, 0, 0, kVariablePitchSwiss, "Arial");
}

HWND CreateControl(HWND dialog, int id, const char* className, const char* text, DWORD style, int x, int y,
                   int width, int height) {
    return CreateWindowEx(0, className, text, style, x, y, width, height, dialog, id, PluginModule(), nullptr);
}
