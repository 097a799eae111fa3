/*
 * Turns the JPEG 2000 command-line options into J2kSaveChoices, and converts descriptor items to
 * and from KEY=VALUE text. Flags and valued options append items in the order given, after their
 * numbers are range-checked; --descriptor text is split into items whose non-numeric, non-boolean
 * values stay enumerated until typeEnumerations matches their keys against a terminology. --play
 * and --preview set the play mode and preview path rather than items. descriptorText writes items
 * in the form parseDescriptorText reads.
 */
#include "j2k_options.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace plughost {
namespace {

using hostapi::fourCharCode;

constexpr FourCharCode kMode = fourCharCode("jkmO");
constexpr FourCharCode kModeType = fourCharCode("jtmO");
constexpr FourCharCode kLossless = fourCharCode("jelL");
constexpr FourCharCode kRate = fourCharCode("jkrT");
constexpr FourCharCode kSize = fourCharCode("jkmX");
constexpr FourCharCode kQuality = fourCharCode("jkqU");
constexpr FourCharCode kFileFormat = fourCharCode("jkfF");
constexpr FourCharCode kFileFormatType = fourCharCode("jtfF");
constexpr FourCharCode kCodestreamOnly = fourCharCode("jecS");
// Control id that previewOnAction clicks.
constexpr int kPreviewButton = 1041;

// Ten digits at most keep stoull and stoll in range; an empty string or a sign does not count as a
// number here.
bool allDigits(const std::string& text) {
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// E.g. for --j2k-rate both "0" and "1000" are refused against 1 to 999; high never exceeds
// INT32_MAX, so the cast keeps the value.
int32_t number(const std::string& option, const std::string& value, uint64_t low, uint64_t high) {
    uint64_t parsed = allDigits(value) ? std::stoull(value) : 0;
    if (!allDigits(value) || parsed < low || parsed > high) {
        throw std::invalid_argument(option + " takes a number from " + std::to_string(low) + " to " +
                                    std::to_string(high));
    }
    return static_cast<int32_t>(parsed);
}

// Keys and enumeration values must be exactly four characters; item is the whole KEY=VALUE part,
// quoted in the error.
FourCharCode code(const std::string& text, const std::string& item) {
    if (text.size() != 4) throw std::invalid_argument("not a four-character code in --descriptor: " + item);
    return HOST_FOUR_CHAR_CODE(text[0], text[1], text[2], text[3]);
}

}  // namespace

// Answers false for any other option so that the caller can try its other parsers.
bool takeJ2kFlag(const std::string& option, J2kSaveChoices& choices) {
    if (option == "--j2k-lossless") {
        choices.items.push_back(DescriptorItem{kMode, kModeType, static_cast<int32_t>(kLossless)});
    } else if (option == "--j2k-codestream") {
        choices.items.push_back(codestreamOnlyItem());
    } else {
        return false;
    }
    return true;
}

// Repeating an option appends another item rather than replacing the first; each value is checked
// before it is added.
bool parseJ2kOption(const std::string& option, const std::string& value, J2kSaveChoices& choices) {
    if (option == "--j2k-rate") {
        choices.items.push_back(DescriptorItem{kRate, typeInteger, number(option, value, 1, 999)});
    } else if (option == "--j2k-quality") {
        choices.items.push_back(DescriptorItem{kQuality, typeInteger, number(option, value, 1, 100)});
    } else if (option == "--j2k-size") {
        choices.items.push_back(DescriptorItem{kSize, typeInteger, number(option, value, 1000, INT32_MAX)});
    } else if (option == "--descriptor") {
        std::vector<DescriptorItem> items = parseDescriptorText(value);
        choices.items.insert(choices.items.end(), items.begin(), items.end());
    } else if (option == "--play") {
        if (value == "display") {
            choices.playMode = plugInDialogDisplay;
        } else if (value == "dont-display") {
            choices.playMode = plugInDialogDontDisplay;
        } else if (value == "silent") {
            choices.playMode = plugInDialogSilent;
        } else {
            throw std::invalid_argument("--play takes display, dont-display or silent");
        }
    } else if (option == "--preview") {
        if (value.empty()) throw std::invalid_argument("--preview takes a PNG file name");
        choices.previewPath = value;
    } else {
        return false;
    }
    return true;
}

// Integers are written in decimal, booleans as true or false, and other types as four characters,
// so parseDescriptorText reads each back with the same value; e.g. the integer -5 under key abcd
// gives "abcd=-5".
std::string descriptorText(const std::vector<DescriptorItem>& items) {
    std::string text;
    for (const DescriptorItem& item : items) {
        if (!text.empty()) text += ",";
        text += hostapi::fourCharText(item.key) + "=";
        if (item.type == typeInteger) {
            text += std::to_string(item.integer);
        } else if (item.type == typeBoolean) {
            text += item.integer ? "true" : "false";
        } else {
            text += hostapi::fourCharText(static_cast<FourCharCode>(item.integer));
        }
    }
    return text;
}

std::vector<DescriptorItem> parseDescriptorText(const std::string& text) {
    std::vector<DescriptorItem> items;
    std::istringstream parts(text);
    // Parts are split on commas; a trailing comma adds nothing, but an empty part has no '=' and
    // is refused.
    for (std::string part; std::getline(parts, part, ',');) {
        std::size_t equals = part.find('=');
        if (equals == std::string::npos) throw std::invalid_argument("--descriptor takes KEY=VALUE,...: " + part);
        std::string key = part.substr(0, equals), value = part.substr(equals + 1);
        DescriptorItem item{code(key, part), typeEnumerated, 0};
        bool negative = !value.empty() && value[0] == '-';
        // A leading '-' counts only before digits: "-12" becomes an integer, while "-" alone falls
        // through to code and is refused.
        if (allDigits(negative ? value.substr(1) : value)) {
            long long parsed = std::stoll(value);
            // E.g. 3000000000 has ten digits, passes allDigits, and is refused here.
            if (parsed < INT32_MIN || parsed > INT32_MAX) throw std::invalid_argument("number out of range: " + part);
            item.type = typeInteger;
            item.integer = static_cast<int32_t>(parsed);
        } else if (value == "true" || value == "false") {
            item.type = typeBoolean;
            item.integer = value == "true";
        } else {
            // Any other value must be four characters, kept as typeEnumerated until
            // typeEnumerations gives it its key's type.
            item.integer = static_cast<int32_t>(code(value, part));
        }
        items.push_back(item);
    }
    // An empty text yields no parts and is refused like a malformed one.
    if (items.empty()) throw std::invalid_argument("--descriptor takes KEY=VALUE,...");
    return items;
}

// Only items still typed as enumerated change; when several terminology keys share the code the
// last one's type wins, and items with no matching key stay typeEnumerated.
void typeEnumerations(std::vector<DescriptorItem>& items, const Terminology& terminology) {
    for (DescriptorItem& item : items) {
        if (item.type != typeEnumerated) continue;
        for (const TerminologyKey& key : terminology.keys) {
            if (key.code == item.key) item.type = key.type;
        }
    }
}

// Matches only these lower-case spellings, given without a leading dot.
bool isCodestreamExtension(const std::string& extension) {
    return extension == "j2k" || extension == "j2c" || extension == "jpc";
}

DescriptorItem codestreamOnlyItem() {
    return DescriptorItem{kFileFormat, kFileFormatType, static_cast<int32_t>(kCodestreamOnly)};
}

platform::script::Action previewOnAction() {
    platform::script::Action action;
    action.kind = platform::script::Action::Kind::Click;
    action.control = kPreviewButton;
    return action;
}

}  // namespace plughost
