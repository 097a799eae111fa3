/*
 * Carries out the host's four commands: listing the plug-ins found, showing a plug-in's about box,
 * describing an image file and converting one file into another. Each command takes the shared
 * HostContext, writes its report to the given stream, returns 0 and throws HostFailure when no
 * plug-in fits. An input goes to the host's own reader only when no plug-in claims its extension
 * and the host knows the format. Otherwise findReader chooses the plug-in. Conversion checks the
 * output format first, then opens the input, queues the scripted dialog answers and writes through
 * a plug-in or through the host's writer.
 */
#include "commands.h"

#include <iomanip>
#include <sstream>

#include "hostapi/results.h"
#include "hostapi/selectors.h"
#include "document_files.h"
#include "platform/script_backend.h"
#include "plugin_reading.h"
#include "plugin_writing.h"

namespace plughost {
namespace {

// The separator is added only when the text built so far is non-empty. An empty list gives an
// empty string, and an empty leading word adds no separator.
std::string joined(const std::vector<std::string>& words, const std::string& separator) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : separator) + word;
    return text;
}

// The version is packed as 16 high bits, then two bytes. Example: 0x00020103 prints as "2.1.3".
std::string versionText(uint32_t version) {
    return std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xFF) + "." +
           std::to_string(version & 0xFF);
}

std::string modesText(const PluginDescription& plugin) {
    std::vector<std::string> modes;
    // Every mode index is tried in order. A plug-in that supports none of them prints "none
    // named".
    for (int mode = 0; mode < plugInModeCount; ++mode) {
        if (plugin.supportsMode(mode)) modes.push_back(modeName(mode));
    }
    return modes.empty() ? "none named" : joined(modes, ", ");
}

std::string channelsText(const PluginDescription& plugin) {
    // Called only when maximumChannels is present, which listPlugins checks. When every mode has
    // the same count, that one count is printed; otherwise the count for each mode is listed.
    const auto& counts = *plugin.maximumChannels;
    bool same = std::all_of(counts.begin(), counts.end(), [&](int16_t count) { return count == counts[0]; });
    if (same) return std::to_string(counts[0]) + " channels in every mode";
    std::vector<std::string> parts;
    for (int mode = 0; mode < plugInModeCount; ++mode) {
        parts.push_back(modeName(mode) + " " + std::to_string(counts[static_cast<std::size_t>(mode)]));
    }
    return "channels: " + joined(parts, ", ");
}

void printTerminology(const Terminology& terminology, std::ostream& out) {
    out << "  scripting keys (" << terminology.name << "):\n";
    for (const TerminologyKey& key : terminology.keys) {
        out << "    " << hostapi::fourCharText(key.code) << " \"" << key.name << "\": ";
        // Enumeration types print the names of their values, integer and boolean types print a
        // word, and any other type prints its code as four characters.
        if (const TerminologyEnumeration* values = terminology.enumeration(key.type)) {
            std::vector<std::string> names;
            for (const auto& value : values->values) names.push_back("\"" + value.name + "\"");
            out << "one of " << joined(names, ", ");
        } else if (key.type == typeInteger) {
            out << "integer";
        } else if (key.type == typeBoolean) {
            out << "boolean";
        } else {
            out << hostapi::fourCharText(key.type);
        }
        out << " - " << key.description << "\n";
    }
}

// A plug-in matches on its full file name, on the name without its last extension, or on its
// described name, and the first match in plug-in order wins. Example: "tiff.plugin" also matches
// "tiff". A name with no dot makes rfind give npos, and the substr then keeps the whole name.
const PluginLibrary* pluginNamed(HostContext& host, const std::string& name) {
    for (const auto& plugin : host.plugins) {
        std::string file = plugin->fileName();
        std::string stem = file.substr(0, file.rfind('.'));
        if (name == file || name == stem || name == plugin->description().name) return plugin.get();
    }
    return nullptr;
}

std::string documentText(int imageMode, int16_t depth, int16_t planes, uint16_t maxValue) {
    std::ostringstream text;
    text << "mode: " << modeName(imageMode) << "\n";
    text << "depth: " << depth << " bits per sample";
    // A maxValue of 0 is shown as the full 16-bit range, 65535.
    if (depth == 16) text << ", samples up to " << (maxValue ? maxValue : 65535);
    text << "\nplanes: " << planes;
    // The RGB modes have three colour planes and every other mode has one. Any planes beyond those
    // are reported as extra.
    int colourPlanes = imageMode == plugInModeRGBColor || imageMode == plugInModeRGB48 ? 3 : 1;
    if (planes > colourPlanes) text << " (" << colourPlanes << " colour, " << planes - colourPlanes << " extra)";
    text << "\n";
    return text.str();
}

