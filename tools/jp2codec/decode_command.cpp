/*
 * Runs the decode command: parses its arguments, opens the input in a DecoderSession, applies
 * reduce or zoom, reads each component's shape and opens a DecodeOutput of that shape. The decoder
 * is then given deliverSegment and a DeliveryContext as its write callback and context, so each
 * decoded segment goes to the output as it arrives. Once the decode succeeds the output is
 * committed. A failure inside the callback comes back as kDeliveryFailed and is rethrown with the
 * output's own message.
 */
#include "jp2codec/decode_command.h"

#include <iostream>
#include <memory>
#include <stdexcept>

#include "imagefiles/interrupt_cleanup.h"
#include "jp2codec/decoder_session.h"
#include "jp2codec/decode_output.h"
#include "jp2codec/option_values.h"

namespace jp2codec {
namespace {

// Parsed decode arguments. A reduce or zoom of 0 means the option was not given, since 0 lies
// outside the range scalingFactor accepts.
struct DecodeOptions {
    std::string input;
    std::string output;
    intptr_t reduce = 0;
    intptr_t zoom = 0;
    bool mostSignificantFirst = false;
};

// A factor of 1 to 2^30; the decoder checks that it is a power of two within its range.
intptr_t scalingFactor(const std::string& option, const std::string& text) {
    return wholeNumber(option, text, 1, 1u << 30);
}

// Options and file names may come in any order. Words that are not options collect as files: the
// first is the input and the second the output. A repeated option keeps its last value. E.g.
// "in.jp2 --reduce 2 out.pgx" gives input in.jp2, output out.pgx and reduce 2.
DecodeOptions parseOptions(const std::vector<std::string>& arguments) {
    DecodeOptions options;
    std::vector<std::string> files;
    ArgumentCursor cursor(arguments);
    while (!cursor.done()) {
        const std::string& argument = cursor.take();
        if (argument == "--reduce") {
            options.reduce = scalingFactor(argument, cursor.valueOf(argument));
        } else if (argument == "--zoom") {
            options.zoom = scalingFactor(argument, cursor.valueOf(argument));
        } else if (argument == "--byte-order") {
            const std::string& order = cursor.valueOf(argument);
            if (order != "little" && order != "big") throw BadOption("--byte-order is little or big, not '" + order + "'");
            // Only "big" asks for most significant byte first, and PGM and PPM outputs override
            // it.
            options.mostSignificantFirst = order == "big";
        } else if (ArgumentCursor::isOption(argument)) {
            throw UsageError("unknown option " + argument);
        } else {
            files.push_back(argument);
        }
    }
    if (files.size() != 2) throw UsageError("decode takes an input and an output file");
    // This is tested after every argument is read, so the order in which the two options appear
    // does not matter.
    if (options.reduce && options.zoom) throw UsageError("--reduce and --zoom exclude each other");
    options.input = files[0];
    options.output = files[1];
    return options;
}

// The write callback cannot let an exception cross the codec: it keeps the first
// failure and stops decoding with a status of its own.
struct DeliveryContext {
    DecodeOutput* output;
    std::string failure;
};

// decodeToFile compares the decode status with this value to tell a failed write from a codec
// error.
constexpr int32_t kDeliveryFailed = -1001;

// The codec calls this for each decoded run of count samples of one component, starting at row y
// and column x. It returns 0 to go on.
int32_t deliverSegment(const void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* delivery = static_cast<DeliveryContext*>(context);
    try {
        delivery->output->writeSegment(component, y, x, count, samples);
        return 0;
    } catch (const std::exception& error) {
        delivery->failure = error.what();
        return kDeliveryFailed;
    }
}

}  // namespace

void decodeToFile(const std::vector<std::string>& arguments) {
    DecodeOptions options = parseOptions(arguments);
    DecoderSession decoder(options.input);
    JP2_Decompress_Handle handle = decoder.handle();
    // Reduce and zoom are set before the component shapes are read below, and those shapes size
    // the output.
    if (options.reduce) check(JP2_Decompress_SetProp(handle, JP2_Prop_Reduce, options.reduce), "cannot reduce");
    if (options.zoom) check(JP2_Decompress_SetProp(handle, JP2_Prop_Zoom, options.zoom), "cannot zoom");

    std::vector<ComponentShape> components;
    intptr_t count = decoder.property(JP2_Prop_Components);
    for (int32_t c = 0; c < count; ++c) {
        components.push_back(ComponentShape{static_cast<uint32_t>(decoder.property(JP2_Prop_Width, -1, c)),
                                            static_cast<uint32_t>(decoder.property(JP2_Prop_Height, -1, c)),
                                            static_cast<uint32_t>(decoder.property(JP2_Prop_BitDepth, -1, c)),
                                            decoder.property(JP2_Prop_Signed, -1, c) != 0});
    }
    // The output decides the byte order the decoder is set to. PGX follows --byte-order, while PGM
    // and PPM always ask for most significant first.
    std::unique_ptr<DecodeOutput> output = openDecodeOutput(options.output, components, options.mostSignificantFirst);
    check(JP2_Decompress_SetProp(handle, JP2_Prop_ByteOrder,
                                 output->wantsMostSignificantFirst() ? JP2_ByteOrder_MostSignificantFirst
                                                                   : JP2_ByteOrder_LeastSignificantFirst),
          "cannot set the byte order");
    // delivery must outlive JP2_Decompress_Image, which reaches it only through the raw pointer
    // given as the write context.
    DeliveryContext delivery{output.get(), {}};
    check(JP2_Decompress_SetProp(handle, JP2_Prop_WriteCallback, reinterpret_cast<intptr_t>(deliverSegment)),
          "cannot set the write callback");
    check(JP2_Decompress_SetProp(handle, JP2_Prop_WriteContext, reinterpret_cast<intptr_t>(&delivery)),
          "cannot set the write context");
    int32_t status = JP2_Decompress_Image(handle);
    // This is tested before check() so that the error carries the output's own message rather than
    // a bare codec status.
    if (status == kDeliveryFailed) throw std::runtime_error(delivery.failure);
    check(status, "cannot decode " + options.input);
    {
        // The commit runs while an imagefiles::InterruptsHeld is alive, and that object's scope is
        // this block only.
        imagefiles::InterruptsHeld held;
        output->commit();
    }
    // A truncated input is not an error here: the files are already in place, and only a warning
    // follows.
    if (decoder.property(JP2_Prop_Truncated))
        std::cerr << "jp2codec: warning: " << options.input << " ends early; only the part that arrived was decoded\n";
}

}  // namespace jp2codec
