#pragma once
// Small picture files built byte by byte for the decoder tests.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging.h"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// A 24-bit test picture whose every pixel differs: (x * 40, y * 60, 200 - x * 10 - y).
platform::RasterImage MakeTestPicture(int width, int height);

// Pixel (x, y) counted from the top of `image`.
platform::Rgb PixelFromTop(const platform::RasterImage& image, int x, int y);

// Windows bitmap of 8 or 24 bits; a negative height stores the rows top-down.
// 8-bit pixels are the index (x + y) & 255 with palette entry i = (i, 255 - i, i / 2).
Bytes MakeBmp(int width, int height, int bits);

// TGA of the test picture, 24 bits, optionally run-length coded and with the top row first.
Bytes MakeTga(const platform::RasterImage& picture, bool rle, bool topFirst);

// PCX of the test picture: 3 planes (24 bits), or 1 plane of indices (x + y) & 255 with the
// palette of MakeBmp. Runs are used for every repeat and for bytes of 192 or more.
Bytes MakePcx(const platform::RasterImage& picture, int planes);

// The CRC-32 that PNG chunks end with.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

// GIF of indices (x + y) % 4 with a 4-colour table {black, red, green, blue}.
Bytes MakeGif(int width, int height);

}  // namespace fixtures
