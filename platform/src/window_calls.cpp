// Messages, creation, focus, geometry, fonts and timers of windows.
#include <set>

#include "window.h"

namespace platform {
namespace {

// Base units of the dialog font, in pixels: a dialog unit is a quarter of the
// width and an eighth of the height.
constexpr int kBaseUnitX = 8;
// With these, MapDialogRect turns {10, 10, 50, 14} into pixels {20, 20, 100, 28}.
constexpr int kBaseUnitY = 16;
// The screen dialogs are placed on, in pixels.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// Focus and capture are process-wide raw handles that can go stale. Every reader checks live()
// before returning one.
HWND& focusedWindow() {
    static HWND window = nullptr;
    return window;
}

HWND& capturingWindow() {
    static HWND window = nullptr;
    return window;
}

std::set<PlatformFont*>& liveFonts() {
    static std::set<PlatformFont*> fonts;
    return fonts;
}

// Messages a control layer answers for a dialog when its procedure returns zero.
bool isGenericMessage(UINT message) {
    return message == WM_SETTEXT || message == WM_GETTEXT || message == WM_GETTEXTLENGTH || message == WM_SETFONT ||
           message == WM_GETFONT;
}

}  // namespace

const PlatformFont* liveFont(HFONT font) {
    return font && liveFonts().count(font) ? font : nullptr;
}

}  // namespace platform

using namespace platform;

extern "C" {

// The dialog procedure gets the first chance. A nonzero result is returned; a zero result falls
// through to controlMessage only for the generic text and font messages. Controls go straight to
// controlMessage.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PlatformWindow* target = live(window);
    if (!target) return 0;
    if (target->isDialog()) {
        INT_PTR handled = target->procedure(target, message, wParam, lParam);
        if (handled || !isGenericMessage(message)) return handled;
    }
    return controlMessage(target, message, wParam, lParam);
}

HWND CreateWindowEx(DWORD, const char* className, const char* text, DWORD style, int x, int y, int width,
                    int height, HWND parent, INT_PTR id, HINSTANCE, void*) {
    PlatformWindow* parentWindow = live(parent);
    // A dead parent fails instead of yielding a top-level window.
    if (parent && !parentWindow) return nullptr;
    if (!className) return nullptr;
    RECT rect{x, y, x + width, y + height};
    return createWindow(parentWindow, className, text ? text : "", style, rect, static_cast<int>(id));
}

BOOL DestroyWindow(HWND window) {
    PlatformWindow* found = live(window);
    if (!found) return FALSE;
    destroyWindow(found);
    // Clears focus or capture if either was inside the destroyed subtree.
    if (!live(focusedWindow())) focusedWindow() = nullptr;
    if (!live(capturingWindow())) capturingWindow() = nullptr;
    return TRUE;
}

HWND GetActiveWindow(void) {
    if (PlatformWindow* dialog = activeDialog()) return dialog;
    return lastTopLevelWindow();
}

HWND SetFocus(HWND window) {
    HWND previous = live(focusedWindow()) ? focusedWindow() : nullptr;
    // Null clears focus; a dead window leaves it unchanged. Either way the previous live focus is
    // returned.
    if (!window || live(window)) focusedWindow() = window;
    return previous;
}

HWND GetFocus(void) {
    return live(focusedWindow()) ? focusedWindow() : nullptr;
}

HWND SetCapture(HWND window) {
    HWND previous = live(capturingWindow()) ? capturingWindow() : nullptr;
    // A dead window is ignored, but the previous capture is still returned.
    if (live(window)) capturingWindow() = window;
    return previous;
}

BOOL ReleaseCapture(void) {
    capturingWindow() = nullptr;
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    PlatformWindow* found = live(window);
    if (!found || !rect) return FALSE;
    *rect = RECT{0, 0, found->rect.right - found->rect.left, found->rect.bottom - found->rect.top};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    PlatformWindow* found = live(window);
    if (!found || !rect) return FALSE;
    RECT screen = found->rect;
    // Adds each ancestor's origin, ending with the top-level window's screen position.
    for (PlatformWindow* parent = found->parent; parent; parent = parent->parent) {
        screen.left += parent->rect.left;
        screen.right += parent->rect.left;
        screen.top += parent->rect.top;
        screen.bottom += parent->rect.top;
    }
    *rect = screen;
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    PlatformWindow* found = live(window);
    if (!found) return FALSE;
    found->rect = RECT{x, y, x + width, y + height};
    return TRUE;
}

LONG GetDialogBaseUnits(void) {
    // Low word is the x unit and high word the y unit.
    return MAKELONG(kBaseUnitX, kBaseUnitY);
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
    if (!live(dialog) || !rect) return FALSE;
    *rect = RECT{rect->left * kBaseUnitX / 4, rect->top * kBaseUnitY / 8, rect->right * kBaseUnitX / 4,
                 rect->bottom * kBaseUnitY / 8};
    return TRUE;
}

HFONT CreateFont(int height, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                 DWORD pitchAndFamily, const char* faceName) {
    // Only height, weight, pitch and family, and face are kept.
    auto* font = new PlatformFont{height, weight, pitchAndFamily, faceName ? faceName : ""};
    liveFonts().insert(font);
    return font;
}

BOOL DeleteObject(HGDIOBJ object) {
    auto* font = static_cast<PlatformFont*>(object);
    // Fonts are tried first, then bitmaps. An object that is neither returns FALSE.
    if (liveFonts().erase(font)) {
        delete font;
        return TRUE;
    }
    return deleteBitmap(static_cast<HBITMAP>(object)) ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return kScreenWidth;
        case SM_CYSCREEN: return kScreenHeight;
        default: return 0;
    }
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, void*) {
    PlatformWindow* found = live(window);
    // Id 0 is rejected. Setting an existing id replaces its interval.
    if (!found || id == 0) return 0;
    found->timers[id] = milliseconds;
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    PlatformWindow* found = live(window);
    // FALSE for a dead window or an unknown timer id.
    return found && found->timers.erase(id) ? TRUE : FALSE;
}

}  // extern "C"
