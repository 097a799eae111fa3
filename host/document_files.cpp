/*
 * Moves pixels between documents, which keep one 8- or 16-bit array per plane, and image files
 * read and written through the imagefiles library. Readers deliver rows of interleaved 32-bit
 * samples that deinterleave splits into the document's planes, shifting signed samples up by half
 * their range; a PGX set instead opens one single-channel reader per plane file. Writing picks the
 * format by extension and sets the channel count to what that format holds. writeRows then
 * interleaves each row of the leading planes, clamped to the document's maximum, hands it to the
 * writer and commits at the end. Every row first asks the cancel check, which throws
 * ConversionCancelled when it answers true.
 */
#include "document_files.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace plughost {
namespace {

using imagefiles::ImageFileError;

// The first `Planes` planes of one row, interleaved pixel by pixel, no
// sample above `maximum`.
template <std::size_t Planes, typename Sample, typename Value>
void interleavePixels(const Sample* const* planes, uint32_t width, uint32_t maximum, Value* row) {
    // Output is pixel-major: with Planes 3 and width 2 the row becomes p0[0] p1[0] p2[0] p0[1]
    // p1[1] p2[1].
    for (uint32_t x = 0; x < width; ++x, row += Planes) {
        for (std::size_t plane = 0; plane < Planes; ++plane) {
            // Samples above the maximum are clamped: with maximum 1023 a stored 1500 goes out as
            // 1023.
            row[plane] = static_cast<Value>(std::min<uint32_t>(planes[plane][x], maximum));
        }
    }
}

// A row of the document's first `count` planes, interleaved pixel by pixel,
// no sample above the document's maximum.
template <typename Sample, typename Value>
void interleave(const Document& document, uint32_t y, std::size_t count, Value* row) {
    std::vector<const Sample*> planes(count);
    for (std::size_t plane = 0; plane < count; ++plane) {
        // row() answers bytes; Sample must match the plane storage (uint8_t or uint16_t), which
        // writeRows picks from bitsPerSample.
        planes[plane] = reinterpret_cast<const Sample*>(document.row(plane, y));
    }
    uint32_t width = document.width(), maximum = document.maximum();
    // Counts 1 to 4 use the fixed-stride loops; larger counts fill one plane at a time with the
    // same stride of count values, giving the same layout.
    switch (count) {
        case 1: return interleavePixels<1>(planes.data(), width, maximum, row);
        case 2: return interleavePixels<2>(planes.data(), width, maximum, row);
        case 3: return interleavePixels<3>(planes.data(), width, maximum, row);
        case 4: return interleavePixels<4>(planes.data(), width, maximum, row);
        default:
            for (std::size_t plane = 0; plane < count; ++plane) {
                Value* into = row + plane;
                for (uint32_t x = 0; x < width; ++x, into += count) {
                    *into = static_cast<Value>(std::min<uint32_t>(planes[plane][x], maximum));
                }
            }
    }
}

// Plane `plane` of row `y` from an interleaved row of `count` channels,
// moved up by `offset` (half the range of signed samples).
void deinterleave(const uint32_t* row, std::size_t count, std::size_t channel, uint32_t offset, Document& document,
                  std::size_t plane, uint32_t y) {
    uint32_t width = document.width();
    // The source starts at `channel` and steps by `count`, so channel 1 of an RGB row reads
    // elements 1, 4, 7 and so on.
    const uint32_t* from = row + channel;
    if (document.bitsPerSample() == 8) {
        uint8_t* into = document.row(plane, y);
        // The sum is narrowed to the plane's sample width by the cast.
        for (uint32_t x = 0; x < width; ++x, from += count) into[x] = static_cast<uint8_t>(*from + offset);
    } else {
        auto* into = reinterpret_cast<uint16_t*>(document.row(plane, y));
        for (uint32_t x = 0; x < width; ++x, from += count) into[x] = static_cast<uint16_t>(*from + offset);
    }
}

void checkHoldable(const imagefiles::ImageShape& shape, const std::string& name) {
    // Above 65535 the samples do not fit 16-bit planes; depthOf only names the bit count in the
    // message.
    if (shape.maximum > 65535) {
        throw ImageFileError(name + ": " + std::to_string(imagefiles::depthOf(shape.maximum)) +
                             "-bit samples; documents hold at most 16 bits");
    }
}

void stopIfCancelled(const CancelCheck& cancelled, const char* what, const std::string& path) {
    // An empty CancelCheck never cancels.
    if (cancelled && cancelled()) throw ConversionCancelled(std::string(what) + " " + path + " was cancelled");
}

// Signed samples move up by half the range: documents hold no negative values.
uint32_t signedOffset(const imagefiles::ImageShape& shape) {
    // For maximum 255 the offset is 128, for 65535 it is 32768; unsigned shapes get 0.
    return shape.isSigned ? (shape.maximum >> 1) + 1 : 0;
}

Document readPgxSet(const std::string& path, const CancelCheck& cancelled) {
    std::vector<std::string> paths{path};
    // Drops the four-character ".pgx"; only a stem ending in "_0" pulls in siblings, probed from
    // plane 1 up to the first missing path, so a gap ends the set.
    std::string stem = path.substr(0, path.size() - 4);
    if (stem.size() > 2 && stem.compare(stem.size() - 2, 2, "_0") == 0) {
        stem.resize(stem.size() - 2);
        for (std::size_t plane = 1; std::filesystem::exists(imagefiles::pgxComponentPath(stem + ".pgx", plane)); ++plane) {
            paths.push_back(imagefiles::pgxComponentPath(stem + ".pgx", plane));
        }
    }
    std::vector<std::unique_ptr<imagefiles::ImageReader>> readers;
    // All readers are opened before any row is read; each is held to the first plane's width,
    // height and maximum, while signedness may differ per plane and gets its own offset below.
    for (const std::string& planePath : paths) {
        readers.push_back(imagefiles::openPgxReader(imagefiles::ByteSource::fromFile(planePath)));
        const imagefiles::ImageShape& first = readers.front()->shape();
        const imagefiles::ImageShape& added = readers.back()->shape();
        checkHoldable(added, planePath);
        if (added.width != first.width || added.height != first.height || added.maximum != first.maximum) {
            throw ImageFileError(planePath + " differs in size or depth from " + path);
        }
    }
    const imagefiles::ImageShape& shape = readers.front()->shape();
    // Three or more planes make RGB, one or two grey.
    ColourModel colour = readers.size() >= 3 ? ColourModel::Rgb : ColourModel::Grey;
    // A maximum of 4095, for example, gives 16-bit planes that still record 4095 as the maximum.
    Document document(shape.width, shape.height, colour, shape.maximum > 255 ? 16 : 8, readers.size(), shape.maximum);
    std::vector<uint32_t> row(shape.width);
    // Plane-major: every row of plane 0 is read before plane 1, each reader advancing on its own.
    for (std::size_t plane = 0; plane < readers.size(); ++plane) {
        uint32_t offset = signedOffset(readers[plane]->shape());
        for (uint32_t y = 0; y < shape.height; ++y) {
            stopIfCancelled(cancelled, "reading", path);
            readers[plane]->readRow(row.data());
            // Each PGX row has a single channel, so count 1 and channel 0.
            deinterleave(row.data(), 1, 0, offset, document, plane, y);
        }
    }
    return document;
}

template <typename Sample, typename Value>
void writeRowsOf(const Document& document, std::size_t planes, imagefiles::ImageWriter& writer,
                 const CancelCheck& cancelled, const std::string& path) {
    // The width is widened to size_t before multiplying by the plane count.
    std::vector<Value> row(static_cast<std::size_t>(document.width()) * planes);
    for (uint32_t y = 0; y < document.height(); ++y) {
        stopIfCancelled(cancelled, "writing", path);
        interleave<Sample>(document, y, planes, row.data());
        writer.writeRow(row.data());
    }
    // Reached only after every row; a cancel throws past it.
    writer.commit();
}

// 8-bit documents go to the writer as bytes, 16-bit ones as words.
void writeRows(const Document& document, std::size_t planes, imagefiles::ImageWriter& writer,
               const CancelCheck& cancelled, const std::string& path) {
    if (document.bitsPerSample() == 8) {
        writeRowsOf<uint8_t, uint8_t>(document, planes, writer, cancelled, path);
    } else {
        // 16-bit planes are read as uint16_t but handed to the writer as uint32_t values.
        writeRowsOf<uint16_t, uint32_t>(document, planes, writer, cancelled, path);
    }
}

}  // namespace

