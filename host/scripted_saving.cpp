/*
 * Helpers that writeWithPlugin calls around the options selectors. Before options start,
 * playSaveChoices gives a plug-in with scripting the host's save choices as a descriptor and sets
 * how the step plays. After a failed options start, explainOptionsRefusal uses the dialogs
 * recorded by platform::script to say why. writePreviewPicture saves the last dialog's preview
 * paint as a PNG.
 */
#include "scripted_saving.h"

#include <algorithm>

#include "imagefiles/image_writer.h"
#include "plugin_reading.h"

namespace plughost {

void playSaveChoices(const HostContext& host, const PluginLibrary& plugin, const std::string& path,
                     FormatRecord& record) {
    if (!plugin.description().scripting) return;
    // The choices are copied, so adding the codestream item does not change the host's list.
    std::vector<DescriptorItem> items = host.j2kChoices.items;
    if (isCodestreamExtension(extensionOf(path))) items.push_back(codestreamOnlyItem());
    if (plugin.terminology()) typeEnumerations(items, *plugin.terminology());
    PIDescriptorParameters* parameters = record.descriptorParameters;
    // An empty list leaves the record's descriptor as it was.
    if (!items.empty()) parameters->descriptor = descriptorHandle(items);
    const bool dialogWanted = !host.saveActions.empty() || !host.j2kChoices.previewPath.empty();
    // An explicit play mode wins. Otherwise the dialog is shown when actions are queued or a
    // preview file is wanted, since the preview is taken from a dialog's paints.
    parameters->playInfo = host.j2kChoices.playMode.value_or(dialogWanted ? plugInDialogDisplay : plugInDialogSilent);
}

void explainOptionsRefusal(const HostContext& host, const PluginLibrary& plugin, const std::string& path,
                           int16_t result, std::size_t dialogsBefore) {
    if (result == noErr) return;
    const auto& dialogs = platform::script::dialogs();
    // When options start opened a dialog, only a cancel of the last dialog is explained. Other
    // results are left for the caller's generic message.
    if (dialogs.size() > dialogsBefore) {
        if (dialogs.back().result == IDCANCEL) {
            throw HostFailure("saving " + path + " was cancelled in the dialog \"" + dialogs.back().opened.title + "\"",
                              result);
        }
        return;
    }
    // With no dialog, a positive result from a plug-in with scripting that was given choices is
    // blamed on the played descriptor. Negative results are not explained here.
    if (result > 0 && plugin.description().scripting && !host.j2kChoices.items.empty()) {
        throw HostFailure(
            plugin.description().name + " could not save " + path + ": result " + std::to_string(result) +
                " (the save options played back leave something open: " + descriptorText(host.j2kChoices.items) + ")",
            result);
    }
}

void writePreviewPicture(const HostContext& host) {
    const std::string& path = host.j2kChoices.previewPath;
    if (path.empty()) return;
    const auto& dialogs = platform::script::dialogs();
    const platform::script::PaintedPixels* picture = nullptr;
    bool shown = false;
    if (!dialogs.empty()) {
        const platform::script::DialogRecord& last = dialogs.back();
        // The preview must still be visible when the dialog closed. The loop keeps the last paint
        // of that area.
        auto area = last.closed.control(kJ2kPreviewArea);
        shown = area && area->visible;
        for (const auto& paint : last.paints) {
            if (paint.controlId == kJ2kPreviewArea) picture = &paint;
        }
    }
    if (!shown || !picture) {
        if (host.warn) host.warn("the preview was off when the dialog closed: " + path + " is not written");
        return;
    }
    imagefiles::ImageShape shape;
    shape.width = static_cast<uint32_t>(picture->width);
    shape.height = static_cast<uint32_t>(picture->height);
    shape.channels = static_cast<uint32_t>(picture->bytesPerPixel);
    shape.maximum = 255;
    std::unique_ptr<imagefiles::ImageWriter> writer = imagefiles::openPngWriter(path, shape);
    // Each row of the painted pixels is taken as samplesPerRow bytes, packed one after another,
    // and the bytes are widened to the writer's 32-bit samples.
    std::vector<uint32_t> row(static_cast<std::size_t>(shape.samplesPerRow()));
    for (uint32_t y = 0; y < shape.height; ++y) {
        const uint8_t* pixels = picture->pixels.data() + static_cast<std::size_t>(y) * row.size();
        std::copy(pixels, pixels + row.size(), row.begin());
        writer->writeRow(row.data());
    }
    // The PNG is committed only after every row has been written.
    writer->commit();
}

}  // namespace plughost
