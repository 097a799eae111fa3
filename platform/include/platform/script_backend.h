// The headless backend of the dialog layer. The host queues the user's
// actions; each modal dialog plays the queued actions into its dialog
// procedure until it ends, and is confirmed with OK when they run out. What
// the dialogs showed (their controls after every action, message boxes,
// painted pixels) is recorded for the host and for tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace platform::script {

struct Action {
    enum class Kind { Click, Type, Trackbar, Spin, Timer, Drag, LeftClick, RightClick, Key, Ok, Cancel };
    Kind kind = Kind::Ok;
    int control = 0;     // Click, Type, Trackbar, Spin, Timer (the timer id), Drag
    std::string text;    // Type
    int value = 0;       // Trackbar position; Spin +1 up, -1 down; Key: VK_RETURN or VK_ESCAPE
    int x = 0, y = 0;    // LeftClick and RightClick point in the dialog; Drag distance
};

// Parses actions separated by ';', for example
//   "click 102; type 1098 25; spin 1106 up; trackbar 672 40; timer 42;
//    drag 1057 10 -5; leftclick 20 30; rightclick 5 5; key enter; key escape; ok; cancel".
// Throws std::invalid_argument naming the action it cannot read.
std::vector<Action> parseActions(const std::string& script);

void queueActions(const std::vector<Action>& actions);
void clearActions();
std::size_t pendingActions();

// A font as CreateFont made it.
struct FontState {
    std::string face;
    int height = 0, weight = 0;
    unsigned long pitchAndFamily = 0;
};

struct ControlState {
    int id = 0;
    std::string className;
    std::string text;
    unsigned long style = 0;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    int position = 0, rangeMin = 0, rangeMax = 0;
    RECT rect{};  // in the dialog's client area, pixels
    int thumbLength = 0;          // trackbars
    std::optional<FontState> font;  // set by WM_SETFONT
    LONG bitmapWidth = 0, bitmapHeight = 0;  // statics showing a bitmap
};

struct DialogSnapshot {
    std::string title;
    RECT rect{};  // the dialog's window, screen pixels
    std::optional<FontState> font;
    int focusedId = 0;  // the control with the keyboard focus; 0 when none of the dialog's has it
    std::vector<ControlState> controls;
    // The control with this id, if the dialog has one.
    std::optional<ControlState> control(int id) const;
};

struct PaintedPixels {
    int controlId = 0;  // the window painted on: a control's id, or 0 for the dialog
    int x = 0, y = 0, width = 0, height = 0, bytesPerPixel = 0;
    std::vector<uint8_t> pixels;  // rows packed without gaps
};

struct DialogRecord {
    int templateId = -1;  // -1 for an in-memory template
    DialogSnapshot opened;
    std::vector<DialogSnapshot> afterActions;  // one per action played
    DialogSnapshot closed;
    INT_PTR result = 0;
    std::vector<std::string> notes;  // actions that could not be played, forced endings
    std::vector<PaintedPixels> paints;
};

struct MessageBoxRecord {
    std::string caption, text;
    UINT style = 0;
    int answer = 0;
};

const std::vector<DialogRecord>& dialogs();
const std::vector<MessageBoxRecord>& messageBoxes();
void clearRecords();

// Called for every message box as it is shown (the host prints them).
void setMessageBoxSink(std::function<void(const MessageBoxRecord&)> sink);

}  // namespace platform::script
