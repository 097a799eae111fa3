// A format plug-in for the host's tests that exchanges pixels the classic
// way: it never calls advance state, but leaves one row in `data` after each
// continue selector for the host to take or fill, and clears `data` when done.
// Its files: "ROWS", then width, height, planes and bits per sample (8 or 16)
// as one byte each, then the rows with their pixels interleaved, 16-bit
// samples least significant byte first.
#include <cstring>
#include <vector>

#include "hostapi/format_record.h"
#include "hostapi/image_modes.h"
#include "hostapi/pipl.h"
#include "hostapi/resource_table.h"
#include "hostapi/results.h"
#include "hostapi/selectors.h"
#include "platform/kernel.h"

namespace {

namespace pipl = hostapi::pipl;
using hostapi::fourCharCode;

// A test file-format plug-in that hands the host one row at a time in the record's data pointer.
// Each read continue call reads one row and describes it, each write continue call stores the row
// the host filled, and clearing data tells the host the image is done. The start and continue
// selectors share one file-scope Stream that holds the size, the sample width and the next row, so
// one image is handled at a time and the start selector must run first. The description built here
// at compile time is exported through the resource table below, and RowStreamMain dispatches the
// selectors.
constexpr auto kPipl = pipl::list(
    pipl::kind(pipl::kFileFormatKind), pipl::name("Row stream test"), pipl::version(0x00010000),
    pipl::entryPoint("RowStreamMain"),
    pipl::supportedModes(pipl::modeBit(plugInModeGrayScale) | pipl::modeBit(plugInModeGray16)),
    pipl::extensions(pipl::kReadExtensions, fourCharCode("rows")),
    pipl::extensions(pipl::kWriteExtensions, fourCharCode("rows")), pipl::maximumSize(64, 64),
    pipl::maximumChannels(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2));

// A single description resource, number 16000, pointing at the compile-time bytes and their size.
constexpr PluginResource kResources[] = {
    {kResourceTypePIPL, 16000, kLanguageNeutral, static_cast<uint32_t>(kPipl.size), kPipl.data}};

constexpr unsigned char kMagic[4] = {'R', 'O', 'W', 'S'};

// Layout of the image in progress: planes is the number of interleaved samples per pixel, bytes is
// 1 or 2 per sample, and row is the index of the next row to move.
struct Stream {
    int width, height, planes, bytes;
    int row;
    // One row at the largest accepted size: 64 pixels * 2 planes * 2 bytes = 256 bytes.
    unsigned char buffer[64 * 2 * 2];
};

// Shared by every selector call; readStart and writeStart reset it.
Stream stream;

bool readBytes(FormatRecord* record, void* into, DWORD count) {
    // A short read counts as failure, so a truncated file stops the read instead of leaving part
    // of a row stale.
    DWORD got = 0;
    return ReadFile(record->dataFork, into, count, &got, nullptr) && got == count;
}

bool writeBytes(FormatRecord* record, const void* from, DWORD count) {
    DWORD put = 0;
    return WriteFile(record->dataFork, from, count, &put, nullptr) && put == count;
}

void describeRow(FormatRecord* record) {
    // A rectangle one row high across the full width at stream.row, so the caller must describe
    // the row before advancing it.
    record->theRect = HostRect{stream.row, 0, stream.row + 1, stream.width};
    record->loPlane = 0;
    record->hiPlane = static_cast<int16_t>(stream.planes - 1);
    record->planeBytes = stream.bytes;
    // Samples are interleaved: with 2 planes of 16 bits, the next plane is 2 bytes on, the next
    // pixel 4, and a 10-pixel row is 40 bytes.
    record->colBytes = static_cast<int16_t>(stream.planes * stream.bytes);
    record->rowBytes = stream.width * stream.planes * stream.bytes;
    record->data = stream.buffer;
}

int16_t readStart(FormatRecord* record) {
    unsigned char header[8];
    SetFilePointer(record->dataFork, 0, nullptr, FILE_BEGIN);
    // Rewinds first, because the filter selector may already have moved the file position.
    if (!readBytes(record, header, 8) || std::memcmp(header, kMagic, 4) != 0) return formatCannotRead;
    // The bits-per-sample byte becomes bytes per sample by dividing by 8, so 8 gives 1 and 16
    // gives 2.
    stream = Stream{header[4], header[5], header[6], header[7] / 8, 0, {}};
    // The width limit keeps a row inside buffer; the height needs no limit because only one row is
    // held at a time.
    if (stream.width > 64 || stream.planes < 1 || stream.planes > 2 || (stream.bytes != 1 && stream.bytes != 2)) {
        return formatCannotRead;
    }
    record->imageMode = stream.bytes == 2 ? plugInModeGray16 : plugInModeGrayScale;
    record->imageSize = HostSize{stream.height, stream.width};
    record->depth = static_cast<int16_t>(8 * stream.bytes);
    record->planes = static_cast<int16_t>(stream.planes);
    // No row is offered yet; the first one comes from the first continue call.
    record->data = nullptr;
    return noErr;
}

int16_t readContinue(FormatRecord* record) {
    // Once every row has been read, clearing data ends the exchange.
    if (stream.row == stream.height) {
        record->data = nullptr;
        return noErr;
    }
    // A short read returns eofErr before describeRow, so the record keeps pointing at the previous
    // row.
    if (!readBytes(record, stream.buffer, static_cast<DWORD>(stream.width * stream.planes * stream.bytes))) return eofErr;
    describeRow(record);
    ++stream.row;
    return noErr;
}

int16_t writeStart(FormatRecord* record) {
    // The record's size is held as height then width here, so h becomes the width and v the
    // height.
    stream = Stream{record->imageSize.h, record->imageSize.v, record->planes, record->depth / 8, 0, {}};
    // Each header value is cast to one byte; the description's 64-pixel limit keeps the width and
    // height within it.
    unsigned char header[8] = {'R', 'O', 'W', 'S', static_cast<unsigned char>(stream.width),
                               static_cast<unsigned char>(stream.height), static_cast<unsigned char>(stream.planes),
                               static_cast<unsigned char>(record->depth)};
    if (!writeBytes(record, header, 8)) return writErr;
    // Offers row 0 in buffer for the host to fill before the first continue call.
    describeRow(record);
    return noErr;
}

// The host has filled the row in `data`: it goes to the file, and the next one is asked for.
int16_t writeContinue(FormatRecord* record) {
    // Writes the number of bytes describeRow announced, so the file holds exactly width * planes *
    // bytes per row.
    if (!writeBytes(record, stream.buffer, static_cast<DWORD>(stream.width * stream.planes * stream.bytes))) return writErr;
    ++stream.row;
    if (stream.row == stream.height) {
        record->data = nullptr;
        return noErr;
    }
    // Describes the row just advanced to, so that the host fills the next row in order.
    describeRow(record);
    return noErr;
}

}  // namespace

// The exported table through which the host finds the description: one entry, kResources.
extern "C" __attribute__((visibility("default"))) const PluginResourceDirectory PluginResourceTable = {
    kPluginResourceTableVersion, 1, kResources};

// The entry point named in the description; the unused pointer argument is ignored, and the
// outcome is reported through result.
extern "C" __attribute__((visibility("default"))) void RowStreamMain(int16_t selector, FormatRecord* record,
                                                                      intptr_t*, int16_t* result) {
    switch (selector) {
        case formatSelectorFilterFile: {
            unsigned char magic[4];
            // The filter check reads only the four magic bytes from the start of the file,
            // whatever the position was.
            SetFilePointer(record->dataFork, 0, nullptr, FILE_BEGIN);
            *result = readBytes(record, magic, 4) && std::memcmp(magic, kMagic, 4) == 0 ? noErr : formatCannotRead;
            break;
        }
        case formatSelectorReadStart: *result = readStart(record); break;
        case formatSelectorReadContinue: *result = readContinue(record); break;
        case formatSelectorWriteStart: *result = writeStart(record); break;
        case formatSelectorWriteContinue: *result = writeContinue(record); break;
        // For any other selector, result is left as the host set it.
        default: break;
    }
}
