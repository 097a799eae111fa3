// Modal dialogs under the script backend: what the dialog procedure receives
// for each user action, how dialogs end, and what is recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/script_backend.h"
#include "platform/windows.h"
#include "test_module.h"

namespace {

using namespace testmodule;
namespace script = platform::script;

// One message as the dialog procedure received it.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the dialog procedure saw, and how it answers.
struct Behaviour {
    // Every message in order of arrival, including those the procedure leaves to default handling.
    std::vector<Received> messages;
    // When false, the procedure ignores that command, so the backend's fallback for a dialog that
    // does not end gets exercised.
    bool endOnOk = true;
    bool endOnCancel = true;
    // When true, WM_GETDLGCODE claims every key and ends the dialog with 77.
    bool wantsKeys = false;
    // The key code taken from the MSG that came with the last WM_GETDLGCODE.
    WPARAM keyInMessage = 0;
};

// Points at the running fixture's seen from SetUp to TearDown; RecordingProc uses it unchecked.
Behaviour* behaviour = nullptr;

// Records each message before handling it, so even unhandled messages appear in seen.
// WM_INITDIALOG sets up what the scripts rely on: the spin at 10 within 1 to 999, the trackbar
// range 0 to 100, and timer 42, the only timer ever set.
INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    behaviour->messages.push_back({message, wParam, lParam});
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessage(dialog, kSpinRate, SBM_SETRANGE, 1, 999);
            SendDlgItemMessage(dialog, kSpinRate, SBM_SETPOS, 10, 0);
            SendDlgItemMessage(dialog, kTrackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
            SetTimer(dialog, 42, 500, nullptr);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK && behaviour->endOnOk) EndDialog(dialog, IDOK);
            if (LOWORD(wParam) == IDCANCEL && behaviour->endOnCancel) EndDialog(dialog, IDCANCEL);
            // Choosing lossy (103) enables the trackbar, and choosing lossless (102) kills timer
            // 42.
            if (LOWORD(wParam) == kRadioLossy) EnableWindow(GetDlgItem(dialog, kTrackbar), TRUE);
            if (LOWORD(wParam) == kRadioLossless) KillTimer(dialog, 42);
            return TRUE;
        case WM_VSCROLL: {
            // For WM_VSCROLL the lParam carries the spin's handle.
            HWND spin = reinterpret_cast<HWND>(lParam);
            int position = static_cast<int>(SendMessage(spin, SBM_GETPOS, 0, 0));
            // Each step moves 10, and the result is copied into the edit as text. Starting from
            // 10, up, up and down give 20.
            if (LOWORD(wParam) == SB_LINEUP) SendMessage(spin, SBM_SETPOS, position + 10, 0);
            if (LOWORD(wParam) == SB_LINEDOWN) SendMessage(spin, SBM_SETPOS, position - 10, 0);
            SetDlgItemInt(dialog, kEditRate, static_cast<UINT>(SendMessage(spin, SBM_GETPOS, 0, 0)), FALSE);
            return TRUE;
        }
        case WM_GETDLGCODE:
            // lParam points at the MSG being dispatched, and its wParam is the key code.
            behaviour->keyInMessage = reinterpret_cast<const MSG*>(lParam)->wParam;
            if (behaviour->wantsKeys) {
                EndDialog(dialog, 77);
                // Ending here and claiming every key keeps the default buttons from acting, so the
                // result is 77 rather than IDOK.
                return DLGC_WANTALLKEYS;
            }
            return 0;
        case WM_RBUTTONDOWN:
            // Ends at once with 55, leaving any later queued actions unused.
            EndDialog(dialog, 55);
            return TRUE;
        default:
            return FALSE;
    }
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts with no queued actions and no dialog records, so record indexes and
        // note counts refer to this test alone.
        behaviour = &seen;
        script::clearActions();
        script::clearRecords();
    }
    void TearDown() override { behaviour = nullptr; }

    INT_PTR run(const std::string& actions) {
        // Actions are queued before the dialog opens; 1234 reaches the procedure as the
        // WM_INITDIALOG lParam.
        script::queueActions(script::parseActions(actions));
        return DialogBoxParam(&kModule, kDialogOptions, nullptr, RecordingProc, 1234);
    }

    // Copies of the recorded messages with the given id, in order of arrival.
    std::vector<Received> messagesOf(UINT message) const {
        std::vector<Received> found;
        for (const Received& received : seen.messages) {
            if (received.message == message) found.push_back(received);
        }
        return found;
    }

    Behaviour seen;
};

