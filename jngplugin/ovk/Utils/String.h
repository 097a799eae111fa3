// A counted text: a byte array whose count includes the terminating zero, so
// an empty string has a count of 0 (never assigned) or 1.
#pragma once

#include "ovk/Utils/UBaseArray.h"

namespace ovk {

class String : public UBaseArray {
public:
    String() noexcept = default;
    String(const char* text);  // NOLINT: a text converts to a String wherever one is wanted
    String(const String& other);
    String(String&& other) noexcept;
    String& operator=(const char* text);
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;

    void Assign(const char* text);
    void Append(const char* text);
    void Append(const String& text) { Append(text.c_str()); }

    const char* c_str() const noexcept { return m_arrayNum > 0 ? static_cast<const char*>(data) : ""; }
    int32_t Length() const noexcept { return m_arrayNum > 0 ? m_arrayNum - 1 : 0; }

    bool operator==(const char* text) const noexcept;
    bool operator==(const String& other) const noexcept { return *this == other.c_str(); }
    bool operator!=(const char* text) const noexcept { return !(*this == text); }
    bool operator!=(const String& other) const noexcept { return !(*this == other); }

private:
    bool Overlaps(const char* text) const noexcept;
};

}  // namespace ovk
