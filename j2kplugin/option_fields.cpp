/*
 * Holds the table that ties each value kind to its radio, edit and spin controls and its digit
 * limit. Around that table it provides the spin ranges, the step for each click, and the reading
 * and checking of each edit's number. The dialog finds a field by kind or by control id, reads it
 * with ReadField, and uses ValidateField to show the allowed range and focus the edit when the
 * number is refused.
 */
#include "option_fields.h"

#include <algorithm>
#include <cstdio>

#include "plugin_module.h"

namespace {

constexpr char kErrorCaption[] = "Ошибка";
constexpr char kRateMessage[] = "Степень сжатия неверна, она должна быть от %d до %d.";
constexpr char kQualityMessage[] = "Качество неверно, должно быть от %d до %d. ";
constexpr char kSizeMessage[] = "Размер файла неверен, должен быть больше %d байт. ";
// What a 9-digit edit holds.
constexpr uint64_t kLargestSize = 999999999;
constexpr uint32_t kCoarseStep = 10;

const OptionField kFields[] = {
    {ValueKind::Rate, kRadioRate, kEditRate, kSpinRate, 3},
    {ValueKind::Size, kRadioSize, kEditSize, kSpinSize, 9},
    {ValueKind::Quality, kRadioQuality, kEditQuality, kSpinQuality, 3},
};

// The step is the power of ten two digits below the value's length: 12345 is cut to 12 after two
// divisions, giving 100. Both 100 and 999 give 10.
uint32_t SizeStep(uint32_t value) {
    if (value < 100) return 1;
    uint32_t step = 1;
    while (value >= 100) {
        value /= 10;
        step *= 10;
    }
    return step;
}

}  // namespace

const OptionField& FieldOf(ValueKind kind) {
    for (const OptionField& field : kFields) {
        if (field.kind == kind) return field;
    }
    // A kind missing from the table falls back to the rate field.
    return kFields[0];
}

const OptionField* FieldWithControl(int id) {
    for (const OptionField& field : kFields) {
        if (field.radio == id || field.edit == id || field.spin == id) return &field;
    }
    return nullptr;
}

void SpinRange(ValueKind kind, uint64_t uncompressedSize, int* low, int* high) {
    switch (kind) {
        case ValueKind::Rate:
            *low = kRateMinimum;
            *high = kRateMaximum;
            break;
        case ValueKind::Quality:
            *low = kQualityMinimum;
            *high = kQualityMaximum;
            break;
        case ValueKind::Size:
            *low = kSizeMinimum;
            *high = static_cast<int>(std::clamp<uint64_t>(uncompressedSize, kSizeMinimum, kLargestSize));
            break;
    }
}

uint32_t SpinStep(ValueKind kind, uint32_t value, bool up, int low, int high) {
    int64_t next;
    if (kind == ValueKind::Size) {
        int64_t step = SizeStep(value);
        next = up ? static_cast<int64_t>(value) + step : static_cast<int64_t>(value) - step;
    } else if (up) {
        // Up moves to the next multiple of 10: 37 gives 40, and 40 gives 50.
        next = (static_cast<int64_t>(value) / kCoarseStep + 1) * kCoarseStep;
    } else {
        // Down moves to the previous multiple of 10: 37 gives (46/10-1)*10 = 30, and 40 gives 30.
        // From 0 the result is -10, which is why 64 bits are used before clamping.
        next = ((static_cast<int64_t>(value) + kCoarseStep - 1) / kCoarseStep - 1) * kCoarseStep;
    }
    return static_cast<uint32_t>(std::clamp<int64_t>(next, low, high));
}

bool ReadField(HWND dialog, ValueKind kind, uint32_t* value) {
    BOOL translated = FALSE;
    // The edit is read as unsigned, so a minus sign counts as not a number.
    UINT number = GetDlgItemInt(dialog, FieldOf(kind).edit, &translated, FALSE);
    if (!translated || !ValueAllowed(kind, number)) return false;
    *value = number;
    return true;
}

// The message for size names only the lower bound, since its upper bound depends on the image.
bool ValidateField(HWND dialog, ValueKind kind, uint32_t* value) {
    if (ReadField(dialog, kind, value)) return true;
    char text[256];
    switch (kind) {
        case ValueKind::Rate: std::snprintf(text, sizeof text, kRateMessage, kRateMinimum, kRateMaximum); break;
        case ValueKind::Quality:
            std::snprintf(text, sizeof text, kQualityMessage, kQualityMinimum, kQualityMaximum);
            break;
        case ValueKind::Size: std::snprintf(text, sizeof text, kSizeMessage, kSizeMinimum); break;
    }
    MessageBox(dialog, text, kErrorCaption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, FieldOf(kind).edit));
    return false;
}
