// A host for driving corvane.8bi's entry directly through the format-module
// interface: every service is ours, can be taken away or made to fail, and
// records what the plug-in did with it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hostapi/format_record.h"

namespace testhost {

// The plug-in, loaded once for the whole test program.
FormatPluginEntry corvaneEntry();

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

    FormatRecord record{};
    intptr_t data = 0;

    // Switches.
    bool failHandleAllocation = false;
    int cancelAtAdvance = -1;  // answer userCanceledErr from this advance call on (0-based)

    // What the plug-in did.
    std::vector<std::pair<int32_t, int32_t>> progress;
    std::vector<Piece> pieces;
    int descriptorsWritten = 0;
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