bool isHostFormat(const std::string& extension) {
    return imagefiles::formatOfExtension(extension).has_value();
}

Document readDocument(imagefiles::ImageReader& reader, const std::string& name, const CancelCheck& cancelled) {
    const imagefiles::ImageShape& shape = reader.shape();
    checkHoldable(shape, name);
    // Five or more channels, or none, are refused before the document is built.
    if (shape.channels < 1 || shape.channels > 4) throw ImageFileError(name + ": documents hold 1 to 4 channels");
    // Three or four channels make RGB; one or two grey.
    ColourModel colour = shape.channels >= 3 ? ColourModel::Rgb : ColourModel::Grey;
    Document document(shape.width, shape.height, colour, shape.maximum > 255 ? 16 : 8, shape.channels, shape.maximum);
    std::vector<uint32_t> row(static_cast<std::size_t>(shape.samplesPerRow()));
    // One offset serves all channels, since they share one shape.
    uint32_t offset = signedOffset(shape);
    for (uint32_t y = 0; y < shape.height; ++y) {
        stopIfCancelled(cancelled, "reading", name);
        reader.readRow(row.data());
        for (std::size_t plane = 0; plane < shape.channels; ++plane) {
            deinterleave(row.data(), shape.channels, plane, offset, document, plane, y);
        }
    }
    return document;
}

