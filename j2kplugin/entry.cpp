// The plug-in's entry: every host call arrives here with a selector.
#include "about_box.h"
#include "error_report.h"
#include "file_filter.h"
#include "hostapi/results.h"
#include "hostapi/selectors.h"
#include "plugin_globals.h"
#include "read_flow.h"
#include "write_flow.h"

namespace {

// Records the writing direction, so that an error shown after the call uses the compression
// message rather than the decompression one. It also sets the host's maxData to 0.
void DoDirectionWritingPrepare(PluginGlobals* globals) {
    globals->direction = kDirectionWriting;
    globals->formatRecord->maxData = 0;
}

// Stages that need no work still need a table entry, so that they do not count as bad parameters.
void DoNothing(PluginGlobals*) {}

using SelectorHandler = void (*)(PluginGlobals*);

// The table is indexed by selector. Entry 0 is null because the about selector never reaches the
// table.
const SelectorHandler kSelectorTable[formatSelectorCount] = {
    nullptr,                    // about: handled before the record is located
    DoReadPrepare,              // formatSelectorReadPrepare
    DoReadStart,                // formatSelectorReadStart
    DoReadContinue,             // formatSelectorReadContinue
    DoReadFinish,               // formatSelectorReadFinish
    DoDirectionWritingPrepare,  // formatSelectorOptionsPrepare
    DoOptionsStart,             // formatSelectorOptionsStart
    DoNothing,                  // formatSelectorOptionsContinue
    DoNothing,                  // formatSelectorOptionsFinish
    DoDirectionWritingPrepare,  // formatSelectorEstimatePrepare
    DoEstimateStart,            // formatSelectorEstimateStart
    DoNothing,                  // formatSelectorEstimateContinue
    DoNothing,                  // formatSelectorEstimateFinish
    DoDirectionWritingPrepare,  // formatSelectorWritePrepare
    DoWriteStart,               // formatSelectorWriteStart
    DoNothing,                  // formatSelectorWriteContinue
    DoWriteFinish,              // formatSelectorWriteFinish
    DoFilterFile,               // formatSelectorFilterFile
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void ENTRYPOINT(int16_t selector, FormatRecord* record,
                                                                   intptr_t* data, int16_t* result) {
    // The about box needs no globals, so it is shown before they are locked.
    if (selector == formatSelectorAbout) {
        DoAbout(record);
        return;
    }
    PluginGlobals* globals = LockGlobals(record, data);
    if (!globals) {
        *result = memFullErr;
        return;
    }
    globals->result = result;
    globals->formatRecord = record;
    // Selectors outside the table, or with a null entry, are answered with formatBadParameters.
    if (selector > 0 && selector < formatSelectorCount && kSelectorTable[selector]) {
        kSelectorTable[selector](globals);
    } else {
        *result = formatBadParameters;
    }
    // The direction is copied before the globals are unlocked, so the error message can be chosen
    // afterwards without them.
    uint8_t direction = globals->direction;
    UnlockGlobals(record, data);
    // Results from kFirstToldResult up are shown after unlocking, so the message box runs with the
    // globals released.
    if (*result >= kFirstToldResult) ShowErrorMessage(record, direction, *result);
}
