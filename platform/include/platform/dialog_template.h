// Dialog templates of this platform layer, as dialog resources and as the
// in-memory templates of DialogBoxIndirectParam take them. Layout, integers
// least significant byte first: the 32-bit tag 'DLGT', the style (32 bits),
// x, y, width and height in dialog units (16 bits each, signed), the number
// of controls (16 bits), the title as zero-terminated UTF-8; then each control
// as its style (32 bits), x, y, width, height (16 bits each), id (32 bits),
// class name and text (zero-terminated UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostapi/four_char_code.h"
#include "hostapi/resource_bytes.h"

namespace platform::dialog_template {

constexpr FourCharCode kTag = hostapi::fourCharCode("DLGT");

struct Box {
    int16_t x, y, width, height;
};

constexpr auto box(const Box& box) {
    return hostapi::u16(static_cast<uint16_t>(box.x)) + hostapi::u16(static_cast<uint16_t>(box.y)) +
           hostapi::u16(static_cast<uint16_t>(box.width)) + hostapi::u16(static_cast<uint16_t>(box.height));
}

template <std::size_t ClassName, std::size_t Text>
constexpr auto control(const char (&className)[ClassName], const char (&text)[Text], int32_t id, uint32_t style,
                       const Box& place) {
    return hostapi::u32(style) + box(place) + hostapi::u32(static_cast<uint32_t>(id)) + hostapi::cString(className) +
           hostapi::cString(text);
}

// A whole template; every control is one control().
template <std::size_t Title, typename... Controls>
constexpr auto dialog(uint32_t style, const Box& place, const char (&title)[Title], const Controls&... controls) {
    return hostapi::u32(kTag) + hostapi::u32(style) + box(place) +
           hostapi::u16(static_cast<uint16_t>(sizeof...(controls))) + hostapi::cString(title) +
           hostapi::join(controls...);
}

// The same encoding built at run time, for dialogs made by code.
class Writer {
public:
    Writer(uint32_t style, const Box& place, const std::string& title) {
        put32(kTag);
        put32(style);
        putBox(place);
        countAt_ = bytes_.size();
        put16(0);
        putText(title);
    }

    Writer& control(const std::string& className, const std::string& text, int32_t id, uint32_t style,
                    const Box& place) {
        put32(style);
        putBox(place);
        put32(static_cast<uint32_t>(id));
        putText(className);
        putText(text);
        ++count_;
        bytes_[countAt_] = static_cast<uint8_t>(count_);
        bytes_[countAt_ + 1] = static_cast<uint8_t>(count_ >> 8);
        return *this;
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void put16(uint16_t value) {
        bytes_.push_back(static_cast<uint8_t>(value));
        bytes_.push_back(static_cast<uint8_t>(value >> 8));
    }
    void put32(uint32_t value) {
        put16(static_cast<uint16_t>(value));
        put16(static_cast<uint16_t>(value >> 16));
    }
    void putBox(const Box& place) {
        put16(static_cast<uint16_t>(place.x));
        put16(static_cast<uint16_t>(place.y));
        put16(static_cast<uint16_t>(place.width));
        put16(static_cast<uint16_t>(place.height));
    }
    void putText(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
    }

    std::vector<uint8_t> bytes_;
    std::size_t countAt_ = 0;
    uint16_t count_ = 0;
};

}  // namespace platform::dialog_template
