/*
 * Prepares source images for codec tests and writes them out. readPng loads the shared samples as
 * 8-bit planes, crop trims them to fixed small sizes, and derivedImage widens or shifts those
 * samples into 12-bit, 16-bit and signed variants. writePgx and writePnm serialise planes for
 * external tools, and psnr scores a decoded image against its source.
 */
#include "sample_images.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace testsupport {

std::vector<Plane> readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("cannot read " + path);
    bool colour = image.format & PNG_FORMAT_FLAG_COLOR;
    // Asking libpng for plain RGB or grey gives one byte per channel with channels interleaved per
    // pixel.
    image.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) throw std::runtime_error("cannot decode " + path);
    size_t channels = colour ? 3 : 1;
    std::vector<Plane> planes(channels);
    for (size_t c = 0; c < channels; ++c) {
        planes[c].width = image.width;
        planes[c].height = image.height;
        planes[c].precision = 8;
        planes[c].samples.resize(size_t{image.width} * image.height);
        // The interleaved buffer is split so sample i of channel c sits at pixel i times the
        // channel count plus c.
        for (size_t i = 0; i < planes[c].samples.size(); ++i) planes[c].samples[i] = pixels[i * channels + c];
    }
    return planes;
}

void writePgx(const std::string& path, const Plane& plane) {
    std::ofstream file(path, std::ios::binary);
    file << "PG ML " << (plane.isSigned ? '-' : '+') << plane.precision << ' ' << plane.width << ' ' << plane.height
         << '\n';
    // Samples above 8 bits are written as two bytes, most significant first, matching the "ML" in
    // the header.
    uint32_t bytes = plane.precision <= 8 ? 1 : 2;
    for (int32_t sample : plane.samples) {
        uint32_t value = static_cast<uint32_t>(sample);
        if (bytes == 2) file.put(static_cast<char>(value >> 8));
        file.put(static_cast<char>(value));
    }
}

void writePnm(const std::string& path, const std::vector<Plane>& planes) {
    std::ofstream file(path, std::ios::binary);
    const Plane& first = planes.front();
    file << (planes.size() == 3 ? "P6" : "P5") << '\n'
         << first.width << ' ' << first.height << '\n'
         << ((1u << first.precision) - 1) << '\n';
    bool wide = first.precision > 8;
    for (size_t i = 0; i < first.samples.size(); ++i) {
        for (const Plane& plane : planes) {
            uint32_t value = static_cast<uint32_t>(plane.samples[i]);
            if (wide) file.put(static_cast<char>(value >> 8));
            file.put(static_cast<char>(value));
        }
    }
}

// The requested size must not exceed the plane's, as rows are read from the source at the source's
// own width.
Plane crop(const Plane& plane, uint32_t width, uint32_t height) {
    Plane cropped = plane;
    cropped.width = width;
    cropped.height = height;
    cropped.samples.resize(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) cropped.samples[size_t{y} * width + x] = plane.samples[size_t{y} * plane.width + x];
    return cropped;
}

std::string sharedImage(const std::string& file) {
    return std::string(CORVANE_SHARED_DIR) + "/images/" + file;
}

std::vector<Plane> derivedImage(const std::string& name) {
    if (name == "rgb8" || name == "rgb12") {
        std::vector<Plane> colour = readPng(sharedImage("astronaut.png"));
        for (Plane& plane : colour) {
            plane = crop(plane, 277, 203);
            if (name == "rgb12") {
                // Scaling by 16 and adding 5 keeps every value within 12 bits: 255 becomes 4085.
                for (int32_t& sample : plane.samples) sample = sample * 16 + 5;
                plane.precision = 12;
            }
        }
        return colour;
    }
    Plane grey = crop(readPng(sharedImage("camera.png")).front(), 301, 219);
    if (name == "grey8") return {grey};
    for (size_t i = 0; i < grey.samples.size(); ++i) {
        const int32_t sample = grey.samples[i];
        // Adding i mod 16 fills the four new low bits, so 255 can reach up to 4095; grey16 uses
        // 257 so 255 maps exactly to 65535, and signed12 maps 0 to -2048 and 255 to 2032.
        if (name == "grey12") grey.samples[i] = sample * 16 + static_cast<int32_t>(i % 16);
        else if (name == "grey16") grey.samples[i] = sample * 257;
        else if (name == "signed12") grey.samples[i] = sample * 16 - 2048;
        else throw std::runtime_error("no derived image " + name);
    }
    grey.precision = name == "grey16" ? 16 : 12;
    grey.isSigned = name == "signed12";
    return {grey};
}

double psnr(const std::vector<Plane>& source, const std::vector<Plane>& decoded) {
    double squared = 0;
    size_t count = 0;
    double peak = 0;
    for (size_t c = 0; c < source.size(); ++c) {
        // The peak is that of the deepest source plane, so mixed depths are all scored against it.
        peak = std::max(peak, std::pow(2.0, source[c].precision) - 1);
        for (size_t i = 0; i < source[c].samples.size(); ++i) {
            double delta = double(source[c].samples[i]) - double(decoded.at(c).samples.at(i));
            squared += delta * delta;
            ++count;
        }
    }
    double mse = squared / double(count);
    // Identical images have no finite ratio and report 200; otherwise 8-bit planes with a mean
    // squared error of 1 give 10 log10(65025), about 48.1.
    return mse == 0 ? 200.0 : 10 * std::log10(peak * peak / mse);
}

}  // namespace testsupport