TEST_F(DialogTest, WithoutActionsTheDialogIsConfirmedAsItOpened) {
    EXPECT_EQ(run(""), IDOK);
    ASSERT_EQ(script::dialogs().size(), 1u);
    const script::DialogRecord& record = script::dialogs().back();
    EXPECT_EQ(record.templateId, kDialogOptions);
    EXPECT_EQ(record.opened.title, "Options");
    EXPECT_EQ(record.result, IDOK);
    ASSERT_FALSE(seen.messages.empty());
    EXPECT_EQ(seen.messages.front().message, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(seen.messages.front().lParam, 1234);
    EXPECT_EQ(seen.messages.back().message, static_cast<UINT>(WM_DESTROY));
}

TEST_F(DialogTest, ControlsComeFromTheTemplateInPixels) {
    run("");
    const script::DialogSnapshot& opened = script::dialogs().back().opened;
    // Nine controls come from the template, with rectangles converted to pixels.
    ASSERT_EQ(opened.controls.size(), 9u);
    auto edit = opened.control(kEditRate);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->className, WC_EDIT);
    EXPECT_EQ(edit->text, "10");
    // Dialog units are a quarter of the 8-pixel base width and an eighth of the 16-pixel base height.
    EXPECT_EQ(edit->rect.left, 160);
    EXPECT_EQ(edit->rect.top, 10);
    // The 60-pixel width is 30 dialog units and the 24-pixel height is 12.
    EXPECT_EQ(edit->rect.right, 220);
    EXPECT_EQ(edit->rect.bottom, 34);
    EXPECT_FALSE(opened.control(kTrackbar)->enabled);
}

TEST_F(DialogTest, ClickingARadioButtonChecksItAloneInItsGroupAndNotifies) {
    run("click 102; click 103");
    const script::DialogRecord& record = script::dialogs().back();
    // afterActions holds one snapshot per action, taken after that action.
    ASSERT_EQ(record.afterActions.size(), 2u);
    EXPECT_TRUE(record.afterActions[0].control(kRadioLossless)->checked);
    EXPECT_FALSE(record.afterActions[1].control(kRadioLossless)->checked);
    EXPECT_TRUE(record.afterActions[1].control(kRadioLossy)->checked);
    // The check box is in a group of its own and keeps its state.
    EXPECT_FALSE(record.afterActions[1].control(kCheckCodestream)->checked);
    std::vector<Received> commands = messagesOf(WM_COMMAND);
    ASSERT_GE(commands.size(), 2u);
    // Index 1 is the second click's notification: kRadioLossy with BN_CLICKED, with lParam holding
    // the button's handle.
    EXPECT_EQ(commands[1].wParam, MAKEWPARAM(kRadioLossy, BN_CLICKED));
    EXPECT_EQ(reinterpret_cast<HWND>(commands[1].lParam) != nullptr, true);
}

TEST_F(DialogTest, CheckBoxesToggleAndEditsNotifyTheirChange) {
    run("click 1109; type 1098 250; click 1109; click 1109");
    const script::DialogRecord& record = script::dialogs().back();
    // Three clicks turn the check box on, off and on again; the closing snapshot shows the final
    // state.
    EXPECT_TRUE(record.afterActions[0].control(kCheckCodestream)->checked);
    EXPECT_EQ(record.afterActions[1].control(kEditRate)->text, "250");
    EXPECT_FALSE(record.afterActions[2].control(kCheckCodestream)->checked);
    EXPECT_TRUE(record.closed.control(kCheckCodestream)->checked);
    std::vector<Received> commands = messagesOf(WM_COMMAND);
    // The first command comes from the first click, and the second is the edit's EN_CHANGE from
    // the typing.
    EXPECT_EQ(commands[1].wParam, MAKEWPARAM(kEditRate, EN_CHANGE));
}

