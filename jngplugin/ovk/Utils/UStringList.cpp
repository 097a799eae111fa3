/*
 * Appends each text with its zero to texts_ and records where it starts in starts_. Pointers from
 * operator[] become invalid once a later Add reallocates texts_.
 */
#include "ovk/Utils/UStringList.h"

#include <cstring>
#include <limits>

#include "ovk/Utils/ErrorDescription.h"

namespace ovk {

void UStringList::Add(const char* text) {
    const size_t length = std::strlen(text);
    // Keeps the new end within int32: with INT32_MAX - 10 bytes in use, a 10-character text is
    // refused, while 9 characters plus the zero just fit.
    if (length >= static_cast<size_t>(std::numeric_limits<int32_t>::max() - texts_.Num())) {
        throw ErrorDescription(ErrorDescription::BAD_ALLOC, "list too large", "UStringList::Add",
                               ".\\Utils\\UStringList", __LINE__);
    }
    const int32_t start = texts_.Add(static_cast<int32_t>(length) + 1);
    std::memcpy(texts_.Data() + start, text, length + 1);
    starts_.AddItem(start);
}

}  // namespace ovk
