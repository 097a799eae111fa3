/*
 * Connects libjpeg to in-memory buffers through three managers. The error manager silences
 * messages and sends fatal errors to LLoader_Image_JPG_Base::IJG_ErrorAndAbort. The source reads
 * one array and never refills it. The destination appends to a UArray in 4096-byte steps: it
 * starts with one step, DestinationGrow adds another each time libjpeg fills the buffer, and
 * DestinationEnd trims the unused tail when compression finishes.
 */
#include "ResourceLoader/Image/JpegManagers.h"

#include "ResourceLoader/Image/LLoader_Image_JPG_Base.h"

namespace ovk {
namespace jpeg {

namespace {

constexpr int32_t kDestinationStep = 4096;

void IgnoreMessageLevel(j_common_ptr, int) {}
void IgnoreMessage(j_common_ptr) {}
void IgnoreFormat(j_common_ptr, char*) {}

void SourceNothing(j_decompress_ptr) {}

// All data was handed over at install time, so nothing beyond that array is ever supplied.
boolean SourceHasNoMore(j_decompress_ptr) { return FALSE; }

void SourceSkip(j_decompress_ptr info, long count) {
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr& source = *info->src;
    // Skips are clamped to what is left. Example: asking for 100 with 40 left skips 40 and empties
    // the buffer.
    const size_t skipped = static_cast<unsigned long>(count) < source.bytes_in_buffer
                               ? static_cast<size_t>(count)
                               : source.bytes_in_buffer;
    source.next_input_byte += skipped;
    source.bytes_in_buffer -= skipped;
}

ArrayDestination& DestinationOf(j_compress_ptr info) {
    return *reinterpret_cast<ArrayDestination*>(info->dest);
}

void DestinationNothing(j_compress_ptr) {}

// libjpeg hands back a full buffer; a fresh 4096 bytes follow it. The array
// doubles its room as it goes, so a large stream is not copied over and over.
boolean DestinationGrow(j_compress_ptr info) {
    UArray<uint8_t>& output = *DestinationOf(info).output;
    const int32_t used = output.Num();
    // Example: Max 16384 with 16384 used gives doubled 32768 and wanted 20480, so 32768 is
    // reserved. When doubling would pass INT32_MAX, only one step is reserved.
    if (output.Max() - used < kDestinationStep) {
        const int64_t doubled = int64_t{output.Max()} * 2;
        const int64_t wanted = int64_t{used} + kDestinationStep;
        output.Reserve(static_cast<int32_t>(doubled > wanted && doubled <= INT32_MAX ? doubled : wanted));
    }
    const int32_t first = output.Add(kDestinationStep);
    // The pointer is taken after Add, so it stays valid even if the array moved.
    info->dest->next_output_byte = output.Data() + first;
    info->dest->free_in_buffer = kDestinationStep;
    return TRUE;
}

void DestinationEnd(j_compress_ptr info) {
    UArray<uint8_t>& output = *DestinationOf(info).output;
    // Example: after a step of 4096 with 1000 bytes still free, the last 1000 are removed.
    const int32_t unused = static_cast<int32_t>(info->dest->free_in_buffer);
    output.Remove(output.Num() - unused, unused);
}

}  // namespace

jpeg_error_mgr* InstallErrorManager(jpeg_error_mgr& manager) {
    jpeg_std_error(&manager);
    manager.error_exit = LLoader_Image_JPG_Base::IJG_ErrorAndAbort;
    manager.emit_message = IgnoreMessageLevel;
    manager.output_message = IgnoreMessage;
    manager.format_message = IgnoreFormat;
    manager.reset_error_mgr = IgnoreMessage;
    return &manager;
}

void InstallMemorySource(jpeg_decompress_struct& info, jpeg_source_mgr& source,
                         const uint8_t* data, size_t length) {
    source.next_input_byte = data;
    source.bytes_in_buffer = length;
    source.init_source = SourceNothing;
    source.fill_input_buffer = SourceHasNoMore;
    source.skip_input_data = SourceSkip;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = SourceNothing;
    info.src = &source;
}

void InstallArrayDestination(jpeg_compress_struct& info, ArrayDestination& destination,
                             UArray<uint8_t>& output) {
    // Any earlier contents of `output` are dropped.
    output.Remove(0, output.Num());
    output.Add(kDestinationStep);
    destination.output = &output;
    destination.manager.next_output_byte = output.Data();
    destination.manager.free_in_buffer = kDestinationStep;
    destination.manager.init_destination = DestinationNothing;
    destination.manager.empty_output_buffer = DestinationGrow;
    destination.manager.term_destination = DestinationEnd;
    info.dest = &destination.manager;
}

}  // namespace jpeg
}  // namespace ovk
