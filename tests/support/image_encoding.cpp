/*
 * Encodes sample planes through the JP2_Compress calls: Start opens a handle, optionally with
 * CountingMemory as allocator, properties are set one by one, then Image encodes and End closes.
 * During Image the library pulls rows through readLine from an Input over the planes and pushes
 * output through writeBytes into the result's bytes. The first failing step stops every later step
 * except End, and its name goes into failedCall.
 */
#include "image_encoding.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "jp2_codec.h"

namespace testsupport {
namespace {

// Context for readLine; lines counts every call, refused ones included, and becomes linesRead.
struct Input {
    const std::vector<Plane>* planes;
    bool mostSignificantFirst;
    uint64_t lines;
};

int32_t readLine(void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* input = static_cast<Input*>(context);
    ++input->lines;
    const Plane& plane = input->planes->at(component);
    // Out-of-range rows or spans return -9999; testing x against width first keeps width - x from
    // wrapping.
    if (y >= plane.height || x > plane.width || count > plane.width - x) return -9999;
    // Each sample takes 1, 2 or 4 bytes by precision; 12 bits use two, so 0x0ABC goes out as 0A BC
    // most significant first and BC 0A otherwise.
    const uint32_t size = plane.precision <= 8 ? 1 : (plane.precision <= 16 ? 2 : 4);
    auto* out = static_cast<uint8_t*>(samples);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t value = static_cast<uint32_t>(plane.samples[size_t{y} * plane.width + x + i]);
        uint8_t* sample = out + size_t{i} * size;
        for (uint32_t b = 0; b < size; ++b) {
            const uint32_t shift = input->mostSignificantFirst ? 8 * (size - 1 - b) : 8 * b;
            sample[b] = static_cast<uint8_t>(value >> shift);
        }
    }
    return 0;
}

int32_t writeBytes(const void* bytes, uint32_t offset, uint32_t count, void* context) {
    auto* output = static_cast<std::vector<uint8_t>*>(context);
    // The needed size is computed in 64 bits so offset + count cannot wrap; writes may come in any
    // order, and resize zero-fills any gap.
    if (output->size() < uint64_t{offset} + count) output->resize(uint64_t{offset} + count);
    std::memcpy(output->data() + offset, bytes, count);
    return 0;
}

bool machineIsBigEndian() {
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    // A big-endian machine stores the low byte of 1 second, so its first byte is 0.
    return first == 0;
}

}  // namespace

// Starts from the defaults, so every field that change leaves alone keeps its default value.
EncodeSettings settingsWith(const std::function<void(EncodeSettings&)>& change) {
    EncodeSettings settings;
    change(settings);
    return settings;
}

