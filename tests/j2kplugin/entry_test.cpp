// The entry: its selector table, the about box and the record it keeps in
// the host's data block.
#include <gtest/gtest.h>

#include "hostapi/results.h"
#include "hostapi/selectors.h"
#include "platform/script_backend.h"
#include "test_host.h"

namespace {

using testhost::TestHost;
namespace script = platform::script;

// Every host here opens on an empty file, so any selector that succeeds does so without file
// contents.
const std::vector<uint8_t> kNoFile = {};

// Each prepare selector zeroes maxData. The continue and finish selectors leave it at 4096.
// Selectors outside the table (18, -1, 32767) are refused with formatBadParameters and also leave
// maxData alone.
TEST(Entry, SelectorsAreServedByTheirSlotOrRefused) {
    struct Case {
        int16_t selector;
        int16_t result;
        bool clearsMaxData;
    } cases[] = {
        {formatSelectorReadPrepare, noErr, true},
        {formatSelectorOptionsPrepare, noErr, true},
        {formatSelectorOptionsContinue, noErr, false},
        {formatSelectorOptionsFinish, noErr, false},
        {formatSelectorEstimatePrepare, noErr, true},
        {formatSelectorEstimateContinue, noErr, false},
        {formatSelectorEstimateFinish, noErr, false},
        {formatSelectorWritePrepare, noErr, true},
        {formatSelectorWriteContinue, noErr, false},
        {18, formatBadParameters, false},
        {-1, formatBadParameters, false},
        {32767, formatBadParameters, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh host, so a maxData cleared by one selector cannot carry into the
        // next case's check.
        TestHost host(kNoFile);
        host.record.maxData = 4096;
        EXPECT_EQ(host.call(c.selector), c.result) << "selector " << c.selector;
        EXPECT_EQ(host.record.maxData, c.clearsMaxData ? 0 : 4096) << "selector " << c.selector;
    }
}

// The about selector passes the caller's result through unchanged (1234 in, 1234 out) and makes no
// record, so the data block stays 0.
TEST(Entry, TheAboutBoxShowsTheVersionAndTouchesNothingElse) {
    script::clearRecords();
    script::clearActions();
    TestHost host(kNoFile);
    EXPECT_EQ(host.call(formatSelectorAbout, 1234), 1234);
    EXPECT_EQ(host.data, 0);
    // Exactly one dialog opens, and with no actions queued it ends with IDOK.
    ASSERT_EQ(script::dialogs().size(), 1u);
    const script::DialogRecord& about = script::dialogs().back();
    EXPECT_EQ(about.templateId, 156);
    ASSERT_TRUE(about.opened.control(1110));
    EXPECT_EQ(about.opened.control(1110)->text, "Version 1.1.2.4 - 09/2001\n");
    EXPECT_EQ(about.result, IDOK);
}

// A cancel or a left click anywhere closes the box. Each is consumed as one action, and no note is
// written; the backend writes a note for an action it cannot deliver.
TEST(Entry, TheAboutBoxClosesOnCancelOrAClick) {
    for (const char* action : {"cancel", "leftclick 30 40"}) {
        // Records are cleared each round, so dialogs().size() counts only this round's box.
        script::clearRecords();
        script::queueActions(script::parseActions(action));
        TestHost host(kNoFile);
        host.call(formatSelectorAbout);
        ASSERT_EQ(script::dialogs().size(), 1u);
        EXPECT_TRUE(script::dialogs().back().notes.empty()) << action;
        EXPECT_EQ(script::dialogs().back().afterActions.size(), 1u) << action;
    }
}

// The first call allocates the record's block and stores it in host.data. The block must be
// unlocked on return, and a later call reuses the same block instead of allocating another.
TEST(Entry, TheRecordIsMadeOnceKeptInTheDataBlockAndUnlockedBetweenCalls) {
    TestHost host(kNoFile);
    host.call(formatSelectorReadPrepare);
    intptr_t block = host.data;
    EXPECT_NE(block, 0);
    EXPECT_EQ(host.dataLocks(), 0);
    host.call(formatSelectorOptionsContinue);
    host.call(formatSelectorReadPrepare);
    EXPECT_EQ(host.data, block);
    EXPECT_EQ(host.dataLocks(), 0);
}

TEST(Entry, NoMemoryForTheRecordIsMemFull) {
    TestHost host(kNoFile);
    // Handle allocation fails, so the record cannot be made: the entry reports memFullErr and
    // leaves the data block at 0.
    host.failHandleAllocation = true;
    EXPECT_EQ(host.call(formatSelectorReadPrepare), memFullErr);
    EXPECT_EQ(host.data, 0);
}

}  // namespace
