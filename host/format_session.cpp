#include "format_session.h"

#include "descriptors.h"
#include "host_blocks.h"
#include "hostapi/results.h"
#include "hostapi/selectors.h"
#include "pixel_exchange.h"

namespace plughost {
namespace {

// The most bytes a plug-in may ask the host for in one piece.
constexpr int32_t kMaximumDataRequest = 1 << 26;
constexpr HostFixed kResolution72Dpi = 72 << 16;
// A plug-in that keeps asking to continue is stopped after this many calls.
constexpr uint32_t kMostContinueCalls = 1u << 24;

// The session whose plug-in call is running: the services carry no context.
FormatSession*& runningSession() {
    static FormatSession* session = nullptr;
    return session;
}

}  // namespace

FormatSession::FormatSession(const PluginLibrary& plugin, const HostIdentity& identity, int file,
                             const std::string& path, void* parentWindow)
    : plugin_(plugin), path_(path) {
    fileSpec_.name = path_.c_str();
    record_.version = identity.recordVersion;
    record_.hostSig = identity.signature;
    record_.maxData = kMaximumDataRequest;
    record_.dataFork = file;
    record_.fileSpec = &fileSpec_;
    record_.imageHRes = kResolution72Dpi;
    record_.imageVRes = kResolution72Dpi;
    record_.advanceState = &FormatSession::advanceState;
    record_.progressProc = &FormatSession::progress;
    record_.handleProcs = handleProcs();
    record_.bufferProcs = bufferProcs();
    descriptorParameters_.version = 1;
    descriptorParameters_.playInfo = plugInDialogDontDisplay;
    descriptorParameters_.readDescriptorProcs = readDescriptorProcs();
    descriptorParameters_.writeDescriptorProcs = writeDescriptorProcs();
    record_.descriptorParameters = &descriptorParameters_;
    record_.parentWindow = parentWindow;
}

FormatSession::~FormatSession() {
    // The plug-in's data word and descriptors belong to the document, which ends here.
    disposeHandle(reinterpret_cast<HostHandle>(data_));
    disposeHandle(descriptorParameters_.descriptor);
}

int16_t FormatSession::call(int16_t selector) {
    for (int16_t plane = 0; plane < kPlaneMapEntries; ++plane) record_.planeMap[plane] = plane;
    int16_t result = noErr;
    FormatSession* outer = runningSession();
    runningSession() = this;
    plugin_.entry()(selector, &record_, &data_, &result);
    runningSession() = outer;
    return result;
}

int16_t FormatSession::callContinue(int16_t selector) {
    // Only reading and writing exchange pixels; options and estimates leave `data` alone.
    bool exchanges = selector == formatSelectorReadContinue || selector == formatSelectorWriteContinue;
    for (uint32_t calls = 1;; ++calls) {
        // The piece the previous selector left: copied in, or filled for the plug-in.
        if (exchanges) {
            HostResult exchanged = exchangePiece();
            if (exchanged != noErr) return exchanged;
        }
        const void* dataBefore = record_.data;
        HostRect rectBefore = record_.theRect;
        int16_t result = call(selector);
        if (result != noErr || !record_.data || calls == kMostContinueCalls) return result;
        const HostRect& rect = record_.theRect;
        bool newPiece = record_.data != dataBefore || rect.top != rectBefore.top || rect.left != rectBefore.left ||
                        rect.bottom != rectBefore.bottom || rect.right != rectBefore.right;
        if (!newPiece) return result;
    }
}

HostResult FormatSession::exchangePiece() {
    if (!record_.data) return noErr;
    if (readingInto_) return copyIntoDocument(record_, *readingInto_);
    if (writingFrom_) return copyFromDocument(record_, *writingFrom_, editorValues_);
    return paramErr;
}

void FormatSession::attachForReading(Document* document) {
    readingInto_ = document;
    writingFrom_ = nullptr;
}

void FormatSession::attachForWriting(const Document* document) {
    writingFrom_ = document;
    readingInto_ = nullptr;
    editorValues_ = editorValues(*document);
}

HostResult FormatSession::advanceState() {
    FormatSession* session = runningSession();
    if (!session) return paramErr;
    if (session->cancelled_ && session->cancelled_()) return userCanceledErr;
    if (!session->record_.data) return paramErr;
    return session->exchangePiece();
}

void FormatSession::progress(int32_t done, int32_t total) {
    FormatSession* session = runningSession();
    if (session && session->progress_) session->progress_(done, total);
}

}  // namespace plughost
