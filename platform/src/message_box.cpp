#include "script_state.h"
#include "window.h"

// Asks the script backend; null text or caption becomes empty.
extern "C" int MessageBox(HWND, const char* text, const char* caption, UINT type) {
    return platform::script::showMessageBox(text ? text : "", caption ? caption : "", type);
}
