// A format session leaves nothing behind: the plug-in's data block and the
// descriptors it wrote end with the document, and the plug-in's own memory is
// returned once the file is described.
#include <gtest/gtest.h>

#include "conformance_cases.h"
#include "host_blocks.h"
#include "hostapi/results.h"
#include "platform/kernel.h"
#include "plugin_reading.h"

namespace {

using namespace plughost;

// Describing a file must return every host handle and every plug-in memory block it took. The
// counts are compared after each file against the values taken before the first one.
TEST(FormatSession, DescribingAFileLeavesNoBlocksBehind) {
    HostContext host;
    host.plugins.push_back(std::make_unique<PluginLibrary>(std::string(CORVANE_BINARY_DIR) + "/plugins/corvane.8bi"));
    std::size_t handlesBefore = liveHandleCount();
    SIZE_T pluginBlocksBefore = GlobalBlocksInUse();
    // These include p0_13.j2k, which convert refuses, but describing it must still report a width.
    for (const char* file : {"file6.jp2", "p0_13.j2k", "p1_05.j2k"}) {
        std::string path = testsupport::conformanceInput(file);
        const PluginLibrary* reader = findReader(host, path);
        ASSERT_NE(reader, nullptr) << file;
        DocumentDescription description = describeWithPlugin(host, *reader, path);
        EXPECT_GT(description.width, 0) << file;
        EXPECT_EQ(liveHandleCount(), handlesBefore) << file;
        EXPECT_EQ(GlobalBlocksInUse(), pluginBlocksBefore) << file;
    }
}

// A plug-in error is carried out of readWithPlugin as a HostFailure holding the plug-in's own
// result.
TEST(FormatSession, ThePluginsOwnRefusalBecomesAHostFailureWithItsResult) {
    HostContext host;
    host.plugins.push_back(std::make_unique<PluginLibrary>(std::string(CORVANE_BINARY_DIR) + "/plugins/corvane.8bi"));
    std::string path = testsupport::conformanceInput("p0_03.j2k");
    const PluginLibrary* reader = findReader(host, path);
    ASSERT_NE(reader, nullptr);
    try {
        readWithPlugin(host, *reader, path);
        FAIL() << "p0_03.j2k was opened";
    } catch (const HostFailure& failure) {
        EXPECT_EQ(failure.result(), 265);
    }
    // This checks against zero rather than an earlier count, so the refused read must leave no
    // handle of any kind.
    EXPECT_EQ(liveHandleCount(), 0u);
}

TEST(FormatSession, DocumentsBeyondTheMemoryLimitAreRefusedBeforeAnyPixel) {
    HostContext host;
    // The limit is 1 MiB. The refusal comes from the host itself, which is why the failure's
    // result is 0 and not a plug-in result.
    host.memoryLimit = 1 << 20;
    host.plugins.push_back(std::make_unique<PluginLibrary>(std::string(CORVANE_BINARY_DIR) + "/plugins/corvane.8bi"));
    std::string path = testsupport::conformanceInput("p0_08.j2k");
    DocumentDescription description = describeWithPlugin(host, *findReader(host, path), path);
    // Describing does not throw; it returns the refusal text, which names the option that raises
    // the limit.
    EXPECT_NE(description.refusal.find("--memory-limit"), std::string::npos) << description.refusal;
    try {
        readWithPlugin(host, *findReader(host, path), path);
        FAIL() << "p0_08.j2k was opened within 1 MiB";
    } catch (const HostFailure& failure) {
        EXPECT_EQ(failure.result(), 0);
    }
}

}  // namespace

namespace {

using namespace plughost;

TEST(FormatSession, CancellingWhileOpeningSaysSo) {
    HostContext host;
    host.plugins.push_back(std::make_unique<PluginLibrary>(std::string(CORVANE_BINARY_DIR) + "/plugins/corvane.8bi"));
    // The cancel check answers true from its first call, so opening stops at the first check.
    host.cancelled = [] { return true; };
    std::string path = testsupport::conformanceInput("file6.jp2");
    try {
        readWithPlugin(host, *findReader(host, path), path);
        FAIL() << "file6.jp2 was opened although the user cancelled";
    } catch (const HostFailure& failure) {
        // Cancelling is reported with the user-cancelled result, and the message names the file.
        EXPECT_EQ(failure.result(), userCanceledErr);
        EXPECT_EQ(std::string(failure.what()), "opening " + path + " was cancelled");
    }
}

}  // namespace
