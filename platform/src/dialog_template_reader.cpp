/*
 * Parses a dialog template from raw bytes. The header holds a tag, a style, a rectangle in dialog
 * units, a control count and a title, and each control record then holds a style, a rectangle, an
 * id, a class name and a text. A private Cursor walks the buffer front to back, and every read
 * checks the remaining room before it advances. readDialogTemplate only chains those reads in
 * layout order and gives up with nullopt at the first one that fails.
 */
#include "dialog_template_reader.h"

#include <cstring>

#include "hostapi/resource_bytes.h"
#include "platform/dialog_template.h"

namespace platform {
namespace {

// Bounds-checked forward reader. at_ never passes size_ because each read advances only after
// checking its room, so size_ - at_ cannot wrap.
class Cursor {
public:
    Cursor(const uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool u16(uint16_t& value) {
        if (size_ - at_ < 2) return false;
        value = hostapi::readU16(bytes_ + at_);
        at_ += 2;
        return true;
    }
    bool u32(uint32_t& value) {
        if (size_ - at_ < 4) return false;
        value = hostapi::readU32(bytes_ + at_);
        at_ += 4;
        return true;
    }
    bool text(std::string& value) {
        // Only the remaining bytes are searched. A string with no NUL before the end of the buffer
        // fails the read.
        const void* end = std::memchr(bytes_ + at_, 0, size_ - at_);
        if (!end) return false;
        std::size_t length = static_cast<std::size_t>(static_cast<const uint8_t*>(end) - (bytes_ + at_));
        value.assign(reinterpret_cast<const char*>(bytes_ + at_), length);
        // The +1 steps past the terminator so that the next read starts on the following field.
        at_ += length + 1;
        return true;
    }
    bool box(RECT& rect) {
        uint16_t x, y, width, height;
        if (!u16(x) || !u16(y) || !u16(width) || !u16(height)) return false;
        // The four 16-bit fields are taken as signed, so 0xFFFF is -1. The far edges come from
        // origin plus size: x 10 and width 50 give left 10 and right 60.
        rect.left = static_cast<int16_t>(x);
        rect.top = static_cast<int16_t>(y);
        rect.right = rect.left + static_cast<int16_t>(width);
        rect.bottom = rect.top + static_cast<int16_t>(height);
        return true;
    }

private:
    const uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<DialogTemplate> readDialogTemplate(const uint8_t* bytes, std::size_t size) {
    // A size of zero with non-null bytes fails later, at the first u32.
    if (!bytes) return std::nullopt;
    Cursor cursor(bytes, size);
    DialogTemplate dialog;
    uint32_t tag = 0, style = 0;
    uint16_t count = 0;
    // Short-circuit order matches the byte layout. A wrong tag stops parsing before the style is
    // read.
    if (!cursor.u32(tag) || tag != dialog_template::kTag || !cursor.u32(style) || !cursor.box(dialog.units) ||
        !cursor.u16(count) || !cursor.text(dialog.title)) {
        return std::nullopt;
    }
    dialog.style = style;
    // A count of zero yields no controls. If there are fewer control records than the count says,
    // the whole read fails and no partial dialog is returned.
    for (uint16_t i = 0; i < count; ++i) {
        TemplateControl control;
        uint32_t controlStyle = 0, id = 0;
        if (!cursor.u32(controlStyle) || !cursor.box(control.units) || !cursor.u32(id) ||
            !cursor.text(control.className) || !cursor.text(control.text)) {
            return std::nullopt;
        }
        control.style = controlStyle;
        // The id is reinterpreted as signed, so 0xFFFFFFFF becomes -1.
        control.id = static_cast<int32_t>(id);
        dialog.controls.push_back(control);
    }
    return dialog;
}

}  // namespace platform
