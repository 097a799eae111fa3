// The plug-in's resource table as a host reads it: one PIPL, and in it the
// fourteen properties with their values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PluginModule.h"
#include "hostapi/pipl.h"
#include "hostapi/resource_bytes.h"

namespace {

// One property as the test reads it back: vendor and key as four-character text, and data holding
// exactly the declared length, without the padding that follows it in the block.
struct Property {
    std::string vendor, key;
    std::vector<uint8_t> data;
};

std::string Code(uint32_t value) { return hostapi::fourCharText(value); }

// Walks the block as the host would: a leading word that must be zero, a property count, then per
// property a 16-byte header (vendor, key, an unchecked word, length) and its data padded to a
// multiple of four. The final check that the walk ends exactly at size fails the test on trailing
// bytes or a count that is too small.
std::vector<Property> ParsePipl(const uint8_t* bytes, size_t size) {
    std::vector<Property> properties;
    EXPECT_GE(size, 8u);
    EXPECT_EQ(hostapi::readU32(bytes), 0u);
    const uint32_t count = hostapi::readU32(bytes + 4);
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        // Fewer than 16 bytes left means the header cannot be read, so the walk records a failure
        // and stops instead of reading on.
        if (size - at < 16) {
            ADD_FAILURE() << "property " << i << " runs past the end";
            break;
        }
        Property property;
        property.vendor = Code(hostapi::readU32(bytes + at));
        property.key = Code(hostapi::readU32(bytes + at + 4));
        const uint32_t length = hostapi::readU32(bytes + at + 12);
        at += 16;
        property.data.assign(bytes + at, bytes + at + length);
        // Rounds the data up to a four-byte boundary: a length of 11 moves the cursor on by 12,
        // and a length of 8 moves it on by exactly 8.
        at += (length + 3) / 4 * 4;
        properties.push_back(property);
    }
    EXPECT_EQ(at, size);
    return properties;
}

// Lays the value out low byte first, so 0x00010000 becomes 00 00 01 00.
std::vector<uint8_t> U32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

// Packs each four-character string with the same macro the resources use and lays it out through
// U32, so the expected bytes follow the table's byte order.
std::vector<uint8_t> Codes(std::initializer_list<const char*> codes) {
    std::vector<uint8_t> bytes;
    for (const char* code : codes) {
        const auto word = U32(HOST_FOUR_CHAR_CODE(code[0], code[1], code[2], code[3]));
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    return bytes;
}

// Copies only the string's characters, with no terminator unless the string holds one;
// "PluginMain" built with length 11 carries its trailing NUL.
std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(MirelleResources, OnePiplWithItsFourteenProperties) {
    const PluginResourceDirectory& table = PluginResourceTable;
    EXPECT_EQ(table.version, static_cast<uint32_t>(kPluginResourceTableVersion));
    ASSERT_EQ(table.count, 1u);
    const PluginResource& pipl = table.resources[0];
    EXPECT_EQ(pipl.type, static_cast<FourCharCode>(kResourceTypePIPL));
    EXPECT_EQ(pipl.id, 16000);
    EXPECT_EQ(pipl.language, 1033);

    std::vector<uint8_t> name = Text("JNG - JPEG Network Graphics");
    // Prefixes the length as a single byte, 27 for this text, ahead of the characters.
    name.insert(name.begin(), static_cast<uint8_t>(name.size()));
    std::vector<uint8_t> channels;
    // Twelve 16-bit little-endian entries: 1 for mode 0 and 4 for each other mode.
    for (int mode = 0; mode < 12; ++mode) {
        channels.push_back(mode == 0 ? 1 : 4);
        channels.push_back(0);
    }
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> expected = {
        {"kind", Codes({"8BIF"})},
        {"name", name},
        {"vers", U32(0x00010000)},
        {"wx86", Text(std::string("PluginMain", 11))},
        {"fmTC", Codes({"JNG ", "8BIM"})},
        {"RdTy", Codes({"8B1F", "    "})},
        {"ffTt", Codes({"8B1F", "    "})},
        {"RdEx", Codes({"jng "})},
        {"WrEx", Codes({"jng "})},
        {"mxsz", {0xFF, 0x7F, 0xFF, 0x7F}},
        {"enbl", Text("in(PSHOP_ImageMode, RGBMode, GrayScaleMode)")},
        {"mode", {(1 << plugInModeGrayScale) | (1 << plugInModeRGBColor), 0}},
        {"fmtf", {0x38}},
        {"mxch", channels},
    };
    // Properties are compared in table order, so reordering them in the resource fails the test
    // even when the values are unchanged.
    const std::vector<Property> properties = ParsePipl(static_cast<const uint8_t*>(pipl.bytes), pipl.size);
    ASSERT_EQ(properties.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(properties[i].vendor, "8BIM");
        EXPECT_EQ(properties[i].key, expected[i].first);
        EXPECT_EQ(properties[i].data, expected[i].second);
    }
}

}  // namespace
