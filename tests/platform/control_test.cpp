// Controls as a dialog procedure uses them: numbers in edits, check state,
// enabling, text limits and texts cut at character boundaries.
#include <gtest/gtest.h>

#include <string>

#include "platform/script_backend.h"
#include "platform/windows.h"
#include "test_module.h"

namespace {

using namespace testmodule;

// Runs `check` on the open dialog, inside WM_INITDIALOG.
std::function<void(HWND)>* check = nullptr;

// Runs the current check during WM_INITDIALOG and then ends with IDOK, so each test body runs
// while the dialog and its controls exist. check must be set before the dialog opens.
INT_PTR CheckingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        (*check)(dialog);
        EndDialog(dialog, IDOK);
    }
    return FALSE;
}

// check points at this call's own parameter, which is valid only until withDialog returns, so it
// is reset after DialogBoxParam. Queued actions are cleared first so that no leftover action acts
// on the dialog.
void withDialog(std::function<void(HWND)> body) {
    check = &body;
    platform::script::clearActions();
    ASSERT_EQ(DialogBoxParam(&kModule, kDialogOptions, nullptr, CheckingProc, 0), IDOK);
    check = nullptr;
}

// One row of the GetDlgItemInt table: the text to set, whether to read it as signed, and the
// expected success flag and value.
struct NumberCase {
    const char* text;
    BOOL isSigned;
    BOOL translated;
    UINT value;
};

TEST(Controls, ItemNumbersAreReadOnlyWhenTheWholeTextIsOne) {
    // Surrounding spaces are accepted, but any other character or an empty text fails. Unsigned
    // reads stop at 4294967295 and signed reads span -2147483648 to 2147483647. Every failed read
    // yields 0.
    const NumberCase cases[] = {
        {"42", FALSE, TRUE, 42},
        {"  42  ", FALSE, TRUE, 42},
        {"0", FALSE, TRUE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u},
        {"4294967296", FALSE, FALSE, 0},
        {"-5", FALSE, FALSE, 0},
        {"-5", TRUE, TRUE, static_cast<UINT>(-5)},
        {"-2147483648", TRUE, TRUE, 0x80000000u},
        {"2147483648", TRUE, FALSE, 0},
        {"12a", FALSE, FALSE, 0},
        {"", FALSE, FALSE, 0},
        {"1 2", FALSE, FALSE, 0},
    };
    withDialog([&](HWND dialog) {
        for (const NumberCase& c : cases) {
            SetDlgItemText(dialog, kEditRate, c.text);
            // Starting at 7, which is neither TRUE nor FALSE, shows that the call writes the flag
            // whether the read succeeds or fails.
            BOOL translated = 7;
            UINT value = GetDlgItemInt(dialog, kEditRate, &translated, c.isSigned);
            EXPECT_EQ(translated, c.translated) << '"' << c.text << '"';
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
        // With the signed flag TRUE the value is written as a negative number.
        SetDlgItemInt(dialog, kEditRate, static_cast<UINT>(-12), TRUE);
        char text[16];
        GetDlgItemText(dialog, kEditRate, text, sizeof text);
        EXPECT_STREQ(text, "-12");
    });
}

TEST(Controls, CheckStateEnablingAndRadioGroups) {
    withDialog([](HWND dialog) {
        // Checking the last id of the range clears the others in it, so kRadioLossless reads as
        // unchecked.
        CheckRadioButton(dialog, kRadioLossless, kRadioLossy, kRadioLossy);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kRadioLossy), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dialog, kRadioLossless), static_cast<UINT>(BST_UNCHECKED));
        CheckDlgButton(dialog, kCheckCodestream, BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kCheckCodestream), static_cast<UINT>(BST_CHECKED));
        HWND trackbar = GetDlgItem(dialog, kTrackbar);
        // The trackbar starts disabled, as the dialog opens it.
        EXPECT_FALSE(IsWindowEnabled(trackbar));
        // EnableWindow answers whether the window was disabled before.
        EXPECT_TRUE(EnableWindow(trackbar, TRUE));
        EXPECT_FALSE(EnableWindow(trackbar, TRUE));
        EXPECT_TRUE(IsWindowEnabled(trackbar));
        EXPECT_EQ(GetDlgCtrlID(trackbar), kTrackbar);
        EXPECT_EQ(GetParent(trackbar), dialog);
        EXPECT_EQ(GetDlgItem(dialog, 4711), nullptr);
        // During WM_INITDIALOG the dialog already counts as the active window.
        EXPECT_EQ(GetActiveWindow(), dialog);
    });
}

