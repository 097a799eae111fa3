// Files of the conformance set that use features outside the supported subset
// are refused at start-up, and ending the decoder then releases everything.
#include <gtest/gtest.h>

#include "conformance_cases.h"
#include "memory_stream.h"

using namespace testsupport;

namespace {

bool namesUnsupportedHeaderFeature(const std::string& note) {
    for (const char* feature : {"component sampling", "TLM", "CRG", "reserved marker", "colr box of method"}) {
        if (note.find(feature) != std::string::npos) return true;
    }
    return false;
}

TEST(ConformanceRefusals, UnsupportedFeaturesAreRefusedAtStart) {
    size_t checked = 0;
    for (const ConformanceCase& c : conformanceCases()) {
        if (c.expect != "refuse" || !namesUnsupportedHeaderFeature(c.note)) continue;
        SCOPED_TRACE(c.file + ": " + c.note);
        MemoryStream stream{readFile(conformanceInput(c.file))};
        CountingMemory memory;
        JP2_Decompress_Handle handle = nullptr;
        EXPECT_EQ(startDecoder(stream, memory, &handle), JP2_ERROR_UNSUPPORTED);
        if (handle) {
            EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
        }
        EXPECT_TRUE(memory.live.empty());
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}

}  // namespace
