// The JNG reader on files made by hand: every message it sends, the header-
// only query, the chunk walk, the pixel formats that follow the JPEG stream,
// and the refusals of what it cannot read safely.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jng_file_builder.h"
#include "jng_load_helpers.h"
#include "libjpeg_oracle.h"
#include "recording_message_sink.h"
#include "test_inputs.h"
#include "tracking_memory_manager.h"
#include "zlib_oracle.h"

namespace {

using jngtest::Bytes;
using jngtest::JhdrFields;
using jngtest::JngFileBuilder;
using Messages = std::vector<std::vector<std::string>>;

// File name given to every load whose messages are compared, since each expected message embeds it
// between its two halves.
const char kName[] = "bad.jng";

// An 8-bit single-channel JPEG at quality 90 holding width × height random samples. The seed makes
// the samples repeatable, so calls with different seeds give different streams.
Bytes GreyJpeg(int width, int height, uint32_t seed = 3) {
    return jngtest::EncodeJpeg(jngtest::RandomBytes(static_cast<size_t>(width) * height, seed), width, height, 1,
                               JCS_GRAYSCALE, 90);
}

// Like GreyJpeg, but with three interleaved RGB samples per pixel.
Bytes RgbJpeg(int width, int height, uint32_t seed = 4) {
    return jngtest::EncodeJpeg(jngtest::RandomBytes(static_cast<size_t>(width) * height * 3, seed), width, height,
                               3, JCS_RGB, 90);
}

// JHDR fields as the cases below use them: colour type 8 is grey, 10 colour, 12 grey with alpha
// and 14 colour with alpha. Alpha compression 0 carries alpha in IDAT, while 8 carries it in JDAA;
// the image depth is left to the builder.
JhdrFields Fields(uint32_t width, uint32_t height, uint8_t colourType, uint8_t alphaDepth = 0,
                  uint8_t alphaCompression = 0, uint8_t alphaInterlace = 0) {
    JhdrFields fields;
    fields.width = width;
    fields.height = height;
    fields.colourType = colourType;
    fields.alphaDepth = alphaDepth;
    fields.alphaCompression = alphaCompression;
    fields.alphaInterlace = alphaInterlace;
    return fields;
}

// A zlib stream of 8-bit rows under filter 0.
Bytes AlphaRows(int width, int height, uint8_t value) {
    // Each row is filter byte 0 followed by width copies of value, so 6 × 5 gives 5 × 7 = 35
    // bytes. Callers compress the result themselves.
    Bytes rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), static_cast<size_t>(width), value);
    }
    return rows;
}

// Messages are recorded as three strings: the text before the file name, the name itself, and the
// text after it.
std::vector<std::string> Message(const char* first, const char* second) { return {first, kName, second}; }

const std::vector<std::string> kSignatureMessage = Message("Can't handle \"", "\". This is not a jng file");
const std::vector<std::string> kFirstChunkMessage =
    Message("File \"", "\" is corrupt. The first chunk in a jng file must be the JHDR chunk");
const std::vector<std::string> kCrcMessage = Message("File \"", "\" is corrupt. CRC failed in JHDR chunk");
const std::vector<std::string> kColourTypeMessage =
    Message("File \"", "\" is corrupt. It uses an unknown color type");
const std::vector<std::string> kAlphaTypeMessage =
    Message("Can't handle file \"", "\". The alpha channel type specified is not supported.");
const std::vector<std::string> kInterlaceMessage =
    Message("Can't handle file \"", "\". The specified interlacing method is invalid or not supported.");
const std::vector<std::string> kZlibMessage =
    Message("File \"", "\" is corrupt. Files in png format must use the deflate compression scheme.");
const std::vector<std::string> kDictionaryMessage =
    Message("Unexpected zLib dictionary found (there shouldn't be one). \"", " may be a corrupt png file");
const std::vector<std::string> kCorruptAlphaMessage =
    Message("Can't handle file \"", "\". The embedded alpha channel stream is corrupt.");

// One malformed file, the exact messages it must produce in order, and whether Load must still
// return true.
struct MalformedCase {
    const char* name;
    Bytes file;
    Messages messages;
    bool loads;
};

