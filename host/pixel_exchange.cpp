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

// Where sample (x, y) of the piece's plane `index` lies in `data`.
std::ptrdiff_t offsetOf(const FormatRecord& record, int index, int32_t x, int32_t y) {
    return static_cast<std::ptrdiff_t>(y - record.theRect.top) * record.rowBytes +
           static_cast<std::ptrdiff_t>(x - record.theRect.left) * record.colBytes +
           static_cast<std::ptrdiff_t>(record.planeMap[index]) * record.planeBytes;
}

}  // namespace

HostResult copyIntoDocument(const FormatRecord& record, Document& document, uint32_t maximum) {
    if (!validPiece(record, document)) return paramErr;
    const auto* data = static_cast<const uint8_t*>(record.data);
    for (int16_t plane = record.loPlane; plane <= record.hiPlane; ++plane) {
        int index = plane - record.loPlane;
        for (int32_t y = record.theRect.top; y < record.theRect.bottom; ++y) {
            for (int32_t x = record.theRect.left; x < record.theRect.right; ++x) {
                const uint8_t* sample = data + offsetOf(record, index, x, y);
                uint32_t value = *sample;
                if (document.bitsPerSample() == 16) {
                    uint16_t wide;
                    std::memcpy(&wide, sample, 2);
                    value = toDocument16(wide, maximum);
                }
                document.setSample(static_cast<std::size_t>(plane), static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                   value);
            }
        }
    }
    return noErr;
}

HostResult copyFromDocument(FormatRecord& record, const Document& document) {
    if (!validPiece(record, document)) return paramErr;
    auto* data = static_cast<uint8_t*>(record.data);
    for (int16_t plane = record.loPlane; plane <= record.hiPlane; ++plane) {
        int index = plane - record.loPlane;
        for (int32_t y = record.theRect.top; y < record.theRect.bottom; ++y) {
            for (int32_t x = record.theRect.left; x < record.theRect.right; ++x) {
                uint8_t* sample = data + offsetOf(record, index, x, y);
                uint32_t value = document.sample(static_cast<std::size_t>(plane), static_cast<uint32_t>(x),
                                                 static_cast<uint32_t>(y));
                if (document.bitsPerSample() == 16) {
                    auto wide = static_cast<uint16_t>(value);
                    std::memcpy(sample, &wide, 2);
                } else {
                    *sample = static_cast<uint8_t>(value);
                }
            }
        }
    }
    return noErr;
}

}  // namespace plughost
