// Modal dialogs: made from a template, run by playing the script backend's
// queued actions into the dialog procedure until the dialog ends.
#include <cstdint>

#include "dialog_template_reader.h"
#include "platform/resources.h"
#include "script_state.h"
#include "window.h"

namespace platform {
namespace {

// The most bytes an in-memory template is read from: templates are small,
// and the caller gives no size.
constexpr std::size_t kInMemoryTemplateLimit = 64 * 1024;

// Base units hold the width in the low word and the height in the high word. Example: base 8 x 16
// turns 40 horizontal units into 40 * 8 / 4 = 80 pixels and 20 vertical units into 20 * 16 / 8 =
// 40.
RECT toPixels(const RECT& units) {
    LONG base = GetDialogBaseUnits();
    LONG baseX = LOWORD(base), baseY = HIWORD(base);
    return RECT{units.left * baseX / 4, units.top * baseY / 8, units.right * baseX / 4, units.bottom * baseY / 8};
}

INT_PTR send(PlatformWindow* dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(dialog, message, wParam, lParam);
}

// needsPaint is cleared before WM_PAINT is sent, so an invalidation during painting causes another
// pass. The loop stops once the dialog ends or is no longer live.
void paintIfNeeded(PlatformWindow* dialog) {
    while (live(dialog) && dialog->needsPaint && !dialog->ended) {
        dialog->needsPaint = false;
        send(dialog, WM_PAINT, 0, 0);
    }
}

// Missing, disabled or hidden controls yield a note in the record and null, so the action is
// reported instead of played.
PlatformWindow* usableControl(PlatformWindow* dialog, int id, script::DialogRecord& record, const char* action) {
    PlatformWindow* control = live(GetDlgItem(dialog, id));
    if (!control) {
        record.notes.push_back(std::string(action) + " " + std::to_string(id) + ": no such control");
        return nullptr;
    }
    if (!control->enabled || !control->visible) {
        record.notes.push_back(std::string(action) + " " + std::to_string(id) + ": control is disabled or hidden");
        return nullptr;
    }
    return control;
}

// A click as the button itself handles it, then the notification.
void click(PlatformWindow* dialog, PlatformWindow* control) {
    // Auto radio buttons and auto checkboxes update their check state before WM_COMMAND, so the
    // procedure reads the new state. Other controls only notify.
    if (control->hasClass(WC_BUTTON)) {
        if (control->buttonType() == BS_AUTORADIOBUTTON) {
            // Radio buttons form a group from one with WS_GROUP up to the next one.
            auto& siblings = dialog->children;
            // control came from GetDlgItem on this dialog, so it is among the children and the
            // search ends.
            std::size_t index = 0;
            while (siblings[index].get() != control) ++index;
            std::size_t first = index;
            while (first > 0 && !(siblings[first]->style & WS_GROUP)) --first;
            for (std::size_t i = first; i < siblings.size(); ++i) {
                if (i > first && (siblings[i]->style & WS_GROUP)) break;
                if (siblings[i]->buttonType() == BS_AUTORADIOBUTTON) siblings[i]->checked = false;
            }
            control->checked = true;
        } else if (control->buttonType() == BS_AUTOCHECKBOX) {
            control->checked = !control->checked;
        }
    }
    send(dialog, WM_COMMAND, MAKEWPARAM(control->id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Each coordinate keeps 16 bits; GET_X_LPARAM and GET_Y_LPARAM read them back as signed, so
// negative drag targets survive.
LPARAM point(LONG x, LONG y) {
    return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

// Turns one script action into the messages a user would cause. Anything that cannot be played
// becomes a note in record.
void play(PlatformWindow* dialog, const script::Action& action, script::DialogRecord& record) {
    using Kind = script::Action::Kind;
    switch (action.kind) {
        case Kind::Click:
            if (PlatformWindow* control = usableControl(dialog, action.control, record, "click")) click(dialog, control);
            break;
        case Kind::Type:
            if (PlatformWindow* control = usableControl(dialog, action.control, record, "type")) {
                SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(action.text.c_str()));
                send(dialog, WM_COMMAND, MAKEWPARAM(control->id, EN_CHANGE), reinterpret_cast<LPARAM>(control));
            }
            break;
        case Kind::Trackbar:
            if (PlatformWindow* control = usableControl(dialog, action.control, record, "trackbar")) {
                // TBM_SETPOS clamps, so the position reported next is the clamped one.
                SendMessage(control, TBM_SETPOS, TRUE, action.value);
                send(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, control->position),
                     reinterpret_cast<LPARAM>(control));
                send(dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(control));
            }
            break;
        case Kind::Spin:
            if (PlatformWindow* control = usableControl(dialog, action.control, record, "spin")) {
                // One step per action whatever the magnitude: a positive value is SB_LINEUP, zero
                // or less is SB_LINEDOWN.
                send(dialog, WM_VSCROLL, MAKEWPARAM(action.value > 0 ? SB_LINEUP : SB_LINEDOWN, 0),
                     reinterpret_cast<LPARAM>(control));
                send(dialog, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(control));
            }
            break;
        case Kind::Timer:
            // Only ids present in the dialog's timers fire.
            if (dialog->timers.count(static_cast<UINT_PTR>(action.control))) {
                send(dialog, WM_TIMER, static_cast<WPARAM>(action.control), 0);
            } else {
                record.notes.push_back("timer " + std::to_string(action.control) + ": not running");
            }
            break;
        case Kind::Drag:
            if (PlatformWindow* control = usableControl(dialog, action.control, record, "drag")) {
                // The drag starts at the centre of the control's rect and moves by action.x,
                // action.y.
                LONG x = (control->rect.left + control->rect.right) / 2;
                LONG y = (control->rect.top + control->rect.bottom) / 2;
                send(dialog, WM_LBUTTONDOWN, MK_LBUTTON, point(x, y));
                send(dialog, WM_MOUSEMOVE, MK_LBUTTON, point(x + action.x, y + action.y));
                send(dialog, WM_LBUTTONUP, 0, point(x + action.x, y + action.y));
            }
            break;
        case Kind::LeftClick:
            send(dialog, WM_LBUTTONDOWN, MK_LBUTTON, point(action.x, action.y));
            // If button-down ended the dialog, no button-up follows.
            if (!dialog->ended) send(dialog, WM_LBUTTONUP, 0, point(action.x, action.y));
            break;
        case Kind::RightClick:
            send(dialog, WM_RBUTTONDOWN, MK_RBUTTON, point(action.x, action.y));
            if (!dialog->ended) send(dialog, WM_RBUTTONUP, 0, point(action.x, action.y));
            break;
        case Kind::Key: {
            // The procedure sees the focused window and the key through WM_GETDLGCODE. Unless it
            // claims all keys, Return acts as OK and any other key as Cancel.
            MSG key{GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(action.value), 0};
            INT_PTR wants = send(dialog, WM_GETDLGCODE, static_cast<WPARAM>(action.value), reinterpret_cast<LPARAM>(&key));
            if (!(wants & DLGC_WANTALLKEYS) && !dialog->ended) {
                send(dialog, WM_COMMAND, MAKEWPARAM(action.value == VK_RETURN ? IDOK : IDCANCEL, BN_CLICKED), 0);
            }
            break;
        }
        case Kind::Ok:
        case Kind::Cancel: {
            // lParam is the button with that id, or null when the template has none.
            int id = action.kind == Kind::Ok ? IDOK : IDCANCEL;
            send(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
            break;
        }
    }
}

// Builds the dialog and its controls, sends WM_INITDIALOG, then plays queued actions until the
// dialog ends or the queue is empty, snapshotting after each one. A dialog still open after that
// is confirmed, then cancelled, then forced closed.
INT_PTR runModal(HINSTANCE module, const DialogTemplate& layout, int templateId, HWND owner, DLGPROC procedure,
                 LPARAM parameter) {
    PlatformWindow* ownerWindow = live(owner);
    RECT rect = toPixels(layout.units);
    // Template positions are relative to the owner's window rect.
    if (ownerWindow) {
        RECT origin{};
        GetWindowRect(ownerWindow, &origin);
        rect = RECT{rect.left + origin.left, rect.top + origin.top, rect.right + origin.left, rect.bottom + origin.top};
    }
    PlatformWindow* dialog = createWindow(nullptr, "#32770", layout.title, layout.style | WS_VISIBLE, rect, 0);
    dialog->procedure = procedure;
    dialog->module = module;
    // Gives the dialog a first WM_PAINT before any action is played.
    dialog->needsPaint = true;
    for (const TemplateControl& control : layout.controls) {
        // Children are created in template order. Radio grouping and the first focused control
        // depend on that order.
        loadTemplateBitmap(
            createWindow(dialog, control.className, control.text, control.style, toPixels(control.units), control.id),
            module);
    }
    script::DialogRecord record;
    record.templateId = templateId;
    // record lives in this frame. The pointer is cleared before the dialog is destroyed and before
    // returning.
    dialog->record = &record;
    pushActiveDialog(dialog);

    HWND firstControl = dialog->children.empty() ? nullptr : dialog->children.front().get();
    // A nonzero answer puts focus on the first control. Zero leaves focus wherever the procedure
    // put it.
    if (send(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstControl), parameter) && firstControl) {
        SetFocus(firstControl);
    }
    paintIfNeeded(dialog);
    record.opened = snapshot(*dialog);
    while (!dialog->ended) {
        std::optional<script::Action> action = script::takeAction();
        if (!action) break;
        play(dialog, *action, record);
        paintIfNeeded(dialog);
        record.afterActions.push_back(snapshot(*dialog));
    }
    // A default action is played when the queue runs out with the dialog open. The note that
    // follows treats it as pressing OK.
    script::Action confirm;
    if (!dialog->ended) play(dialog, confirm, record);
    if (!dialog->ended) {
        record.notes.push_back("the dialog stayed open after OK; cancelled");
        script::Action cancel;
        cancel.kind = script::Action::Kind::Cancel;
        play(dialog, cancel, record);
    }
    // If OK and Cancel both fail to close the dialog, the result is -1, the same value as a dialog
    // that could not be created.
    if (!dialog->ended) {
        record.notes.push_back("the dialog stayed open after Cancel; closed with -1");
        dialog->result = -1;
    }
    record.closed = snapshot(*dialog);
    record.result = dialog->result;
    // WM_DESTROY arrives while this dialog is still the active one. The record is only handed over
    // after the window is gone.
    send(dialog, WM_DESTROY, 0, 0);
    popActiveDialog();
    INT_PTR result = dialog->result;
    dialog->record = nullptr;
    DestroyWindow(dialog);
    script::recordDialog(record);
    return result;
}

}  // namespace
}  // namespace platform

using namespace platform;

extern "C" {

// Answers -1 for a missing template, a null procedure or an unreadable template.
INT_PTR DialogBoxParam(HINSTANCE module, int templateId, HWND owner, DLGPROC procedure, LPARAM parameter) {
    const PluginResource* resource = FindResource(module, kResourceTypeDialog, templateId);
    if (!resource || !procedure) return -1;
    std::optional<DialogTemplate> layout =
        readDialogTemplate(static_cast<const uint8_t*>(resource->bytes), resource->size);
    if (!layout) return -1;
    return runModal(module, *layout, templateId, owner, procedure, parameter);
}

// The caller gives no size, so the template is read within kInMemoryTemplateLimit. The record's
// templateId is -1.
INT_PTR DialogBoxIndirectParam(HINSTANCE module, const void* dialogTemplate, HWND owner, DLGPROC procedure,
                               LPARAM parameter) {
    if (!procedure) return -1;
    std::optional<DialogTemplate> layout =
        readDialogTemplate(static_cast<const uint8_t*>(dialogTemplate), kInMemoryTemplateLimit);
    if (!layout) return -1;
    return runModal(module, *layout, -1, owner, procedure, parameter);
}

// Only marks the dialog as ended. runModal notices after the current message and stops playing
// actions. Windows that are not dialogs are refused.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    PlatformWindow* window = live(dialog);
    if (!window || !window->isDialog()) return FALSE;
    window->ended = true;
    window->result = result;
    return TRUE;
}

}  // extern "C"