// Puts a chosen two-byte zlib header (CMF, FLG) in front of a raw deflate stream. Header checks
// can then be failed one at a time while the data behind them stays valid.
Bytes WithZlibHeader(uint8_t cmf, uint8_t flg, const Bytes& deflate) {
    Bytes stream(2 + deflate.size());
    stream[0] = cmf;
    stream[1] = flg;
    std::copy(deflate.begin(), deflate.end(), stream.begin() + 2);
    return stream;
}

// Finds the first FLG that sets the preset-dictionary bit 0x20 and still makes CMF·256 + FLG a
// multiple of 31 for CMF 0x78. 0x78·256 = 30720 leaves 30 mod 31, so FLG must leave 1, and 32
// (0x20) is the first that does: 30752 = 31 × 992. The closing return 0 is never reached for this
// CMF.
uint8_t DictionaryFlag() {
    for (int flg = 0; flg < 256; ++flg) {
        if ((flg & 0x20) != 0 && (0x78 * 256 + flg) % 31 == 0) {
            return static_cast<uint8_t>(flg);
        }
    }
    return 0;
}

TEST(JngLoaderMessages, EachMalformedFileGetsItsMessageExactly) {
    const Bytes grey = GreyJpeg(6, 5);
    // The same alpha rows in two forms: bare deflate data to wrap in hand-made headers, and a
    // complete zlib stream.
    const Bytes rawAlpha = jngtest::ZlibRawDeflate(AlphaRows(6, 5, 200), {});
    const Bytes goodAlpha = jngtest::ZlibCompress(AlphaRows(6, 5, 200));
    const auto alphaFile = [&](const JhdrFields& fields, const Bytes& idat) {
        return JngFileBuilder().Header(fields).Chunk("IDAT", idat).Chunk("JDAT", grey).End().File();
    };
    Bytes badSignature = JngFileBuilder().Header(Fields(6, 5, 8)).Chunk("JDAT", grey).End().File();
    // The second signature byte becomes 'P', so the signature no longer matches.
    badSignature[1] = 'P';
    Bytes badCrc = JngFileBuilder().Header(Fields(6, 5, 8)).Chunk("JDAT", grey).End().File();
    // The offset is 8 signature bytes, then the JHDR's 4-byte length and 4-byte type, then the
    // big-endian width, whose index 3 is its low byte.
    badCrc[8 + 8 + 3] ^= 1;  // the width's low byte, CRC left as it was
    // A correct header under the type IHDR, so only the chunk's name is wrong.
    Bytes ihdrFirst = JngFileBuilder().Chunk("IHDR", jngtest::JhdrData(Fields(6, 5, 8))).End().File();

    // The dictionary case warns yet still loads. Several alpha faults send their own message
    // followed by the corrupt-alpha one. 0x78DB fails only the check bits, since 0x78DA (30938 =
    // 31 × 998) passes and one more leaves remainder 1.
    const MalformedCase cases[] = {
        {"bad signature", badSignature, {kSignatureMessage}, false},
        {"empty file", {}, {kSignatureMessage}, false},
        {"first chunk not JHDR", ihdrFirst, {kFirstChunkMessage}, false},
        {"file ends inside the signature's chunk", JngFileBuilder().Raw({0, 0, 0, 16}).File(),
         {kFirstChunkMessage}, false},
        {"JHDR CRC", badCrc, {kCrcMessage}, false},
        {"colour type 9", JngFileBuilder().Header(Fields(6, 5, 9)).Chunk("JDAT", grey).End().File(),
         {kColourTypeMessage}, false},
        {"colour type 0", JngFileBuilder().Header(Fields(6, 5, 0)).Chunk("JDAT", grey).End().File(),
         {kColourTypeMessage}, false},
        {"alpha compression 3", alphaFile(Fields(6, 5, 12, 8, 3), goodAlpha), {kAlphaTypeMessage}, false},
        {"alpha interlace 2", alphaFile(Fields(6, 5, 12, 8, 0, 2), goodAlpha),
         {kInterlaceMessage, kCorruptAlphaMessage}, false},
        {"zlib method 9", alphaFile(Fields(6, 5, 12, 8), WithZlibHeader(0x79, 0xD5, rawAlpha)),
         {kZlibMessage, kCorruptAlphaMessage}, false},
        {"zlib check bits", alphaFile(Fields(6, 5, 12, 8), WithZlibHeader(0x78, 0xDB, rawAlpha)),
         {kZlibMessage, kCorruptAlphaMessage}, false},
        {"alpha data of one byte", alphaFile(Fields(6, 5, 12, 8), {0x78}), {kZlibMessage, kCorruptAlphaMessage},
         false},
        {"preset dictionary bit", alphaFile(Fields(6, 5, 12, 8), WithZlibHeader(0x78, DictionaryFlag(), rawAlpha)),
         {kDictionaryMessage}, true},
        {"deflate data corrupt", alphaFile(Fields(6, 5, 12, 8), WithZlibHeader(0x78, 0xDA, {0xFF, 0xFF, 0xFF})),
         {kCorruptAlphaMessage}, false},
        {"alpha depth 3", alphaFile(Fields(6, 5, 12, 3), goodAlpha), {kCorruptAlphaMessage}, false},
        {"alpha depth 0", alphaFile(Fields(6, 5, 12, 0), goodAlpha), {kCorruptAlphaMessage}, false},
        {"JHDR size other than the JPEG's, PNG alpha", alphaFile(Fields(7, 5, 12, 8), goodAlpha),
         {kCorruptAlphaMessage}, false},
        {"and a bad interlace method too", alphaFile(Fields(7, 5, 12, 8, 0, 5), goodAlpha),
         {kInterlaceMessage, kCorruptAlphaMessage}, false},
        {"good grey with alpha", alphaFile(Fields(6, 5, 12, 8), goodAlpha), {}, true},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One sink per case, so each case's messages are compared on their own.
        jngtest::RecordingMessageSink sink;
        const jngtest::LoadOutcome outcome = jngtest::LoadJng(c.file, kName);
        // No case may throw: every fault must end as messages with a false result, or as a plain
        // success.
        EXPECT_FALSE(outcome.threw) << outcome.error;
        EXPECT_EQ(outcome.loaded, c.loads);
        EXPECT_EQ(sink.Messages(), c.messages);
        EXPECT_TRUE(sink.Stray().empty());
    }
}

