// One conversation between the host and a plug-in about one file: the format
// record, the plug-in's data word and the services behind the record.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document.h"
#include "hostapi/format_record.h"
#include "plugin_library.h"

namespace plughost {

struct HostIdentity {
    FourCharCode signature = HOST_FOUR_CHAR_CODE('8', 'B', 'I', 'M');
    int16_t recordVersion = kCurrentFormatRecordVersion;
};

class FormatSession {
public:
    // `file` is an open descriptor of `path`, owned by the caller.
    FormatSession(const PluginLibrary& plugin, const HostIdentity& identity, int file, const std::string& path,
                  void* parentWindow);
    ~FormatSession();
    FormatSession(const FormatSession&) = delete;
    FormatSession& operator=(const FormatSession&) = delete;

    // Calls the plug-in with `selector` and answers its result.
    int16_t call(int16_t selector);
    // A continue selector: called once, and again while the plug-in leaves
    // `data` pointing at a new piece. While reading or writing, the piece the
    // previous selector left is exchanged before each call (copied into the
    // document, or filled from it), so a plug-in can move pixels a piece a call.
    int16_t callContinue(int16_t selector);

    FormatRecord& record() { return record_; }
    // Advance state copies into this document while reading, or out of it
    // while writing (in the editor's convention); until one is attached it
    // answers paramErr.
    void attachForReading(Document* document);
    void attachForWriting(const Document* document);
    void onProgress(std::function<void(int32_t done, int32_t total)> progress) { progress_ = std::move(progress); }
    // Asked before every advance state: true makes it answer userCanceledErr.
    void onCancelCheck(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }

private:
    static HostResult advanceState();
    // Exchanges the piece `data` describes now; nothing when `data` is null.
    HostResult exchangePiece();
    static void progress(int32_t done, int32_t total);

    const PluginLibrary& plugin_;
    std::string path_;
    HostFileSpec fileSpec_{};
    FormatRecord record_{};
    PIDescriptorParameters descriptorParameters_{};
    intptr_t data_ = 0;
    Document* readingInto_ = nullptr;
    const Document* writingFrom_ = nullptr;
    std::vector<uint16_t> editorValues_;
    std::function<void(int32_t, int32_t)> progress_;
    std::function<bool()> cancelled_;
};

}  // namespace plughost
