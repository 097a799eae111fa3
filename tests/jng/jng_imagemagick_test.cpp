// ImageMagick as an independent JNG implementation, both ways: files we write
// open there with our size, our PNG alpha exactly and the colour libjpeg
// decodes from our JDAT; files it writes open here with its own pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagemagick_runner.h"
#include "jng_file_builder.h"
#include "jng_load_helpers.h"
#include "libjpeg_oracle.h"
#include "test_inputs.h"

namespace {

using jngtest::Bytes;

// Neither size is a multiple of 8, so JPEG's edge blocks are partial.
constexpr int kWidth = 61;
constexpr int kHeight = 37;

// Colour that JPEG keeps well enough to be seen, and alpha with every value.
Bytes Pixels(int channels, uint32_t seed) {
    const Bytes noise = jngtest::RandomBytes(static_cast<size_t>(kWidth) * kHeight * channels, seed);
    Bytes pixels(noise.size());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < channels; ++c) {
                const size_t i = (static_cast<size_t>(y) * kWidth + x) * channels + c;
                // A gradient plus noise in the low three bits, cut to a byte: at x = 60, y = 36, c
                // = 0 it is 276 + noise, which wraps to 20 + noise.
                pixels[i] = static_cast<uint8_t>(x * 4 + y * (c + 1) + (noise[i] & 7));
            }
        }
    }
    return pixels;
}

Bytes DataOf(const Bytes& file, const std::string& type) {
    for (const auto& chunk : jngtest::ListChunks(file)) {
        // Returns the data of the first chunk of that type, or an empty buffer if the file has
        // none.
        if (chunk.type == type) return jngtest::ChunkData(file, chunk);
    }
    return {};
}

bool HasChunk(const Bytes& file, const std::string& type) {
    for (const auto& chunk : jngtest::ListChunks(file)) {
        if (chunk.type == type) return true;
    }
    return false;
}

struct OurFile {
    const char* name;
    ovk::PixelFormat format;
    int bytesPerPixel;
    bool alphaAsJpeg;
};

class ImageMagickInterop : public ::testing::Test {
protected:
    void SetUp() override {
        // ImageMagick is a test dependency that ./run installs; without it
        // these tests fail rather than pass unseen.
        ASSERT_TRUE(jngtest::HaveImageMagick()) << jngtest::kImageMagickConvert << " is missing";
    }
    jngtest::ScratchFolder folder_;
};

TEST_F(ImageMagickInterop, FilesWeWriteOpenThereWithOurSizeAlphaAndColour) {
    const OurFile files[] = {
        {"grey", ovk::Gray8, 1, false},
        {"colour", ovk::Rgbx8, 4, false},
        {"grey with PNG alpha", ovk::GrayAlpha8, 2, false},
        {"grey with JPEG alpha", ovk::GrayAlpha8, 2, true},
        {"colour with PNG alpha", ovk::Rgba8, 4, false},
        {"colour with JPEG alpha", ovk::Rgba8, 4, true},
    };
    // Each format gets its own seed, so no two files share pixels.
    uint32_t seed = 1;
    for (const OurFile& file : files) {
        SCOPED_TRACE(file.name);
        ovk::JngSaveOptions options;
        options.alphaAsJpeg = file.alphaAsJpeg;
        options.text[ovk::JngSaveOptions::Software] = "mirelle tests";
        const Bytes pixels = Pixels(file.bytesPerPixel, seed++);
        const Bytes jng = jngtest::SaveJng(file.format, kWidth, kHeight, pixels, options);
        const std::string path = folder_.File("ours.jng");
        jngtest::WriteBytes(path, jng);
        const jngtest::PamImage seen = jngtest::ImageMagickDecode(folder_, path);
        ASSERT_EQ(seen.width, kWidth);
        ASSERT_EQ(seen.height, kHeight);

        const bool colour = file.format == ovk::Rgbx8 || file.format == ovk::Rgba8;
        const bool alpha = file.format == ovk::Rgba8 || file.format == ovk::GrayAlpha8;
        ASSERT_EQ(seen.tupleType.find("ALPHA") != std::string::npos, alpha) << seen.tupleType;
        // JPEG is lossy, so the colour ImageMagick shows is checked against libjpeg's decoding of
        // our JDAT, not against the source pixels.
        const jngtest::DecodedJpeg jdat = jngtest::DecodeJpeg(DataOf(jng, "JDAT"));
        ASSERT_EQ(jdat.components, colour ? 3 : 1);
        Bytes expectedAlpha;
        if (alpha && file.alphaAsJpeg) {
            expectedAlpha = jngtest::DecodeJpeg(DataOf(jng, "JDAA")).samples;
        } else if (alpha) {
            // Alpha formats store alpha in each pixel's first byte, and PNG alpha must survive
            // exactly.
            for (size_t i = 0; i < pixels.size(); i += file.bytesPerPixel) expectedAlpha.push_back(pixels[i]);
        }
        // PAM's depth counts the alpha channel, which comes last in each tuple.
        const int colourChannels = seen.depth - (alpha ? 1 : 0);
        for (size_t p = 0; p < static_cast<size_t>(kWidth) * kHeight; ++p) {
            const uint16_t* sample = &seen.samples[p * seen.depth];
            for (int c = 0; c < colourChannels; ++c) {
                // A grey JPEG has one component, used for every colour channel ImageMagick shows.
                const uint8_t expected = jdat.samples[p * jdat.components + (colour ? c : 0)];
                // ImageMagick's samples are 16-bit, so an 8-bit value v must appear as v * 257,
                // such as 200 as 51400.
                ASSERT_EQ(sample[c], expected * 257) << "pixel " << p << " channel " << c;
            }
            if (alpha) {
                ASSERT_EQ(sample[colourChannels], expectedAlpha[p] * 257) << "alpha of pixel " << p;
            }
        }
    }
}

