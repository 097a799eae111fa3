/*
 * Turns an EncoderSetup into encoder properties, each set for every tile and component through
 * SetForAll.
 */
#include "encoder_setup.h"

namespace {

// These tile and component arguments make one property call apply to the whole image.
constexpr int32_t kAllTiles = -1;
constexpr int32_t kAllComponents = 65535;

}  // namespace

JP2_Error SetForAll(JP2_Compress_Handle encoder, int32_t property, JP2_Property_Value value) {
    return JP2_Compress_SetProp(encoder, property, value, kAllTiles, kAllComponents);
}

JP2_Error ConfigureEncoder(JP2_Compress_Handle encoder, const EncoderSetup& setup) {
    // The table fixes the order in which the properties are set. Callback pointers and their
    // contexts are stored as property values.
    const struct {
        int32_t property;
        JP2_Property_Value value;
    } settings[] = {
        {JP2_Prop_IsJP2File, setup.jp2File ? 1 : 0},
        {JP2_Prop_InputCallback, reinterpret_cast<JP2_Property_Value>(setup.input)},
        {JP2_Prop_InputContext, reinterpret_cast<JP2_Property_Value>(setup.inputContext)},
        {JP2_Prop_OutputCallback, reinterpret_cast<JP2_Property_Value>(setup.output)},
        {JP2_Prop_OutputContext, reinterpret_cast<JP2_Property_Value>(setup.outputContext)},
        {JP2_Prop_Width, setup.width},
        {JP2_Prop_Height, setup.height},
        {JP2_Prop_BitDepth, setup.bitDepth},
        {JP2_Prop_ColourSpace, setup.colourSpace},
        {JP2_Prop_Reversible, setup.lossy ? 0 : 1},
        {JP2_Prop_Levels, static_cast<JP2_Property_Value>(setup.levels)},
    };
    // The first failing property ends the loop and its status is returned, so later properties
    // stay unset.
    for (const auto& setting : settings) {
        JP2_Error status = SetForAll(encoder, setting.property, setting.value);
        if (status != JP2_OK) return status;
    }
    return JP2_OK;
}
