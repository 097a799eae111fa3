#include "pixel_exchange.h"

#include <cstring>

namespace plughost {
namespace {

// The piece must lie inside the document and name planes it has, in
// samples of the document's width.
bool validPiece(const FormatRecord& record, const Document& document) {
    const HostRect& rect = record.theRect;
    if (!record.data) return false;
    if (rect.top < 0 || rect.left < 0 || rect.top > rect.bottom || rect.left > rect.right) return false;
    if (static_cast<uint32_t>(rect.bottom) > document.height() || static_cast<uint32_t>(rect.right) > document.width()) {
        return false;
    }
    if (record.loPlane < 0 || record.hiPlane < record.loPlane ||
        static_cast<std::size_t>(record.hiPlane) >= document.planeCount() ||
        record.hiPlane - record.loPlane >= kPlaneMapEntries) {
        return false;
    }
    if (record.planeBytes != static_cast<int32_t>(document.bytesPerSample())) return false;
    for (int plane = 0; plane <= record.hiPlane - record.loPlane; ++plane) {
        if (record.planeMap[plane] < 0) return false;
    }
    return true;
}

// Where the piece's first sample of plane `index` in row `y` lies in `data`.
std::ptrdiff_t rowOffset(const FormatRecord& record, int index, int32_t y) {
    return static_cast<std::ptrdiff_t>(y - record.theRect.top) * record.rowBytes +
           static_cast<std::ptrdiff_t>(record.planeMap[index]) * record.planeBytes;
}

// One row's run of `count` samples, `step` bytes apart in the plug-in's
// buffer and side by side in the document. The usual steps (one, three or
// four interleaved planes) get loops of their own, which the compiler
// vectorises.
template <typename Sample, std::ptrdiff_t Step>
void gatherEvery(Sample* into, const uint8_t* from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) std::memcpy(&into[i], from + static_cast<std::ptrdiff_t>(i) * Step, sizeof(Sample));
}

// One plane of 8-bit pixels four bytes wide (RGBA as most plug-ins hand it
// over): eight samples from four words at a time. The last eight are taken
// one by one, so that no word reaches past the piece's last sample.
void gatherEveryFourth(uint8_t* into, const uint8_t* from, std::size_t count) {
    std::size_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; i + 8 < count; i += 8) {
        uint64_t words[4];
        std::memcpy(words, from + 4 * i, sizeof words);
        uint64_t eight = (words[0] & 0xFF) | (words[0] >> 24 & 0xFF00) | (words[1] & 0xFF) << 16 |
                         (words[1] >> 8 & 0xFF000000) | (words[2] & 0xFF) << 32 | (words[2] & 0xFF00000000) << 8 |
                         (words[3] & 0xFF) << 48 | (words[3] & 0xFF00000000) << 24;
        std::memcpy(into + i, &eight, 8);
    }
#endif
    for (; i < count; ++i) into[i] = from[4 * i];
}

template <typename Sample>
void gather(Sample* into, const uint8_t* from, std::size_t count, std::ptrdiff_t step) {
    constexpr auto size = static_cast<std::ptrdiff_t>(sizeof(Sample));
    if (step == size) {
        std::memcpy(into, from, count * sizeof(Sample));
    } else if (size == 1 && step == 4) {
        gatherEveryFourth(reinterpret_cast<uint8_t*>(into), from, count);
    } else if (step == 2 * size) {
        gatherEvery<Sample, 2 * size>(into, from, count);
    } else if (step == 3 * size) {
        gatherEvery<Sample, 3 * size>(into, from, count);
    } else if (step == 4 * size) {
        gatherEvery<Sample, 4 * size>(into, from, count);
    } else {
        for (std::size_t i = 0; i < count; ++i, from += step) std::memcpy(&into[i], from, sizeof(Sample));
    }
}

// Pixels of `Planes` interleaved samples, split into the document's planes
// in one pass over the piece; `order[plane]` is where the plane's sample lies
// in a pixel.
template <typename Sample, std::size_t Planes>
void splitPixels(Sample* const* into, const uint8_t* from, std::size_t count, const std::size_t* order) {
    Sample pixel[Planes];
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(pixel, from + i * Planes * sizeof(Sample), sizeof pixel);
        for (std::size_t plane = 0; plane < Planes; ++plane) into[plane][i] = pixel[order[plane]];
    }
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Four 8-bit planes, the common RGBA piece: each pixel one word, each plane
// a shift of it.
template <>
void splitPixels<uint8_t, 4>(uint8_t* const* into, const uint8_t* from, std::size_t count, const std::size_t* order) {
    const unsigned shifts[4] = {8 * static_cast<unsigned>(order[0]), 8 * static_cast<unsigned>(order[1]),
                                8 * static_cast<unsigned>(order[2]), 8 * static_cast<unsigned>(order[3])};
    uint8_t* const red = into[0];
    uint8_t* const green = into[1];
    uint8_t* const blue = into[2];
    uint8_t* const alpha = into[3];
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, from + 4 * i, 4);
        red[i] = static_cast<uint8_t>(pixel >> shifts[0]);
        green[i] = static_cast<uint8_t>(pixel >> shifts[1]);
        blue[i] = static_cast<uint8_t>(pixel >> shifts[2]);
        alpha[i] = static_cast<uint8_t>(pixel >> shifts[3]);
    }
}
#endif