Document readImageFile(const std::string& path, const CancelCheck& cancelled) {
    std::optional<imagefiles::FileFormat> format = imagefiles::formatOfExtension(imagefiles::extensionOf(path));
    // Only PGX takes the set path; every other extension, known or not, is left to
    // openImageReader.
    if (format == imagefiles::FileFormat::Pgx) return readPgxSet(path, cancelled);
    std::unique_ptr<imagefiles::ImageReader> reader = imagefiles::openImageReader(path);
    return readDocument(*reader, path, cancelled);
}

void writeImageFile(const Document& document, const std::string& path, const Warn& warn,
                    const CancelCheck& cancelled) {
    std::optional<imagefiles::FileFormat> format = imagefiles::formatOfExtension(imagefiles::extensionOf(path));
    // An unknown extension throws before any writer is opened.
    if (!format) {
        throw ImageFileError(path + ": the name has no known image extension (" + imagefiles::knownExtensionsText() + ")");
    }
    imagefiles::ImageShape shape;
    shape.width = document.width();
    shape.height = document.height();
    shape.maximum = document.maximum();
    std::size_t colourPlanes = document.colourPlaneCount();
    std::size_t extra = document.extraPlaneCount();
    // PNM takes only the colour planes; every extra plane is dropped with one warning.
    if (*format == imagefiles::FileFormat::Pnm) {
        if (extra > 0) warn("PNM holds no extra planes: " + std::to_string(extra) + " dropped");
        shape.channels = static_cast<uint32_t>(colourPlanes);
        imagefiles::PnmWriter writer(path, shape);
        writeRows(document, colourPlanes, writer, cancelled, path);
    } else if (*format == imagefiles::FileFormat::Png) {
        // PNG keeps the first extra plane as alpha: RGB with three extras gives 4 channels and
        // warns that 2 were dropped, and writeRows sends the document's first shape.channels
        // planes.
        if (extra > 1) warn("PNG holds one extra plane as alpha: " + std::to_string(extra - 1) + " dropped");
        shape.channels = static_cast<uint32_t>(colourPlanes + (extra > 0 ? 1 : 0));
        std::unique_ptr<imagefiles::ImageWriter> writer = imagefiles::openPngWriter(path, shape);
        writeRows(document, shape.channels, *writer, cancelled, path);
    } else {
        // PGX writes every plane as its own component at the document's width, height and depth,
        // so nothing is dropped or warned about.
        imagefiles::PgxComponent component{document.width(), document.height(), document.depth(), false};
        imagefiles::PgxWriter writer(path, std::vector<imagefiles::PgxComponent>(document.planeCount(), component), true);
        writeRows(document, document.planeCount(), writer, cancelled, path);
    }
}

}  // namespace plughost