// Chunks whose declared length runs past the file, and files without IEND, must fail quietly: no
// load, no throw and no message.
TEST(JngLoaderMessages, ChunksPastTheEndAndMissingEndsFailWithoutMessage) {
    const Bytes grey = GreyJpeg(4, 4);
    Bytes lengthOverflow = JngFileBuilder().Header(Fields(4, 4, 8)).Chunk("JDAT", grey).File();
    // The lengths cover all ones and 0xFFFFFFF4, which plus the 12 bytes of length, type and CRC
    // is 2^32, zero in 32 bits. They also cover both sides of the sign bit and a small 13, which
    // still needs 17 bytes where only 12 follow.
    for (uint32_t length : {0xFFFFFFFFu, 0xFFFFFFF4u, 0x7FFFFFFFu, 0x80000000u, 13u}) {
        Bytes file = lengthOverflow;
        jngtest::PutBigEndian32(file, length);
        // The twelve bytes after the type are fewer than any of the lengths above claims.
        file.insert(file.end(), {'t', 'E', 'X', 't', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        jngtest::RecordingMessageSink sink;
        const jngtest::LoadOutcome outcome = jngtest::LoadJng(file, kName);
        EXPECT_FALSE(outcome.loaded) << length;
        EXPECT_FALSE(outcome.threw);
        EXPECT_TRUE(sink.Messages().empty());
    }
    jngtest::RecordingMessageSink sink;
    // A file that stops after its JDAT with no IEND must not load, and neither must one holding
    // only the header.
    EXPECT_FALSE(jngtest::LoadJng(lengthOverflow, kName).loaded);
    const Bytes headerOnly = JngFileBuilder().Header(Fields(4, 4, 8)).File();
    EXPECT_FALSE(jngtest::LoadJng(headerOnly, kName).loaded);
    EXPECT_TRUE(sink.Messages().empty());
}

// Each libjpeg failure must reach the caller as an ErrorDescription with one fixed message, not as
// a false result. The failures are a missing stream, a truncated one, 12-bit precision and random
// bytes.
TEST(JngLoaderJpeg, LibjpegErrorsLeaveAsErrorDescription) {
    const Bytes grey = GreyJpeg(8, 8);
    Bytes twelveBit = grey;
    // SOF0's precision byte follows its marker and length.
    for (size_t i = 0; i + 4 < twelveBit.size(); ++i) {
        if (twelveBit[i] == 0xFF && twelveBit[i + 1] == 0xC0) {
            twelveBit[i + 4] = 12;
            break;
        }
    }
    // The first half of the stream, so it has no EOI.
    const Bytes truncated(grey.begin(), grey.begin() + grey.size() / 2);
    const struct {
        const char* name;
        Bytes jdat;
    } cases[] = {{"no JDAT at all", {}}, {"half a JPEG stream", truncated}, {"12-bit samples", twelveBit},
                 {"not JPEG", jngtest::RandomBytes(200, 9)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = JngFileBuilder().Header(Fields(8, 8, 8)).Chunk("JDAT", c.jdat).End().File();
        const jngtest::LoadOutcome outcome = jngtest::LoadJng(file);
        EXPECT_TRUE(outcome.threw);
        EXPECT_EQ(outcome.error, "Error during JPEG decompression");
    }
}

TEST(JngLoaderJpeg, ErrorDescriptionNamesTheErrorExit) {
    // This four-byte stream must end in libjpeg's error exit. The exception records where it was
    // raised: the call chain, the source file and the line.
    const Bytes file = JngFileBuilder().Header(Fields(8, 8, 8)).Chunk("JDAT", {0xFF, 0xD8, 0xFF, 0x00}).End().File();
    ovk::JngLoader loader;
    ovk::UMemoryInputStream stream(file.data(), static_cast<int64_t>(file.size()));
    ovk::TypedBitmap bitmap;
    try {
        loader.Load(stream, bitmap, 0);
        FAIL() << "no exception";
    } catch (const ovk::ErrorDescription& error) {
        EXPECT_STREQ(error.CallChain(), "LLoader_Image_JPG_Base::IJG_ErrorAndAbort()");
        EXPECT_STREQ(error.File(), ".\\Image\\LLoader_Image_JPG_Base");
        EXPECT_EQ(error.Line(), 35);
    }
}

// The pixel format follows the JPEG stream's component count, not the colour type in JHDR.
TEST(JngLoaderFormats, ThePixelFormatFollowsTheJpegStream) {
    const Bytes grey = GreyJpeg(5, 3);
    const Bytes rgb = RgbJpeg(5, 3);
    const jngtest::DecodedJpeg rgbSamples = jngtest::DecodeJpeg(rgb);
    const jngtest::DecodedJpeg greySamples = jngtest::DecodeJpeg(grey);

    const jngtest::LoadOutcome greyAsColour =
        jngtest::LoadJng(JngFileBuilder().Header(Fields(5, 3, 10)).Chunk("JDAT", grey).End().File());
    ASSERT_TRUE(greyAsColour.loaded);
    EXPECT_EQ(greyAsColour.format, ovk::Gray8);
    EXPECT_EQ(greyAsColour.pixels, greySamples.samples);

    const jngtest::LoadOutcome colourAsGrey =
        jngtest::LoadJng(JngFileBuilder().Header(Fields(5, 3, 8)).Chunk("JDAT", rgb).End().File());
    ASSERT_TRUE(colourAsGrey.loaded);
    // A colour stream under a grey header loads as Rgbx8, four bytes per pixel laid out as 0xFF,
    // blue, green, red. The 15 in the loop is the 5 × 3 pixels.
    EXPECT_EQ(colourAsGrey.format, ovk::Rgbx8);
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(colourAsGrey.pixels[4 * i], 0xFF);
        EXPECT_EQ(colourAsGrey.pixels[4 * i + 1], rgbSamples.samples[3 * i + 2]);
        EXPECT_EQ(colourAsGrey.pixels[4 * i + 2], rgbSamples.samples[3 * i + 1]);
        EXPECT_EQ(colourAsGrey.pixels[4 * i + 3], rgbSamples.samples[3 * i]);
    }

    // A JHDR size other than the stream's is of no account without alpha.
    const jngtest::LoadOutcome otherSize =
        jngtest::LoadJng(JngFileBuilder().Header(Fields(50, 1, 8)).Chunk("JDAT", grey).End().File());
    ASSERT_TRUE(otherSize.loaded);
    EXPECT_EQ(otherSize.width, 5);
    EXPECT_EQ(otherSize.height, 3);
}

// With PNG alpha in IDAT, each pixel is alpha, blue, green, red. The alpha is exact, and the
// colour is as libjpeg decodes it.
TEST(JngLoaderFormats, ColourWithPngAlphaIsAlphaBlueGreenRed) {
    const Bytes rgb = RgbJpeg(5, 3);
    const jngtest::DecodedJpeg colour = jngtest::DecodeJpeg(rgb);
    Bytes rows;
    for (int y = 0; y < 3; ++y) {
        // Filter byte 0, then the values x·50 + y, so pixel i = y·5 + x carries (i % 5)·50 + i /
        // 5. For example, pixel 7 is x 2, y 1, with alpha 101.
        rows.push_back(0);
        for (int x = 0; x < 5; ++x) rows.push_back(static_cast<uint8_t>(x * 50 + y));
    }
    const jngtest::LoadOutcome loaded = jngtest::LoadJng(JngFileBuilder()
                                                             .Header(Fields(5, 3, 14, 8))
                                                             .Chunk("JDAT", rgb)
                                                             .Chunk("IDAT", jngtest::ZlibCompress(rows))
                                                             .End()
                                                             .File());
    ASSERT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.format, ovk::Rgba8);
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(loaded.pixels[4 * i], (i % 5) * 50 + i / 5);
        EXPECT_EQ(loaded.pixels[4 * i + 1], colour.samples[3 * i + 2]);
        EXPECT_EQ(loaded.pixels[4 * i + 2], colour.samples[3 * i + 1]);
        EXPECT_EQ(loaded.pixels[4 * i + 3], colour.samples[3 * i]);
    }
}

