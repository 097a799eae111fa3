/*
 * These functions back the save options: the defaults for first use, the range check the dialog
 * and scripting share, setting the mode flags, and the ratio and byte target handed to the
 * encoder.
 */
#include "save_options.h"

namespace {

// On first use a save is lossy at a rate of 1:10, with 5 levels.
constexpr uint32_t kFirstUseRate = 10;
constexpr uint32_t kFirstUseLevels = 5;
// Quality q compresses 501 - 5q times: 1:1 at 100, 1:496 at 1.
constexpr uint32_t kQualityRatioBase = 501;
// For example, quality 80 gives 501 - 400 = 101, so a ratio of 1:101.
constexpr uint32_t kQualityRatioStep = 5;

}  // namespace

SaveOptions FirstUseOptions() {
    SaveOptions options{};
    options.lossy = true;
    options.value = kFirstUseRate;
    options.levels = kFirstUseLevels;
    return options;
}

// A size has no upper bound. A kind outside the three cases is not allowed.
bool ValueAllowed(ValueKind kind, uint32_t value) {
    switch (kind) {
        case ValueKind::Rate: return value >= kRateMinimum && value <= kRateMaximum;
        case ValueKind::Quality: return value >= kQualityMinimum && value <= kQualityMaximum;
        case ValueKind::Size: return value >= kSizeMinimum;
    }
    return false;
}

// The rate kind clears both flags, so rate is the mode whenever neither flag is set. The lossy
// flag is left alone.
void ChooseValue(SaveOptions* options, ValueKind kind, uint32_t value) {
    options->qualityMode = kind == ValueKind::Quality;
    options->sizeMode = kind == ValueKind::Size;
    options->value = value;
}

uint32_t CompressionRatio(const SaveOptions& options) {
    if (options.qualityMode) return kQualityRatioBase - kQualityRatioStep * options.value;
    return options.value;
}

// For example, 3,000,000 sample bytes at rate 10 give 300,000, and 7 bytes at rate 2 give 4,
// because the division rounds up.
uint64_t TargetSize(const SaveOptions& options, uint64_t sampleBytes) {
    if (options.sizeMode) return options.value;
    uint64_t ratio = CompressionRatio(options);
    return (sampleBytes + ratio - 1) / ratio;
}
