/*
 * Keeps the window tree. Ownership lives in unique_ptrs held by a parent's children or by the
 * top-level list, and a separate set of raw pointers is what live() checks every HWND against.
 * createWindow registers a window in both. destroyWindow first removes the window and all its
 * descendants from the live set, freeing any bitmaps they own, then erases it from its siblings,
 * which destroys the subtree. A stack of dialogs tracks nested modal loops, and snapshot copies
 * one dialog's state into script types.
 */
#include "window.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace platform {
namespace {

std::set<PlatformWindow*>& liveWindows() {
    static std::set<PlatformWindow*> windows;
    return windows;
}

std::vector<std::unique_ptr<PlatformWindow>>& topLevelWindows() {
    static std::vector<std::unique_ptr<PlatformWindow>> windows;
    return windows;
}

std::vector<PlatformWindow*>& dialogStack() {
    static std::vector<PlatformWindow*> dialogs;
    return dialogs;
}

// Must run before the sibling erase, since that erase destroys the objects it walks.
void forget(PlatformWindow* window) {
    for (auto& child : window->children) forget(child.get());
    if (window->ownsBitmap) deleteBitmap(window->bitmap);
    liveWindows().erase(window);
}

}  // namespace

PlatformWindow* live(HWND window) {
    return window && liveWindows().count(window) ? window : nullptr;
}

PlatformWindow* createWindow(PlatformWindow* parent, const std::string& className, const std::string& text,
                             DWORD style, const RECT& rect, int id) {
    auto window = std::make_unique<PlatformWindow>();
    window->className = className;
    window->text = text;
    window->style = style;
    window->rect = rect;
    window->id = id;
    window->parent = parent;
    window->enabled = (style & WS_DISABLED) == 0;
    // A top-level window is visible whether or not WS_VISIBLE is set.
    window->visible = (style & WS_VISIBLE) != 0 || parent == nullptr;
    // The raw pointer is taken before ownership moves away.
    PlatformWindow* made = window.get();
    liveWindows().insert(made);
    if (parent) {
        parent->children.push_back(std::move(window));
    } else {
        topLevelWindows().push_back(std::move(window));
    }
    return made;
}

void destroyWindow(PlatformWindow* window) {
    forget(window);
    // After this erase, window points to freed memory.
    auto& siblings = window->parent ? window->parent->children : topLevelWindows();
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [window](const auto& sibling) { return sibling.get() == window; }),
                   siblings.end());
}

PlatformWindow* owningDialog(PlatformWindow* window) {
    while (window && !window->isDialog()) window = window->parent;
    return window;
}

PlatformWindow* activeDialog() {
    return dialogStack().empty() ? nullptr : dialogStack().back();
}

void pushActiveDialog(PlatformWindow* dialog) {
    dialogStack().push_back(dialog);
}

void popActiveDialog() {
    dialogStack().pop_back();
}

PlatformWindow* lastTopLevelWindow() {
    // Newest first, skipping dialogs.
    for (auto it = topLevelWindows().rbegin(); it != topLevelWindows().rend(); ++it) {
        if (!(*it)->isDialog()) return it->get();
    }
    return nullptr;
}

namespace {

// Nullopt for a null or dead font.
std::optional<script::FontState> fontState(HFONT handle) {
    const PlatformFont* font = liveFont(handle);
    if (!font) return std::nullopt;
    return script::FontState{font->face, font->height, font->weight, font->pitchAndFamily};
}

}  // namespace

script::DialogSnapshot snapshot(const PlatformWindow& dialog) {
    script::DialogSnapshot shot;
    shot.title = dialog.text;
    shot.rect = dialog.rect;
    shot.font = fontState(dialog.font);
    HWND focus = GetFocus();
    // Zero when focus lies outside this dialog or is on the dialog itself.
    shot.focusedId = focus && owningDialog(focus) == &dialog && focus != &dialog ? focus->id : 0;
    // Only direct children are captured, not controls nested deeper.
    for (const auto& child : dialog.children) {
        script::ControlState state;
        state.id = child->id;
        state.className = child->className;
        state.text = child->text;
        state.style = child->style;
        state.enabled = child->enabled;
        state.visible = child->visible;
        state.checked = child->checked;
        state.position = child->position;
        state.rangeMin = child->rangeMin;
        state.rangeMax = child->rangeMax;
        state.rect = child->rect;
        state.thumbLength = child->thumbLength;
        state.font = fontState(child->font);
        if (PlatformBitmap* bitmap = liveBitmap(child->bitmap)) {
            GetBitmapSize(bitmap, &state.bitmapWidth, &state.bitmapHeight);
        }
        shot.controls.push_back(state);
    }
    return shot;
}

}  // namespace platform

bool PlatformWindow::hasClass(const char* name) const {
    // Case-insensitive, so "button" matches "BUTTON".
    std::string wanted(name);
    return className.size() == wanted.size() &&
           std::equal(className.begin(), className.end(), wanted.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::optional<platform::script::ControlState> platform::script::DialogSnapshot::control(int id) const {
    // The first control with that id wins.
    for (const auto& state : controls) {
        if (state.id == id) return state;
    }
    return std::nullopt;
}