// JPEG alpha in JDAA, under alpha compression 8, gives GrayAlpha8 with alpha before grey in each
// pair. The 63 is the 9 × 7 pixels, and the two seeds make the streams differ.
TEST(JngLoaderFormats, GreyWithJpegAlphaIsAlphaThenGrey) {
    const Bytes grey = GreyJpeg(9, 7, 1);
    const Bytes alpha = GreyJpeg(9, 7, 2);
    const jngtest::LoadOutcome loaded = jngtest::LoadJng(
        JngFileBuilder().Header(Fields(9, 7, 12, 8, 8)).Chunk("JDAA", alpha).Chunk("JDAT", grey).End().File());
    ASSERT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.format, ovk::GrayAlpha8);
    const Bytes greySamples = jngtest::DecodeJpeg(grey).samples;
    const Bytes alphaSamples = jngtest::DecodeJpeg(alpha).samples;
    for (size_t i = 0; i < 63; ++i) {
        EXPECT_EQ(loaded.pixels[2 * i], alphaSamples[i]);
        EXPECT_EQ(loaded.pixels[2 * i + 1], greySamples[i]);
    }
}

// One zlib stream is cut into thirds and spread over JDAA and IDAT chunks, with the JPEG split
// across two JDATs and a zTXt between them. The pixels must equal those of the file holding each
// stream whole.
TEST(JngLoaderChunks, AlphaChunksConcatenateInFileOrderAroundTheImageChunks) {
    const Bytes grey = GreyJpeg(10, 10);
    Bytes rows;
    for (int y = 0; y < 10; ++y) {
        // Filter 2 adds the byte above, so the first row's x·20 grows by 1 per row: row y holds
        // x·20 + y, truncated to 8 bits.
        rows.push_back(2);
        for (int x = 0; x < 10; ++x) rows.push_back(static_cast<uint8_t>(y == 0 ? x * 20 : 1));
    }
    const Bytes idat = jngtest::ZlibCompress(rows, 0);
    const size_t third = idat.size() / 3;
    const Bytes a(idat.begin(), idat.begin() + third);
    const Bytes b(idat.begin() + third, idat.begin() + 2 * third);
    const Bytes c(idat.begin() + 2 * third, idat.end());
    const Bytes jpegHead(grey.begin(), grey.begin() + grey.size() / 2);
    const Bytes jpegTail(grey.begin() + grey.size() / 2, grey.end());
    const Bytes whole = JngFileBuilder().Header(Fields(10, 10, 12, 8)).Chunk("IDAT", idat).Chunk("JDAT", grey).End();
    const Bytes mixed = JngFileBuilder()
                            .Header(Fields(10, 10, 12, 8))
                            .Chunk("JDAA", a)
                            .Chunk("JDAT", jpegHead)
                            .Chunk("IDAT", b)
                            .Chunk("zTXt", {1, 2, 3}, false)
                            .Chunk("JDAT", jpegTail)
                            .Chunk("IDAT", c)
                            .End();
    const jngtest::LoadOutcome expected = jngtest::LoadJng(whole);
    const jngtest::LoadOutcome loaded = jngtest::LoadJng(mixed);
    ASSERT_TRUE(expected.loaded);
    ASSERT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.pixels, expected.pixels);
    // Pixel 19 is row 1, column 9, and its first byte is alpha: 9·20 + 1 = 181.
    EXPECT_EQ(loaded.pixels[2 * 19], (9 * 20 + 1) & 0xFF);
}

