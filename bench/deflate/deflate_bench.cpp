// Our deflate codec against zlib on alpha-like planes: the luminance of each
// sample image and a thresholded mask of it, each filtered with PNG's Paeth
// filter as the JNG writer filters alpha rows. Times are the best of several
// runs; ratios compare both codecs in the same run.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "ResourceLoader/Image/Adler32.h"
#include "ResourceLoader/Image/Crc32.h"
#include "ResourceLoader/Image/Deflater.h"
#include "ResourceLoader/Image/Inflater.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each plane is stored already filtered, so every codec compresses exactly the same bytes and
// their sizes and times compare like for like.
struct Plane {
    std::string name;
    Bytes filtered;
};

// Uses libpng's simplified API to convert any PNG to one 8-bit grey channel, packed with no row
// padding (a row stride of 0). It throws if the file cannot be opened or decoded, and it writes
// width and height only after a successful decode.
Bytes LoadLuminance(const char* path, uint32_t& width, uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) {
        throw std::runtime_error(std::string("cannot read ") + path);
    }
    // Setting the format after begin_read asks libpng to convert whatever the file holds to grey
    // while it decodes.
    image.format = PNG_FORMAT_GRAY;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        throw std::runtime_error(std::string("cannot decode ") + path);
    }
    width = image.width;
    height = image.height;
    return pixels;
}

// Paeth predictor as in PNG: it estimates p = left + up - upperLeft and picks the neighbour
// nearest to p, with ties going to left and then to up. Example: left 10, up 20 and upperLeft 15
// give p 15 and distances 5, 5 and 0, so upperLeft (15) is returned.
uint8_t Paeth(int left, int up, int upperLeft) {
    const int estimate = left + up - upperLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpperLeft = std::abs(estimate - upperLeft);
    if (toLeft <= toUp && toLeft <= toUpperLeft) {
        return static_cast<uint8_t>(left);
    }
    return static_cast<uint8_t>(toUp <= toUpperLeft ? up : upperLeft);
}

// Output is height rows of width+1 bytes, each led by PNG filter type 4 (Paeth) and followed by
// each sample minus its prediction, modulo 256. Neighbours outside the plane count as 0, so in the
// first row the prediction reduces to the left sample and in the first column to the upper one.
Bytes PaethRows(const Bytes& plane, uint32_t width, uint32_t height) {
    Bytes rows;
    rows.reserve(size_t{height} * (width + 1));
    for (uint32_t y = 0; y < height; ++y) {
        rows.push_back(4);
        for (uint32_t x = 0; x < width; ++x) {
            const int left = x > 0 ? plane[size_t{y} * width + x - 1] : 0;
            const int up = y > 0 ? plane[size_t{y - 1} * width + x] : 0;
            const int upperLeft = x > 0 && y > 0 ? plane[size_t{y - 1} * width + x - 1] : 0;
            // The subtraction wraps in uint8_t: sample 5 with prediction 10 stores 251.
            rows.push_back(static_cast<uint8_t>(plane[size_t{y} * width + x] - Paeth(left, up, upperLeft)));
        }
    }
    return rows;
}

// Drops everything up to the last '/' and from the last '.' onward; if there is no '.',
// find_last_of returns npos and substr keeps the whole name.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return file.substr(0, file.find_last_of('.'));
}

// Best wall time in seconds of `work`, run at least three times and for at
// least a quarter of a second.
template <class Work>
double BestTime(Work&& work) {
    using Clock = std::chrono::steady_clock;
    // Starts far above any real time, so the first run always sets best.
    double best = 1e30;
    double total = 0;
    // Runs continue past the third until the summed time reaches 0.25 s, so quick work is sampled
    // more often: a 1 ms task runs about 250 times.
    for (int run = 0; run < 3 || total < 0.25; ++run) {
        const auto start = Clock::now();
        work();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::min(best, seconds);
        total += seconds;
    }
    return best;
}

// windowBits -15 selects a raw deflate stream with no zlib header or Adler-32 trailer, the same
// form ZlibInflate reads. The output is sized by deflateBound so that one Z_FINISH call completes;
// any result other than Z_STREAM_END throws.
Bytes ZlibDeflate(const Bytes& input, int level) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    Bytes output(deflateBound(&stream, input.size()));
    stream.next_in = const_cast<uint8_t*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        throw std::runtime_error("deflate");
    }
    // deflateBound over-allocates, and total_out trims the buffer to the bytes actually produced.
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return output;
}

