// The three value fields of the options dialog (rate, size, quality): their
// controls, ranges, spin steps and validation messages.
#pragma once

#include <cstdint>

#include "platform/windows.h"
#include "save_options.h"

struct OptionField {
    ValueKind kind;
    int radio, edit, spin;
    int digits;  // the most the edit takes
};

const OptionField& FieldOf(ValueKind kind);
// The field whose radio, edit or spin has this id, or null.
const OptionField* FieldWithControl(int id);

// The spin's range: rate 1 to 999, quality 1 to 100, size 1000 to the
// uncompressed size (at least 1000, at most what the edit holds).
void SpinRange(ValueKind kind, uint64_t uncompressedSize, int* low, int* high);

// The value after one spin click from `value`: rate and quality move by 10
// to the next multiple of 10; size by 1 below 100, else by the power of ten
// one digit below its leading digit; never out of [low, high].
uint32_t SpinStep(ValueKind kind, uint32_t value, bool up, int low, int high);

// The field's number, if the edit holds an allowed one.
bool ReadField(HWND dialog, ValueKind kind, uint32_t* value);
// As ReadField, telling the user what is allowed and focusing the edit when not.
bool ValidateField(HWND dialog, ValueKind kind, uint32_t* value);