// Ancillary chunks built with false as the builder's last argument, and JDAT and IEND built the
// same way, must neither stop the load nor draw a message.
TEST(JngLoaderChunks, AncillaryChunksAndTheirCrcsAreNotLookedAt) {
    const Bytes grey = GreyJpeg(4, 4);
    jngtest::RecordingMessageSink sink;
    const jngtest::LoadOutcome loaded = jngtest::LoadJng(JngFileBuilder()
                                                             .Header(Fields(4, 4, 8))
                                                             .Chunk("gAMA", {0, 0, 0xB1, 0x8F}, false)
                                                             .Chunk("tEXt", {'a', 0, 'b'}, false)
                                                             .Chunk("JDAT", grey, false)
                                                             .Chunk("IEND", {}, false)
                                                             .File());
    EXPECT_TRUE(loaded.loaded);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(JngLoaderChunks, JsepEndsTheWalkLikeIend) {
    const Bytes grey = GreyJpeg(4, 4);
    // The JDAT after JSEP and the broken tail that follows it must never be read.
    Bytes file = JngFileBuilder().Header(Fields(4, 4, 8)).Chunk("JDAT", grey).Chunk("JSEP", {}).Chunk("JDAT", {1, 2, 3});
    file.insert(file.end(), {0xFF, 0xFF, 0xFF, 0xFF, 'J', 'D'});  // not even a whole chunk
    const jngtest::LoadOutcome loaded = jngtest::LoadJng(file);
    ASSERT_TRUE(loaded.loaded);
    // Only the first JDAT's samples appear in the result.
    EXPECT_EQ(loaded.pixels, jngtest::DecodeJpeg(grey).samples);
}

// Four-component (CMYK) and two-component streams make Load return false without throwing.
TEST(JngLoaderRefusals, JpegStreamsOfOtherComponentCountsAreRefused) {
    const Bytes cmyk = jngtest::EncodeJpeg(jngtest::RandomBytes(8 * 8 * 4, 1), 8, 8, 4, JCS_CMYK, 90);
    const Bytes two = jngtest::EncodeJpeg(jngtest::RandomBytes(8 * 8 * 2, 1), 8, 8, 2, JCS_UNKNOWN, 90);
    for (const Bytes& jdat : {cmyk, two}) {
        const jngtest::LoadOutcome loaded =
            jngtest::LoadJng(JngFileBuilder().Header(Fields(8, 8, 10)).Chunk("JDAT", jdat).End().File());
        EXPECT_FALSE(loaded.loaded);
        EXPECT_FALSE(loaded.threw);
    }
}

// JPEG alpha that is colour, CMYK, or of another size than the image stream sends the
// corrupt-alpha message exactly once. Here JDAA follows JDAT, the reverse of the order in the
// grey-alpha test.
TEST(JngLoaderRefusals, JpegAlphaInColourOrOfAnotherSizeIsCorrupt) {
    const Bytes grey = GreyJpeg(8, 8);
    const struct {
        const char* name;
        Bytes jdaa;
    } cases[] = {{"colour alpha", RgbJpeg(8, 8)},
                 {"wider alpha", GreyJpeg(9, 8)},
                 {"shorter alpha", GreyJpeg(8, 7)},
                 {"CMYK alpha", jngtest::EncodeJpeg(jngtest::RandomBytes(256, 1), 8, 8, 4, JCS_CMYK, 90)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jngtest::RecordingMessageSink sink;
        const jngtest::LoadOutcome loaded = jngtest::LoadJng(
            JngFileBuilder().Header(Fields(8, 8, 12, 8, 8)).Chunk("JDAT", grey).Chunk("JDAA", c.jdaa).End().File(),
            kName);
        EXPECT_FALSE(loaded.loaded);
        EXPECT_EQ(sink.Messages(), Messages{kCorruptAlphaMessage});
    }
}

// A JPEG header claims its size in four bytes; the stream behind it may be tiny.
Bytes WithClaimedSize(Bytes jpeg, uint16_t width, uint16_t height) {
    // In SOF0, the marker (2 bytes), length (2) and precision (1) are followed by height, then
    // width, both big-endian, at offsets 5 to 8. The bound keeps i + 8 inside the buffer, and only
    // the first FF C0 is changed.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

// Sizes claimed in both JHDR and SOF0, in front of a real 16 × 16 stream, must be refused with
// false and no throw. No single allocation may reach 64 << 10 = 65536 bytes. At four bytes a
// pixel, 20000 × 20000 alone would be 1.6 × 10^9 bytes.
TEST(JngLoaderRefusals, HugeClaimsAreRefusedBeforeAnythingIsAllocatedForThem) {
    const Bytes rgb = RgbJpeg(16, 16);
    const struct {
        uint16_t width, height;
    } claims[] = {{65500, 65500}, {32768, 8}, {8, 40000}, {32767, 32767}, {20000, 20000}};
    for (const auto& claim : claims) {
        SCOPED_TRACE(std::to_string(claim.width) + "x" + std::to_string(claim.height));
        const Bytes file = JngFileBuilder()
                               .Header(Fields(claim.width, claim.height, 10))
                               .Chunk("JDAT", WithClaimedSize(rgb, claim.width, claim.height))
                               .End()
                               .File();
        jngtest::TrackingMemoryManager memory;
        const jngtest::LoadOutcome loaded = jngtest::LoadJng(file);
        EXPECT_FALSE(loaded.loaded);
        EXPECT_FALSE(loaded.threw);
        EXPECT_LT(memory.LargestRequest(), 64u << 10);
    }
}

TEST(JngLoaderRefusals, ClaimsWithinTheLimitsEndWhereTheDataEnds) {
    // 2000 x 2000 may be asked for without questions. A stream that ends with
    // its EOI marker early is finished by libjpeg with grey rows, as libjpeg
    // does everywhere; a stream cut short suspends the decoder, which is an
    // error here rather than a decode that waits for bytes forever.
    const Bytes claimed = WithClaimedSize(RgbJpeg(16, 16), 2000, 2000);
    // Dropping the last 20 bytes removes EOI and the end of the scan data.
    const Bytes cut(claimed.begin(), claimed.end() - 20);
    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "with EOI" : "cut short");
        const Bytes file =
            JngFileBuilder().Header(Fields(2000, 2000, 10)).Chunk("JDAT", complete ? claimed : cut).End().File();
        const jngtest::LoadOutcome loaded = jngtest::LoadJng(file);
        EXPECT_EQ(loaded.loaded, complete);
        EXPECT_EQ(loaded.threw, !complete);
        if (complete) {
            EXPECT_EQ(loaded.width, 2000);
            // 2000 × 2000 × 4 = 16,000,000 bytes, because the colour stream loads at four bytes a
            // pixel.
            EXPECT_EQ(loaded.pixels.size(), 2000u * 2000u * 4u);
        }
    }
}

// Every proper prefix of a good colour-with-alpha file, from empty to one byte short, must fail to
// load. LoadJng catches only ErrorDescription, so a crash or any other exception fails the test.
TEST(JngLoaderRefusals, EveryTruncationOfAGoodFileFailsCleanly) {
    Bytes rows;
    for (int y = 0; y < 12; ++y) {
        // Filter 4 rows of the values x·y.
        rows.push_back(4);
        for (int x = 0; x < 12; ++x) rows.push_back(static_cast<uint8_t>(x * y));
    }
    const Bytes file = JngFileBuilder()
                           .Header(Fields(12, 12, 14, 8))
                           .Chunk("IDAT", jngtest::ZlibCompress(rows))
                           .Chunk("JDAT", RgbJpeg(12, 12))
                           .End();
    // The whole file must load first, or the failures of its prefixes would prove nothing.
    ASSERT_TRUE(jngtest::LoadJng(file).loaded);
    for (size_t length = 0; length < file.size(); ++length) {
        const Bytes cut(file.begin(), file.begin() + length);
        const jngtest::LoadOutcome loaded = jngtest::LoadJng(cut);
        EXPECT_FALSE(loaded.loaded) << length;
    }
}

// ReadInfo reads only the header, from a file with no JDAT at all. The format comes from colour
// type and image depth, the size is set, and no pixels are allocated. Colour type 12 gives
// GrayAlpha8 at depth 12 as well as at depth 8.
TEST(JngReadInfo, HeaderOnlyFormatsAndSize) {
    const struct {
        uint8_t colourType, depth;
        ovk::PixelFormat format;
    } rows[] = {{8, 8, ovk::Gray8},       {8, 12, ovk::Gray16},  {10, 8, ovk::Rgbx8},
                {10, 12, ovk::Rgba16},    {12, 8, ovk::GrayAlpha8}, {12, 12, ovk::GrayAlpha8},
                {14, 8, ovk::Rgba8},      {14, 12, ovk::Rgba16}};
    for (const auto& row : rows) {
        JhdrFields fields = Fields(300, 200, row.colourType);
        fields.imageDepth = row.depth;
        const Bytes file = JngFileBuilder().Header(fields);
        ovk::JngLoader loader;
        ovk::UMemoryInputStream stream(file.data(), static_cast<int64_t>(file.size()));
        ovk::TypedBitmap bitmap;
        ASSERT_TRUE(loader.ReadInfo(stream, bitmap));
        EXPECT_EQ(bitmap.Format(), row.format);
        ASSERT_NE(bitmap.GetBitmap(), nullptr);
        EXPECT_EQ(bitmap.GetBitmap()->Width(), 300);
        EXPECT_EQ(bitmap.GetBitmap()->Height(), 200);
        EXPECT_FALSE(bitmap.GetBitmap()->HasPixels());
    }
}

// CanLoad is true only for more than 8 bytes starting with 0x8B, so a file starting like a PNG and
// a three-byte stub are both refused. The stream position must be 0 after every call.
TEST(JngCanLoad, LooksAtTheSignatureAndLeavesThePosition) {
    const Bytes jng = JngFileBuilder().Header(Fields(1, 1, 8));
    Bytes png = jng;
    png[0] = 0x89;
    png[1] = 'P';
    ovk::JngLoader loader;
    for (const auto& file : {jng, png, Bytes{0x8B, 'J', 'N'}}) {
        ovk::UMemoryInputStream stream(file.data(), static_cast<int64_t>(file.size()));
        EXPECT_EQ(loader.CanLoad(stream), file.size() > 8 && file[0] == 0x8B);
        EXPECT_EQ(stream.GetPosition(), 0);
    }
    // CanSave accepts the five 8-bit formats listed and refuses the 16-bit and float ones.
    for (ovk::PixelFormat format : {ovk::Rgba8, ovk::Rgbx8, ovk::Alpha8, ovk::Gray8, ovk::GrayAlpha8}) {
        EXPECT_TRUE(loader.CanSave(format));
    }
    for (ovk::PixelFormat format : {ovk::Rg16, ovk::Rgba16, ovk::Gray16, ovk::R16F, ovk::Rgba32F}) {
        EXPECT_FALSE(loader.CanSave(format));
    }
}

}  // namespace
