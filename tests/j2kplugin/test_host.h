// A host for driving corvane.8bi's entry directly through the format-module
// interface: every service is ours, can be taken away or made to fail, and
// records what the plug-in did with it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "hostapi/format_record.h"

namespace testhost {

// The plug-in, loaded once for the whole test program.
FormatPluginEntry corvaneEntry();

// One key of a scripting descriptor: an integer, or an enumeration's value.
struct DescriptorItem {
    DescriptorKeyID key;
    DescriptorTypeID type;  // typeInteger, or the enumeration's type
    int32_t value;
};

inline bool operator==(const DescriptorItem& a, const DescriptorItem& b) {
    return a.key == b.key && a.type == b.type && a.value == b.value;
}

// "jkrT=20" or "jkmO=jelY".
std::string describe(const DescriptorItem& item);
inline void PrintTo(const DescriptorItem& item, std::ostream* out) {
    *out << describe(item);
}

// A document the host saves: planes of width x height samples, 8-bit
// (0..255) or 16-bit (0..32768) by `depth`.
struct Document {
    int16_t mode;
    int16_t depth;
    int32_t width, height;
    std::vector<std::vector<uint16_t>> planes;
};

struct Piece {
    HostRect rect;
    int16_t loPlane, hiPlane, colBytes;
    int32_t rowBytes, planeBytes;
};

class TestHost {
public:
    explicit TestHost(const std::vector<uint8_t>& file);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Calls the entry with the result preset to `preset`.
    int16_t call(int16_t selector, int16_t preset = 0);

    // Describes `document` in the record; advance state then fills the pieces the plug-in asks for from it.
    void setDocument(const Document& document);
    // Plays `items` back to the plug-in as the step's descriptor, in `playMode`.
    void play(const std::vector<DescriptorItem>& items, int16_t playMode);
    // The open file becomes `descriptor` (for example /dev/full), closed with the host.
    void useFile(int descriptor);
    // The bytes in the host's file now.
    std::vector<uint8_t> fileBytes() const;
    // Saves as an editor does: options, estimate, write prepare and start,
    // and write finish whatever happened; the first result that is not noErr.
    int16_t save();

    FormatRecord record{};
    intptr_t data = 0;

    // Switches.
    bool failHandleAllocation = false;
    int cancelAtAdvance = -1;  // answer userCanceledErr from this advance call on (0-based)

    // What the plug-in did.
    std::vector<std::pair<int32_t, int32_t>> progress;
    std::vector<Piece> pieces;
    int descriptorsWritten = 0;
    std::vector<DescriptorItem> recorded;  // the last descriptor the plug-in wrote
    Document document{};
    bool writing = false;
    // The document as delivered: planes of width x height samples.
    std::vector<std::vector<uint16_t>> planes;

    // Lock count of the plug-in's data block; -1 when there is none.
    int dataLocks() const;

private:
    static HostResult advanceState();
    static void progressProc(int32_t done, int32_t total);

    std::string path_;
    int descriptor_ = -1;
    HostFileSpec spec_{};
    PIDescriptorParameters descriptorParameters_{};
};

}  // namespace testhost
