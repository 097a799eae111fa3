// The callbacks the decoder is given: memory from movable blocks, bytes from
// the host's open file, and line segments handed to the host.
#pragma once

#include "jp2_codec.h"

// What the read callback answers when the file cannot give the bytes.
constexpr JP2_Error kReadFailed = -2;
// What the output callback answers when the host asks to stop.
constexpr JP2_Error kOutputStopped = -3;

void* DecoderAllocate(uint32_t size, void* unused);
int32_t DecoderRelease(void* pointer, void* unused);
// The context is the PluginGlobals.
int32_t DecoderRead(void* buffer, uint32_t offset, uint32_t count, void* context);
int32_t DecoderOutput(const void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context);

// Releases the buffer the output callback shifts signed samples in.
void ReleaseSampleBuffer(struct PluginGlobals* globals);