// Uses the same choice of reader as describeFile, and fills *source with a readable name of the
// reader for the conversion report. The plug-in's document is moved out of the OpenedDocument.
Document openInput(HostContext& host, const std::string& path, std::string* source) {
    std::string extension = extensionOf(path);
    bool claimed = std::any_of(host.plugins.begin(), host.plugins.end(),
                               [&](const auto& plugin) { return plugin->readsExtension(extension); });
    // A plug-in that claims the extension comes before the host's own reader, even for a format
    // the host knows.
    if (!claimed && isHostFormat(extension)) {
        *source = "the host's own reader";
        return readImageFile(path, host.cancelled);
    }
    const PluginLibrary* plugin = findReader(host, path);
    if (!plugin) throw HostFailure("no plug-in can open " + path);
    *source = plugin->fileName() + " (" + plugin->description().name + ")";
    OpenedDocument opened = readWithPlugin(host, *plugin, path);
    return std::move(*opened.document);
}

// The save choices go into the dialogs only now that the document is open:
// alpha options mean nothing to a document without alpha.
void queueSaveActions(HostContext& host, const Document& document, const std::string& input) {
    // The options are copied so that the host's own options stay as given. An input without extra
    // planes loses the alpha options, with a warning.
    JngSaveChoices choices = host.jngChoices;
    if (document.extraPlaneCount() == 0 && (choices.alphaAsJpeg || choices.alphaQuality)) {
        if (host.warn) host.warn(input + " has no alpha channel: the --jng-alpha options are ignored");
        choices.alphaAsJpeg.reset();
        choices.alphaQuality.reset();
    }
    // The JNG dialog answers are queued before the user's own save actions, so they are consumed
    // first.
    if (choices.any()) platform::script::queueActions(jngDialogActions(choices));
    platform::script::queueActions(host.saveActions);
    // A preview asked for without actions of the user's own is switched on, then confirmed.
    if (!host.j2kChoices.previewPath.empty() && host.saveActions.empty()) {
        platform::script::queueActions({previewOnAction()});
    }
}

}  // namespace

int listPlugins(HostContext& host, std::ostream& out) {
    // The loop below does nothing when the list is empty, so the message is the whole output.
    if (host.plugins.empty()) out << "no plug-ins found\n";
    for (const auto& plugin : host.plugins) {
        const PluginDescription& pipl = plugin->description();
        out << plugin->fileName() << ": " << pipl.name << ", version " << versionText(pipl.version) << "\n";
        out << "  entry point: " << pipl.entryPoint << "\n";
        out << "  reads: " << (pipl.readExtensions.empty() ? "-" : joined(pipl.readExtensions, " "))
            << "; writes: " << (pipl.writeExtensions.empty() ? "-" : joined(pipl.writeExtensions, " ")) << "\n";
        out << "  modes: " << modesText(pipl) << "\n";
        if (pipl.fileTypeCreator) {
            out << "  file type " << hostapi::fourCharText(pipl.fileTypeCreator->type) << ", creator "
                << hostapi::fourCharText(pipl.fileTypeCreator->creator) << "\n";
        }
        // The limits line appears only when a width or channel limit exists. The width and height
        // limits are printed together, so both are taken to be present.
        if (pipl.maximumWidth || pipl.maximumChannels) {
            out << "  limits: ";
            if (pipl.maximumWidth) out << *pipl.maximumWidth << " x " << *pipl.maximumHeight << " pixels";
            if (pipl.maximumWidth && pipl.maximumChannels) out << ", ";
            if (pipl.maximumChannels) out << channelsText(pipl);
            out << "\n";
        }
        // The flags print as two hex digits. The stream goes back to decimal and a space fill
        // afterwards, so later numbers are unaffected.
        out << "  format flags: 0x" << std::hex << std::setw(2) << std::setfill('0') << int{pipl.formatFlags}
            << std::dec << std::setfill(' ') << "\n";
        if (plugin->terminology()) printTerminology(*plugin->terminology(), out);
    }
    return 0;
}

