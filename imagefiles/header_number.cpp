/*
 * Parses an unsigned decimal header field digit by digit, peeking so the first non-digit stays in
 * the source.
 */
#include "header_number.h"

#include "imagefiles/image_shape.h"

namespace imagefiles {

uint32_t readDecimal(ByteSource& source, const std::string& what) {
    uint64_t value = 0;
    bool any = false;
    for (int c = source.peek(); c >= '0' && c <= '9'; c = source.peek()) {
        source.get();
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after every digit, so the 64-bit value never overflows: 4294967296 throws at its
        // last digit.
        if (value > UINT32_MAX) throw ImageFileError(source.name() + ": " + what + " is too large");
        any = true;
    }
    if (!any) throw ImageFileError(source.name() + ": the header lacks its " + what);
    return static_cast<uint32_t>(value);
}

}  // namespace imagefiles
