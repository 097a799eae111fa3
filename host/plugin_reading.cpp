/*
 * Opens files through format plug-ins in three ways: findReader picks the plug-in,
 * describeWithPlugin runs only read prepare, start and finish to learn the document's shape, and
 * readWithPlugin reads the pixels into a new Document. Each call opens the file read-only and
 * hands its descriptor to a single FormatSession for that call. shapeOf turns the mode, depth and
 * planes the plug-in reports into a shape the host's Document can hold, and checkLimits then
 * measures the document against the plug-in's PIPL limits and the host's memory limit. In both
 * read paths, once read start has run, read finish is called whether start succeeded or not.
 */
#include "plugin_reading.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "hostapi/image_modes.h"
#include "hostapi/results.h"
#include "hostapi/selectors.h"

namespace plughost {
namespace {

// Owns a read-only descriptor for one scope. A failed open throws with the errno text, so the
// destructor only ever closes a descriptor that was opened. O_CLOEXEC keeps the descriptor out of
// any process started through exec.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (descriptor_ < 0) throw HostFailure("cannot open " + path + ": " + std::strerror(errno));
    }
    ~OpenFile() { ::close(descriptor_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// Turns a non-zero plug-in result into a HostFailure that carries the code. userCanceledErr gets a
// plain cancellation message instead of the plug-in's name and the meaning of the result.
HostFailure pluginFailure(const PluginLibrary& plugin, const std::string& path, int16_t result) {
    if (result == userCanceledErr) return HostFailure("opening " + path + " was cancelled", result);
    return HostFailure(plugin.description().name + " could not open " + path + ": result " + std::to_string(result) +
                           " (" + resultMeaning(result) + ")",
                       result);
}

// The colour model, the stored sample width (8 or 16) and the largest sample value the Document
// will hold.
struct DocumentShape {
    ColourModel colour;
    int bitsPerSample;
    uint32_t maximum;
};

// What the plug-in described after read start, as a document the host can hold.
DocumentShape shapeOf(const FormatRecord& record, const std::string& path) {
    int mode = record.imageMode;
    // Only four modes pass: grey and RGB at 8 bits, and their 16-bit forms, which are called wide
    // here.
    bool wide = mode == plugInModeGray16 || mode == plugInModeRGB48;
    if (mode != plugInModeGrayScale && mode != plugInModeRGBColor && !wide) {
        throw HostFailure(path + ": the host cannot hold " + modeName(mode) + " documents");
    }
    DocumentShape shape{};
    shape.colour = mode == plugInModeGrayScale || mode == plugInModeGray16 ? ColourModel::Grey : ColourModel::Rgb;
    if (wide) {
        if (record.depth != 16) throw HostFailure(path + ": a " + modeName(mode) + " document of depth " +
                                                  std::to_string(record.depth) + " makes no sense");
        shape.bitsPerSample = 16;
        // A maxValue of zero is taken as the full 16-bit range, 65535.
        shape.maximum = record.maxValue ? record.maxValue : 65535;
    } else {
        // Depths from 2 to 8 are all stored in 8-bit samples, with the maximum set to 2^depth − 1.
        // For example, depth 5 gives 31 and depth 8 gives 255.
        if (record.depth < 2 || record.depth > 8) {
            throw HostFailure(path + ": the host cannot hold " + modeName(mode) + " documents of depth " +
                              std::to_string(record.depth));
        }
        shape.bitsPerSample = 8;
        shape.maximum = (1u << record.depth) - 1;
    }
    // Grey needs at least 1 plane and RGB at least 3. Planes beyond those are accepted.
    std::size_t colourPlanes = shape.colour == ColourModel::Grey ? 1 : 3;
    if (record.planes < static_cast<int16_t>(colourPlanes)) {
        throw HostFailure(path + ": " + std::to_string(record.planes) + " planes are too few for a " + modeName(mode) +
                          " document");
    }
    if (record.imageSize.h <= 0 || record.imageSize.v <= 0) {
        throw HostFailure(path + ": the plug-in described an empty image");
    }
    return shape;
}

// Refuses the document when its size goes past the PIPL's optional width or height limit, when its
// planes exceed the per-mode channel limit, or when its bytes exceed the host's memory limit.
// Callers run shapeOf first, so imageMode is one of the four accepted modes before it is used as
// an index.
void checkLimits(const HostContext& host, const PluginLibrary& plugin, const FormatRecord& record,
                 const DocumentShape& shape, const std::string& path) {
    const PluginDescription& limits = plugin.description();
    const std::string& name = limits.name;
    if ((limits.maximumWidth && record.imageSize.h > *limits.maximumWidth) ||
        (limits.maximumHeight && record.imageSize.v > *limits.maximumHeight)) {
        // An unset limit prints as 0 in the message.
        throw HostFailure(path + ": " + std::to_string(record.imageSize.h) + " x " + std::to_string(record.imageSize.v) +
                          " pixels exceed the " + std::to_string(limits.maximumWidth.value_or(0)) + " x " +
                          std::to_string(limits.maximumHeight.value_or(0)) + " that " + name + " allows");
    }
    if (limits.maximumChannels) {
        int16_t allowed = (*limits.maximumChannels)[static_cast<std::size_t>(record.imageMode)];
        if (record.planes > allowed) {
            throw HostFailure(path + ": " + std::to_string(record.planes) + " channels exceed the " +
                              std::to_string(allowed) + " that " + name + " allows for " + modeName(record.imageMode) +
                              " documents");
        }
    }
    // The byte count is worked out with 64-bit operands, so a large width × height × planes is not
    // computed in 32-bit int.
    uint64_t bytes = documentBytes(static_cast<uint64_t>(record.imageSize.h), static_cast<uint64_t>(record.imageSize.v),
                                   shape.bitsPerSample, static_cast<uint64_t>(record.planes));
    if (bytes > host.memoryLimit) {
        // Shifting by 20 gives whole MiB, rounded down. For example, 3,221,225,472 bytes prints as
        // 3072.
        throw HostFailure(path + ": the document needs " + std::to_string(bytes >> 20) + " MiB, more than the " +
                          std::to_string(host.memoryLimit >> 20) + " MiB the host may use (--memory-limit)");
    }
}

}  // namespace

// The candidates are the plug-ins that claim the extension; when none does, every plug-in is
// tried. The first, in host.plugins order, whose filter-file selector returns noErr is chosen.
// Each candidate gets a fresh session on the same descriptor.
const PluginLibrary* findReader(HostContext& host, const std::string& path) {
    std::vector<const PluginLibrary*> candidates;
    for (const auto& plugin : host.plugins) {
        if (plugin->readsExtension(extensionOf(path))) candidates.push_back(plugin.get());
    }
    if (candidates.empty()) {
        for (const auto& plugin : host.plugins) candidates.push_back(plugin.get());
    }
    // An unreadable file throws here, before any plug-in is called, instead of returning null.
    OpenFile file(path);
    for (const PluginLibrary* plugin : candidates) {
        FormatSession session(*plugin, host.identity, file.descriptor(), path, host.mainWindow);
        if (session.call(formatSelectorFilterFile) == noErr) return plugin;
    }
    return nullptr;
}

DocumentDescription describeWithPlugin(HostContext& host, const PluginLibrary& plugin, const std::string& path) {
    OpenFile file(path);
    FormatSession session(plugin, host.identity, file.descriptor(), path, host.mainWindow);
    int16_t result = session.call(formatSelectorReadPrepare);
    if (result != noErr) throw pluginFailure(plugin, path, result);
    // The start result is held instead of thrown, so that read finish below still runs after a
    // failed start.
    result = session.call(formatSelectorReadStart);
    const FormatRecord& record = session.record();
    DocumentDescription description;
    description.plugin = &plugin;
    description.imageMode = record.imageMode;
    description.width = record.imageSize.h;
    description.height = record.imageSize.v;
    description.depth = record.depth;
    description.planes = record.planes;
    description.maxValue = record.maxValue;
    // Limits are checked only after a successful start. A refusal is stored in the description
    // instead of thrown, so the caller gets the plug-in's figures together with the reason.
    if (result == noErr) {
        try {
            checkLimits(host, plugin, record, shapeOf(record, path), path);
        } catch (const HostFailure& refusal) {
            description.refusal = refusal.what();
        }
    }
    session.call(formatSelectorReadFinish);
    // On failure the filled description is dropped and only the error leaves.
    if (result != noErr) throw pluginFailure(plugin, path, result);
    return description;
}

OpenedDocument readWithPlugin(HostContext& host, const PluginLibrary& plugin, const std::string& path) {
    OpenFile file(path);
    FormatSession session(plugin, host.identity, file.descriptor(), path, host.mainWindow);
    // The progress and cancel hooks are set before the first selector, so they are in place for
    // read continue.
    session.onProgress(host.progress);
    session.onCancelCheck(host.cancelled);
    int16_t result = session.call(formatSelectorReadPrepare);
    if (result != noErr) throw pluginFailure(plugin, path, result);
    result = session.call(formatSelectorReadStart);
    // Read finish runs whatever happens after read start, so the plug-in can let go.
    struct FinishReading {
        FormatSession& session;
        ~FinishReading() { session.call(formatSelectorReadFinish); }
    } finish{session};
    if (result != noErr) throw pluginFailure(plugin, path, result);

    const FormatRecord& record = session.record();
    DocumentShape shape = shapeOf(record, path);
    checkLimits(host, plugin, record, shape, path);
    OpenedDocument opened;
    opened.plugin = &plugin;
    opened.imageMode = record.imageMode;
    opened.document = std::make_unique<Document>(static_cast<uint32_t>(record.imageSize.h),
                                                 static_cast<uint32_t>(record.imageSize.v), shape.colour,
                                                 shape.bitsPerSample, static_cast<std::size_t>(record.planes),
                                                 shape.maximum);
    // The Document is attached before read continue so that the plug-in's rows land in it.
    session.attachForReading(opened.document.get());
    result = session.callContinue(formatSelectorReadContinue);
    // Progress is closed before any throw, so a progress display is ended on failure as well.
    if (host.progressDone) host.progressDone(result == noErr);
    if (result != noErr) throw pluginFailure(plugin, path, result);
    return opened;
}

}  // namespace plughost