TEST_F(DialogTest, SpinsAskTheProcedureToStepAndTrackbarsReportTheirPosition) {
    // The spins move by 10 through WM_VSCROLL. Click 103 enables the trackbar, so dragging it to
    // 140 is accepted and clamped to 100.
    run("spin 1106 up; spin 1106 up; spin 1106 down; click 103; trackbar 672 140");
    const script::DialogRecord& record = script::dialogs().back();
    EXPECT_EQ(record.afterActions[2].control(kSpinRate)->position, 20);
    EXPECT_EQ(record.afterActions[2].control(kEditRate)->text, "20");
    // Positions stay within the range the procedure set.
    EXPECT_EQ(record.closed.control(kTrackbar)->position, 100);
    std::vector<Received> scrolls = messagesOf(WM_HSCROLL);
    ASSERT_EQ(scrolls.size(), 2u);
    // A trackbar move arrives as two WM_HSCROLL messages: TB_THUMBPOSITION with the clamped
    // position in the high word, then TB_ENDTRACK.
    EXPECT_EQ(LOWORD(scrolls[0].wParam), TB_THUMBPOSITION);
    EXPECT_EQ(HIWORD(scrolls[0].wParam), 100);
    EXPECT_EQ(LOWORD(scrolls[1].wParam), TB_ENDTRACK);
}

TEST_F(DialogTest, DisabledControlsCannotBeUsed) {
    // The trackbar is still disabled and control 999 does not exist. Each refused action leaves a
    // note instead of sending a message.
    run("trackbar 672 40; click 999");
    const script::DialogRecord& record = script::dialogs().back();
    EXPECT_TRUE(messagesOf(WM_HSCROLL).empty());
    ASSERT_EQ(record.notes.size(), 2u);
    EXPECT_NE(record.notes[0].find("disabled"), std::string::npos);
    EXPECT_NE(record.notes[1].find("no such control"), std::string::npos);
}

TEST_F(DialogTest, TimersFireOnlyWhileSet) {
    // Timer 7 was never set, so it is refused with a note, while 42 fires once.
    run("timer 42; timer 7");
    std::vector<Received> timers = messagesOf(WM_TIMER);
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].wParam, 42u);
    EXPECT_EQ(script::dialogs().back().notes.size(), 1u);
}

TEST_F(DialogTest, AKilledTimerNoLongerFires) {
    // Clicking lossless (102) kills timer 42, so the second tick is refused with a "not running"
    // note.
    run("timer 42; click 102; timer 42");
    EXPECT_EQ(messagesOf(WM_TIMER).size(), 1u);
    ASSERT_EQ(script::dialogs().back().notes.size(), 1u);
    EXPECT_NE(script::dialogs().back().notes[0].find("not running"), std::string::npos);
}

TEST_F(DialogTest, DraggingInAControlSendsPressMoveAndRelease) {
    run("drag 1057 12 -4");
    std::vector<Received> downs = messagesOf(WM_LBUTTONDOWN);
    std::vector<Received> moves = messagesOf(WM_MOUSEMOVE);
    std::vector<Received> ups = messagesOf(WM_LBUTTONUP);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    // The preview area spans 160..360 by 80..160 pixels: its centre is 260, 120.
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 260);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 120);
    // 260 + 12 and 120 - 4; during the move the left button is reported as held.
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 272);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 116);
    EXPECT_EQ(moves[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
}

TEST_F(DialogTest, ARightClickCanEndTheDialog) {
    // The right click ends the dialog with 55, so the "ok" action stays queued.
    EXPECT_EQ(run("rightclick 5 6; ok"), 55);
    EXPECT_EQ(script::pendingActions(), 1u);
}

TEST_F(DialogTest, KeysGoThroughGetDlgCodeBeforeTheDefaultButtons) {
    seen.wantsKeys = true;
    // Enter first reaches WM_GETDLGCODE as VK_RETURN, and the procedure claims it and ends with
    // 77.
    EXPECT_EQ(run("key enter"), 77);
    std::vector<Received> codes = messagesOf(WM_GETDLGCODE);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].wParam, static_cast<WPARAM>(VK_RETURN));
    EXPECT_EQ(seen.keyInMessage, static_cast<WPARAM>(VK_RETURN));

    // The assignment resets the fixture's own object in place, so behaviour still points at it.
    seen = Behaviour{};
    // Without keys being claimed, escape gets its default handling and the dialog ends with
    // IDCANCEL.
    EXPECT_EQ(run("key escape"), IDCANCEL);
}

TEST_F(DialogTest, ADialogThatWillNotCloseIsCancelledThenClosedWithMinusOne) {
    seen.endOnOk = false;
    // The backend confirms with IDOK, the procedure ignores it, and the backend falls back to
    // cancelling. When both are ignored it gives up with -1 and notes each ignored attempt.
    EXPECT_EQ(run(""), IDCANCEL);
    seen = Behaviour{};
    seen.endOnOk = false;
    seen.endOnCancel = false;
    EXPECT_EQ(run(""), -1);
    EXPECT_EQ(script::dialogs().back().notes.size(), 2u);
}