// The output must already be sized to the exact decompressed length, and one Z_FINISH call has to
// fill it. inflateEnd runs before the status check, so the stream is released even when decoding
// fails.
void ZlibInflate(const Bytes& compressed, Bytes& output) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) {
        throw std::runtime_error("inflateInit2");
    }
    stream.next_in = const_cast<uint8_t*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("zlib inflate");
    }
}

// Copies the UArray result into a std::vector, so its size can be compared and zlib can decode it
// in the same way as its own streams.
Bytes OurDeflate(ovk::Deflater& deflater, const Bytes& input) {
    ovk::UArray<uint8_t> output;
    deflater.Deflate(input.data(), input.size(), output);
    return Bytes(output.Data(), output.Data() + output.Num());
}

// Throws both when the decoder reports failure and when it writes a byte count different from the
// output size, so a short decode never counts as a success.
void OurInflate(ovk::Inflater& inflater, const Bytes& compressed, Bytes& output) {
    if (!inflater.Inflate(compressed.data(), compressed.size(), output.data(), output.size()) ||
        inflater.BytesWritten() != output.size()) {
        throw std::runtime_error("our inflate");
    }
}

// Example: 4,000,000 bytes in 0.01 s gives 400 MB/s.
double MegabytesPerSecond(size_t bytes, double seconds) { return bytes / seconds / 1e6; }

