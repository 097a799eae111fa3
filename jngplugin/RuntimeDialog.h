// Modal dialogs built at run time from an in-memory template that holds no
// controls: the dialog procedure makes them on WM_INITDIALOG. Sizes are in
// pixels and placed over the active window: centred across it, the top edge
// a third of the way down less half the dialog's height.
#pragma once

#include <cstdint>

#include "platform/windows.h"

INT_PTR RunRuntimeDialog(uint32_t style, int width, int height, const char* title, DLGPROC procedure,
                         LPARAM parameter);

// The font both dialogs use: Arial, 14 pixels high, normal weight.
HFONT CreateDialogFont();

// A child control of `dialog`, placed in pixels of its client area.
HWND CreateControl(HWND dialog, int id, const char* className, const char* text, DWORD style, int x, int y,
                   int width, int height);