// The script backend records every dialog opened. Counting the entries before the about call shows
// whether the plug-in opened one, and the newest entry is the about box that gets printed.
int showAbout(HostContext& host, const std::string& name, std::ostream& out) {
    const PluginLibrary* plugin = pluginNamed(host, name);
    if (!plugin) throw HostFailure("no plug-in named " + name);
    std::size_t before = platform::script::dialogs().size();
    FormatSession session(*plugin, host.identity, -1, "", host.mainWindow);
    session.call(formatSelectorAbout);
    const auto& dialogs = platform::script::dialogs();
    if (dialogs.size() == before) throw HostFailure(plugin->description().name + " showed no about box");
    const platform::script::DialogSnapshot& shown = dialogs.back().opened;
    out << shown.title << "\n";
    for (const auto& control : shown.controls) {
        // Buttons are skipped. Other non-empty texts are printed with a newline added where they
        // lack one; the non-empty check must come first because back() is then read.
        if (!control.text.empty() && control.className != WC_BUTTON) out << control.text << (control.text.back() == '\n' ? "" : "\n");
    }
    return 0;
}

int describeFile(HostContext& host, const std::string& path, std::ostream& out) {
    out << "file: " << path << "\n";
    std::string extension = extensionOf(path);
    bool claimed = std::any_of(host.plugins.begin(), host.plugins.end(),
                               [&](const auto& plugin) { return plugin->readsExtension(extension); });
    // Same choice of reader as openInput, but only the description is read and no samples are
    // kept.
    if (!claimed && isHostFormat(extension)) {
        ImageFileDescription document = describeImageFile(path);
        out << "opened by: the host's own reader\n";
        out << "size: " << document.width << " x " << document.height << "\n";
        out << "mode: " << describeMode(document.colour, document.bitsPerSample) << ", samples up to "
            << document.maximum << "\n";
        out << "planes: " << document.planes << "\n";
        return 0;
    }
    const PluginLibrary* plugin = findReader(host, path);
    if (!plugin) throw HostFailure("no plug-in can open " + path);
    DocumentDescription document = describeWithPlugin(host, *plugin, path);
    out << "opened by: " << plugin->fileName() << " (" << plugin->description().name << ")\n";
    out << "size: " << document.width << " x " << document.height << "\n";
    out << documentText(document.imageMode, document.depth, document.planes, document.maxValue);
    // A plug-in's refusal is printed after the description it still gave.
    if (!document.refusal.empty()) out << "refused: " << document.refusal << "\n";
    return 0;
}

int convertFile(HostContext& host, const std::string& input, const std::string& output, std::ostream& out) {
    const PluginLibrary* writer = findWriter(host, output);
    // The output format is checked before the input is opened, so a bad output name fails without
    // reading. The message lists the host's extensions and then every plug-in's writable ones.
    if (!writer && !isHostFormat(extensionOf(output))) {
        std::string known = imagefiles::knownExtensionsText();
        for (const auto& plugin : host.plugins) {
            for (const std::string& extension : plugin->description().writeExtensions) known += " ." + extension;
        }
        std::string extension = extensionOf(output);
        throw HostFailure(output + ": " + (extension.empty() ? "the name has no extension" : "." + extension + " is no known extension") +
                          "; the known ones are " + known);
    }
    std::string source;
    Document document = openInput(host, input, &source);
    queueSaveActions(host, document, input);
    SaveReport report;
    // A plug-in writer takes precedence; otherwise the host writes the file and the report stays
    // default-constructed.
    if (writer) {
        report = writeWithPlugin(host, *writer, document, output);
    } else {
        writeImageFile(document, output, host.warn, host.cancelled);
    }
    out << input << " -> " << output << ": " << document.width() << " x " << document.height() << ", "
        << describeMode(document) << ", " << document.planeCount() << " plane" << (document.planeCount() == 1 ? "" : "s")
        << ", read by " << source;
    if (writer) out << ", written by " << writer->fileName() << " (" << writer->description().name << ")";
    out << "\n";
    // The size estimate is printed only in verbose mode and only when a plug-in wrote the file.
    if (writer && host.verbose) {
        out << "estimate: " << report.minDataBytes << " to " << report.maxDataBytes << " bytes\n";
    }
    // The descriptor line is printed only when the writer recorded a descriptor.
    if (report.recorded) out << "descriptor: " << descriptorText(*report.recorded) << "\n";
    return 0;
}

}  // namespace plughost
