// A host for the plug-in tests: one format record, a document of 8-bit
// planes, and an advance-state service that copies the piece the record
// describes between the plug-in's buffer and the document by the record's
// rule: sample (x, y) of plane p lies at data + y * rowBytes + x * colBytes +
// planeMap[p - loPlane] * planeBytes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostapi/format_record.h"
#include "hostapi/results.h"

// Declared with C linkage. The plug-in under test supplies this function, and every host call goes
// through it.
extern "C" void PluginMain(int16_t selector, FormatRecord* record, intptr_t* data, int16_t* result);

namespace jngtest {

// The constructor stores this host in a single static pointer that AdvanceState reads, so only one
// host may live at a time. A second host replaces the first, and destroying either one clears the
// pointer.
class FakeFormatHost {
public:
    enum class Direction { kNone, kRead, kWrite };

    FakeFormatHost() {
        current() = this;
        record.version = kCurrentFormatRecordVersion;
        record.hostSig = HOST_FOUR_CHAR_CODE('8', 'B', 'I', 'M');
        // -1 stands for "no file" until UseFile or UseDescriptor sets a descriptor; the destructor
        // closes only descriptors that are 0 or above.
        record.dataFork = -1;
        record.fileSpec = &spec;
        record.advanceState = &FakeFormatHost::AdvanceState;
        // spec.name points into name's buffer, so every change to name must reset this pointer, as
        // SetName does.
        spec.name = name.c_str();
    }
    ~FakeFormatHost() {
        current() = nullptr;
        if (file_ >= 0) ::close(file_);
    }
    FakeFormatHost(const FakeFormatHost&) = delete;
    FakeFormatHost& operator=(const FakeFormatHost&) = delete;

    void SetName(const std::string& path) {
        name = path;
        spec.name = name.c_str();
    }

    // The file the plug-in reads or writes: a fresh temporary file holding `bytes`.
    void UseFile(const std::vector<uint8_t>& bytes, int flags = O_RDWR) {
        // mkstemp replaces the X's in the pattern in place. The file is written, closed, and
        // reopened with the caller's flags. Unlinking the name means the file disappears once the
        // descriptor is closed. A failed create or a short write throws.
        char pattern[] = "/tmp/jnghost-XXXXXX";
        const int made = mkstemp(pattern);
        if (made < 0 || ::write(made, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("cannot make a temporary file");
        }
        ::close(made);
        UseDescriptor(::open(pattern, flags));
        ::unlink(pattern);
    }
    // Takes ownership of the descriptor and closes any previous one.
    void UseDescriptor(int descriptor) {
        if (file_ >= 0) ::close(file_);
        file_ = descriptor;
        record.dataFork = descriptor;
    }
    // Rewinds to the start and reads in 4096-byte chunks until read returns 0 or an error. The
    // file offset is left at the end of the file.
    std::vector<uint8_t> FileBytes() const {
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        ::lseek(file_, 0, SEEK_SET);
        for (ssize_t got; (got = ::read(file_, buffer, sizeof buffer)) > 0;) {
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        return bytes;
    }

    // A document to save: `planes` planes of width x height samples.
    void SetDocument(int16_t mode, int width, int height, const std::vector<std::vector<uint8_t>>& planes) {
        record.imageMode = mode;
        record.imageSize.h = width;
        record.imageSize.v = height;
        // Only 8-bit documents are set up; the number of planes is taken from the vector.
        record.depth = 8;
        record.planes = static_cast<int16_t>(planes.size());
        document = planes;
    }

    int16_t Call(int16_t selector) {
        // The plane map is reset to identity before every call, so a plug-in's changes to it do
        // not carry into the next call. dataWord, by contrast, keeps its value across calls.
        for (int16_t plane = 0; plane < kPlaneMapEntries; ++plane) record.planeMap[plane] = plane;
        // If PluginMain never writes a result, this value comes back unchanged.
        int16_t result = 12345;
        PluginMain(selector, &record, &dataWord, &result);
        return result;
    }

    FormatRecord record{};
    HostFileSpec spec{};
    std::string name = "picture.jng";
    intptr_t dataWord = 0;
    // kRead copies the plug-in's buffer into the document; any other value, kNone included, takes
    // the else branch and copies the document into the buffer.
    Direction direction = Direction::kNone;
    std::vector<std::vector<uint8_t>> document;  // planes, rows packed
    // When not noErr, AdvanceState counts the call and returns this value before copying anything.
    int16_t advanceAnswer = noErr;
    int advanceCalls = 0;

private:
    static FakeFormatHost*& current() {
        static FakeFormatHost* host = nullptr;
        return host;
    }

    static HostResult AdvanceState() {
        FakeFormatHost& host = *current();
        ++host.advanceCalls;
        if (host.advanceAnswer != noErr) return host.advanceAnswer;
        FormatRecord& r = host.record;
        // A planeBytes of 1 is required because the plane-map entry is then used directly as a
        // byte offset.
        if (r.data == nullptr || r.planeBytes != 1) return paramErr;
        const int width = r.theRect.right - r.theRect.left;
        const int height = r.theRect.bottom - r.theRect.top;
        if (host.direction == Direction::kRead) {
            // On a read the document is replaced by hiPlane - loPlane + 1 zeroed planes, each the
            // size of the rectangle.
            host.document.assign(static_cast<size_t>(r.hiPlane - r.loPlane + 1),
                                 std::vector<uint8_t>(static_cast<size_t>(width) * height));
        }
        for (int p = r.loPlane; p <= r.hiPlane; ++p) {
            std::vector<uint8_t>& plane = host.document[static_cast<size_t>(p)];
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // With rowBytes 30, colBytes 3 and plane-map entry 1, sample (x=2, y=1) lies
                    // at 1×30 + 2×3 + 1 = 37 bytes from data.
                    uint8_t* sample = static_cast<uint8_t*>(r.data) + static_cast<ptrdiff_t>(y) * r.rowBytes +
                                      static_cast<ptrdiff_t>(x) * r.colBytes + r.planeMap[p - r.loPlane];
                    uint8_t& stored = plane[static_cast<size_t>(y) * width + x];
                    if (host.direction == Direction::kRead) {
                        stored = *sample;
                    } else {
                        *sample = stored;
                    }
                }
            }
        }
        return noErr;
    }

    int file_ = -1;
};

}  // namespace jngtest
