// The dialog layer's windows: dialogs, the controls in them, and top-level
// windows a host makes for itself. HWND is a pointer to one of these; every
// entry point checks that it is still alive.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/script_backend.h"
#include "platform/windows.h"

struct PlatformFont {
    int height = 0, weight = 0;
    DWORD pitchAndFamily = 0;
    std::string face;
};

struct PlatformWindow {
    std::string className;
    std::string text;
    DWORD style = 0;
    RECT rect{};  // in the parent's client area; screen pixels for top-level windows
    int id = 0;
    PlatformWindow* parent = nullptr;
    std::vector<std::unique_ptr<PlatformWindow>> children;
    bool enabled = true;
    bool visible = true;
    HFONT font = nullptr;

    // Buttons.
    bool checked = false;
    // Statics showing a bitmap; a bitmap the dialog loaded from its template is
    // the control's own and goes with it.
    HBITMAP bitmap = nullptr;
    bool ownsBitmap = false;
    // Edits.
    int textLimit = 0;  // 0: none
    // Scroll bars and trackbars.
    int rangeMin = 0, rangeMax = 100, position = 0, thumbLength = 20;

    // Dialogs.
    DLGPROC procedure = nullptr;
    HINSTANCE module = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    std::map<UINT_PTR, UINT> timers;
    bool needsPaint = false;
    platform::script::DialogRecord* record = nullptr;

    bool isDialog() const { return procedure != nullptr; }
    bool hasClass(const char* name) const;
    // The low four bits of a button's style.
    unsigned buttonType() const { return style & BS_TYPEMASK; }
};

namespace platform {

// Null unless `window` is alive.
PlatformWindow* live(HWND window);
// Makes a window owned by `parent` (or a top-level window when it is null).
PlatformWindow* createWindow(PlatformWindow* parent, const std::string& className, const std::string& text,
                             DWORD style, const RECT& rect, int id);
void destroyWindow(PlatformWindow* window);
// The dialog a window belongs to (itself for a dialog), or null.
PlatformWindow* owningDialog(PlatformWindow* window);
// The dialog currently running its modal loop, innermost first; null when none.
PlatformWindow* activeDialog();
void pushActiveDialog(PlatformWindow* dialog);
void popActiveDialog();
// The most recent top-level window that is not a dialog.
PlatformWindow* lastTopLevelWindow();

// What a control answers to a message sent to it.
LRESULT controlMessage(PlatformWindow* control, UINT message, WPARAM wParam, LPARAM lParam);

script::DialogSnapshot snapshot(const PlatformWindow& dialog);

// Null unless `font` is alive.
const PlatformFont* liveFont(HFONT font);

// Bitmaps (bitmaps.cpp): a device-independent bitmap read from resource bytes,
// or null; null unless alive; false when it was not alive.
PlatformBitmap* readBitmap(const uint8_t* bytes, std::size_t size);
PlatformBitmap* liveBitmap(HBITMAP bitmap);
bool deleteBitmap(HBITMAP bitmap);
// A static with SS_BITMAP whose text is "#id" gets that bitmap of `module`.
void loadTemplateBitmap(PlatformWindow* control, HINSTANCE module);

}  // namespace platform
