// JP2 files: recognition, the walk to the codestream and the header boxes.
#include <gtest/gtest.h>

#include <functional>

#include "codestream_builder.h"
#include "memory_stream.h"

using namespace testsupport;

namespace {

// Builds a minimal codestream: a main header for an image with the given number of components,
// then finished. Most cases use the default of one component, and the component-count cases use
// three.
std::vector<uint8_t> codestream(uint32_t components = 1) {
    ImageDescription image;
    image.components = components;
    ByteWriter writer = mainHeader(image);
    return finishCodestream(writer).data();
}

// One table row. build runs anew for each test, so no bytes are shared between cases. The name
// becomes the test name. isJp2 is compared only for rows whose expected result is JP2_OK.
struct BoxCase {
    std::string name;
    std::function<std::vector<uint8_t>()> build;
    int32_t expected;
    intptr_t isJp2;  // checked when the file opens
};

// Filler box with a four-byte payload, which the walk to the codestream has to step over.
std::vector<uint8_t> xmlBox() {
    return box("xml ", {'<', 'a', '/', '>'});
}

std::vector<BoxCase> boxCases() {
    return {
        {"plain JP2 file", [] { return jp2File(codestream()); }, JP2_OK, 1},
        {"raw codestream", [] { return codestream(); }, JP2_OK, 0},
        {"other brand listing jp2 as second compatible entry",
         [] {
             // The brand is not jp2, but jp2 appears second among the compatible entries, and the
             // file must still open as JP2.
             Jp2Options options;
             options.brand = "jpx ";
             options.compatible = {"jpxb", "jp2 "};
             return jp2File(codestream(), options);
         },
         JP2_OK, 1},
        {"no jp2 brand at all",
         [] {
             Jp2Options options;
             options.brand = "jpx ";
             options.compatible = {"jpxb"};
             return jp2File(codestream(), options);
         },
         JP2_ERROR_MALFORMED, 0},
        {"file-type box of 16 bytes",
         [] {
             // Emptying the compatible list leaves a file-type box of only 16 bytes, and that box
             // must be refused.
             Jp2Options options;
             options.compatible = {};
             return jp2File(codestream(), options);
         },
         JP2_ERROR_MALFORMED, 0},
        {"boxes before and after the header box",
         [] {
             Jp2Options options;
             options.boxesBeforeHeader = {xmlBox()};
             options.boxesAfterHeader = {xmlBox(), box("uuid", std::vector<uint8_t>(16, 7))};
             return jp2File(codestream(), options);
         },
         JP2_OK, 1},
        {"colour box of method 2",
         [] {
             Jp2Options options;
             options.colourMethod = 2;
             return jp2File(codestream(), options);
         },
         JP2_ERROR_UNSUPPORTED, 0},
        {"codestream box with its length",
         [] {
             Jp2Options options;
             // An explicit length equal to the 8-byte box header plus the codestream must be
             // accepted like the default.
             options.codestreamBoxLength = static_cast<uint32_t>(codestream().size() + 8);
             return jp2File(codestream(), options);
         },
         JP2_OK, 1},
        {"extended length box before the codestream",
         [] {
             ByteWriter extended;
             // Length field 1 means a 64-bit length follows: 4 length + 4 type + 8 extended length
             // + 4 payload bytes = 20.
             extended.u32(1).text("xml ").u32(0).u32(20).u32(0xABCDEF01);
             Jp2Options options;
             options.boxesAfterHeader = {extended.data()};
             return jp2File(codestream(), options);
         },
         JP2_OK, 1},
        {"box running to the end before the codestream",
         [] {
             ByteWriter open;
             // Length 0 means the box runs to the end of the file, so no codestream can follow it.
             open.u32(0).text("xml ").u32(0);
             Jp2Options options;
             options.boxesAfterHeader = {open.data()};
             return jp2File(codestream(), options);
         },
         JP2_ERROR_MALFORMED, 0},
        {"box shorter than its header",
         [] {
             ByteWriter broken;
             // A declared length of 4 is smaller than the 8 bytes of length and type the box
             // itself occupies.
             broken.u32(4).text("xml ");
             Jp2Options options;
             options.boxesAfterHeader = {broken.data()};
             return jp2File(codestream(), options);
         },
         JP2_ERROR_MALFORMED, 0},
        {"no codestream box",
         [] {
             auto bytes = jp2File(codestream());
             // This arithmetic takes the codestream box to be last, with an 8-byte header. Cutting
             // there drops the whole box, so reading runs off the end.
             auto codestreamBox = bytes.size() - codestream().size() - 8;
             bytes.resize(codestreamBox);
             return bytes;
         },
         kStreamEnded, 0},
        {"image header announcing fewer components than SIZ",
         [] {
             Jp2Options options;
             options.imageHeaderComponents = 1;
             return jp2File(codestream(3), options);
         },
         JP2_ERROR_MALFORMED, 0},
        {"image header announcing more components than SIZ",
         [] {
             Jp2Options options;
             options.imageHeaderComponents = 5;
             return jp2File(codestream(3), options);
         },
         JP2_OK, 1},
        {"image header announcing more components than allowed",
         [] {
             Jp2Options options;
             // 16385 components is more than the decoder allows, which gives its own error rather
             // than MALFORMED.
             options.imageHeaderComponents = 16385;
             return jp2File(codestream(3), options);
         },
         JP2_ERROR_COMPONENT_COUNT, 0},
    };
}

class BoxCaseTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxCaseTest, OpensOrRefuses) {
    MemoryStream stream{GetParam().build()};
    CountingMemory memory;
    JP2_Decompress_Handle handle = nullptr;
    // ASSERT stops the test here on a wrong result, so the property checks below only run on a
    // handle that opened as expected.
    ASSERT_EQ(startDecoder(stream, memory, &handle), GetParam().expected);
    if (GetParam().expected == JP2_OK) {
        // Seeded with -1 so that a GetProp that reports OK without writing the value still fails
        // the comparison.
        JP2_Property_Value value = -1;
        EXPECT_EQ(JP2_Decompress_GetProp(handle, JP2_Prop_IsJP2File, &value, 0, 0), JP2_OK);
        EXPECT_EQ(value, GetParam().isJp2);
        EXPECT_EQ(JP2_Decompress_GetProp(handle, JP2_Prop_Components, &value, 0, 0), JP2_OK);
        EXPECT_GE(value, 1);
    }
    // A refused open may leave the handle null, so End is called only when a handle exists.
    if (handle) {
        EXPECT_EQ(JP2_Decompress_End(handle), JP2_OK);
    }
    // Every allocation must be released, for refused files as well as opened ones.
    EXPECT_TRUE(memory.live.empty());
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxCaseTest, ::testing::ValuesIn(boxCases()),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                             std::string name;
                             // gtest accepts only letters, digits and underscores in test names.
                             // The cast keeps isalnum away from negative char values.
                             for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
