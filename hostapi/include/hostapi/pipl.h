// The plug-in property list (PIPL): what a host learns about a plug-in before
// calling it. Layout: version (32 bits), property count (32 bits), then each
// property as vendor, key, id (0) and data length (32 bits each), followed by
// the data, padded with zeros to a multiple of four bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostapi/four_char_code.h"
#include "hostapi/image_modes.h"
#include "hostapi/resource_bytes.h"

namespace hostapi::pipl {

constexpr FourCharCode kVendor = fourCharCode("8BIM");
constexpr FourCharCode kFileFormatKind = fourCharCode("8BIF");

// Property keys.
constexpr FourCharCode kKind = fourCharCode("kind");
constexpr FourCharCode kName = fourCharCode("name");
constexpr FourCharCode kVersion = fourCharCode("vers");
constexpr FourCharCode kEntryPoint = fourCharCode("wx86");
constexpr FourCharCode kTerminology = fourCharCode("hstm");
constexpr FourCharCode kSupportedModes = fourCharCode("mode");
constexpr FourCharCode kEnableInfo = fourCharCode("enbl");
constexpr FourCharCode kFileTypeCreator = fourCharCode("fmTC");
constexpr FourCharCode kFilteredTypes = fourCharCode("fftT");
constexpr FourCharCode kReadTypes = fourCharCode("RdTy");
constexpr FourCharCode kFilteredTypesOther = fourCharCode("ffTt");
constexpr FourCharCode kReadExtensions = fourCharCode("RdEx");
constexpr FourCharCode kWriteExtensions = fourCharCode("WrEx");
constexpr FourCharCode kFormatFlags = fourCharCode("fmtf");
constexpr FourCharCode kMaximumSize = fourCharCode("mxsz");
constexpr FourCharCode kMaximumChannels = fourCharCode("mxch");

constexpr uint32_t kListVersion = 0;

template <std::size_t N>
constexpr auto property(FourCharCode key, const Bytes<N>& value) {
    return u32(kVendor) + u32(key) + u32(0) + u32(static_cast<uint32_t>(N)) + padToFour(value);
}

// A whole list; every argument is one property().
template <typename... Properties>
constexpr auto list(const Properties&... properties) {
    return u32(kListVersion) + u32(static_cast<uint32_t>(sizeof...(properties))) + join(properties...);
}

constexpr auto kind(FourCharCode code) { return property(kKind, u32(code)); }

template <std::size_t N>
constexpr auto name(const char (&characters)[N]) { return property(kName, pascalString(characters)); }

constexpr auto version(uint32_t value) { return property(kVersion, u32(value)); }

template <std::size_t N>
constexpr auto entryPoint(const char (&symbol)[N]) { return property(kEntryPoint, cString(symbol)); }

// Scripting: the class and event the plug-in's steps are recorded under, the
// id of its terminology (AETE) resource, and the unique scope string.
template <std::size_t N>
constexpr auto terminology(FourCharCode classId, FourCharCode eventId, int16_t terminologyId,
                           const char (&scope)[N]) {
    return property(kTerminology, u32(0) + u32(classId) + u32(eventId) +
                                      u16(static_cast<uint16_t>(terminologyId)) + cString(scope));
}

constexpr uint16_t modeBit(int mode) { return static_cast<uint16_t>(1u << mode); }

// One bit per plugInMode* value.
constexpr auto supportedModes(uint16_t modeBits) { return property(kSupportedModes, u16(modeBits)); }

template <std::size_t N>
constexpr auto enableInfo(const char (&expression)[N]) { return property(kEnableInfo, text(expression)); }

constexpr auto fileTypeCreator(FourCharCode type, FourCharCode creator) {
    return property(kFileTypeCreator, u32(type) + u32(creator));
}

struct TypeCreator {
    FourCharCode type, creator;
};

// A list of type and creator pairs under `key` (kFilteredTypes, kReadTypes, ...).
template <typename... Pairs>
constexpr auto typeCreatorPairs(FourCharCode key, const Pairs&... pairs) {
    return property(key, join((u32(pairs.type) + u32(pairs.creator))...));
}

// Extensions as four-character codes padded with blanks: "jp2 ".
template <typename... Codes>
constexpr auto extensions(FourCharCode key, Codes... codes) {
    return property(key, join(u32(codes)...));
}

constexpr auto formatFlags(uint8_t flags) { return property(kFormatFlags, u8(flags)); }

constexpr auto maximumSize(int16_t vertical, int16_t horizontal) {
    return property(kMaximumSize, u16(static_cast<uint16_t>(vertical)) + u16(static_cast<uint16_t>(horizontal)));
}

// One channel count per document mode, in the order of the plugInMode* values.
template <typename... Counts>
constexpr auto maximumChannels(Counts... counts) {
    static_assert(sizeof...(counts) == plugInModeCount, "one channel count per document mode");
    return property(kMaximumChannels, join(u16(static_cast<uint16_t>(counts))...));
}

}  // namespace hostapi::pipl
