// The callbacks the encoder is given when saving: rows asked of the host and
// bytes written to the host's open file. Memory comes from the decoder's
// callbacks (movable blocks).
#pragma once

#include "jp2_codec.h"

// What the input callback answers when the host gave no row.
constexpr JP2_Error kInputStopped = -2;
// What the output callback answers when the file takes no more bytes.
constexpr JP2_Error kWriteFailed = -3;

// The context is the PluginGlobals.
int32_t EncoderInput(void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context);
int32_t EncoderOutput(const void* bytes, uint32_t offset, uint32_t count, void* context);

// Asks the host for `count` samples of row `y` of plane `plane` from column
// `x`, into `samples`; 16-bit samples above 32767 are lowered to it. The
// host's answer.
int16_t FetchHostRow(struct PluginGlobals* globals, void* samples, uint16_t plane, int32_t y, int32_t x,
                     uint32_t count);
