// What a plug-in's PIPL and terminology say about it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostapi/four_char_code.h"
#include "hostapi/image_modes.h"

namespace plughost {

struct TypeCreator {
    FourCharCode type = 0, creator = 0;
};

struct ScriptingClass {
    FourCharCode classId = 0, eventId = 0;
    int16_t terminologyId = 0;
    std::string scope;
};

struct PluginDescription {
    FourCharCode kind = 0;
    std::string name;
    uint32_t version = 0;
    std::string entryPoint;
    std::optional<ScriptingClass> scripting;
    uint16_t modeBits = 0;
    std::string enableInfo;
    std::optional<TypeCreator> fileTypeCreator;
    std::vector<TypeCreator> filteredTypes;
    std::vector<std::string> readExtensions;   // lower case, without blanks
    std::vector<std::string> writeExtensions;
    uint8_t formatFlags = 0;
    // Limits; absent when the PIPL names none.
    std::optional<int32_t> maximumHeight, maximumWidth;
    std::optional<std::array<int16_t, plugInModeCount>> maximumChannels;

    bool supportsMode(int mode) const { return mode >= 0 && mode < 16 && (modeBits >> mode) & 1; }
};

// Reads a PIPL; throws std::runtime_error when it is malformed.
PluginDescription readPipl(const uint8_t* bytes, std::size_t size);

struct TerminologyKey {
    FourCharCode code = 0, type = 0;
    std::string name, description;
};

struct TerminologyValue {
    FourCharCode code = 0;
    std::string name, description;
};

struct TerminologyEnumeration {
    FourCharCode type = 0;
    std::vector<TerminologyValue> values;
};

struct Terminology {
    FourCharCode classCode = 0;
    std::string name, description;
    std::vector<TerminologyKey> keys;
    std::vector<TerminologyEnumeration> enumerations;

    const TerminologyEnumeration* enumeration(FourCharCode type) const;
};

// Reads a terminology resource; throws std::runtime_error when it is malformed.
Terminology readTerminology(const uint8_t* bytes, std::size_t size);

std::string modeName(int mode);

}  // namespace plughost
