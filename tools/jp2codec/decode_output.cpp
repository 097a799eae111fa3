/*
 * Picks and builds the DecodeOutput for a decode path by its extension. PgxOutput hands segments
 * to a PgxWriter, one file per component, in the byte order the caller chose. PnmOutput hands them
 * to a PnmWriter after pnmShape has checked that the components fit a PGM or PPM. Both forward
 * writeSegment and commit unchanged, so the placing and naming of files happens in the imagefiles
 * writers.
 */
#include "jp2codec/decode_output.h"

#include <stdexcept>

#include "imagefiles/image_files.h"
#include "imagefiles/image_writer.h"

namespace jp2codec {
namespace {

class PgxOutput : public DecodeOutput {
public:
    PgxOutput(const std::string& path, const std::vector<ComponentShape>& components, bool mostSignificantFirst)
        : writer_(path, pgxComponents(components), mostSignificantFirst) {}
    void writeSegment(uint16_t component, uint32_t y, uint32_t x, uint32_t count, const void* samples) override {
        writer_.writeSegment(component, y, x, count, samples);
    }
    // Reports the writer's byte order back, so that decodeToFile can ask the decoder for the same
    // order.
    bool wantsMostSignificantFirst() const override { return writer_.mostSignificantFirst(); }
    void commit() override { writer_.commit(); }

private:
    // Copies each shape field for field, narrowing precision to int.
    static std::vector<imagefiles::PgxComponent> pgxComponents(const std::vector<ComponentShape>& components) {
        std::vector<imagefiles::PgxComponent> result;
        for (const ComponentShape& shape : components)
            result.push_back({shape.width, shape.height, static_cast<int>(shape.precision), shape.isSigned});
        return result;
    }

    imagefiles::PgxWriter writer_;
};

// Samples of all components interleaved, most significant byte first above 8 bits.
class PnmOutput : public DecodeOutput {
public:
    PnmOutput(const std::string& path, const imagefiles::ImageShape& shape) : writer_(path, shape) {}
    void writeSegment(uint16_t component, uint32_t y, uint32_t x, uint32_t count, const void* samples) override {
        writer_.writeSegment(component, y, x, count, samples);
    }
    // Always true, whatever --byte-order says, so samples above 8 bits arrive most significant
    // byte first.
    bool wantsMostSignificantFirst() const override { return true; }
    void commit() override { writer_.commit(); }

private:
    imagefiles::PnmWriter writer_;
};

// This is called only after openDecodeOutput has matched one component to .pgm or three to .ppm,
// so components is never empty here. Every component is compared with the first. Any signed
// component, any of another width, height or precision, or a precision above 16 is refused with a
// pointer to .pgx.
imagefiles::ImageShape pnmShape(const std::vector<ComponentShape>& components) {
    const ComponentShape& first = components.front();
    for (const ComponentShape& shape : components) {
        if (shape.isSigned) throw std::runtime_error("PGM and PPM hold unsigned samples only; write .pgx");
        if (shape.width != first.width || shape.height != first.height || shape.precision != first.precision)
            throw std::runtime_error("PPM needs three components of one size and depth; write .pgx");
        if (shape.precision > 16) throw std::runtime_error("PGM and PPM hold at most 16 bits; write .pgx");
    }
    imagefiles::ImageShape shape;
    shape.width = first.width;
    shape.height = first.height;
    shape.channels = static_cast<uint32_t>(components.size());
    // All components share the first one's precision, so one maximum serves every channel.
    shape.maximum = imagefiles::maximumOfDepth(static_cast<int>(first.precision));
    return shape;
}

}  // namespace

// A .pgx path takes any number of components, while .pgm and .ppm take exactly one and exactly
// three. Any other count is refused, with the count in the message. E.g. a three-component image
// fails with out.pgm and passes on to pnmShape with out.ppm.
std::unique_ptr<DecodeOutput> openDecodeOutput(const std::string& path, const std::vector<ComponentShape>& components,
                                               bool mostSignificantFirst) {
    std::string extension = imagefiles::extensionOf(path);
    if (extension == "pgx") return std::make_unique<PgxOutput>(path, components, mostSignificantFirst);
    if ((extension == "pgm" && components.size() == 1) || (extension == "ppm" && components.size() == 3))
        return std::make_unique<PnmOutput>(path, pnmShape(components));
    if (extension == "pgm" || extension == "ppm")
        throw std::runtime_error(path + ": .pgm takes one component and .ppm three; this image has " +
                                 std::to_string(components.size()) + "; write .pgx");
    throw std::runtime_error(path + ": the output must end in .pgx, .pgm or .ppm");
}

}  // namespace jp2codec
