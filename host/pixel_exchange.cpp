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

// One row's run of `count` samples of `size` bytes, `step` bytes apart in the
// plug-in's buffer and side by side in the document.
template <typename Sample>
void gather(Sample* into, const uint8_t* from, std::size_t count, std::ptrdiff_t step) {
    if (step == static_cast<std::ptrdiff_t>(sizeof(Sample))) {
        std::memcpy(into, from, count * sizeof(Sample));
        return;
    }
    for (std::size_t i = 0; i < count; ++i, from += step) std::memcpy(&into[i], from, sizeof(Sample));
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