// Whether the piece holds whole pixels: its planes side by side in some
// order, nothing between them. `order` receives each plane's place.
bool wholePixels(const FormatRecord& record, std::size_t* order) {
    int planes = record.hiPlane - record.loPlane + 1;
    if (planes < 2 || planes > 4 || record.colBytes != planes * record.planeBytes) return false;
    bool taken[4] = {};
    for (int index = 0; index < planes; ++index) {
        int place = record.planeMap[index];
        if (place >= planes || taken[place]) return false;
        taken[place] = true;
        order[index] = static_cast<std::size_t>(place);
    }
    return true;
}

template <typename Sample>
bool splitWholePixels(const FormatRecord& record, Document& document) {
    std::size_t order[4];
    if (!wholePixels(record, order)) return false;
    const HostRect& rect = record.theRect;
    auto count = static_cast<std::size_t>(rect.right - rect.left);
    auto planes = static_cast<std::size_t>(record.hiPlane - record.loPlane + 1);
    // Rows start at the pixel: the plane map is already in `order`.
    const auto* data = static_cast<const uint8_t*>(record.data);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        Sample* into[4];
        for (std::size_t plane = 0; plane < planes; ++plane) {
            into[plane] = reinterpret_cast<Sample*>(document.row(static_cast<std::size_t>(record.loPlane) + plane,
                                                                 static_cast<uint32_t>(y))) + rect.left;
        }
        const uint8_t* from = data + static_cast<std::ptrdiff_t>(y - rect.top) * record.rowBytes;
        switch (planes) {
            case 2: splitPixels<Sample, 2>(into, from, count, order); break;
            case 3: splitPixels<Sample, 3>(into, from, count, order); break;
            default: splitPixels<Sample, 4>(into, from, count, order); break;
        }
    }
    return true;
}

template <typename Sample>
void scatter(uint8_t* into, const Sample* from, std::size_t count, std::ptrdiff_t step,
             const std::vector<uint16_t>& editorValues) {
    if (editorValues.empty() && step == static_cast<std::ptrdiff_t>(sizeof(Sample))) {
        std::memcpy(into, from, count * sizeof(Sample));
        return;
    }
    for (std::size_t i = 0; i < count; ++i, into += step) {
        auto value = static_cast<Sample>(editorValues.empty() ? from[i] : editorValues[from[i]]);
        std::memcpy(into, &value, sizeof(Sample));
    }
}

}  // namespace

HostResult copyIntoDocument(const FormatRecord& record, Document& document) {
    if (!validPiece(record, document)) return paramErr;
    bool split = document.bitsPerSample() == 16 ? splitWholePixels<uint16_t>(record, document)
                                                : splitWholePixels<uint8_t>(record, document);
    if (split) return noErr;
    const auto* data = static_cast<const uint8_t*>(record.data);
    const HostRect& rect = record.theRect;
    auto count = static_cast<std::size_t>(rect.right - rect.left);
    std::size_t left = static_cast<std::size_t>(rect.left) * document.bytesPerSample();
    for (int16_t plane = record.loPlane; plane <= record.hiPlane; ++plane) {
        int index = plane - record.loPlane;
        for (int32_t y = rect.top; y < rect.bottom; ++y) {
            uint8_t* into = document.row(static_cast<std::size_t>(plane), static_cast<uint32_t>(y)) + left;
            const uint8_t* from = data + rowOffset(record, index, y);
            if (document.bitsPerSample() == 16) {
                gather(reinterpret_cast<uint16_t*>(into), from, count, record.colBytes);
            } else {
                gather(into, from, count, record.colBytes);
            }
        }
    }
    return noErr;
}

HostResult copyFromDocument(FormatRecord& record, const Document& document, const std::vector<uint16_t>& editorValues) {
    if (!validPiece(record, document)) return paramErr;
    auto* data = static_cast<uint8_t*>(record.data);
    const HostRect& rect = record.theRect;
    auto count = static_cast<std::size_t>(rect.right - rect.left);
    std::size_t left = static_cast<std::size_t>(rect.left) * document.bytesPerSample();
    for (int16_t plane = record.loPlane; plane <= record.hiPlane; ++plane) {
        int index = plane - record.loPlane;
        for (int32_t y = rect.top; y < rect.bottom; ++y) {
            const uint8_t* from = document.row(static_cast<std::size_t>(plane), static_cast<uint32_t>(y)) + left;
            uint8_t* into = data + rowOffset(record, index, y);
            if (document.bitsPerSample() == 16) {
                scatter(into, reinterpret_cast<const uint16_t*>(from), count, record.colBytes, editorValues);
            } else {
                scatter(into, from, count, record.colBytes, editorValues);
            }
        }
    }
    return noErr;
}

}  // namespace plughost
