/*
 * Runs the encode command. It parses the options, opens the input images, and creates a
 * PendingFile for the output and an EncoderSession with one component per input component.
 * describeImage and setCoding pass the image's shape and the coding choices to the encoder as
 * properties; then the input and output callbacks are set, and the image is compressed and
 * finished. storeBytes writes the encoder's bytes into the pending file at the offsets it names.
 * The file is renamed into place only after compressing and finishing have both succeeded.
 */
#include "jp2codec/encode_command.h"

#include <cstring>

#include "imagefiles/pending_file.h"
#include "jp2codec/encode_options.h"
#include "jp2codec/encoder_session.h"
#include "jp2codec/input_image.h"

namespace jp2codec {
namespace {

// The output callback cannot let an exception cross the codec: it keeps the
// first failure and stops encoding with a status of its own.
struct OutputContext {
    imagefiles::PendingFile* file;
    std::string failure;
};

// The statuses of both JP2_Compress_Image and finish are compared with this value to tell a failed
// write from a codec error.
constexpr int32_t kOutputFailed = -1003;

// Writes count bytes at the given offset of the pending file, so each write lands where the
// encoder places it. It returns 0 to go on.
int32_t storeBytes(const void* bytes, uint32_t offset, uint32_t count, void* context) {
    auto* output = static_cast<OutputContext*>(context);
    try {
        output->file->writeAt(offset, bytes, count);
        return 0;
    } catch (const std::exception& error) {
        output->failure = error.what();
        return kOutputFailed;
    }
}

// True only for three components that all match the first in width, height, precision and
// signedness. E.g. three unsigned 8-bit 640x480 planes count as colour, while a fourth plane, or
// one 16-bit plane among them, makes the image grey.
bool isColourImage(const std::vector<InputComponent>& components) {
    if (components.size() != 3) return false;
    for (const InputComponent& component : components) {
        const InputComponent& first = components.front();
        if (component.width != first.width || component.height != first.height ||
            component.precision != first.precision || component.isSigned != first.isSigned)
            return false;
    }
    return true;
}

// Reads the first byte of a 16-bit 1. That byte is 1 on a least-significant-first machine and 0
// otherwise.
int32_t machineByteOrder() {
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 1 ? JP2_ByteOrder_LeastSignificantFirst : JP2_ByteOrder_MostSignificantFirst;
}

// Width, height, depth and signedness are set for each component index. Image offset, tile size
// and tile offset apply to the whole image and are set only when their option was given.
void describeImage(EncoderSession& encoder, const EncodeOptions& options, const InputImage& image) {
    const std::vector<InputComponent>& components = image.components();
    for (size_t c = 0; c < components.size(); ++c) {
        auto index = static_cast<int32_t>(c);
        std::string name = "component " + std::to_string(c) + "'s ";
        encoder.set(JP2_Prop_Width, components[c].width, name + "width", index);
        encoder.set(JP2_Prop_Height, components[c].height, name + "height", index);
        encoder.set(JP2_Prop_BitDepth, components[c].precision, name + "bit depth", index);
        encoder.set(JP2_Prop_Signed, components[c].isSigned, name + "signedness", index);
    }
    if (options.imageOffset) {
        encoder.set(JP2_Prop_ImageOffsetX, options.imageOffset->first, "--image-offset");
        encoder.set(JP2_Prop_ImageOffsetY, options.imageOffset->second, "--image-offset");
    }
    if (options.tile) {
        encoder.set(JP2_Prop_TileWidth, options.tile->first, "--tile");
        encoder.set(JP2_Prop_TileHeight, options.tile->second, "--tile");
    }
    if (options.tileOffset) {
        encoder.set(JP2_Prop_TileOffsetX, options.tileOffset->first, "--tile-offset");
        encoder.set(JP2_Prop_TileOffsetY, options.tileOffset->second, "--tile-offset");
    }
    encoder.set(JP2_Prop_ColourSpace, isColourImage(components) ? JP2_ColourSpace_Colour : JP2_ColourSpace_Grey,
                "the colour space");
    // The byte order is always this machine's, whatever the options say.
    encoder.set(JP2_Prop_ByteOrder, machineByteOrder(), "the byte order");
    encoder.set(JP2_Prop_IsJP2File, options.jp2File ? 1 : 0, "the file format");
}

// Does nothing without --precincts. Otherwise it sets one size for each resolution from 0 to
// levels, making levels + 1 calls. levels comes from --levels or kDefaultLevels, just as in
// checkConsistency.
void setPrecincts(EncoderSession& encoder, const EncodeOptions& options) {
    if (options.precincts.empty()) return;
    uint32_t levels = options.levels.value_or(kDefaultLevels);
    for (uint32_t resolution = 0; resolution <= levels; ++resolution) {
        const Pair& size = precinctOfResolution(options, levels, resolution);
        int32_t status = JP2_Compress_SetPrecinct(encoder.handle(), static_cast<int32_t>(exponentOf(size.first)),
                                                  static_cast<int32_t>(exponentOf(size.second)), -1, -1,
                                                  static_cast<int32_t>(resolution));
        check(status, "cannot set --precincts");
    }
}

void setCoding(EncoderSession& encoder, const EncodeOptions& options, const InputImage& image) {
    // Names the option that appears in a failure message. That is --lossy when lossy coding was
    // asked for, directly or through a size target, and --lossless otherwise.
    encoder.set(JP2_Prop_Reversible, options.lossy ? 0 : 1, options.lossy ? "--lossy" : "--lossless");
    if (options.quantStyle) encoder.set(JP2_Prop_QuantStyle, *options.quantStyle, "--quant-style");
    if (options.levels) encoder.set(JP2_Prop_Levels, *options.levels, "--levels");
    setPrecincts(encoder, options);
    if (options.block) {
        encoder.set(JP2_Prop_BlockWidth, options.block->first, "--block");
        encoder.set(JP2_Prop_BlockHeight, options.block->second, "--block");
    }
    if (options.blockStyle) encoder.set(JP2_Prop_BlockStyle, *options.blockStyle, "--block-style");
    if (options.guardBits) encoder.set(JP2_Prop_GuardBits, *options.guardBits, "--guard-bits");
    if (options.progression) encoder.set(JP2_Prop_Progression, *options.progression, "--order");
    // SOP sets bit 1 and EPH sets bit 2, so giving both yields 3.
    if (options.sop || options.eph) encoder.set(JP2_Prop_TileMarkers, (options.sop ? 1 : 0) | (options.eph ? 2 : 0), "--sop and --eph");
    if (options.roi) {
        // The four ROI values go out as left, top, width and height, the same order the option
        // takes.
        const int32_t properties[] = {JP2_Prop_RoiLeft, JP2_Prop_RoiTop, JP2_Prop_RoiWidth, JP2_Prop_RoiHeight};
        for (size_t i = 0; i < 4; ++i) encoder.set(properties[i], (*options.roi)[i], "--roi");
    }
    // Lossless coding sets no target size.
    if (!options.lossy) return;
    // With --size the target is the given byte count, while --rate and --quality derive one from
    // the uncompressed size. E.g. 3,000,000 uncompressed bytes at --quality 90 take ratio 51,
    // which gives a target of 58,824 bytes.
    uint64_t target = options.size;
    if (options.target == SizeTarget::Rate) target = targetSizeForRatio(image.uncompressedBytes(), options.rate);
    if (options.target == SizeTarget::Quality)
        target = targetSizeForRatio(image.uncompressedBytes(), ratioForQuality(options.quality));
    encoder.set(JP2_Prop_TargetSize, static_cast<JP2_Property_Value>(target), "the target size");
}

}  // namespace

void encodeToFile(const std::vector<std::string>& arguments) {
    EncodeOptions options = parseEncodeOptions(arguments);
    InputImage image(options.inputs);
    // The encoder goes first when these end: ending it flushes into the file,
    // also after a failure.
    imagefiles::PendingFile file(options.output);
    // output must outlive JP2_Compress_Image and finish, which reach it only through the raw
    // pointer set as the output context.
    OutputContext output{&file, {}};
    EncoderSession encoder(static_cast<int32_t>(image.components().size()));
    describeImage(encoder, options, image);
    setCoding(encoder, options, image);

    // The callbacks and their contexts are set after every image and coding property.
    encoder.set(JP2_Prop_InputCallback, reinterpret_cast<intptr_t>(&InputImage::supply), "the input callback");
    encoder.set(JP2_Prop_InputContext, reinterpret_cast<intptr_t>(&image), "the input context");
    encoder.set(JP2_Prop_OutputCallback, reinterpret_cast<intptr_t>(storeBytes), "the output callback");
    encoder.set(JP2_Prop_OutputContext, reinterpret_cast<intptr_t>(&output), "the output context");

    int32_t status = JP2_Compress_Image(encoder.handle());
    // An input failure is tested first, then an output failure, so the error carries the message
    // of whichever callback stopped the encoder.
    if (status == InputImage::kInputFailed) throw std::runtime_error(image.failure());
    if (status == kOutputFailed) throw std::runtime_error(output.failure);
    check(status, "cannot encode " + options.output);
    // Finishing also goes through the output callback, so its status is tested against
    // kOutputFailed as well.
    status = encoder.finish();
    if (status == kOutputFailed) throw std::runtime_error(output.failure);
    check(status, "cannot finish " + options.output);
    // This is reached only when every earlier step succeeded, so a throw before it leaves the file
    // unrenamed.
    file.rename();
}

}  // namespace jp2codec
