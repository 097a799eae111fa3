// ImageMagick run as a black box, through /usr/bin/convert: images go to it
// and come back as PAM files of 16-bit samples.
#pragma once

#include <unistd.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace jngtest {

// A fixed path; HaveImageMagick lets tests check that it is executable before running convert.
constexpr char kImageMagickConvert[] = "/usr/bin/convert";

inline bool HaveImageMagick() { return access(kImageMagickConvert, X_OK) == 0; }

// A folder of its own under the system's temporary folder, removed with it.
class ScratchFolder {
public:
    // mkdtemp rewrites the X's of the pattern in place, and it throws on failure before path_ is
    // set.
    ScratchFolder() {
        char pattern[] = "/tmp/jngtest-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    // Removal goes through the shell with the path inside single quotes; the exit status is
    // ignored.
    ~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Only builds the path; nothing is created on disk.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream's state at this point covers both a failed open and a failed write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs convert with `arguments` (already quoted as the shell needs).
inline void RunConvert(const std::string& arguments) {
    // stderr is merged into stdout, and any nonzero status from system throws with the arguments
    // in the message.
    const std::string command = std::string(kImageMagickConvert) + " " + arguments + " 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("convert failed: " + arguments);
}

struct PamImage {
    int width = 0, height = 0, depth = 0, maxValue = 0;
    std::string tupleType;
    std::vector<uint16_t> samples;  // interleaved, depth per pixel
};

inline PamImage ParsePam(const std::vector<uint8_t>& bytes) {
    PamImage image;
    size_t at = 0;
    // Returns the text up to the next newline and moves the read position past it; without a
    // newline it takes the rest of the file.
    auto line = [&]() {
        const size_t end = std::find(bytes.begin() + at, bytes.end(), '\n') - bytes.begin();
        std::string text(bytes.begin() + at, bytes.begin() + end);
        at = end + 1;
        return text;
    };
    if (line() != "P7") throw std::runtime_error("not a PAM file");
    for (std::string text = line(); text != "ENDHDR"; text = line()) {
        std::istringstream words(text);
        std::string key;
        words >> key;
        // Keys other than these five are read and ignored.
        if (key == "WIDTH") words >> image.width;
        if (key == "HEIGHT") words >> image.height;
        if (key == "DEPTH") words >> image.depth;
        if (key == "MAXVAL") words >> image.maxValue;
        if (key == "TUPLTYPE") words >> image.tupleType;
        // Checked after each header line, so a header that runs out before ENDHDR throws instead
        // of looping.
        if (at >= bytes.size()) throw std::runtime_error("PAM header without ENDHDR");
    }
    // For example, width 2, height 3 and depth 3 give 18 samples.
    const size_t count = static_cast<size_t>(image.width) * image.height * image.depth;
    const size_t bytesPerSample = image.maxValue > 255 ? 2 : 1;
    if (bytes.size() - at < count * bytesPerSample) throw std::runtime_error("PAM data cut short");
    image.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // When maxValue is above 255, each sample is two bytes, high byte first: 0x12 0x34 becomes
        // 0x1234.
        image.samples[i] = bytesPerSample == 2
                               ? static_cast<uint16_t>(bytes[at + 2 * i] << 8 | bytes[at + 2 * i + 1])
                               : bytes[at + i];
    }
    return image;
}

// What ImageMagick decodes from the file at `path`, at 16 bits per sample.
inline PamImage ImageMagickDecode(const ScratchFolder& folder, const std::string& path) {
    // Always the same file name in the folder, so each call overwrites the previous result.
    const std::string pam = folder.File("decoded.pam");
    RunConvert("'" + path + "' -depth 16 'pam:" + pam + "'");
    return ParsePam(ReadBytes(pam));
}

// An 8-bit PAM file of interleaved samples.
inline std::vector<uint8_t> MakePam(int width, int height, int depth, const char* tupleType,
                                    const std::vector<uint8_t>& samples) {
    // MAXVAL is fixed at 255. The samples are appended as given, without checking their count
    // against width × height × depth.
    const std::string header = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                               "\nDEPTH " + std::to_string(depth) + "\nMAXVAL 255\nTUPLTYPE " + tupleType +
                               "\nENDHDR\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    return bytes;
}

}  // namespace jngtest