EncodeResult encodePlanes(const std::vector<Plane>& planes, const EncodeSettings& settings, CountingMemory* memory) {
    EncodeResult result;
    JP2_Compress_Handle handle = nullptr;
    JP2_Callback_Malloc allocate = memory ? CountingMemory::allocate : nullptr;
    JP2_Callback_Free release = memory ? CountingMemory::release : nullptr;
    result.status = JP2_Compress_Start(&handle, allocate, memory, release, memory, static_cast<int32_t>(planes.size()));
    if (result.status != JP2_OK) {
        result.failedCall = "Start";
        return result;
    }
    const bool mostSignificantFirst =
        settings.byteOrder >= 0 ? settings.byteOrder == JP2_ByteOrder_MostSignificantFirst : machineIsBigEndian();
    Input input{&planes, mostSignificantFirst, 0};
    auto set = [&](const char* what, int32_t property, intptr_t value, int32_t tile = -1, int32_t component = -1) {
        // Once a call has failed, later ones do nothing, so failedCall names the first failure.
        if (result.status != JP2_OK) return;
        result.status = JP2_Compress_SetProp(handle, property, value, tile, component);
        if (result.status != JP2_OK) result.failedCall = what;
    };
    for (size_t c = 0; c < planes.size(); ++c) {
        const int32_t index = static_cast<int32_t>(c);
        set("width", JP2_Prop_Width, planes[c].width, -1, index);
        set("height", JP2_Prop_Height, planes[c].height, -1, index);
        set("depth", JP2_Prop_BitDepth, planes[c].precision, -1, index);
        set("signed", JP2_Prop_Signed, planes[c].isSigned ? 1 : 0, -1, index);
    }
    // Settings left at zero here, or negative further down, are never sent.
    if (settings.imageOffsetX) set("offset x", JP2_Prop_ImageOffsetX, settings.imageOffsetX);
    if (settings.imageOffsetY) set("offset y", JP2_Prop_ImageOffsetY, settings.imageOffsetY);
    if (settings.tileWidth) set("tile width", JP2_Prop_TileWidth, settings.tileWidth);
    if (settings.tileHeight) set("tile height", JP2_Prop_TileHeight, settings.tileHeight);
    if (settings.tileOffsetX) set("tile offset x", JP2_Prop_TileOffsetX, settings.tileOffsetX);
    if (settings.tileOffsetY) set("tile offset y", JP2_Prop_TileOffsetY, settings.tileOffsetY);
    const int colourSpace =
        settings.colourSpace >= 0 ? settings.colourSpace
                                  : (planes.size() >= 3 ? JP2_ColourSpace_Colour : JP2_ColourSpace_Grey);
    set("colour space", JP2_Prop_ColourSpace, colourSpace);
    set("byte order", JP2_Prop_ByteOrder,
        mostSignificantFirst ? JP2_ByteOrder_MostSignificantFirst : JP2_ByteOrder_LeastSignificantFirst);
    if (!settings.reversible) set("reversible", JP2_Prop_Reversible, 0);
    if (settings.levels >= 0) set("levels", JP2_Prop_Levels, settings.levels);
    if (settings.progression >= 0) set("progression", JP2_Prop_Progression, settings.progression);
    if (settings.markers >= 0) set("markers", JP2_Prop_TileMarkers, settings.markers);
    // Width times height may not pass 4096 at any moment: the shrinking side goes first.
    if (settings.blockHeight && settings.blockHeight < 64) set("block height", JP2_Prop_BlockHeight, settings.blockHeight);
    // From 64 by 64 to 128 wide and 32 high, height 32 went first (2048), so width 128 gives 4096;
    // width first would pass through 8192.
    if (settings.blockWidth) set("block width", JP2_Prop_BlockWidth, settings.blockWidth);
    // Heights of 64 and up are sent after the width.
    if (settings.blockHeight >= 64) set("block height", JP2_Prop_BlockHeight, settings.blockHeight);
    if (settings.blockStyle >= 0) set("block style", JP2_Prop_BlockStyle, settings.blockStyle);
    if (settings.guardBits >= 0) set("guard bits", JP2_Prop_GuardBits, settings.guardBits);
    if (settings.quantStyle >= 0) set("quantisation style", JP2_Prop_QuantStyle, settings.quantStyle);
    if (settings.jp2) set("jp2", JP2_Prop_IsJP2File, 1);
    if (settings.targetSize) set("target", JP2_Prop_TargetSize, static_cast<intptr_t>(settings.targetSize));
    const int32_t roiProperties[4] = {JP2_Prop_RoiLeft, JP2_Prop_RoiTop, JP2_Prop_RoiWidth, JP2_Prop_RoiHeight};
    for (int i = 0; i < 4; ++i)
        if (settings.roi[i]) set("region", roiProperties[i], settings.roi[i]);
    // The contexts are set even when a callback is not; both point at objects in this call, valid
    // only until it returns, after End.
    if (settings.setInputCallback) set("input", JP2_Prop_InputCallback, reinterpret_cast<intptr_t>(readLine));
    set("input context", JP2_Prop_InputContext, reinterpret_cast<intptr_t>(&input));
    if (settings.setOutputCallback) set("output", JP2_Prop_OutputCallback, reinterpret_cast<intptr_t>(writeBytes));
    set("output context", JP2_Prop_OutputContext, reinterpret_cast<intptr_t>(&result.bytes));
    // The last pair sets every resolution, the ones before it their own.
    for (size_t i = settings.precincts.size(); i-- > 0 && result.status == JP2_OK;) {
        const int32_t resolution = i + 1 == settings.precincts.size() ? -1 : static_cast<int32_t>(i);
        result.status = JP2_Compress_SetPrecinct(handle, settings.precincts[i].first, settings.precincts[i].second, -1,
                                                 -1, resolution);
        if (result.status != JP2_OK) result.failedCall = "precinct";
    }
    if (result.status == JP2_OK) {
        result.status = JP2_Compress_Image(handle);
        if (result.status != JP2_OK) result.failedCall = "Image";
    }
    // End runs whenever Start succeeded, even after a failure; its own error is kept only if
    // nothing failed before.
    const int32_t ended = JP2_Compress_End(handle);
    if (result.status == JP2_OK && ended != JP2_OK) {
        result.status = ended;
        result.failedCall = "End";
    }
    result.linesRead = input.lines;
    return result;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failed open and a failed write both throw.
    if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace testsupport
