// The encoder through its public interface with parameters taken from the
// input: sizes, offsets, tiles, levels, code-blocks, precincts, styles, size
// targets and callbacks that fail at a chosen call, over small images whose
// samples come from the input too. Every call ends with a status; all memory
// comes back; every stream written decodes in our decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_codec_callbacks.h"
#include "jp2_codec.h"

namespace {

// Parameters are drawn from the input in order. Past its end next() returns 0, so short inputs
// pick the smallest choices, and below(0) gives 0 without dividing.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t position;

    uint32_t next() { return position < size ? data[position++] : 0; }
    uint32_t below(uint32_t limit) { return limit ? next() % limit : 0; }
};

// A status unlikely to come from the codec itself, so an injected failure stands out.
constexpr int32_t kInjectedFailure = -4242;

// Counts allocations and refuses the chosen one.
struct FailingMemory {
    fuzzing::BoundedMemory bounded;
    uint32_t calls;
    uint32_t failAt;  // 1-based; 0 never
};

// Only the failAt-th allocation is refused; calls before and after it go through.
void* allocate(uint32_t size, void* context) {
    auto* memory = static_cast<FailingMemory*>(context);
    if (++memory->calls == memory->failAt) return nullptr;
    return fuzzing::allocateBounded(size, &memory->bounded);
}

int32_t release(void* pointer, void* context) {
    return fuzzing::releaseBounded(pointer, &static_cast<FailingMemory*>(context)->bounded);
}

// Holds up to four components; the input callback fails at its failAt-th call.
struct Image {
    uint32_t components;
    uint32_t width[4], height[4], depth[4];
    bool bigEndian;
    const uint8_t* samples;
    size_t sampleBytes;
    uint32_t calls;
    uint32_t failAt;
};

int32_t supplySamples(void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* image = static_cast<Image*>(context);
    // Any request outside the component's declared size aborts the run.
    if (component >= image->components || y >= image->height[component] ||
        uint64_t{x} + count > image->width[component]) {
        std::abort();
    }
    if (++image->calls == image->failAt) return kInjectedFailure;
    uint32_t depth = image->depth[component];
    uint32_t width = depth <= 8 ? 1 : (depth <= 16 ? 2 : 4);
    auto* out = static_cast<uint8_t*>(samples);
    // Keeps the low depth bits, so depth 12 gives 0xFFF. Depths of 32 or more take the full word,
    // avoiding a 32-bit shift.
    uint32_t mask = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
    for (uint32_t i = 0; i < count; ++i) {
        // Four input bytes per sample, offset by component, wrap modulo the sample bytes. At y=1
        // in a row of width 10, x=2, i=0, component 1, place is 12*4+1 = 49, using bytes 49 to 52.
        uint64_t place = (uint64_t{y} * image->width[component] + x + i) * 4 + component;
        uint32_t value = 0;
        for (uint32_t b = 0; b < 4; ++b)
            value = value << 8 | (image->sampleBytes ? image->samples[(place + b) % image->sampleBytes] : 0);
        value &= mask;
        for (uint32_t b = 0; b < width; ++b) {
            // The byte order follows JP2_Prop_ByteOrder as set from bigEndian.
            uint32_t shift = image->bigEndian ? 8 * (width - 1 - b) : 8 * b;
            out[i * width + b] = static_cast<uint8_t>(value >> shift);
        }
    }
    return 0;
}

struct Output {
    std::vector<uint8_t> bytes;
    uint32_t calls;
    uint32_t failAt;
};

int32_t storeOutput(const void* bytes, uint32_t offset, uint32_t count, void* context) {
    auto* output = static_cast<Output*>(context);
    if (++output->calls == output->failAt) return kInjectedFailure;
    // Writes may land at any offset, including past the end. The vector grows to fit, and any gap
    // is zero-filled.
    if (uint64_t{offset} + count > output->bytes.size()) output->bytes.resize(uint64_t{offset} + count);
    // Skipped for zero bytes, when data() may be null.
    if (count) std::memcpy(output->bytes.data() + offset, bytes, count);
    return 0;
}

// Decoded samples are discarded; only the decode status matters.
int32_t consumeDecoded(const void*, uint16_t, uint32_t, uint32_t, uint32_t, void*) {
    return 0;
}

// What we wrote must decode in our own decoder, which refuses only component
// sampling (components of different sizes).
void decodeBack(const std::vector<uint8_t>& stream, bool sampled) {
    fuzzing::Input input{stream.data(), stream.size()};
    fuzzing::BoundedMemory memory{size_t{256} << 20, 0};
    JP2_Decompress_Handle decoder = nullptr;
    int32_t status = JP2_Decompress_Start(&decoder, fuzzing::allocateBounded, &memory, fuzzing::releaseBounded,
                                          &memory, fuzzing::readInput, &input);
    // Components of different sizes may be refused with JP2_ERROR_UNSUPPORTED, provided the
    // decoder still ends cleanly. Any other start failure aborts.
    if (status == JP2_ERROR_UNSUPPORTED && sampled) {
        if (decoder && JP2_Decompress_End(decoder) != JP2_OK) std::abort();
        if (memory.inUse != 0) std::abort();
        return;
    }
    if (status != JP2_OK) std::abort();
    JP2_Decompress_SetProp(decoder, JP2_Prop_WriteCallback, reinterpret_cast<intptr_t>(consumeDecoded));
    if (JP2_Decompress_Image(decoder) != JP2_OK) std::abort();
    if (JP2_Decompress_End(decoder) != JP2_OK || memory.inUse != 0) std::abort();
}

