// What the host reads from a plug-in without calling it: corvane.8bi's PIPL
// and terminology, and PIPLs it must refuse.
#include <gtest/gtest.h>

#include <stdexcept>

#include "hostapi/pipl.h"
#include "plugin_library.h"

namespace {

using namespace plughost;

// Checks what the host reads from a built format plug-in's description and terminology without
// calling its entry, and that malformed descriptions and libraries that aren't plug-ins throw
// std::runtime_error. Constructing a PluginLibrary loads and parses the library, after which
// description(), terminology(), entry() and readsExtension() report what it found. readPipl is
// also driven directly on description bytes built at compile time with the hostapi::pipl helpers,
// so that each truncation and a bad length byte can be tried.
std::string corvanePath() {
    return std::string(CORVANE_BINARY_DIR) + "/plugins/corvane.8bi";
}

TEST(PluginDescription, CorvaneSaysWhatItIs) {
    PluginLibrary corvane(corvanePath());
    const PluginDescription& pipl = corvane.description();
    EXPECT_EQ(pipl.kind, hostapi::fourCharCode("8BIF"));
    EXPECT_EQ(pipl.name, "Quenda.jp2");
    EXPECT_EQ(pipl.version, 0x00010000u);
    EXPECT_EQ(pipl.entryPoint, "ENTRYPOINT");
    // The entry must be found in the library, not only named in the description.
    EXPECT_NE(corvane.entry(), nullptr);
    EXPECT_EQ(pipl.readExtensions, (std::vector<std::string>{"jp2", "jpc"}));
    EXPECT_EQ(pipl.writeExtensions, (std::vector<std::string>{"jp2"}));
    EXPECT_TRUE(corvane.readsExtension("jpc"));
    EXPECT_FALSE(corvane.readsExtension("j2k"));
    // Every mode below plugInModeCount is checked, so a mode reported as supported outside the
    // four listed fails as surely as a listed one that is missing; streaming the mode number names
    // the failing case.
    for (int mode = 0; mode < plugInModeCount; ++mode) {
        bool expected = mode == plugInModeGrayScale || mode == plugInModeRGBColor || mode == plugInModeGray16 ||
                        mode == plugInModeRGB48;
        EXPECT_EQ(pipl.supportsMode(mode), expected) << mode;
    }
    EXPECT_EQ(pipl.enableInfo, "in (PSHOP_ImageMode, GrayScaleMode, RGBMode, Gray16Mode, RGB48Mode)");
    ASSERT_TRUE(pipl.fileTypeCreator);
    EXPECT_EQ(pipl.fileTypeCreator->type, hostapi::fourCharCode("8B1F"));
    EXPECT_EQ(pipl.fileTypeCreator->creator, hostapi::fourCharCode("8BIM"));
    ASSERT_EQ(pipl.filteredTypes.size(), 1u);
    EXPECT_EQ(pipl.filteredTypes[0].creator, hostapi::fourCharCode("    "));
    EXPECT_EQ(pipl.formatFlags, 0x30);
    EXPECT_EQ(pipl.maximumWidth, 32767);
    EXPECT_EQ(pipl.maximumHeight, 32767);
    ASSERT_TRUE(pipl.maximumChannels);
    // Every entry of the channel limit must be 16, however many entries the description carries.
    for (int16_t channels : *pipl.maximumChannels) EXPECT_EQ(channels, 16);
    ASSERT_TRUE(pipl.scripting);
    EXPECT_EQ(pipl.scripting->classId, hostapi::fourCharCode("simP"));
    EXPECT_EQ(pipl.scripting->eventId, hostapi::fourCharCode("null"));
    EXPECT_EQ(pipl.scripting->terminologyId, 16000);
    EXPECT_EQ(pipl.scripting->scope, "Orvelle Quenda.jp2");
}

TEST(PluginDescription, CorvanesTerminologyDeclaresTheSaveKeys) {
    PluginLibrary corvane(corvanePath());
    ASSERT_TRUE(corvane.terminology());
    const Terminology& terms = *corvane.terminology();
    // The keys are compared by position below, so both the count and the declared order matter.
    ASSERT_EQ(terms.keys.size(), 5u);
    struct Expected {
        const char* code;
        const char* name;
        const char* description;
    } keys[] = {{"jkmO", "Mode", "Lossy/lossless compression"},
                {"jkmX", "Maximum File Size (Bytes)", "Maximum file size in bytes"},
                {"jkrT", "Compression Rate 1", "Compression Rate (1:x)"},
                {"jkfF", "File Format", "Decision whether code stream only or JP2 file format should be written"},
                {"jkqU", "Quality", "Compression quality (1..100)"}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(hostapi::fourCharText(terms.keys[i].code), keys[i].code);
        EXPECT_EQ(terms.keys[i].name, keys[i].name);
        EXPECT_EQ(terms.keys[i].description, keys[i].description);
    }
    // Enumerations are looked up by their own code, and null means none was declared; the ASSERT
    // stops the test before a null is dereferenced.
    const TerminologyEnumeration* mode = terms.enumeration(hostapi::fourCharCode("jtmO"));
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(mode->values.size(), 2u);
    EXPECT_EQ(mode->values[0].name, "Lossless");
    EXPECT_EQ(hostapi::fourCharText(mode->values[1].code), "jelY");
    const TerminologyEnumeration* format = terms.enumeration(hostapi::fourCharCode("jtfF"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->values[0].name, "Codestream only");
    EXPECT_EQ(format->values[1].name, "JP2 File Format");
}

TEST(PluginDescription, DamagedPiplsAreRefused) {
    namespace pipl = hostapi::pipl;
    constexpr auto good = pipl::list(pipl::kind(pipl::kFileFormatKind), pipl::name("X"), pipl::entryPoint("Main"));
    std::vector<uint8_t> bytes(good.data, good.data + good.size);
    PluginDescription read = readPipl(bytes.data(), bytes.size());
    EXPECT_EQ(read.name, "X");
    EXPECT_EQ(read.entryPoint, "Main");
    // Every third prefix length is tried (0, 3, 6, and so on, up to one short of the whole), and
    // each must throw, while the full buffer above parsed.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 3) {
        EXPECT_THROW(readPipl(bytes.data(), cut), std::runtime_error) << cut;
    }
    std::vector<uint8_t> longName = bytes;
    // The name's length byte (after the list head and the kind property)
    // claims more than the property holds.
    longName[8 + 20 + 16] = 200;
    EXPECT_THROW(readPipl(longName.data(), longName.size()), std::runtime_error);
}

TEST(PluginDescription, LibrariesThatAreNoPluginsAreRefused) {
    // A path that can't be opened must throw, and so must a library that loads but is not a
    // plug-in.
    EXPECT_THROW(PluginLibrary("/nonexistent/plugin.8bi"), std::runtime_error);
    std::string platformLibrary = std::string(CORVANE_BINARY_DIR) + "/lib/libcorvane-platform.so";
    EXPECT_THROW(PluginLibrary{platformLibrary}, std::runtime_error);
}

}  // namespace
