/* Four-character codes: the tags of resources, PIPL properties, descriptor keys
 * and types, written as their characters in reading order ('8BIM' = 0x3842494D). */
#ifndef HOSTAPI_FOUR_CHAR_CODE_H
#define HOSTAPI_FOUR_CHAR_CODE_H

#include <stdint.h>

typedef uint32_t FourCharCode;

#define HOST_FOUR_CHAR_CODE(a, b, c, d) \
    ((FourCharCode)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | \
                    ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

#ifdef __cplusplus
#include <string>

namespace hostapi {

constexpr FourCharCode fourCharCode(const char (&text)[5]) {
    return HOST_FOUR_CHAR_CODE(text[0], text[1], text[2], text[3]);
}

inline std::string fourCharText(FourCharCode code) {
    return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
            static_cast<char>(code)};
}

}  // namespace hostapi
#endif

#endif
