/*
 * Connects the encoder to the host while saving. EncoderInput reports progress, fetches the
 * requested row piece from the host through FetchHostRow, and records the host's answer in the
 * shared result. A failed answer becomes kInputStopped, which halts the encoder. EncoderOutput
 * seeks the host's open file to the offset the encoder gives and writes the bytes in pieces of at
 * most 32 KB.
 */
#include "encoder_callbacks.h"

#include <algorithm>
#include <cstring>

#include "hostapi/results.h"
#include "platform/kernel.h"
#include "plugin_globals.h"

namespace {

// Large buffers are written in 32 KB pieces, one WriteFile call each.
constexpr DWORD kLargestFileWrite = 32768;
// 16-bit documents hold 0 to 32768; the codec takes them as 15-bit samples.
constexpr uint16_t kLargest15BitSample = 32767;

// Samples are read and written in memory byte order. Only values above the limit are rewritten:
// 32768 becomes 32767.
void ClampTo15Bits(void* samples, uint32_t count) {
    auto* bytes = static_cast<unsigned char*>(samples);
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t sample;
        std::memcpy(&sample, bytes + 2 * i, 2);
        if (sample > kLargest15BitSample) {
            sample = kLargest15BitSample;
            std::memcpy(bytes + 2 * i, &sample, 2);
        }
    }
}

}  // namespace

int16_t FetchHostRow(PluginGlobals* globals, void* samples, uint16_t plane, int32_t y, int32_t x, uint32_t count) {
    FormatRecord* record = globals->formatRecord;
    const bool wide = globals->bitDepth > 8;
    const int16_t bytesPerSample = wide ? 2 : 1;
    // The rectangle is half-open, covering one row y and columns x to x+count, so row 5 is asked
    // as top 5, bottom 6.
    record->theRect.top = y;
    record->theRect.bottom = y + 1;
    record->theRect.left = x;
    record->theRect.right = x + static_cast<int32_t>(count);
    record->loPlane = static_cast<int16_t>(plane);
    record->hiPlane = static_cast<int16_t>(plane);
    // One plane is asked for with one sample per column, so a 16-bit piece of 4 samples has
    // rowBytes 8.
    record->colBytes = bytesPerSample;
    record->rowBytes = bytesPerSample * static_cast<int32_t>(count);
    record->planeBytes = bytesPerSample;
    record->data = samples;
    int16_t answer = record->advanceState();
    // The record's data pointer is cleared after the call, so the record does not keep pointing
    // into the encoder's buffer.
    record->data = nullptr;
    // Clamping happens only when the host filled the buffer and only for 16-bit documents.
    if (answer == noErr && wide) ClampTo15Bits(samples, count);
    return answer;
}

int32_t EncoderInput(void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count, void* context) {
    auto* globals = static_cast<PluginGlobals*>(context);
    FormatRecord* record = globals->formatRecord;
    // Progress is reported before the count is raised, so the first piece reports 0 done.
    if (record->progressProc) record->progressProc(globals->progressDone, globals->progressTotal);
    ++globals->progressDone;
    *globals->result =
        FetchHostRow(globals, samples, component, static_cast<int32_t>(y), static_cast<int32_t>(x), count);
    return *globals->result != noErr ? kInputStopped : 0;
}

int32_t EncoderOutput(const void* bytes, uint32_t offset, uint32_t count, void* context) {
    auto* globals = static_cast<PluginGlobals*>(context);
    HANDLE file = globals->formatRecord->dataFork;
    LONG offsetHigh = 0;
    // Passing a high part of 0 makes the offset count as unsigned, so offsets up to 4 GB minus one
    // can be reached.
    if (SetFilePointer(file, static_cast<LONG>(offset), &offsetHigh, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        return kWriteFailed;
    }
    const auto* next = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        DWORD piece = std::min<DWORD>(count, kLargestFileWrite);
        DWORD moved = 0;
        // A short write counts as a failure, like a failed call.
        if (!WriteFile(file, next, piece, &moved, nullptr) || moved < piece) return kWriteFailed;
        next += moved;
        count -= moved;
    }
    return 0;
}
