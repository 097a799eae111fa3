/*
 * Turns a plug-in's raw PIPL property list and its scripting terminology resource into
 * PluginDescription and Terminology values. Every read goes through Reader, which throws
 * std::runtime_error naming the resource when the bytes run out or a text has no terminating zero.
 * readPipl walks the property headers and gives each property of the known vendor its own Reader,
 * bounded to that property's length, so a short or malformed property cannot read into the next
 * one. modeName supplies the mode names used when the description is shown.
 */
#include "plugin_description.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "hostapi/pipl.h"
#include "hostapi/resource_bytes.h"

namespace plughost {
namespace {

// A cursor over a fixed span of bytes. Every read checks what remains before it moves, so
// malformed input throws instead of reading past the end. `what_` names the span in the error
// text.
class Reader {
public:
    Reader(const uint8_t* bytes, std::size_t size, const char* what) : bytes_(bytes), size_(size), what_(what) {}

    std::size_t remaining() const { return size_ - at_; }
    const uint8_t* here() const { return bytes_ + at_; }

    // For example, with three bytes left, a u32() call throws "the PIPL ends too early" and leaves
    // the cursor where it was.
    void need(std::size_t count) const {
        if (remaining() < count) throw std::runtime_error(std::string(what_) + " ends too early");
    }
    uint8_t u8() {
        need(1);
        return bytes_[at_++];
    }
    uint16_t u16() {
        need(2);
        uint16_t value = hostapi::readU16(here());
        at_ += 2;
        return value;
    }
    uint32_t u32() {
        need(4);
        uint32_t value = hostapi::readU32(here());
        at_ += 4;
        return value;
    }
    // Looks for the zero only within the remaining bytes, then steps past it: the bytes "abc\0"
    // give "abc" and move the cursor by four.
    std::string cString() {
        const void* end = std::memchr(here(), 0, remaining());
        if (!end) throw std::runtime_error(std::string(what_) + " has an unterminated text");
        std::string text(reinterpret_cast<const char*>(here()), static_cast<const uint8_t*>(end) - here());
        at_ += text.size() + 1;
        return text;
    }
    std::string text(std::size_t count) {
        need(count);
        std::string value(reinterpret_cast<const char*>(here()), count);
        at_ += count;
        return value;
    }
    void skip(std::size_t count) {
        need(count);
        at_ += count;
    }

private:
    const uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
    const char* what_;
};

// Cuts the code's text at its first blank and lower-cases the rest, so a code whose text is "JNG "
// becomes "jng", the form readsExtension and writesExtension compare against.
std::string extensionText(FourCharCode code) {
    std::string text = hostapi::fourCharText(code);
    text.erase(std::find(text.begin(), text.end(), ' '), text.end());
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// `data` is taken by value, so it is a cursor of its own over this one property. Keys it does not
// know are ignored. A repeated single-value property overwrites the earlier one, while the list
// properties append.
void readProperty(FourCharCode key, Reader data, PluginDescription& plugin) {
    namespace pipl = hostapi::pipl;
    if (key == pipl::kKind) {
        plugin.kind = data.u32();
    } else if (key == pipl::kName) {
        // A length byte followed by that many bytes of name.
        plugin.name = data.text(data.u8());
    } else if (key == pipl::kVersion) {
        plugin.version = data.u32();
    } else if (key == pipl::kEntryPoint) {
        plugin.entryPoint = data.cString();
    } else if (key == pipl::kTerminology) {
        ScriptingClass scripting;
        // The leading word is read and discarded.
        data.u32();
        scripting.classId = data.u32();
        scripting.eventId = data.u32();
        scripting.terminologyId = static_cast<int16_t>(data.u16());
        scripting.scope = data.cString();
        plugin.scripting = scripting;
    } else if (key == pipl::kSupportedModes) {
        plugin.modeBits = data.u16();
    } else if (key == pipl::kEnableInfo) {
        // Takes every remaining byte of the property as text.
        plugin.enableInfo = data.text(data.remaining());
    } else if (key == pipl::kFileTypeCreator) {
        TypeCreator pair;
        pair.type = data.u32();
        pair.creator = data.u32();
        plugin.fileTypeCreator = pair;
    } else if (key == pipl::kFilteredTypes || key == pipl::kFilteredTypesOther || key == pipl::kReadTypes) {
        // The three keys fill one shared list, eight bytes per pair; a trailing piece shorter than
        // eight bytes is ignored.
        while (data.remaining() >= 8) {
            TypeCreator pair;
            pair.type = data.u32();
            pair.creator = data.u32();
            plugin.filteredTypes.push_back(pair);
        }
    } else if (key == pipl::kReadExtensions || key == pipl::kWriteExtensions) {
        auto& list = key == pipl::kReadExtensions ? plugin.readExtensions : plugin.writeExtensions;
        while (data.remaining() >= 4) list.push_back(extensionText(data.u32()));
    } else if (key == pipl::kFormatFlags) {
        plugin.formatFlags = data.u8();
    } else if (key == pipl::kMaximumSize) {
        // Height is stored before width.
        plugin.maximumHeight = static_cast<int16_t>(data.u16());
        plugin.maximumWidth = static_cast<int16_t>(data.u16());
    } else if (key == pipl::kMaximumChannels) {
        // One count per mode; a property shorter than plugInModeCount × 2 bytes throws.
        std::array<int16_t, plugInModeCount> counts{};
        for (auto& count : counts) count = static_cast<int16_t>(data.u16());
        plugin.maximumChannels = counts;
    }
}

}  // namespace

// The header is a skipped word followed by the property count. Each property has vendor, key, a
// skipped word, length and then data padded to four bytes, so a length of 5 skips 8 bytes. Each
// header needs 16 bytes, so a huge count on short input throws rather than looping on.
PluginDescription readPipl(const uint8_t* bytes, std::size_t size) {
    Reader list(bytes, size, "the PIPL");
    list.u32();
    uint32_t count = list.u32();
    PluginDescription plugin;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t vendor = list.u32();
        FourCharCode key = list.u32();
        list.u32();
        uint32_t length = list.u32();
        // Checks that the padded span is there before a Reader is built over it.
        list.need(hostapi::paddedToFour(length));
        if (vendor == hostapi::pipl::kVendor) readProperty(key, Reader(list.here(), length, "a PIPL property"), plugin);
        list.skip(hostapi::paddedToFour(length));
    }
    return plugin;
}

// Returns the first enumeration of that type, or nullptr when there is none. The pointer lives
// inside `enumerations` and stays valid only while that vector is unchanged.
const TerminologyEnumeration* Terminology::enumeration(FourCharCode type) const {
    for (const auto& candidate : enumerations) {
        if (candidate.type == type) return &candidate;
    }
    return nullptr;
}

// The layout is a skipped u16, the class code, name and description, a counted list of keys, then
// a counted list of enumerations, each with its own counted list of values. Bytes after the last
// enumeration are ignored.
Terminology readTerminology(const uint8_t* bytes, std::size_t size) {
    Reader data(bytes, size, "the terminology");
    Terminology terminology;
    data.u16();
    terminology.classCode = data.u32();
    terminology.name = data.cString();
    terminology.description = data.cString();
    uint16_t keys = data.u16();
    for (uint16_t i = 0; i < keys; ++i) {
        TerminologyKey key;
        key.code = data.u32();
        key.type = data.u32();
        key.name = data.cString();
        key.description = data.cString();
        terminology.keys.push_back(key);
    }
    uint16_t enumerations = data.u16();
    for (uint16_t i = 0; i < enumerations; ++i) {
        TerminologyEnumeration enumeration;
        enumeration.type = data.u32();
        uint16_t values = data.u16();
        for (uint16_t j = 0; j < values; ++j) {
            TerminologyValue value;
            value.code = data.u32();
            value.name = data.cString();
            value.description = data.cString();
            enumeration.values.push_back(value);
        }
        terminology.enumerations.push_back(enumeration);
    }
    return terminology;
}

std::string modeName(int mode) {
    static const char* const kNames[plugInModeCount] = {
        "bitmap", "greyscale", "indexed colour", "RGB", "CMYK", "HSL", "HSB", "multichannel", "duotone", "Lab",
        "16-bit greyscale", "48-bit RGB"};
    // An index outside the table is shown by number, so 15 gives "mode 15".
    return mode >= 0 && mode < plugInModeCount ? kNames[mode] : "mode " + std::to_string(mode);
}

}  // namespace plughost
