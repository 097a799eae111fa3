#include "jp2codec/decode_command.h"

#include <iostream>
#include <memory>
#include <stdexcept>

#include "jp2codec/decoder_session.h"
#include "jp2codec/image_files.h"

namespace jp2codec {
namespace {

struct DecodeOptions {
    std::string input;
    std::string output;
    intptr_t reduce = 0;
    intptr_t zoom = 0;
    bool mostSignificantFirst = false;
};

intptr_t positiveNumber(const std::string& option, const std::string& text) {
    size_t used = 0;
    long value = -1;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < 1) throw std::invalid_argument(option + " takes a positive whole number");
    return value;
}

DecodeOptions parseOptions(const std::vector<std::string>& arguments) {
    DecodeOptions options;
    std::vector<std::string> files;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
            return arguments[++i];
        };
        if (argument == "--reduce") {
            options.reduce = positiveNumber(argument, value());
        } else if (argument == "--zoom") {
            options.zoom = positiveNumber(argument, value());
        } else if (argument == "--byte-order") {
            const std::string& order = value();
            if (order != "little" && order != "big") throw std::invalid_argument("--byte-order is little or big");
            options.mostSignificantFirst = order == "big";
        } else if (!argument.empty() && argument[0] == '-') {
            throw std::invalid_argument("unknown option " + argument);
        } else {
            files.push_back(argument);
        }
    }
    if (files.size() != 2) throw std::invalid_argument("decode takes an input and an output file");
    if (options.reduce && options.zoom) throw std::invalid_argument("--reduce and --zoom exclude each other");
    options.input = files[0];
    options.output = files[1];
    return options;
}

// The write callback cannot let an exception cross the codec: it keeps the first
// failure and stops decoding with a status of its own.
struct DeliveryContext {
    ImageSink* sink;
    std::string failure;
};

constexpr int32_t kDeliveryFailed = -1001;

int32_t deliverSegment(const void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* delivery = static_cast<DeliveryContext*>(context);
    try {
        delivery->sink->writeSegment(component, y, x, count, samples);
        return 0;
    } catch (const std::exception& error) {
        delivery->failure = error.what();
        return kDeliveryFailed;
    }
}

void check(int32_t status, const std::string& what) {
    if (status != JP2_OK) throw CodecFailure(what, status);
}

}  // namespace

void decodeToFile(const std::vector<std::string>& arguments) {
    DecodeOptions options = parseOptions(arguments);
    DecoderSession decoder(options.input);
    JP2_Decompress_Handle handle = decoder.handle();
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
    std::unique_ptr<ImageSink> sink = openImageSink(options.output, components, options.mostSignificantFirst);
    check(JP2_Decompress_SetProp(handle, JP2_Prop_ByteOrder,
                                 sink->wantsMostSignificantFirst() ? JP2_ByteOrder_MostSignificantFirst
                                                                   : JP2_ByteOrder_LeastSignificantFirst),
          "cannot set the byte order");
    DeliveryContext delivery{sink.get(), {}};
    check(JP2_Decompress_SetProp(handle, JP2_Prop_WriteCallback, reinterpret_cast<intptr_t>(deliverSegment)),
          "cannot set the write callback");
    check(JP2_Decompress_SetProp(handle, JP2_Prop_WriteContext, reinterpret_cast<intptr_t>(&delivery)),
          "cannot set the write context");
    int32_t status = JP2_Decompress_Image(handle);
    if (status == kDeliveryFailed) throw std::runtime_error(delivery.failure);
    check(status, "cannot decode " + options.input);
    sink->finish();
    if (decoder.property(JP2_Prop_Truncated))
        std::cerr << "jp2codec: warning: " << options.input << " ends early; only the part that arrived was decoded\n";
}

}  // namespace jp2codec