struct TheirFile {
    const char* name;
    const char* tupleType;
    int depth;
    const char* options;
    const char* alphaChunk;  // the chunk the options should make ImageMagick write, or ""
};

TEST_F(ImageMagickInterop, FilesImageMagickWritesOpenHereWithItsPixels) {
    const TheirFile files[] = {
        {"colour", "RGB", 3, "-quality 85", ""},
        {"grey", "GRAYSCALE", 1, "-quality 60", ""},
        {"colour with 16-bit PNG alpha", "RGB_ALPHA", 4, "", "IDAT"},
        {"colour with 8-bit PNG alpha", "RGB_ALPHA", 4, "-depth 8", "IDAT"},
        {"colour with JPEG alpha", "RGB_ALPHA", 4, "-compress JPEG", "JDAA"},
        {"grey with PNG alpha", "GRAYSCALE_ALPHA", 2, "", "IDAT"},
        {"grey with JPEG alpha", "GRAYSCALE_ALPHA", 2, "-compress JPEG -quality 95", "JDAA"},
    };
    uint32_t seed = 20;
    for (const TheirFile& file : files) {
        SCOPED_TRACE(file.name);
        const std::string source = folder_.File("source.pam");
        const std::string theirs = folder_.File("theirs.jng");
        jngtest::WriteBytes(source, jngtest::MakePam(kWidth, kHeight, file.depth, file.tupleType,
                                                     Pixels(file.depth, seed++)));
        // Paths are single-quoted for the shell; the options choose quality, depth or JPEG alpha.
        jngtest::RunConvert("'" + source + "' " + file.options + " '" + theirs + "'");
        const Bytes jng = jngtest::ReadBytes(theirs);
        // The chunk check confirms that the options made ImageMagick write the alpha in the
        // intended form.
        if (file.alphaChunk[0] != '\0') {
            ASSERT_TRUE(HasChunk(jng, file.alphaChunk));
        }
        const jngtest::PamImage expected = jngtest::ImageMagickDecode(folder_, theirs);
        const jngtest::LoadOutcome loaded = jngtest::LoadJng(jng);
        ASSERT_TRUE(loaded.loaded) << loaded.error;
        ASSERT_EQ(loaded.width, expected.width);
        ASSERT_EQ(loaded.height, expected.height);

        const bool alpha = expected.tupleType.find("ALPHA") != std::string::npos;
        const int colourChannels = expected.depth - (alpha ? 1 : 0);
        // ImageMagick may hand a grey image back as RGB; the JPEG stream
        // decides what we make of it.
        const bool colour = file.depth >= 3;
        const ovk::PixelFormat format = colour ? (alpha ? ovk::Rgba8 : ovk::Rgbx8) : (alpha ? ovk::GrayAlpha8 : ovk::Gray8);
        ASSERT_EQ(loaded.format, format);
        const int stride = static_cast<int>(ovk::GetPixelFormatInfo(format).BytesPerPixel());
        for (size_t p = 0; p < static_cast<size_t>(kWidth) * kHeight; ++p) {
            const uint16_t* sample = &expected.samples[p * expected.depth];
            const uint8_t* ours = &loaded.pixels[p * stride];
            for (int c = 0; c < colourChannels; ++c) {
                // Colour formats hold alpha or padding in byte 0 and colour channel c in byte 3 −
                // c; grey sits in byte 1 after alpha, or in byte 0 alone.
                const uint8_t value = colour ? ours[3 - c] : ours[alpha ? 1 : 0];
                ASSERT_EQ(value * 257, sample[c]) << "pixel " << p << " channel " << c;
            }
            if (alpha) {
                // 16-bit alpha is cut to eight bits by integer division.
                ASSERT_EQ(ours[0], sample[colourChannels] / 257) << "alpha of pixel " << p;
            }
        }
    }
}

}  // namespace
