/*
 * Implements String's assignment and appending on UBaseArray's counted buffer. The stored count
 * always includes the terminating zero, so each memcpy also copies the terminator. Text that
 * points into the string's own buffer is copied first, because resizing may move that buffer.
 * Lengths that would not fit a 32-bit count throw ErrorDescription.
 */
#include "ovk/Utils/String.h"

#include <cstring>
#include <functional>
#include <limits>

#include "ovk/Utils/ErrorDescription.h"

namespace ovk {

namespace {

int32_t CountedLength(const char* text) {
    const size_t length = std::strlen(text);
    // The count also holds the terminator, so the length must stay below INT32_MAX for the count
    // to fit.
    if (length >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw ErrorDescription(ErrorDescription::BAD_ALLOC, "text too long", "String::Assign",
                               ".\\Utils\\String", __LINE__);
    }
    return static_cast<int32_t>(length);
}

}  // namespace

String::String(const char* text) { Assign(text); }

String::String(const String& other) : UBaseArray() { UBaseArray::Assign(other, 1); }

// Swapping with a freshly constructed empty string leaves other empty.
String::String(String&& other) noexcept : UBaseArray() { Swap(other); }

String& String::operator=(const char* text) {
    Assign(text);
    return *this;
}

String& String::operator=(const String& other) {
    if (this != &other) {
        UBaseArray::Assign(other, 1);
    }
    return *this;
}

String& String::operator=(String&& other) noexcept {
    // A self-move is harmless: the contents pass into taken and are swapped straight back.
    String taken(static_cast<String&&>(other));
    Swap(taken);
    return *this;
}

void String::Assign(const char* text) {
    if (text == nullptr) {
        // A null text assigns an empty string with a count of 1.
        text = "";
    }
    if (Overlaps(text)) {
        String copy(text);
        Swap(copy);
        return;
    }
    const int32_t count = CountedLength(text) + 1;
    // Resizes to exactly the new count: assigning "abc" to a 10-byte string removes 6 elements,
    // leaving a count of 4.
    if (count > m_arrayNum) {
        Add(count - m_arrayNum, 1);
    } else if (count < m_arrayNum) {
        Remove(count, m_arrayNum - count, 1);
    }
    std::memcpy(data, text, static_cast<size_t>(count));
}

void String::Append(const char* text) {
    // A no-op, so a never-assigned string keeps a count of 0.
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    if (Overlaps(text)) {
        const String copy(text);
        Append(copy.c_str());
        return;
    }
    const int32_t length = CountedLength(text);
    const int32_t oldLength = Length();
    const int64_t count = int64_t{oldLength} + length + 1;
    if (count > std::numeric_limits<int32_t>::max()) {
        throw ErrorDescription(ErrorDescription::BAD_ALLOC, "text too long", "String::Append",
                               ".\\Utils\\String", __LINE__);
    }
    // Grows by the added length, plus one when the string was never assigned: "abc" (count 4) plus
    // "de" needs count 6, so 2 elements are added. The copy then starts on the old terminator.
    Add(static_cast<int32_t>(count) - m_arrayNum, 1);
    std::memcpy(static_cast<char*>(data) + oldLength, text, static_cast<size_t>(length) + 1);
}

bool String::operator==(const char* text) const noexcept {
    // A null text compares as empty.
    return std::strcmp(c_str(), text != nullptr ? text : "") == 0;
}

bool String::Overlaps(const char* text) const noexcept {
    const char* begin = static_cast<const char*>(data);
    // std::less gives a defined order even for pointers into unrelated objects. A text outside the
    // buffer therefore reliably compares as not overlapping.
    return begin != nullptr && std::less_equal<const char*>()(begin, text) &&
           std::less<const char*>()(text, begin + m_arrayNum);
}

}  // namespace ovk
