#pragma once
// The imaging kit: decodes picture files into an image of 8 (palette) or 24 bits per pixel,
// edits it pixel by pixel or as a whole, and encodes it again. Pixel rows are kept bottom-up,
// blue-green-red, each padded to a multiple of four bytes, which is the layout the surface
// loaders copy from. Nothing here ends the process or throws: a bad file leaves the image
// empty and the operation returns false with a reason in LastError().
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Format codes of the kit. 0 asks the decoder to recognise the data itself.
enum ImageFormat : int {
    kImageAny = 0,
    kImageBmp = 1,
    kImageGif = 2,
    kImageJpeg = 3,
    kImagePng = 4,
    kImageTga = 5,
    kImagePcx = 6,
    kImageScript = 7,  // built by an image script, never decoded from a file
    kImageJpeg2000 = 8,
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class RasterImage {
public:
    // Larger pictures are refused before any pixel memory is taken.
    static constexpr int kMaxSide = 16384;
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 25;

    // Decoding: true when the data gave a valid image. The old content is dropped either way.
    bool Decode(const std::uint8_t* data, std::size_t size, int format);
    bool DecodeFile(const char* path, int format);

    // An image of the size and depth (8 or 24); 24-bit pixels start black, 8-bit ones take
    // index 0 of a grey palette.
    bool Create(int width, int height, int bitsPerPixel, int format = kImageAny);
    void Destroy();

    bool IsValid() const { return m_width > 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bpp; }
    int Format() const { return m_format; }
    // Bytes from one row to the next: (width * bytes per pixel) rounded up to 4.
    std::size_t Pitch() const { return m_pitch; }
    // First byte of the bottom row.
    const std::uint8_t* Bits() const { return m_bits.data(); }
    std::uint8_t* Bits() { return m_bits.data(); }
    const std::array<Rgb, 256>& Palette() const { return m_palette; }
    void SetPalette(const std::array<Rgb, 256>& palette) { m_palette = palette; }
    const std::string& LastError() const { return m_error; }

    // Rows are counted from the bottom. Reads outside give black; writes outside are ignored.
    // On an 8-bit image a write takes the nearest palette entry.
    Rgb GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Rgb colour);
    // 8-bit images only: the palette index at (x, y), 0 outside.
    std::uint8_t GetIndex(int x, int y) const;

    void Flip();         // upside down
    void Mirror();       // left to right
    void RotateLeft();   // a quarter turn counter-clockwise
    void RotateRight();  // a quarter turn clockwise
    void Rotate180();
    // 8-bit images become 24-bit through their palette; a 24-bit image is left alone.
    bool WidenTo24();
    // Bicubic resampling to the new size (24-bit result).
    bool Resample(int newWidth, int newHeight);
    // Copies the rectangle (left, top inclusive; right, bottom exclusive; top counted from the
    // top row) into `out`, which takes its size; the rectangle must lie inside the image.
    bool Crop(int left, int top, int right, int bottom, RasterImage& out) const;

    bool EncodePng(std::vector<std::uint8_t>& out) const;
    // Encoders for the tools and the tests: JPEG at a quality 1..100; JPEG 2000 (as a .jp2
    // file) lossless at ratio 0, else lossy at about `compressionRatio` (1 or more) times
    // smaller than the 24-bit pixels.
    bool EncodeJpeg(std::vector<std::uint8_t>& out, int quality) const;
    bool EncodeJpeg2000(std::vector<std::uint8_t>& out, double compressionRatio = 0) const;

    // Used by the decoders: allocate after the size has passed the caps, or record why not.
    bool Allocate(int width, int height, int bitsPerPixel, int format);
    bool Fail(const std::string& reason);
    std::uint8_t* Row(int yFromBottom) { return m_bits.data() + m_pitch * static_cast<std::size_t>(yFromBottom); }
    const std::uint8_t* Row(int yFromBottom) const { return m_bits.data() + m_pitch * static_cast<std::size_t>(yFromBottom); }

private:
    std::uint8_t NearestIndex(Rgb colour) const;
    void Transpose(bool clockwise);

    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    int m_format = kImageAny;
    std::size_t m_pitch = 0;
    std::vector<std::uint8_t> m_bits;
    std::array<Rgb, 256> m_palette{};
    std::string m_error;
};

// True when a picture of this size may be decoded.
bool ImageSizeAllowed(std::int64_t width, std::int64_t height);

// Reads a whole picture file; false when it cannot be read, is empty or is larger than `maxBytes`.
bool ReadPictureFile(const char* path, std::vector<std::uint8_t>& out, std::size_t maxBytes = std::size_t(256) << 20);

}  // namespace platform
