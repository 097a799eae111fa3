/*
 * Saves a Document through a format plug-in. findWriter chooses the plug-in. writeWithPlugin
 * narrows a 16-bit document to 8 bits when the plug-in has only the 8-bit mode, checks the mode
 * and PIPL limits, then drives the options, estimate and write selectors on a FormatSession whose
 * descriptor belongs to a PendingOutput. The plug-in writes into a temporary file beside the
 * target, which is renamed over the target only after write finish. Any throw before that point
 * unlinks the temporary and leaves the target path as it was.
 */
#include "plugin_writing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "hostapi/image_modes.h"
#include "hostapi/results.h"
#include "hostapi/selectors.h"
#include "platform/script_backend.h"
#include "plugin_reading.h"
#include "scripted_saving.h"

namespace plughost {
namespace {

// The output under a temporary name beside it until the plug-in has finished.
class PendingOutput {
public:
    // mkstemp replaces the XXXXXX in place, which is why the name is held in a std::string and
    // passed through data(). Reading the umask means setting it and putting it back, and fchmod
    // then applies 0666 minus the mask; a umask of 022 gives 0644.
    explicit PendingOutput(const std::string& path) : path_(path), temporary_(path + ".partial-XXXXXX") {
        descriptor_ = ::mkstemp(temporary_.data());
        if (descriptor_ < 0) throw HostFailure("cannot write " + path + ": " + std::strerror(errno));
        // The finished file gets the permissions any new file would get.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(descriptor_, 0666 & ~mask);
    }
    // Unless keep succeeded, the temporary is closed if it is still open and then removed.
    ~PendingOutput() {
        if (descriptor_ >= 0) ::close(descriptor_);
        if (!kept_) ::unlink(temporary_.c_str());
    }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    int descriptor() const { return descriptor_; }
    // Closing before the rename lets a close error stop the rename. The descriptor is marked
    // closed on both paths so the destructor does not close it again. kept_ stays false on
    // failure, so the temporary is still unlinked.
    void keep() {
        if (::close(descriptor_) != 0 || ::rename(temporary_.c_str(), path_.c_str()) != 0) {
            descriptor_ = -1;
            throw HostFailure("cannot write " + path_ + ": " + std::strerror(errno));
        }
        descriptor_ = -1;
        kept_ = true;
    }

private:
    std::string path_;
    std::string temporary_;
    int descriptor_ = -1;
    bool kept_ = false;
};

// Maps a colour model and the wide flag to one of the four plug-in modes.
int modeOf(const Document& document, bool wide) {
    if (document.colour() == ColourModel::Grey) return wide ? plugInModeGray16 : plugInModeGrayScale;
    return wide ? plugInModeRGB48 : plugInModeRGBColor;
}

// A copy of a 16-bit document in 8 bits, for plug-ins that take no 16-bit mode.
Document eightBitCopy(const Document& document) {
    Document narrow(document.width(), document.height(), document.colour(), 8, document.planeCount(), 255);
    const uint32_t maximum = document.maximum();
    for (std::size_t plane = 0; plane < document.planeCount(); ++plane) {
        for (uint32_t y = 0; y < document.height(); ++y) {
            // The rows of a 16-bit document are read as 16-bit samples.
            const auto* from = reinterpret_cast<const uint16_t*>(document.row(plane, y));
            uint8_t* into = narrow.row(plane, y);
            for (uint32_t x = 0; x < document.width(); ++x) {
                uint32_t value = std::min<uint32_t>(from[x], maximum);
                // Values are clamped to the maximum and then scaled to 0–255, rounded to the
                // nearest value. With maximum 65535, 32768 becomes (32768·255 + 32767) / 65535 =
                // 128, and 65535 becomes 255. Because value is at most 65535, value·255 stays well
                // inside 32 bits.
                into[x] = static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
            }
        }
    }
    return narrow;
}

// Works like the reading checkLimits, but measures the Document and the mode chosen for it against
// the PIPL. The memory limit is not checked here.
void checkLimits(const PluginLibrary& plugin, const Document& document, int mode, const std::string& path) {
    const PluginDescription& limits = plugin.description();
    if ((limits.maximumWidth && static_cast<int64_t>(document.width()) > *limits.maximumWidth) ||
        (limits.maximumHeight && static_cast<int64_t>(document.height()) > *limits.maximumHeight)) {
        throw HostFailure(path + ": " + std::to_string(document.width()) + " x " + std::to_string(document.height()) +
                          " pixels exceed the " + std::to_string(limits.maximumWidth.value_or(0)) + " x " +
                          std::to_string(limits.maximumHeight.value_or(0)) + " that " + limits.name + " allows");
    }
    if (limits.maximumChannels) {
        int16_t allowed = (*limits.maximumChannels)[static_cast<std::size_t>(mode)];
        if (document.planeCount() > static_cast<std::size_t>(allowed)) {
            throw HostFailure(path + ": " + std::to_string(document.planeCount()) + " channels exceed the " +
                              std::to_string(allowed) + " that " + limits.name + " allows for " + modeName(mode) +
                              " documents");
        }
    }
}

// Like pluginFailure for reading, but it speaks of saving.
HostFailure pluginFailure(const PluginLibrary& plugin, const std::string& path, int16_t result) {
    if (result == userCanceledErr) return HostFailure("saving " + path + " was cancelled", result);
    return HostFailure(plugin.description().name + " could not save " + path + ": result " + std::to_string(result) +
                           " (" + resultMeaning(result) + ")",
                       result);
}

}  // namespace

// The first plug-in, in host.plugins order, that claims the extension wins.
const PluginLibrary* findWriter(HostContext& host, const std::string& path) {
    for (const auto& plugin : host.plugins) {
        if (plugin->writesExtension(extensionOf(path))) return plugin.get();
    }
    // Looks the writer up again under a name with the .jp2 extension.
    if (isCodestreamExtension(extensionOf(path))) return findWriter(host, "codestream.jp2");
    return nullptr;
}

SaveReport writeWithPlugin(HostContext& host, const PluginLibrary& plugin, const Document& document,
                           const std::string& path) {
    const PluginDescription& description = plugin.description();
    const bool wide = document.bitsPerSample() == 16;
    std::optional<Document> narrowed;
    // Narrowing happens only when the 16-bit mode is missing and the 8-bit one is present. A
    // plug-in with neither gets no copy and is refused below.
    if (wide && !description.supportsMode(modeOf(document, true)) && description.supportsMode(modeOf(document, false))) {
        if (host.warn) host.warn(description.name + " takes 8-bit documents only; " + path + " gets 8 bits per sample");
        narrowed = eightBitCopy(document);
    }
    // saved may point into narrowed, which lives until the function returns. The session is given
    // its address at attachForWriting.
    const Document& saved = narrowed ? *narrowed : document;
    const int mode = modeOf(saved, saved.bitsPerSample() == 16);
    if (!description.supportsMode(mode)) {
        throw HostFailure(path + ": " + description.name + " does not save " + modeName(mode) + " documents");
    }
    // The limits are checked against the mode actually used, after any narrowing.
    checkLimits(plugin, saved, mode, path);

    // The temporary is created only after the checks, so a refused save leaves no file behind.
    PendingOutput output(path);
    FormatSession session(plugin, host.identity, output.descriptor(), path, host.mainWindow);
    session.onProgress(host.progress);
    session.onCancelCheck(host.cancelled);
    FormatRecord& record = session.record();
    record.imageMode = static_cast<int16_t>(mode);
    record.imageSize.h = static_cast<int32_t>(saved.width());
    record.imageSize.v = static_cast<int32_t>(saved.height());
    record.depth = static_cast<int16_t>(saved.bitsPerSample());
    record.planes = static_cast<int16_t>(saved.planeCount());
    session.attachForWriting(&saved);
    // Called after the record's mode, size, depth and planes are filled in and before options
    // start.
    playSaveChoices(host, plugin, path, record);

    auto check = [&](int16_t result) {
        if (result != noErr) throw pluginFailure(plugin, path, result);
    };
    // Only dialogs opened from here on count as this save's, for the notes below and for
    // explainOptionsRefusal.
    const std::size_t dialogsBefore = platform::script::dialogs().size();
    check(session.call(formatSelectorOptionsPrepare));
    const int16_t chosen = session.call(formatSelectorOptionsStart);
    // What the queued actions could not do in the dialog, the user should hear.
    const auto& dialogs = platform::script::dialogs();
    for (std::size_t i = dialogsBefore; i < dialogs.size() && host.warn; ++i) {
        for (const std::string& note : dialogs[i].notes) host.warn(dialogs[i].opened.title + ": " + note);
    }
    // Runs before check(chosen) so that a cancelled dialog, or a refused descriptor, gives its own
    // message. Any other failure falls through to the generic one.
    explainOptionsRefusal(host, plugin, path, chosen, dialogsBefore);
    check(chosen);
    writePreviewPicture(host);
    check(session.callContinue(formatSelectorOptionsContinue));
    check(session.call(formatSelectorOptionsFinish));
    check(session.call(formatSelectorEstimatePrepare));
    check(session.call(formatSelectorEstimateStart));
    SaveReport report;
    // The estimate is copied as soon as estimate start has returned.
    report.minDataBytes = record.minDataBytes;
    report.maxDataBytes = record.maxDataBytes;
    check(session.callContinue(formatSelectorEstimateContinue));
    check(session.call(formatSelectorEstimateFinish));
    check(session.call(formatSelectorWritePrepare));
    // The start result is held so that FinishWriting is in place before check can throw.
    int16_t result = session.call(formatSelectorWriteStart);
    // Write finish runs whatever happens after write start, so the plug-in can let go.
    struct FinishWriting {
        FormatSession& session;
        bool pending = true;
        // now() runs write finish on the success path and disarms the destructor. The destructor
        // calls finish only when a throw leaves before now().
        void now() {
            pending = false;
            session.call(formatSelectorWriteFinish);
        }
        ~FinishWriting() {
            if (pending) session.call(formatSelectorWriteFinish);
        }
    } finish{session};
    check(result);
    result = session.callContinue(formatSelectorWriteContinue);
    if (host.progressDone) host.progressDone(result == noErr);
    check(result);
    finish.now();
    // The recorded descriptor is read after write finish has run.
    if (description.scripting && record.descriptorParameters->descriptor) {
        report.recorded = descriptorItems(record.descriptorParameters->descriptor);
    }
    // Renaming comes last, so any earlier failure leaves the target untouched.
    output.keep();
    return report;
}

}  // namespace plughost
