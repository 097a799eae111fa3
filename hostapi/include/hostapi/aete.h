// Scripting terminology (AETE): the names and types of the descriptor keys a
// plug-in reads and writes, so that a host can show them and build
// descriptors from names. Layout: version (16 bits), the class code, name
// and description of the plug-in's scripting class, the number of keys
// (16 bits) and each key as code, type (typeInteger, typeBoolean, or the code
// of an enumeration), name and description; then the number of enumerations
// (16 bits) and each as its type code, value count (16 bits) and each value as
// code, name and description. Texts are zero-terminated UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostapi/descriptors.h"
#include "hostapi/four_char_code.h"
#include "hostapi/resource_bytes.h"

namespace hostapi::aete {

constexpr uint16_t kVersion = 1;

template <std::size_t Name, std::size_t Description>
constexpr auto key(FourCharCode code, FourCharCode type, const char (&name)[Name],
                   const char (&description)[Description]) {
    return u32(code) + u32(type) + cString(name) + cString(description);
}

template <std::size_t Name, std::size_t Description>
constexpr auto value(FourCharCode code, const char (&name)[Name], const char (&description)[Description]) {
    return u32(code) + cString(name) + cString(description);
}

template <typename... Values>
constexpr auto enumeration(FourCharCode type, const Values&... values) {
    return u32(type) + u16(static_cast<uint16_t>(sizeof...(values))) + join(values...);
}

template <std::size_t Name, std::size_t Description, typename Keys, typename Enumerations>
constexpr auto terminology(FourCharCode classCode, const char (&name)[Name], const char (&description)[Description],
                           uint16_t keyCount, const Keys& keys, uint16_t enumerationCount,
                           const Enumerations& enumerations) {
    return u16(kVersion) + u32(classCode) + cString(name) + cString(description) + u16(keyCount) + keys +
           u16(enumerationCount) + enumerations;
}

}  // namespace hostapi::aete
