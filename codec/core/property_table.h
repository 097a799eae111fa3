// The property numbers of both directions in one table: which indices a
// property uses, whether each side reads or sets it, and the values it takes.
// The decoder's and the encoder's SetProp and GetProp are driven by it.
#pragma once

#include <cstdint>

#include "jp2_codec.h"

namespace corvane {

// What one side does with a property.
enum PropertyAccess : uint8_t {
    kAccessUndefined = 0,  // no such property on this side: -9
    kAccessReadOnly,       // set: -22
    kAccessGetOnly,        // answers get; set as if undefined (-9)
    kAccessWriteOnly,      // get: -9
    kAccessReadWrite,
    kAccessOtherSide,      // belongs to the other direction: -26 decoding, -25 encoding
    kAccessRefused,        // encoder set: -35
};

// Which indices a property is addressed by. Only per-tile-and-component
// properties take a tile index when the encoder sets them; the others are set
// for every tile at once.
enum PropertyIndex : uint8_t {
    kIndexNone = 0,
    kIndexComponent,           // per component
    kIndexTile,                // per tile
    kIndexTileComponent,       // per tile and component
    kIndexComponentAllTiles,   // per tile and component, set per component
};

// Values SetProp accepts, beyond the range check.
enum PropertyValueKind : uint8_t {
    kValueAny = 0,          // callbacks and contexts
    kValueRange,
    kValueColourSpace,      // JP2_ColourSpace_Grey or JP2_ColourSpace_Colour
    kValuePowerOfTwo,       // within the range
    kValueEven,             // within the range
};

struct PropertyRule {
    int32_t id;
    PropertyAccess decoder;
    PropertyAccess encoder;
    PropertyIndex index;
    PropertyValueKind kind;
    int64_t minimum;        // below it: -8
    int64_t maximum;
    int32_t aboveMaximum;   // the status for a value above the maximum
};

// The rule of a property, or null for a number neither side knows.
const PropertyRule* propertyRule(int32_t property);

// Access of a side to a property; kAccessUndefined for unknown numbers.
PropertyAccess decoderAccess(int32_t property);
PropertyAccess encoderAccess(int32_t property);
PropertyIndex propertyIndex(int32_t property);

inline bool indexUsesComponent(PropertyIndex index) {
    return index == kIndexComponent || index == kIndexTileComponent || index == kIndexComponentAllTiles;
}
inline bool indexUsesTile(PropertyIndex index) {
    return index == kIndexTile || index == kIndexTileComponent || index == kIndexComponentAllTiles;
}

// JP2_OK when SetProp may store the value, else the status the table gives.
int32_t propertyValueStatus(const PropertyRule* rule, intptr_t value);

}  // namespace corvane
