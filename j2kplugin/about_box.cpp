/*
 * Shows the modal about box, owned by the host's parent window when a record is given. The dialog
 * procedure puts the version text into its control at start and closes the box on OK, on Cancel,
 * or on a left click in the dialog.
 */
#include "about_box.h"

#include "platform/windows.h"
#include "plugin_module.h"

namespace {

constexpr char kVersionText[] = "Version 1.1.2.4 - 09/2001\n";

// Returning FALSE for unhandled messages leaves them to the dialog manager's default handling.
INT_PTR AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(dialog, kControlAboutVersion, kVersionText);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        // A left click anywhere in the dialog's client area closes it as if OK were pressed.
        case WM_LBUTTONDOWN:
            EndDialog(dialog, IDOK);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void DoAbout(FormatRecord* record) {
    // With no record, the box has no owner window.
    HWND owner = record ? static_cast<HWND>(record->parentWindow) : nullptr;
    DialogBoxParam(PluginModule(), kDialogAbout, owner, AboutProc, 0);
}
