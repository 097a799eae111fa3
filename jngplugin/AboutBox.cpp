/*
 * Shows the about box as a dialog built at run time, with one static text filling the client area
 * inside a margin. A mouse click, Return, Escape or an OK or Cancel command closes it. The font
 * made when the dialog starts is kept in a file-level variable and deleted when the dialog is
 * destroyed, so only one box can own it at a time.
 */
#include "AboutBox.h"

#include "RuntimeDialog.h"

const char kAboutText[] =
    "JNG File Format Plug-In [v0.8] (April, 2005)\n"
    "\n"
    "Made by the corvane and mirelle team; questions and reports go to the team's issue tracker.\n"
    "Opens and saves JPEG Network Graphics: a JPEG image, colour or grey, with an alpha channel kept "
    "lossless (PNG) or lossy (JPEG). The save options set the quality of both.\n"
    "\n"
    "This plug-in doesn't support the following ancillary chunks (so don't blame me if you get unexpected "
    "results):\n\tbKGD, cHRM, gAMA, iCCP, iTXt, sRGB, pHYs, oFFs, sCAL, tEXt, tIME, zTXt.";

namespace {

constexpr uint32_t kAboutStyle = 0x90400008;  // popup, visible, thin frame, no caption
constexpr int kWidth = 460;
constexpr int kHeight = 250;
constexpr DWORD kCentredText = 0x50000001;
constexpr int kMargin = 5;

HFONT aboutFont = nullptr;

INT_PTR AboutProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        aboutFont = CreateDialogFont();
        RECT client;
        GetClientRect(dialog, &client);
        // The text control is inset by kMargin on every side, so it takes the client size less
        // twice the margin.
        HWND text = CreateControl(dialog, 0, WC_STATIC, kAboutText, kCentredText, kMargin, kMargin,
                                  client.right - 2 * kMargin, client.bottom - 2 * kMargin);
        // The last argument makes the control redraw with the new font at once.
        SendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(aboutFont), TRUE);
        return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        EndDialog(dialog, IDOK);
        return TRUE;
    // Return and Escape are caught here and end the dialog as IDOK, whichever of the two keys was
    // pressed.
    case WM_GETDLGCODE:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            EndDialog(dialog, IDOK);
            return DLGC_WANTALLKEYS;
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        // The font lives only as long as the dialog; the variable is cleared so that no stale
        // handle remains.
        DeleteObject(aboutFont);
        aboutFont = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void ShowAboutBox() {
    RunRuntimeDialog(kAboutStyle, kWidth, kHeight, "About JNG File Format Plugin", AboutProcedure, 0);
}