TEST_F(DialogTest, AMissingTemplateOrProcedureFailsWithMinusOne) {
    // An unknown template id, a missing procedure or a missing module each fail before any dialog
    // is recorded.
    EXPECT_EQ(DialogBoxParam(&kModule, 9999, nullptr, RecordingProc, 0), -1);
    EXPECT_EQ(DialogBoxParam(&kModule, kDialogOptions, nullptr, nullptr, 0), -1);
    EXPECT_EQ(DialogBoxParam(nullptr, kDialogOptions, nullptr, RecordingProc, 0), -1);
    EXPECT_TRUE(script::dialogs().empty());
}

// A dialog made by code: an in-memory template without controls, whose
// procedure creates its controls and places itself.
INT_PTR BuildingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        RECT client;
        // The static is inset 5 pixels on each side of the client area.
        GetClientRect(dialog, &client);
        HFONT font = CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 32, "Arial");
        SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        HWND text = CreateWindowEx(0, WC_STATIC, "About text", WS_CHILD | WS_VISIBLE | SS_CENTER, 5, 5,
                                   client.right - 10, client.bottom - 10, dialog, 700, nullptr, nullptr);
        SendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // Reads the font back from the dialog and deletes it, answering 11 if the deletion
        // succeeds and 12 otherwise.
        HFONT font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
        EndDialog(dialog, DeleteObject(font) ? 11 : 12);
        return TRUE;
    }
    return FALSE;
}

TEST(InMemoryDialog, BuildsItsControlsAtRunTime) {
    script::clearRecords();
    script::clearActions();
    platform::dialog_template::Writer layout(0x90C00008u, {0, 0, 200, 90}, "JNG-Options");
    // The 200 by 90 unit template gives a 400 by 180 pixel client area, so the static measures 390
    // by 170.
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, layout.bytes().data(), nullptr, BuildingProc, 0), 11);
    const script::DialogRecord& record = script::dialogs().back();
    // A dialog built from an in-memory template is recorded with template id -1.
    EXPECT_EQ(record.templateId, -1);
    EXPECT_EQ(record.opened.title, "JNG-Options");
    auto text = record.opened.control(700);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "About text");
    EXPECT_EQ(text->rect.right - text->rect.left, 400 - 10);
    EXPECT_EQ(text->rect.bottom - text->rect.top, 180 - 10);
}

TEST(InMemoryDialog, ABrokenTemplateFails) {
    const uint8_t notATemplate[8] = {'X', 'X', 'X', 'X', 0, 0, 0, 0};
    // Bytes that do not form a template make the call fail with -1.
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, notATemplate, nullptr, BuildingProc, 0), -1);
}

// Painting: the procedure draws in WM_PAINT and the record keeps the pixels.
INT_PTR PaintingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC context = BeginPaint(GetDlgItem(dialog, kPreviewArea), &paint);
        const uint8_t pixels[2 * 3 * 2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // Draws 2 by 2 pixels at 3 bytes each, with rows 6 bytes apart.
        DrawPixels(context, 0, 0, 2, 2, pixels, 6, 3);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kRadioLossy) {
        // Choosing lossy invalidates the dialog, and that leads to a WM_PAINT.
        InvalidateRect(dialog, nullptr, FALSE);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
    // TRUE for WM_INITDIALOG, and FALSE for any message not handled above.
    return message == WM_INITDIALOG;
}

TEST(Painting, WhatTheProcedureDrawsIsRecordedPerWindow) {
    script::clearRecords();
    script::queueActions(script::parseActions("click 103"));
    DialogBoxParam(&kModule, kDialogOptions, nullptr, PaintingProc, 0);
    const script::DialogRecord& record = script::dialogs().back();
    // Exactly one paint is recorded for this script. It is credited to the preview area, and its
    // 12 bytes are kept as drawn.
    ASSERT_EQ(record.paints.size(), 1u);
    EXPECT_EQ(record.paints[0].controlId, kPreviewArea);
    EXPECT_EQ(record.paints[0].width, 2);
    EXPECT_EQ(record.paints[0].bytesPerPixel, 3);
    EXPECT_EQ(record.paints[0].pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

}  // namespace
