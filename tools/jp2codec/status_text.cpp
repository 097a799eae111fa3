/*
 * Turns a status from the codec, or the extra status kReadFailed, into a short phrase for error
 * messages.
 */
#include "jp2codec/status_text.h"

#include "jp2_codec.h"
#include "jp2codec/file_source.h"

namespace jp2codec {

// No state is kept; each call returns a new string built from a literal. Every phrase starts in
// lower case and has no closing full stop, so it reads as a fragment inside a longer message.
std::string statusMeaning(int32_t status) {
    switch (status) {
        // Success has its own phrase, so a caller can pass any status through without checking it
        // first.
        case JP2_OK: return "success";
        case JP2_ERROR_OUT_OF_MEMORY: return "out of memory";
        case JP2_ERROR_BUFFER_FULL: return "a work buffer is too small";
        case JP2_ERROR_BAD_HANDLE: return "bad or stale handle";
        case JP2_ERROR_NULL_POINTER: return "null output pointer";
        case JP2_ERROR_COMPONENT_COUNT: return "component count not supported";
        case JP2_ERROR_COMPONENT_INDEX: return "component index out of range";
        case JP2_ERROR_PROPERTY_VALUE: return "property value not allowed";
        case JP2_ERROR_UNKNOWN_PROPERTY: return "undefined property";
        case JP2_ERROR_NO_WIDTH: return "a component has no width";
        case JP2_ERROR_NO_HEIGHT: return "a component has no height";
        // One status covers two different conditions, so the phrase names both.
        case JP2_ERROR_COMPONENT_PRECISION: return "a component has no precision, or colour components differ in it";
        case JP2_ERROR_COLOUR_SPACE: return "colour space not handled";
        case JP2_ERROR_REVERSIBLE_DIFFERS: return "colour components differ in the wavelet filter";
        case JP2_ERROR_NOT_PER_COMPONENT: return "the property is not set per component";
        case JP2_ERROR_NOT_PER_TILE: return "the property is not set per tile";
        // This pairs with JP2_ERROR_NOT_ON_THIS_SIDE further down. That one is for a property
        // asked of a decoder, this one for a property asked of an encoder.
        case JP2_ERROR_DECODER_PROPERTY: return "property not available when encoding";
        case JP2_ERROR_PRECISION_TOO_HIGH: return "precision above 28 bits";
        case JP2_ERROR_NO_INPUT_CALLBACK: return "no input callback";
        case JP2_ERROR_GRID_SIZE: return "image size not set or not derivable";
        case JP2_ERROR_TARGET_TOO_SMALL: return "target size below the bytes of the headers";
        case JP2_ERROR_SAMPLING_NOT_POWER_OF_TWO: return "sampling factor not a power of two with RPCL or PCRL";
        case JP2_ERROR_QUANT_STYLE: return "quantization style does not match the wavelet filter";
        // This status also stands for two conditions, as do the region-of-interest and empty-image
        // statuses below.
        case JP2_ERROR_PRECINCT_EXPONENT: return "precinct size above 32768, or 1 above the lowest resolution";
        case JP2_ERROR_ROI_SHIFT: return "region-of-interest shift above 16, or region blocks too deep to decode";
        case JP2_ERROR_TILE_OFFSETS: return "tile grid inconsistent with the image offsets";
        case JP2_ERROR_COMPONENT_SAMPLING_DIFFERS: return "colour components differ in sampling";
        case JP2_ERROR_TILE_INDEX: return "tile index out of range";
        case JP2_ERROR_RESOLUTION_LEVEL: return "resolution level out of range";
        case JP2_ERROR_MALFORMED: return "malformed codestream";
        case JP2_ERROR_READ_ONLY_PROPERTY: return "property is read-only";
        case JP2_ERROR_NOT_ON_THIS_SIDE: return "property not available when decoding";
        // The codec reports a missing write callback and a missing output callback under the same
        // status.
        case JP2_ERROR_NO_WRITE_CALLBACK: return "no write or output callback";
        case JP2_ERROR_NO_READ_CALLBACK: return "no read callback";
        case JP2_ERROR_UNSUPPORTED: return "feature not supported";
        case JP2_ERROR_EMPTY_IMAGE: return "scaling would leave nothing, or zoom above 32";
        case JP2_ERROR_INCONSISTENT_REDUCTION: return "reduced size inconsistent across tiles";
        // kReadFailed sits in the same switch as the codec statuses, so its value must differ from
        // every one of them; duplicate case labels do not compile.
        case kReadFailed: return "the file ended early or could not be read";
        // Any value not listed above lands here, so every int32_t gets a phrase.
        default: return "unknown status";
    }
}

}  // namespace jp2codec
