// The choices a JPEG 2000 save is made with, kept in the document's record,
// and the figures derived from them.
#pragma once

#include <cstdint>

enum : uint32_t {
    kRateMinimum = 1,
    kRateMaximum = 999,
    kQualityMinimum = 1,
    kQualityMaximum = 100,
    kSizeMinimum = 1000,
};

struct SaveOptions {
    bool lossy;
    bool qualityMode;
    bool sizeMode;
    // A rate 1:value, a quality, or a file size in bytes, by the mode flags.
    uint32_t value;
    bool codestreamOnly;
    uint32_t levels;
};

enum class ValueKind { Rate, Quality, Size };

inline ValueKind KindOf(const SaveOptions& options) {
    if (options.qualityMode) return ValueKind::Quality;
    if (options.sizeMode) return ValueKind::Size;
    return ValueKind::Rate;
}

SaveOptions FirstUseOptions();

// Whether `value` is one the user may choose for this kind.
bool ValueAllowed(ValueKind kind, uint32_t value);

// Sets the mode flags for `kind` and stores the value.
void ChooseValue(SaveOptions* options, ValueKind kind, uint32_t value);

// How many times smaller than the samples a lossy file should be: the rate,
// or 501 - 5 x quality.
uint32_t CompressionRatio(const SaveOptions& options);

// The target size in bytes for samples that take `sampleBytes` uncompressed:
// the size itself in size mode, else the samples divided by the ratio,
// rounded up.
uint64_t TargetSize(const SaveOptions& options, uint64_t sampleBytes);