uint32_t powerOfTwo(Bytes* bytes, uint32_t lowExponent, uint32_t highExponent) {
    // The exponent is low + 0..(high - low), so (2, 6) gives 4, 8, 16, 32 or 64.
    return 1u << (lowExponent + bytes->below(highExponent - lowExponent + 1));
}

void setParameters(JP2_Compress_Handle encoder, Bytes* bytes, Image* image, Output* output) {
    // Mostly components alike, as a colour transform wants them.
    bool alike = bytes->below(4) != 0;
    for (uint32_t c = 0; c < image->components; ++c) {
        image->width[c] = alike && c ? image->width[0] : 1 + bytes->below(48);
        image->height[c] = alike && c ? image->height[0] : 1 + bytes->below(48);
        // Depths run 1..16 three times in four, otherwise 1..28.
        image->depth[c] = alike && c ? image->depth[0] : 1 + bytes->below(bytes->below(4) ? 16 : 28);
        JP2_Compress_SetProp(encoder, JP2_Prop_Width, image->width[c], -1, static_cast<int32_t>(c));
        JP2_Compress_SetProp(encoder, JP2_Prop_Height, image->height[c], -1, static_cast<int32_t>(c));
        JP2_Compress_SetProp(encoder, JP2_Prop_BitDepth, image->depth[c], -1, static_cast<int32_t>(c));
        // Signed one time in four.
        JP2_Compress_SetProp(encoder, JP2_Prop_Signed, bytes->below(4) == 0, -1, static_cast<int32_t>(c));
    }
    image->bigEndian = bytes->below(2) != 0;
    JP2_Compress_SetProp(encoder, JP2_Prop_ByteOrder,
                         image->bigEndian ? JP2_ByteOrder_MostSignificantFirst : JP2_ByteOrder_LeastSignificantFirst,
                         -1, -1);
    uint32_t offsetX = 0, offsetY = 0;
    // One time in three the image offset is set, each axis 0..19.
    if (bytes->below(3) == 0) {
        offsetX = bytes->below(20);
        offsetY = bytes->below(20);
        JP2_Compress_SetProp(encoder, JP2_Prop_ImageOffsetX, offsetX, -1, -1);
        JP2_Compress_SetProp(encoder, JP2_Prop_ImageOffsetY, offsetY, -1, -1);
    }
    if (bytes->below(2) == 0) {
        // Mostly a tile grid that starts at or before the image and whose
        // first tile reaches into it; now and then any.
        bool consistent = bytes->below(8) != 0;
        // With a consistent grid the tile offset is at most the image offset, and the tile size at
        // least reaches it. Image offset 10 with tile offset 4 gives reachX 7 and a tile width of
        // 7..46. Otherwise the offset is 0..19 and the width 1..40.
        uint32_t tileOffsetX = consistent ? bytes->below(offsetX + 1) : bytes->below(20);
        uint32_t tileOffsetY = consistent ? bytes->below(offsetY + 1) : bytes->below(20);
        uint32_t reachX = consistent ? offsetX - tileOffsetX + 1 : 1;
        uint32_t reachY = consistent ? offsetY - tileOffsetY + 1 : 1;
        JP2_Compress_SetProp(encoder, JP2_Prop_TileWidth, reachX + bytes->below(40), -1, -1);
        JP2_Compress_SetProp(encoder, JP2_Prop_TileHeight, reachY + bytes->below(40), -1, -1);
        JP2_Compress_SetProp(encoder, JP2_Prop_TileOffsetX, tileOffsetX, -1, -1);
        JP2_Compress_SetProp(encoder, JP2_Prop_TileOffsetY, tileOffsetY, -1, -1);
    }
    JP2_Compress_SetProp(encoder, JP2_Prop_IsJP2File, bytes->below(2), -1, -1);
    // Colour wants three components; now and then it is tried with fewer.
    bool colour = image->components >= 3 ? bytes->below(4) != 0 : bytes->below(8) == 0;
    JP2_Compress_SetProp(encoder, JP2_Prop_ColourSpace, colour ? JP2_ColourSpace_Colour : JP2_ColourSpace_Grey, -1,
                         -1);
    bool reversible = bytes->below(2) != 0;
    JP2_Compress_SetProp(encoder, JP2_Prop_Reversible, reversible, -1, -1);
    // The quantisation style is 0 when reversible, 1 or 2 otherwise.
    JP2_Compress_SetProp(encoder, JP2_Prop_QuantStyle, reversible ? 0 : 1 + bytes->below(2), -1, -1);
    JP2_Compress_SetProp(encoder, JP2_Prop_Levels, bytes->below(7), -1, -1);
    JP2_Compress_SetProp(encoder, JP2_Prop_GuardBits, bytes->below(8), -1, -1);
    uint32_t blockWidth = powerOfTwo(bytes, 2, 6);
    JP2_Compress_SetProp(encoder, JP2_Prop_BlockWidth, blockWidth, -1, -1);
    JP2_Compress_SetProp(encoder, JP2_Prop_BlockHeight, powerOfTwo(bytes, 2, 6), -1, -1);
    // Block style takes even values 0..62, so bit 0 is never set.
    JP2_Compress_SetProp(encoder, JP2_Prop_BlockStyle, bytes->below(64) & ~1u, -1, -1);
    JP2_Compress_SetProp(encoder, JP2_Prop_Progression, bytes->below(5), -1, -1);
    JP2_Compress_SetProp(encoder, JP2_Prop_TileMarkers, bytes->below(4), -1, -1);
    if (bytes->below(2)) {
        // Resolution runs -1..6, and precinct exponents 0..15 each way.
        int32_t resolution = static_cast<int32_t>(bytes->below(8)) - 1;
        JP2_Compress_SetPrecinct(encoder, static_cast<int32_t>(bytes->below(16)), static_cast<int32_t>(bytes->below(16)),
                                 -1, -1, resolution);
    }
    // A region too deep for a decoder is refused by the encoder (-39), so any
    // region may be asked for.
    if (bytes->below(3) == 0) {
        JP2_Compress_SetProp(encoder, JP2_Prop_RoiLeft, bytes->below(1001), -1, -1);
        JP2_Compress_SetProp(encoder, JP2_Prop_RoiTop, bytes->below(1001), -1, -1);
        JP2_Compress_SetProp(encoder, JP2_Prop_RoiWidth, bytes->below(1001), -1, -1);
        JP2_Compress_SetProp(encoder, JP2_Prop_RoiHeight, bytes->below(1001), -1, -1);
    }
    if (bytes->below(2)) {
        // One time in four a tiny target of 0..255; otherwise 100 + 40a + b, from 100 up to 100 +
        // 10200 + 255 = 10555.
        uint32_t target = bytes->below(4) == 0 ? bytes->next() : 100 + bytes->next() * 40 + bytes->next();
        JP2_Compress_SetProp(encoder, JP2_Prop_TargetSize, target, -1, -1);
    }
    // The output buffer is 1 to 1 + 255*64 = 16321 bytes.
    JP2_Compress_SetProp(encoder, JP2_Prop_OutputBufferSize, 1 + bytes->next() * 64, -1, -1);
    JP2_Compress_SetProp(encoder, JP2_Prop_InputCallback, reinterpret_cast<intptr_t>(supplySamples), -1, -1);
    JP2_Compress_SetProp(encoder, JP2_Prop_InputContext, reinterpret_cast<intptr_t>(image), -1, -1);
    JP2_Compress_SetProp(encoder, JP2_Prop_OutputCallback, reinterpret_cast<intptr_t>(storeOutput), -1, -1);
    JP2_Compress_SetProp(encoder, JP2_Prop_OutputContext, reinterpret_cast<intptr_t>(output), -1, -1);
}

}  // namespace

