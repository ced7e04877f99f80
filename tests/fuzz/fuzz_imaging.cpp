// The imaging kit's decoders from memory. The first byte picks the format code (0 lets the kit
// recognise the data); small results go through the editing operations and the PNG encoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "platform/imaging.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int kFormats[] = {platform::kImageAny, platform::kImageBmp,  platform::kImageGif,
                                   platform::kImageJpeg, platform::kImagePng, platform::kImageTga,
                                   platform::kImagePcx, platform::kImageJpeg2000};
    const int format = kFormats[fuzz::TakeByte(data, size) % std::size(kFormats)];
    platform::RasterImage image;
    if (!image.Decode(data, size, format) || image.Width() > 64 || image.Height() > 64)
        return 0;
    image.GetPixel(image.Width() - 1, image.Height() - 1);
    image.RotateLeft();
    image.Mirror();
    platform::RasterImage part;
    image.Crop(0, 0, image.Width(), image.Height(), part);
    image.Resample(7, 5);
    std::vector<std::uint8_t> png;
    image.EncodePng(png);
    return 0;
}
