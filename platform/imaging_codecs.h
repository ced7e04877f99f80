#pragma once
// Platform-internal: the single-format decoders and encoders behind RasterImage. Each decoder
// fills `image` and returns true, or returns false through RasterImage::Fail.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging.h"

namespace platform::codecs {

bool IsPng(const std::uint8_t* data, std::size_t size);
bool IsJpeg(const std::uint8_t* data, std::size_t size);
bool IsGif(const std::uint8_t* data, std::size_t size);
bool IsBmp(const std::uint8_t* data, std::size_t size);
bool IsJpeg2000(const std::uint8_t* data, std::size_t size);
bool IsPcx(const std::uint8_t* data, std::size_t size);
bool IsTga(const std::uint8_t* data, std::size_t size);

bool DecodePng(const std::uint8_t* data, std::size_t size, RasterImage& image);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, RasterImage& image);
bool DecodeGif(const std::uint8_t* data, std::size_t size, RasterImage& image);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, RasterImage& image);
bool DecodeJpeg2000(const std::uint8_t* data, std::size_t size, RasterImage& image);
bool DecodePcx(const std::uint8_t* data, std::size_t size, RasterImage& image);
bool DecodeTga(const std::uint8_t* data, std::size_t size, RasterImage& image);

bool EncodePng(const RasterImage& image, std::vector<std::uint8_t>& out);
bool EncodeJpeg(const RasterImage& image, int quality, std::vector<std::uint8_t>& out);
bool EncodeJpeg2000(const RasterImage& image, double compressionRatio, std::vector<std::uint8_t>& out);

// A grey ramp: entry i is (i, i, i).
std::array<Rgb, 256> GreyPalette();

}  // namespace platform::codecs
