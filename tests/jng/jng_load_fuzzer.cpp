// Fuzz target of the JNG loader. The JHDR's CRC is set right before loading,
// so that mutations reach the chunk walk and the decoders instead of stopping
// at the CRC (which the unit tests cover). Whatever the bytes, loading ends
// in true, false or an ErrorDescription; a loaded bitmap holds exactly the
// pixels its size and format call for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ResourceLoader/Image/Crc32.h"
#include "ResourceLoader/Image/JngLoader.h"
#include "ovk/Utils/ErrorDescription.h"
#include "ovk/Utils/UMemoryInputStream.h"

namespace {

constexpr size_t kTypeAt = 12;
constexpr size_t kCrcAt = 32;

void RepairHeaderCrc(std::vector<uint8_t>& file) {
    if (file.size() < kCrcAt + 4 || std::memcmp(file.data() + kTypeAt, "JHDR", 4) != 0) {
        return;
    }
    const uint32_t crc = ovk::Crc32(file.data() + kTypeAt, kCrcAt - kTypeAt, 0);
    for (int i = 0; i < 4; ++i) {
        file[kCrcAt + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ovk::JngLoader loader;
    std::vector<uint8_t> file(data, data + size);
    RepairHeaderCrc(file);
    ovk::UMemoryInputStream stream(file.data(), static_cast<int64_t>(file.size()), "fuzz.jng");
    ovk::TypedBitmap bitmap;
    try {
        if (loader.CanLoad(stream) && loader.Load(stream, bitmap, 0)) {
            const ovk::Bitmap* image = bitmap.GetBitmap();
            const size_t bytesPerPixel = static_cast<size_t>(bitmap.FormatInfo().BytesPerPixel());
            if (image == nullptr || image->PixelBytes() != image->PixelCount() * bytesPerPixel) {
                std::abort();
            }
        }
    } catch (const ovk::ErrorDescription&) {
    }
    stream.SeekToStart();
    ovk::TypedBitmap header;
    loader.ReadInfo(stream, header);
    return 0;
}