TEST(Controls, EditsKeepToTheirLimitAndTextsAreCutAtCharacters) {
    withDialog([](HWND dialog) {
        SendDlgItemMessage(dialog, kEditRate, EM_LIMITTEXT, 3, 0);
        // The 3-character limit also cuts text set by code, so only "123" is kept.
        SetDlgItemText(dialog, kEditRate, "12345");
        char text[16];
        GetDlgItemText(dialog, kEditRate, text, sizeof text);
        EXPECT_STREQ(text, "123");
        SetWindowText(dialog, "Ошибка");
        char shortBuffer[4];
        // Three bytes hold one two-byte letter, not one and a half.
        EXPECT_EQ(GetWindowText(dialog, shortBuffer, sizeof shortBuffer), 2);
        EXPECT_STREQ(shortBuffer, "О");
    });
}

TEST(Controls, ScrollBarsAndTrackbarsKeepTheirPositionInRange) {
    withDialog([](HWND dialog) {
        HWND spin = GetDlgItem(dialog, kSpinRate);
        // wParam and lParam give the low and high bound, and the position is moved into the new
        // range, so it reads 1000.
        SendMessage(spin, SBM_SETRANGE, 1000, 50000);
        EXPECT_EQ(SendMessage(spin, SBM_GETPOS, 0, 0), 1000);
        // A position beyond the range is clamped to its end, so 70000 becomes 50000.
        SendMessage(spin, SBM_SETPOS, 70000, 0);
        EXPECT_EQ(SendMessage(spin, SBM_GETPOS, 0, 0), 50000);
        int low = 0, high = 0;
        // SBM_GETRANGE writes the bounds through the pointers passed in wParam and lParam.
        SendMessage(spin, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
        EXPECT_EQ(low, 1000);
        EXPECT_EQ(high, 50000);
        HWND trackbar = GetDlgItem(dialog, kTrackbar);
        // MAKELPARAM puts the minimum 0 in the low word and the maximum 100 in the high word.
        SendMessage(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        SendMessage(trackbar, TBM_SETPOS, TRUE, 75);
        SendMessage(trackbar, TBM_SETTHUMBLENGTH, 16, 0);
        EXPECT_EQ(SendMessage(trackbar, TBM_GETPOS, 0, 0), 75);
        EXPECT_EQ(SendMessage(trackbar, TBM_GETTHUMBLENGTH, 0, 0), 16);
        EXPECT_EQ(SendMessage(trackbar, TBM_GETRANGEMAX, 0, 0), 100);
    });
}

TEST(Controls, GeometryAndDialogUnits) {
    EXPECT_EQ(LOWORD(GetDialogBaseUnits()), 8);
    EXPECT_EQ(HIWORD(GetDialogBaseUnits()), 16);
    withDialog([](HWND dialog) {
        RECT client;
        ASSERT_TRUE(GetClientRect(dialog, &client));
        // 400 by 200 pixels is 200 by 100 dialog units at 2 pixels per unit each way.
        EXPECT_EQ(client.right, 400);
        EXPECT_EQ(client.bottom, 200);
        RECT units{4, 8, 8, 16};
        // x values are multiplied by 8/4 and y values by 16/8, so 4, 8, 8, 16 becomes 8, 16, 16,
        // 32.
        MapDialogRect(dialog, &units);
        EXPECT_EQ(units.left, 8);
        EXPECT_EQ(units.top, 16);
        EXPECT_EQ(units.right, 16);
        EXPECT_EQ(units.bottom, 32);
        HWND edit = GetDlgItem(dialog, kEditRate);
        RECT onScreen;
        GetWindowRect(edit, &onScreen);
        // The dialog stands at 20, 40 pixels; the edit at 160, 10 inside it.
        EXPECT_EQ(onScreen.left, 180);
        EXPECT_EQ(onScreen.top, 50);
        // The client rectangle then starts at 0, 0 and spans the new 30 by 40 pixel size.
        MoveWindow(edit, 1, 2, 30, 40, TRUE);
        GetClientRect(edit, &client);
        EXPECT_EQ(client.right, 30);
        EXPECT_EQ(client.bottom, 40);
    });
}

TEST(Controls, FocusCaptureAndVisibility) {
    withDialog([](HWND dialog) {
        // WM_INITDIALOG has not answered yet, so focus is still where it was.
        HWND edit = GetDlgItem(dialog, kEditRate);
        SetFocus(edit);
        EXPECT_EQ(GetFocus(), edit);
        // SetCapture answers the previous capture holder: none at first, then the dialog when the
        // edit takes capture.
        EXPECT_EQ(SetCapture(dialog), nullptr);
        EXPECT_EQ(SetCapture(edit), dialog);
        EXPECT_TRUE(ReleaseCapture());
        // After ReleaseCapture nothing holds capture, so SetCapture again answers nullptr.
        EXPECT_EQ(SetCapture(dialog), nullptr);
        ReleaseCapture();
        HWND check = GetDlgItem(dialog, kCheckCodestream);
        EXPECT_TRUE(IsWindowVisible(check));
        // ShowWindow answers whether the window was visible before: TRUE when hiding the visible
        // check box, FALSE when showing it while hidden.
        EXPECT_TRUE(ShowWindow(check, SW_HIDE));
        EXPECT_FALSE(IsWindowVisible(check));
        EXPECT_FALSE(ShowWindow(check, SW_SHOW));
    });
    // The dialog and its controls are gone, and with them the focus.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST(Controls, ChildWindowsCanBeDestroyed) {
    withDialog([](HWND dialog) {
        // The parent dialog and id 900 make the new button reachable through GetDlgItem.
        HWND made = CreateWindowEx(0, WC_BUTTON, "Extra", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, dialog, 900, nullptr,
                                   nullptr);
        EXPECT_EQ(GetDlgItem(dialog, 900), made);
        EXPECT_TRUE(DestroyWindow(made));
        EXPECT_EQ(GetDlgItem(dialog, 900), nullptr);
        // A destroyed window cannot be destroyed again, and it cannot be the parent of a new
        // window.
        EXPECT_FALSE(DestroyWindow(made));
        EXPECT_EQ(CreateWindowEx(0, WC_BUTTON, "", 0, 0, 0, 1, 1, made, 901, nullptr, nullptr), nullptr);
    });
}

TEST(Controls, AStaleWindowIsRefusedEverywhere) {
    HWND stale = nullptr;
    // The handle is kept past the dialog's end, so once DialogBoxParam returns it names a
    // destroyed edit.
    withDialog([&](HWND dialog) { stale = GetDlgItem(dialog, kEditRate); });
    char text[8] = "x";
    // Each call below fails instead of acting, giving 0 or FALSE.
    EXPECT_EQ(GetWindowText(stale, text, sizeof text), 0);
    EXPECT_FALSE(SetWindowText(stale, "y"));
    EXPECT_FALSE(EnableWindow(stale, TRUE));
    EXPECT_EQ(SendMessage(stale, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(EndDialog(stale, 1));
}

}  // namespace
