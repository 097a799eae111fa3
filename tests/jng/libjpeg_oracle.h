// libjpeg called directly, as the judge of the JPEG streams the plug-in
// writes and the maker of the ones it reads: errors become exceptions of the
// test, not of the code under test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace jngtest {

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    int components = 0;
    // Each row is width x components bytes, so samples holds height such rows with no padding.
    std::vector<uint8_t> samples;  // rows of width x components bytes
};

namespace detail {

// Replaces libjpeg's standard error exit, which ends the process, with a C++ exception carrying
// libjpeg's formatted message, so a bad stream fails only the current test.
[[noreturn]] inline void ThrowJpegError(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    throw std::runtime_error(text);
}

}  // namespace detail

// A baseline JPEG of interleaved samples in `space` (JCS_GRAYSCALE, JCS_RGB,
// JCS_CMYK, ...), with libjpeg's defaults at `quality`.
inline std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& samples, int width, int height,
                                       int components, J_COLOR_SPACE space, int quality,
                                       bool progressive = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    // The error manager is set before jpeg_create_compress, so errors raised from that point on
    // reach ThrowJpegError.
    errors.error_exit = detail::ThrowJpegError;
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates this buffer with malloc and reports its length in size. The caller
    // frees it on success and on error alike.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    try {
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = components;
        info.in_color_space = space;
        // jpeg_set_defaults reads in_color_space, so that field must be set before the call.
        jpeg_set_defaults(&info);
        // FALSE leaves the quantization tables outside the baseline range where quality is very
        // low.
        jpeg_set_quality(&info, quality, FALSE);
        if (progressive) {
            jpeg_simple_progression(&info);
        }
        jpeg_start_compress(&info, TRUE);
        for (int y = 0; y < height; ++y) {
            // JSAMPROW is not const, but libjpeg only reads input rows. samples must hold height x
            // width x components bytes.
            JSAMPROW row = const_cast<uint8_t*>(samples.data() + static_cast<size_t>(y) * width * components);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
    } catch (...) {
        jpeg_destroy_compress(&info);
        free(buffer);
        throw;
    }
    jpeg_destroy_compress(&info);
    // The stream is copied out before the malloc'd buffer is freed.
    std::vector<uint8_t> stream(buffer, buffer + size);
    free(buffer);
    return stream;
}

inline DecodedJpeg DecodeJpeg(const uint8_t* data, size_t size) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    errors.error_exit = detail::ThrowJpegError;
    jpeg_create_decompress(&info);
    DecodedJpeg decoded;
    try {
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        decoded.width = static_cast<int>(info.output_width);
        decoded.height = static_cast<int>(info.output_height);
        decoded.components = info.output_components;
        const size_t stride = static_cast<size_t>(decoded.width) * decoded.components;
        decoded.samples.resize(stride * decoded.height);
        while (info.output_scanline < info.output_height) {
            // libjpeg advances output_scanline after each row it reads, so the row pointer follows
            // it into the packed buffer.
            JSAMPROW row = decoded.samples.data() + info.output_scanline * stride;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    jpeg_destroy_decompress(&info);
    return decoded;
}

inline DecodedJpeg DecodeJpeg(const std::vector<uint8_t>& stream) {
    return DecodeJpeg(stream.data(), stream.size());
}

// The COM markers of a stream, in order.
inline std::vector<std::vector<uint8_t>> CommentMarkers(const std::vector<uint8_t>& stream) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    errors.error_exit = detail::ThrowJpegError;
    jpeg_create_decompress(&info);
    std::vector<std::vector<uint8_t>> comments;
    try {
        jpeg_mem_src(&info, stream.data(), static_cast<unsigned long>(stream.size()));
        // jpeg_save_markers must precede jpeg_read_header; 0xFFFF keeps each COM marker whole.
        // Only the header is read, so the list holds the COM markers that come before the first
        // scan.
        jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
        jpeg_read_header(&info, TRUE);
        for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
            comments.emplace_back(marker->data, marker->data + marker->data_length);
        }
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    jpeg_destroy_decompress(&info);
    return comments;
}

}  // namespace jngtest
