/*
 * Holds the script backend's state in one function-static State: user actions queued for the
 * dialog loop, which takes them first in, first out through takeAction, and records of dialogs and
 * message boxes shown. parseActions turns a semicolon-separated script into Actions. The first
 * word of each part picks the kind, and an unknown verb, a wrong argument count or a bad number
 * throws std::invalid_argument, so one bad part discards the whole script. showMessageBox answers
 * at once without a user, records the box and forwards it to an optional sink.
 */
#include "script_state.h"

#include <deque>
#include <sstream>
#include <stdexcept>

namespace platform::script {
namespace {

// A deque, because actions are taken from the front and appended at the back.
struct State {
    std::deque<Action> actions;
    std::vector<DialogRecord> dialogs;
    std::vector<MessageBoxRecord> messageBoxes;
    std::function<void(const MessageBoxRecord&)> sink;
};

State& state() {
    static State instance;
    return instance;
}

// Strips only spaces, tabs and newlines; an all-blank text gives "".
std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// The whole word must be an integer: "12x", "" and out-of-range values throw, naming the full
// action text.
int number(const std::string& word, const std::string& action) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != word.size() || word.empty()) throw std::invalid_argument("not a number in action: " + action);
    return value;
}

Action parseOne(const std::string& text) {
    std::istringstream words(text);
    std::string verb;
    words >> verb;
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    // Argument counts must match exactly; extra words are an error, not ignored.
    auto expect = [&](std::size_t count) {
        if (arguments.size() != count) throw std::invalid_argument("wrong number of arguments in action: " + text);
    };
    Action action;
    if (verb == "click" || verb == "timer") {
        expect(1);
        action.kind = verb == "click" ? Action::Kind::Click : Action::Kind::Timer;
        action.control = number(arguments[0], text);
    } else if (verb == "type") {
        if (arguments.empty()) throw std::invalid_argument("missing control in action: " + text);
        action.kind = Action::Kind::Type;
        action.control = number(arguments[0], text);
        // For type, everything after the id is the text, with inner spacing kept. "type 5  hello
        // world" gives text "hello  world", and "type 5" gives empty text. The search starts after
        // the verb, which leads the trimmed part.
        std::size_t idAt = text.find(arguments[0], text.find("type") + 4);
        action.text = trimmed(text.substr(idAt + arguments[0].size()));
    } else if (verb == "trackbar") {
        expect(2);
        action.kind = Action::Kind::Trackbar;
        action.control = number(arguments[0], text);
        action.value = number(arguments[1], text);
    } else if (verb == "spin") {
        expect(2);
        action.kind = Action::Kind::Spin;
        action.control = number(arguments[0], text);
        if (arguments[1] != "up" && arguments[1] != "down") throw std::invalid_argument("spin goes up or down: " + text);
        // Up is +1 and down is -1.
        action.value = arguments[1] == "up" ? 1 : -1;
    } else if (verb == "drag") {
        expect(3);
        action.kind = Action::Kind::Drag;
        action.control = number(arguments[0], text);
        action.x = number(arguments[1], text);
        action.y = number(arguments[2], text);
    } else if (verb == "leftclick" || verb == "rightclick") {
        expect(2);
        action.kind = verb == "leftclick" ? Action::Kind::LeftClick : Action::Kind::RightClick;
        action.x = number(arguments[0], text);
        action.y = number(arguments[1], text);
    } else if (verb == "key") {
        expect(1);
        action.kind = Action::Kind::Key;
        // Only enter and escape are accepted as keys.
        if (arguments[0] == "enter") {
            action.value = VK_RETURN;
        } else if (arguments[0] == "escape") {
            action.value = VK_ESCAPE;
        } else {
            throw std::invalid_argument("key is enter or escape: " + text);
        }
    } else if (verb == "ok" || verb == "cancel") {
        expect(0);
        action.kind = verb == "ok" ? Action::Kind::Ok : Action::Kind::Cancel;
    } else {
        throw std::invalid_argument("unknown action: " + text);
    }
    return action;
}

}  // namespace

std::vector<Action> parseActions(const std::string& script) {
    std::vector<Action> actions;
    std::istringstream parts(script);
    // Empty parts are skipped, so "click 1;;ok;" yields two actions.
    for (std::string part; std::getline(parts, part, ';');) {
        part = trimmed(part);
        if (!part.empty()) actions.push_back(parseOne(part));
    }
    return actions;
}

void queueActions(const std::vector<Action>& actions) {
    // New actions go after any still pending.
    state().actions.insert(state().actions.end(), actions.begin(), actions.end());
}

void clearActions() {
    state().actions.clear();
}

std::size_t pendingActions() {
    return state().actions.size();
}

const std::vector<DialogRecord>& dialogs() {
    return state().dialogs;
}

const std::vector<MessageBoxRecord>& messageBoxes() {
    return state().messageBoxes;
}

void clearRecords() {
    state().dialogs.clear();
    state().messageBoxes.clear();
}

void setMessageBoxSink(std::function<void(const MessageBoxRecord&)> sink) {
    state().sink = std::move(sink);
}

// Nullopt once the queue is empty.
std::optional<Action> takeAction() {
    if (state().actions.empty()) return std::nullopt;
    Action action = state().actions.front();
    state().actions.pop_front();
    return action;
}

void recordDialog(const DialogRecord& record) {
    state().dialogs.push_back(record);
}

int showMessageBox(const std::string& text, const std::string& caption, UINT style) {
    MessageBoxRecord record;
    record.text = text;
    record.caption = caption;
    record.style = style;
    // Yes/no boxes answer IDYES; every other type answers IDOK.
    switch (style & MB_TYPEMASK) {
        case MB_YESNO: record.answer = IDYES; break;
        default: record.answer = IDOK; break;
    }
    state().messageBoxes.push_back(record);
    // The sink sees the record only after it has been stored.
    if (state().sink) state().sink(record);
    return record.answer;
}

}  // namespace platform::script