// The first bytes pick the component count, then the failure mode: below(8) values 1, 2 and 3 make
// allocation, input or output fail at call 1..40, and any other value injects none.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes bytes{data, size, 0};
    FailingMemory memory{{size_t{64} << 20, 0}, 0, 0};
    Image image{};
    Output output{};
    image.components = 1 + bytes.below(4);
    uint32_t failure = bytes.below(8);
    uint32_t failAt = 1 + bytes.below(40);
    if (failure == 1) memory.failAt = failAt;
    if (failure == 2) image.failAt = failAt;
    if (failure == 3) output.failAt = failAt;

    JP2_Compress_Handle encoder = nullptr;
    int32_t status = JP2_Compress_Start(&encoder, allocate, &memory, release, &memory,
                                        static_cast<int32_t>(image.components));
    // A failed start must leave no handle and no memory held.
    if (status != JP2_OK) {
        if (encoder || memory.bounded.inUse != 0) std::abort();
        return 0;
    }
    setParameters(encoder, &bytes, &image, &output);
    // Whatever input remains after the parameters becomes the sample data.
    image.samples = data + bytes.position;
    image.sampleBytes = size - bytes.position;
    status = JP2_Compress_Image(encoder);
    // End is called whatever Image returned, and all memory must come back either way.
    int32_t ended = JP2_Compress_End(encoder);
    if (memory.bounded.inUse != 0) std::abort();
    bool injected = memory.failAt || image.failAt || output.failAt;
    // Without an injected failure, a successful encode must also end cleanly.
    if (!injected && status == JP2_OK && ended != JP2_OK) std::abort();
    bool sampled = false;
    // Components are sampled when any size differs from component 0's.
    for (uint32_t c = 1; c < image.components; ++c)
        sampled = sampled || image.width[c] != image.width[0] || image.height[c] != image.height[0];
    // Only a stream from a fully successful encode is decoded back.
    if (status == JP2_OK && ended == JP2_OK) decodeBack(output.bytes, sampled);
    return 0;
}
