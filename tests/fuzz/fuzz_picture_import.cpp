// A player's image file imported as a custom picture: the first byte picks the file's name
// ending (the kinds the import offers) and the preview's car size, the rest is the file. It is
// checked, previewed, scaled and cut as CREATE does, and the result encoded as it is stored.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz_input.h"
#include "pictures/CustomPictureImport.h"
#include "platform/imaging.h"

namespace {

constexpr const char* kEndings[] = {"bmp", "gif", "jpg", "png", "tga", "pcx", "jp2", "PNG"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t options = fuzz::TakeByte(data, size);
    const std::string name = "/dev/shm/brakkel_fuzz_import_" + std::to_string(getpid()) + "." + kEndings[options % 8];
    if (!fuzz::WriteInputFile(name.c_str(), data, size))
        return 0;

    if (pictures::ValidatePictureFile(name.c_str())) {
        const pictures::CarPictureSize target = pictures::kAspectTable[(options >> 3) % 4];
        platform::RasterImage image, preview;
        bool scaled = false, cropped = false;
        pictures::CropRect rect;
        if (pictures::PrepareCustomPreview(name.c_str(), target.width, target.height, image, preview, &scaled, &cropped,
                                           &rect) &&
            (rect.left < 0 || rect.top < 0 || rect.right > image.Width() || rect.bottom > image.Height()))
            __builtin_trap();
        platform::RasterImage decoded, cut;
        if (decoded.DecodeFile(name.c_str(), pictures::ImageTypeFromFileName(name.c_str())) &&
            pictures::ScaleAndCropImage(decoded, cut, &scaled, &cropped)) {
            std::vector<std::uint8_t> png;
            (cropped ? cut : decoded).EncodePng(png);
        }
    }
    std::remove(name.c_str());
    return 0;
}
