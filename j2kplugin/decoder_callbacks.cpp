#include "decoder_callbacks.h"

#include <algorithm>
#include <cstring>

#include "hostapi/results.h"
#include "platform/kernel.h"
#include "plugin_globals.h"

namespace {

constexpr DWORD kLargestFileRead = 32768;

uint32_t BytesPerSample(int32_t bitDepth) {
    return static_cast<uint32_t>((bitDepth + 7) / 8);
}

// The host's documents are unsigned: two's-complement samples are moved up by
// half their range, so that the smallest value becomes 0. Answers the shifted
// samples in the locked sample buffer, or null when there is no memory.
void* ShiftSignedSamples(PluginGlobals* globals, const void* samples, uint32_t count) {
    uint32_t bytesPerSample = BytesPerSample(globals->bitDepth);
    uint64_t needed = static_cast<uint64_t>(count) * bytesPerSample;
    if (needed > UINT32_MAX) return nullptr;
    if (needed > globals->sampleBufferSize) {
        ReleaseSampleBuffer(globals);
        globals->sampleBuffer = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(needed));
        if (!globals->sampleBuffer) return nullptr;
        globals->sampleBufferSize = static_cast<uint32_t>(needed);
    }
    auto* shifted = static_cast<unsigned char*>(GlobalLock(globals->sampleBuffer));
    const auto* in = static_cast<const unsigned char*>(samples);
    int32_t half = 1 << (globals->bitDepth - 1);
    if (bytesPerSample == 1) {
        for (uint32_t i = 0; i < count; ++i) shifted[i] = static_cast<uint8_t>(static_cast<int8_t>(in[i]) + half);
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            int16_t sample;
            std::memcpy(&sample, in + 2 * i, 2);
            auto moved = static_cast<uint16_t>(sample + half);
            std::memcpy(shifted + 2 * i, &moved, 2);
        }
    }
    return shifted;
}

bool IsSigned(PluginGlobals* globals, uint16_t component) {
    JP2_Property_Value isSigned = 0;
    return JP2_Decompress_GetProp(globals->decoder, JP2_Prop_Signed, &isSigned, -1, component) == JP2_OK &&
           isSigned != 0;
}

}  // namespace

void* DecoderAllocate(uint32_t size, void*) {
    HGLOBAL block = GlobalAlloc(GHND, size);
    return block ? GlobalLock(block) : nullptr;
}

int32_t DecoderRelease(void* pointer, void*) {
    if (!pointer) return 0;
    HGLOBAL block = GlobalHandle(pointer);
    GlobalUnlock(block);
    GlobalFree(block);
    return 0;
}

// A failed read only answers kReadFailed: the decoder probes past the end of
// short files and carries on, so the host's result must stay untouched here;
// a read failure that ends the decoding reaches the host through the status.
int32_t DecoderRead(void* buffer, uint32_t offset, uint32_t count, void* context) {
    auto* globals = static_cast<PluginGlobals*>(context);
    HANDLE file = globals->formatRecord->dataFork;
    LONG offsetHigh = 0;
    if (SetFilePointer(file, static_cast<LONG>(offset), &offsetHigh, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        return kReadFailed;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        DWORD piece = std::min<DWORD>(count, kLargestFileRead);
        DWORD got = 0;
        if (!ReadFile(file, bytes, piece, &got, nullptr) || got < piece) return kReadFailed;
        bytes += got;
        count -= got;
    }
    return 0;
}

int32_t DecoderOutput(const void* samples, uint16_t component, uint32_t y, uint32_t x, uint32_t count,
                      void* context) {
    auto* globals = static_cast<PluginGlobals*>(context);
    FormatRecord* record = globals->formatRecord;
    if (record->progressProc) record->progressProc(globals->progressDone, globals->progressTotal);
    ++globals->progressDone;

    bool shifted = IsSigned(globals, component);
    if (shifted) {
        samples = ShiftSignedSamples(globals, samples, count);
        if (!samples) return JP2_ERROR_OUT_OF_MEMORY;
    }
    int16_t bytesPerSample = static_cast<int16_t>(BytesPerSample(globals->bitDepth));
    record->theRect.top = static_cast<int32_t>(y);
    record->theRect.bottom = static_cast<int32_t>(y + 1);
    record->theRect.left = static_cast<int32_t>(x);
    record->theRect.right = static_cast<int32_t>(x + count);
    record->loPlane = static_cast<int16_t>(component);
    record->hiPlane = static_cast<int16_t>(component);
    record->colBytes = bytesPerSample;
    record->rowBytes = bytesPerSample * static_cast<int32_t>(count);
    record->planeBytes = bytesPerSample;
    // The host only reads from the piece while a document is being read.
    record->data = const_cast<void*>(samples);
    *globals->result = record->advanceState();
    if (shifted) GlobalUnlock(globals->sampleBuffer);
    return *globals->result != noErr ? kOutputStopped : 0;
}

void ReleaseSampleBuffer(PluginGlobals* globals) {
    if (globals->sampleBuffer) GlobalFree(globals->sampleBuffer);
    globals->sampleBuffer = nullptr;
    globals->sampleBufferSize = 0;
}
