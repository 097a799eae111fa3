/*
 * Checks that the host offers the buffer, handle and advance-state services. When any is missing,
 * the user is warned with a text chosen by the record's version, with the required release written
 * into it.
 */
#include "host_services.h"

#include <string>

#include "platform/resources.h"
#include "platform/windows.h"
#include "plugin_module.h"

namespace {

// The record version that brought the services, and the editor release that
// first offered it, named in the warning.
constexpr int16_t kRequiredRecordVersion = 1;
constexpr char kRequiredHostRelease[] = "5.0";
constexpr char kPluginName[] = "Quenda.jp2";

void WarnHostUnsuitable(FormatRecord* record) {
    // Records older than the required version get the "too old" text. Newer records that still
    // lack a service get the "incompatible" text.
    bool tooOld = record->version < kRequiredRecordVersion;
    char text[512];
    LoadString(PluginModule(), tooOld ? kStringHostTooOld : kStringHostIncompatible, text, sizeof text);
    std::string message = text;
    // Only the first "^1" is replaced. A text without it is shown unchanged.
    std::string::size_type placeholder = message.find("^1");
    if (placeholder != std::string::npos) message.replace(placeholder, 2, kRequiredHostRelease);
    MessageBox(static_cast<HWND>(record->parentWindow), message.c_str(), kPluginName, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

bool CheckHostServices(FormatRecord* record) {
    // All three services must be present. A missing one shows the warning and returns false.
    if (record->bufferProcs && record->handleProcs && record->advanceState) return true;
    WarnHostUnsuitable(record);
    return false;
}
