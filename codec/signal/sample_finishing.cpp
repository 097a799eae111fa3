#include "signal/sample_conversion.h"

namespace corvane {
namespace {

// The fixed-point shift of any guard-bit count and precision the codestream
// can state lies within these bounds; keeping to them keeps every shift of a
// 64-bit value below its width.
constexpr int32_t kLowestShift = -32;
constexpr int32_t kHighestShift = 31;

int64_t floorShift64(int64_t value, uint32_t shift) {
    return value < 0 ? ~(~value >> shift) : value >> shift;
}

int32_t lowWord(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace

// Rounding by floor rather than by truncation toward zero: truncation would
// lift every negative sample of a signed component by one (-2.5 + 0.5 to -2).
void finishSamples(int32_t* row, uint32_t count, uint32_t precision, bool isSigned, int32_t shift,
                   bool irreversible) {
    const uint32_t bits = precision == 0 ? 1 : (precision > 32 ? 32 : precision);
    const int32_t s = shift < kLowestShift ? kLowestShift : (shift > kHighestShift ? kHighestShift : shift);
    const int64_t offset = isSigned ? 0 : int64_t{1} << (bits - 1);
    const int64_t lowest = isSigned ? -(int64_t{1} << (bits - 1)) : 0;
    const int64_t highest = lowest + (int64_t{1} << bits) - 1;
    const bool clamp = bits < 32;
    if (irreversible && s > 0) {
        const int64_t bias = (offset << s) + (int64_t{1} << (s - 1));
        for (uint32_t i = 0; i < count; ++i) {
            int64_t v = floorShift64(row[i] + bias, static_cast<uint32_t>(s));
            if (clamp) v = v < lowest ? lowest : (v > highest ? highest : v);
            row[i] = lowWord(v);
        }
        return;
    }
    const int64_t factor = int64_t{1} << (s < 0 ? -s : 0);
    for (uint32_t i = 0; i < count; ++i) {
        int64_t v = row[i] * factor + offset;
        if (clamp) v = v < lowest ? lowest : (v > highest ? highest : v);
        row[i] = lowWord(v);
    }
}

}  // namespace corvane
