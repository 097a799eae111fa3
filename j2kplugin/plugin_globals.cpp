/*
 * Finds or creates the per-document record in a host block whose handle is kept in the caller's
 * data word, and locks it for use. The first call zero-fills the record, then marks it as reading
 * and first-use.
 */
#include "plugin_globals.h"

namespace {

void InitGlobals(PluginGlobals* globals) {
    *globals = PluginGlobals{};
    globals->direction = kDirectionReading;
    globals->firstUse = true;
}

HostHandle HandleOf(const intptr_t* data) {
    return reinterpret_cast<HostHandle>(*data);
}

}  // namespace

PluginGlobals* LockGlobals(FormatRecord* record, intptr_t* data) {
    HandleProcs* handles = record->handleProcs;
    if (!handles || !data) return nullptr;
    // A zero data word means there is no block yet. The handle is stored only after the lock and
    // initialisation succeed, so any failure leaves the word at zero for the next call.
    if (*data == 0) {
        HostHandle block = handles->newProc(static_cast<int32_t>(sizeof(PluginGlobals)));
        if (!block) return nullptr;
        auto* globals = static_cast<PluginGlobals*>(handles->lockProc(block, 0));
        if (!globals) {
            handles->disposeProc(block);
            return nullptr;
        }
        InitGlobals(globals);
        *data = reinterpret_cast<intptr_t>(block);
        return globals;
    }
    return static_cast<PluginGlobals*>(handles->lockProc(HandleOf(data), 0));
}

void UnlockGlobals(FormatRecord* record, intptr_t* data) {
    if (record->handleProcs && data && *data) record->handleProcs->unlockProc(HandleOf(data));
}
