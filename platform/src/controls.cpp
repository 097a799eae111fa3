// Standard controls: text, buttons and their check state, edits, scroll bars
// used as spin controls, and trackbars.
#include <algorithm>
#include <cstring>
#include <string>

#include "window.h"

namespace platform {
namespace {

// A range may be set high-to-low, and std::clamp needs low <= high, so the bounds are ordered
// first. Example: range 10..0 and value 15 gives 10.
int clampToRange(const PlatformWindow& control, long value) {
    long low = std::min(control.rangeMin, control.rangeMax);
    long high = std::max(control.rangeMin, control.rangeMax);
    return static_cast<int>(std::clamp(value, low, high));
}

// Copies at most size - 1 bytes plus a terminator and returns the bytes copied. Example: "aé" (é
// is two bytes) with size 3 gives length 2. text[2] is a continuation byte, so the length drops to
// 1 and the buffer holds "a".
int copyText(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
    // Never cut a UTF-8 sequence in two.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace

// Answers the standard control messages by reading or updating the control's fields. Unknown
// messages answer 0.
LRESULT controlMessage(PlatformWindow* control, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT:
            // A null text clears the control. textLimit counts bytes, and 0 or less means no
            // limit.
            control->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            if (control->textLimit > 0 && control->text.size() > static_cast<std::size_t>(control->textLimit)) {
                control->text.resize(static_cast<std::size_t>(control->textLimit));
            }
            return TRUE;
        case WM_GETTEXT:
            return copyText(control->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(control->text.size());
        case WM_SETFONT:
            control->font = reinterpret_cast<HFONT>(wParam);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(control->font);
        case BM_GETCHECK:
            return control->checked ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            // Any wParam other than BST_CHECKED unchecks, including 2.
            control->checked = wParam == BST_CHECKED;
            return 0;
        // A bitmap the control loaded itself is deleted and 0 is answered, so the caller never
        // receives a freed handle. A caller's bitmap is handed back to the caller. The new bitmap
        // is never owned, so the caller stays responsible for it.
        case STM_SETIMAGE: {
            if (wParam != IMAGE_BITMAP) return 0;
            HBITMAP previous = control->bitmap;
            if (control->ownsBitmap) {
                deleteBitmap(previous);
                previous = nullptr;
            }
            control->bitmap = reinterpret_cast<HBITMAP>(lParam);
            control->ownsBitmap = false;
            return reinterpret_cast<LRESULT>(previous);
        }
        case STM_GETIMAGE:
            return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(control->bitmap) : 0;
        case EM_LIMITTEXT:
            control->textLimit = static_cast<int>(wParam);
            return 0;
        // The position is re-clamped so it stays inside the new range.
        case SBM_SETRANGE:
            control->rangeMin = static_cast<int>(wParam);
            control->rangeMax = static_cast<int>(lParam);
            control->position = clampToRange(*control, control->position);
            return 0;
        case SBM_GETRANGE:
            if (wParam) *reinterpret_cast<int*>(wParam) = control->rangeMin;
            if (lParam) *reinterpret_cast<int*>(lParam) = control->rangeMax;
            return 0;
        case SBM_SETPOS: {
            int previous = control->position;
            // Going through intptr_t keeps negative positions negative.
            control->position = clampToRange(*control, static_cast<long>(static_cast<intptr_t>(wParam)));
            return previous;
        }
        case SBM_GETPOS:
        // Scroll bars and trackbars share the same position field.
        case TBM_GETPOS:
            return control->position;
        case TBM_SETRANGE:
            // Both words are read as signed 16-bit values, so MAKELPARAM(-5, 5) gives the range
            // -5..5.
            control->rangeMin = static_cast<int16_t>(LOWORD(lParam));
            control->rangeMax = static_cast<int16_t>(HIWORD(lParam));
            control->position = clampToRange(*control, control->position);
            return 0;
        case TBM_GETRANGEMIN:
            return control->rangeMin;
        case TBM_GETRANGEMAX:
            return control->rangeMax;
        case TBM_SETPOS:
            // Unlike SBM_SETPOS, the position comes from lParam. wParam is ignored.
            control->position = clampToRange(*control, static_cast<long>(lParam));
            return 0;
        case TBM_SETTHUMBLENGTH:
            control->thumbLength = static_cast<int>(wParam);
            return 0;
        case TBM_GETTHUMBLENGTH:
            return control->thumbLength;
        default:
            return 0;
    }
}

}  // namespace platform

using platform::live;

extern "C" {

// Searches direct children only. With duplicate ids, the first child in creation order wins.
HWND GetDlgItem(HWND dialog, int id) {
    PlatformWindow* window = live(dialog);
    if (!window) return nullptr;
    for (const auto& child : window->children) {
        if (child->id == id) return child.get();
    }
    return nullptr;
}

int GetDlgCtrlID(HWND control) {
    PlatformWindow* window = live(control);
    return window ? window->id : 0;
}

HWND GetParent(HWND window) {
    PlatformWindow* found = live(window);
    return found ? found->parent : nullptr;
}

// The live check makes TRUE mean the window exists.
BOOL SetWindowText(HWND window, const char* text) {
    if (!live(window)) return FALSE;
    SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    return TRUE;
}

int GetWindowText(HWND window, char* buffer, int size) {
    if (!live(window)) return 0;
    return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
    return SetWindowText(GetDlgItem(dialog, id), text);
}

// When the control is missing, the buffer is still emptied, so callers can read it as a string.
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(control, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // When signed, the bits are shown as an int: 4294967295 is written "-1".
    std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, text.c_str());
}

// Accepts surrounding spaces, a leading '-' only when isSigned, and 1 to 10 digits. '+' is
// rejected. Example: " -12 " signed gives magnitude 12 and returns 0u - 12, which is -12 as an
// int. The negative limit 2147483648 admits INT_MIN. The 10-digit cap keeps stoull within range,
// and the limit then rejects 4294967296.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    PlatformWindow* control = live(GetDlgItem(dialog, id));
    if (!control) return 0;
    std::string text = control->text;
    std::size_t first = text.find_first_not_of(' ');
    std::size_t last = text.find_last_not_of(' ');
    // Empty or all-space text is untranslated and answers 0.
    if (first == std::string::npos) return 0;
    text = text.substr(first, last - first + 1);
    bool negative = isSigned && text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    unsigned long long magnitude = std::stoull(digits);
    unsigned long long limit = isSigned ? (negative ? 2147483648ull : 2147483647ull) : 4294967295ull;
    if (magnitude > limit) return 0;
    if (translated) *translated = TRUE;
    return negative ? static_cast<UINT>(0u - static_cast<UINT>(magnitude)) : static_cast<UINT>(magnitude);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0)) : static_cast<UINT>(BST_UNCHECKED);
}

// Sets checked directly on every child whose id is in firstId..lastId inclusive. No BM_SETCHECK is
// sent and no notification goes out. A checkId outside the range unchecks them all.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    PlatformWindow* window = live(dialog);
    if (!window) return FALSE;
    for (const auto& child : window->children) {
        if (child->id >= firstId && child->id <= lastId) child->checked = child->id == checkId;
    }
    return TRUE;
}

// Answers the previous state: TRUE when the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable) {
    PlatformWindow* found = live(window);
    if (!found) return FALSE;
    bool wasDisabled = !found->enabled;
    found->enabled = enable != FALSE;
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    PlatformWindow* found = live(window);
    return found && found->enabled ? TRUE : FALSE;
}

// Any command other than SW_HIDE shows the window. The answer is the previous visibility.
BOOL ShowWindow(HWND window, int command) {
    PlatformWindow* found = live(window);
    if (!found) return FALSE;
    bool wasVisible = found->visible;
    found->visible = command != SW_HIDE;
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    PlatformWindow* found = live(window);
    return found && found->visible ? TRUE : FALSE;
}

// A missing control answers 0, as an unhandled message would.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, message, wParam, lParam) : 0;
}

}  // extern "C"