// Sizes are summed for the overall ratios. The time fields sum natural logs of zlib/ours time
// ratios, and exp(sum / count) later turns each into a geometric mean.
struct Totals {
    double input = 0, ours = 0, zlib6 = 0, zlib9 = 0;
    double logDeflateTime6 = 0, logDeflateTime9 = 0, logInflateTime = 0, logInflateOwnTime = 0;
    int count = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: deflate_bench IMAGE.png...\n");
        return 2;
    }
    std::vector<Plane> planes;
    for (int i = 1; i < argc; ++i) {
        uint32_t width = 0;
        uint32_t height = 0;
        const Bytes luminance = LoadLuminance(argv[i], width, height);
        // Thresholds at 128 to 0 or 255, making a two-level, alpha-like plane from the same image.
        Bytes mask(luminance.size());
        std::transform(luminance.begin(), luminance.end(), mask.begin(),
                       [](uint8_t value) { return value >= 128 ? 255 : 0; });
        const std::string name = BaseName(argv[i]);
        planes.push_back({name + " luminance", PaethRows(luminance, width, height)});
        planes.push_back({name + " mask", PaethRows(mask, width, height)});
    }

    ovk::Deflater deflater;
    ovk::Inflater inflater;
    Totals totals;
    std::printf("Deflate: compressed size and speed (MB/s of input); ratios ours/zlib (size) and zlib/ours (time)\n");
    std::printf("%-22s %10s | %10s %7s | %10s %7s | %10s %7s | %6s %6s | %6s %6s\n", "plane",
                "bytes", "ours", "MB/s", "zlib-6", "MB/s", "zlib-9", "MB/s", "size/6", "size/9",
                "spd/6", "spd/9");
    // Our streams and the zlib-6 streams are kept for the inflate section; zlib-9 output is only
    // measured and then dropped.
    std::vector<Bytes> ours(planes.size());
    std::vector<Bytes> zlib6(planes.size());
    for (size_t p = 0; p < planes.size(); ++p) {
        const Bytes& input = planes[p].filtered;
        // Each lambda stores its result, so the compression cannot be optimised away; what is kept
        // is the output of the last run.
        const double ourTime = BestTime([&] { ours[p] = OurDeflate(deflater, input); });
        const double zlib6Time = BestTime([&] { zlib6[p] = ZlibDeflate(input, 6); });
        Bytes zlib9;
        const double zlib9Time = BestTime([&] { zlib9 = ZlibDeflate(input, 9); });
        std::printf("%-22s %10zu | %10zu %7.1f | %10zu %7.1f | %10zu %7.1f | %6.3f %6.3f | %6.2f %6.2f\n",
                    planes[p].name.c_str(), input.size(), ours[p].size(),
                    MegabytesPerSecond(input.size(), ourTime), zlib6[p].size(),
                    MegabytesPerSecond(input.size(), zlib6Time), zlib9.size(),
                    MegabytesPerSecond(input.size(), zlib9Time),
                    double(ours[p].size()) / zlib6[p].size(), double(ours[p].size()) / zlib9.size(),
                    zlib6Time / ourTime, zlib9Time / ourTime);
        totals.input += input.size();
        totals.ours += ours[p].size();
        totals.zlib6 += zlib6[p].size();
        totals.zlib9 += zlib9.size();
        // A ratio above 1, and so a positive log, means our deflate was faster than zlib on this
        // plane.
        totals.logDeflateTime6 += std::log(zlib6Time / ourTime);
        totals.logDeflateTime9 += std::log(zlib9Time / ourTime);
        ++totals.count;
    }

    std::printf("\nInflate: speed (MB/s of output) decoding zlib-6's stream and our stream; ratio ours/zlib speed\n");
    std::printf("%-22s | %8s %8s %6s | %8s %8s %6s\n", "plane", "ours", "zlib", "ratio",
                "ours", "zlib", "ratio");
    for (size_t p = 0; p < planes.size(); ++p) {
        // One buffer is reused by all four decodes, and each decode overwrites it fully. The
        // comparison that follows sees it as left by the last decode, which is zlib reading our
        // stream.
        Bytes output(planes[p].filtered.size());
        const double ourOnZlib = BestTime([&] { OurInflate(inflater, zlib6[p], output); });
        const double zlibOnZlib = BestTime([&] { ZlibInflate(zlib6[p], output); });
        const double ourOnOurs = BestTime([&] { OurInflate(inflater, ours[p], output); });
        const double zlibOnOurs = BestTime([&] { ZlibInflate(ours[p], output); });
        // A mismatch ends the program with status 1 before this plane's row is printed.
        if (output != planes[p].filtered) {
            std::fprintf(stderr, "round trip differs for %s\n", planes[p].name.c_str());
            return 1;
        }
        const size_t size = output.size();
        std::printf("%-22s | %8.1f %8.1f %6.2f | %8.1f %8.1f %6.2f\n", planes[p].name.c_str(),
                    MegabytesPerSecond(size, ourOnZlib), MegabytesPerSecond(size, zlibOnZlib),
                    zlibOnZlib / ourOnZlib, MegabytesPerSecond(size, ourOnOurs),
                    MegabytesPerSecond(size, zlibOnOurs), zlibOnOurs / ourOnOurs);
        totals.logInflateTime += std::log(zlibOnZlib / ourOnZlib);
        totals.logInflateOwnTime += std::log(zlibOnOurs / ourOnOurs);
    }

    // The checksums are timed on the largest filtered plane only.
    const Bytes& largest = std::max_element(planes.begin(), planes.end(), [](const Plane& a, const Plane& b) {
                               return a.filtered.size() < b.filtered.size();
                           })->filtered;
    // Every checksum result is XORed into sink, and its low bit is printed, so none of the calls
    // can be discarded as unused.
    uint32_t sink = 0;
    const double ourCrc = BestTime([&] { sink ^= ovk::Crc32(largest.data(), largest.size(), 0); });
    // zlib's crc32 starts from 0, and its adler32 starts from 1, the initial value Adler-32
    // defines.
    const double zlibCrc = BestTime([&] { sink ^= crc32(0, largest.data(), static_cast<uInt>(largest.size())); });
    const double ourAdler = BestTime([&] { sink ^= ovk::Adler32(largest.data(), largest.size()); });
    const double zlibAdler = BestTime([&] { sink ^= adler32(1, largest.data(), static_cast<uInt>(largest.size())); });

    // Number of planes, which divides the log sums before exp.
    const double n = totals.count;
    std::printf("\nSummary over %d planes, %.1f MB:\n", totals.count, totals.input / 1e6);
    std::printf("  compressed size, ours / zlib-6: %.3f   ours / zlib-9: %.3f\n", totals.ours / totals.zlib6,
                totals.ours / totals.zlib9);
    std::printf("  deflate speed, ours / zlib-6 (geometric mean): %.2f   ours / zlib-9: %.2f\n",
                std::exp(totals.logDeflateTime6 / n), std::exp(totals.logDeflateTime9 / n));
    std::printf("  inflate speed, ours / zlib (geometric mean): %.2f on zlib-6 streams, %.2f on our streams\n",
                std::exp(totals.logInflateTime / n), std::exp(totals.logInflateOwnTime / n));
    std::printf("  CRC-32 MB/s ours %.0f, zlib %.0f; Adler-32 MB/s ours %.0f, zlib %.0f (%u)\n",
                MegabytesPerSecond(largest.size(), ourCrc), MegabytesPerSecond(largest.size(), zlibCrc),
                MegabytesPerSecond(largest.size(), ourAdler), MegabytesPerSecond(largest.size(), zlibAdler),
                sink & 1u);
    return 0;
}
