/*
 * Holds a picture as 8-bit palette indices or 24-bit pixels, and loads, edits, scales and encodes
 * it. Decode picks a codec by format code or signature and lets it fill the image, while Fail
 * empties the image and records the reason. Rows are stored from the bottom up and padded to four
 * bytes, so code that counts from the top turns the row number round. Operations that change size
 * or depth build a second image and move it into place when it is complete.
 */
#include "platform/imaging.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/imaging_codecs.h"

namespace platform {

bool ImageSizeAllowed(std::int64_t width, std::int64_t height)
{
    // Both sides are bounded before they are multiplied, and in 64 bits, so huge values from a
    // picture header cannot overflow the product.
    return width > 0 && height > 0 && width <= RasterImage::kMaxSide && height <= RasterImage::kMaxSide &&
           width * height <= RasterImage::kMaxPixels;
}

bool ReadPictureFile(const char* path, std::vector<std::uint8_t>& out, std::size_t maxBytes)
{
    out.clear();
    if (!path)
        return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(f) : -1;
    // Empty files and files over the limit are refused before memory is set aside; a failed ftell
    // gives -1 and is caught by the same test.
    ok = ok && length > 0 && static_cast<unsigned long>(length) <= maxBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(length));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    // A short read leaves no partial data behind.
    if (!ok)
        out.clear();
    return ok;
}

// Returns false so that callers can write "return Fail(...)". Palette and format keep their
// values.
bool RasterImage::Fail(const std::string& reason)
{
    m_width = m_height = m_bpp = 0;
    m_pitch = 0;
    m_bits.clear();
    m_bits.shrink_to_fit();
    m_error = reason;
    return false;
}

// A refused depth or size also drops the picture held before. The palette is not touched, so
// callers that need one set it afterwards.
bool RasterImage::Allocate(int width, int height, int bitsPerPixel, int format)
{
    if (bitsPerPixel != 8 && bitsPerPixel != 24)
        return Fail("unsupported pixel depth");
    if (!ImageSizeAllowed(width, height))
        return Fail("image size out of range");
    m_width = width;
    m_height = height;
    m_bpp = bitsPerPixel;
    m_format = format;
    // Rounds the row up to a multiple of four: 5 pixels at 24 bits are 15 bytes, and (15 + 3) with
    // the low two bits cleared is 16.
    m_pitch = (static_cast<std::size_t>(width) * (bitsPerPixel / 8) + 3) & ~std::size_t(3);
    m_bits.assign(m_pitch * static_cast<std::size_t>(height), 0);
    m_error.clear();
    return true;
}

bool RasterImage::Create(int width, int height, int bitsPerPixel, int format)
{
    if (!Allocate(width, height, bitsPerPixel, format))
        return false;
    // Allocate leaves the palette alone, so a new image gets its starting one here.
    m_palette = codecs::GreyPalette();
    return true;
}

void RasterImage::Destroy()
{
    // An empty reason clears the picture without leaving an error.
    Fail("");
}

bool RasterImage::Decode(const std::uint8_t* data, std::size_t size, int format)
{
    // The old picture goes first, so a failed decode leaves an empty image and not the previous
    // one.
    Destroy();
    if (!data || size == 0)
        return Fail("no data");
    using Decoder = bool (*)(const std::uint8_t*, std::size_t, RasterImage&);
    Decoder decoder = nullptr;
    switch (format) {
    case kImageBmp: decoder = codecs::DecodeBmp; break;
    case kImageGif: decoder = codecs::DecodeGif; break;
    case kImageJpeg: decoder = codecs::DecodeJpeg; break;
    case kImagePng: decoder = codecs::DecodePng; break;
    case kImageTga: decoder = codecs::DecodeTga; break;
    case kImagePcx: decoder = codecs::DecodePcx; break;
    case kImageJpeg2000: decoder = codecs::DecodeJpeg2000; break;
    case kImageAny:
        // Formats with a signature first; TGA has none, so it is the last guess.
        if (codecs::IsPng(data, size)) decoder = codecs::DecodePng;
        else if (codecs::IsJpeg(data, size)) decoder = codecs::DecodeJpeg;
        else if (codecs::IsGif(data, size)) decoder = codecs::DecodeGif;
        else if (codecs::IsBmp(data, size)) decoder = codecs::DecodeBmp;
        else if (codecs::IsJpeg2000(data, size)) decoder = codecs::DecodeJpeg2000;
        else if (codecs::IsPcx(data, size)) decoder = codecs::DecodePcx;
        else if (codecs::IsTga(data, size)) decoder = codecs::DecodeTga;
        else return Fail("unknown image format");
        break;
    default: return Fail("unsupported format code");
    }
    // Keeps the decoder's own reason when it gave one. Going through Fail also discards pixels
    // from a decode that broke off halfway.
    return decoder(data, size, *this) || Fail(m_error.empty() ? "decoding failed" : m_error);
}

bool RasterImage::DecodeFile(const char* path, int format)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadPictureFile(path, bytes)) {
        Destroy();
        return Fail("cannot read the file");
    }
    return Decode(bytes.data(), bytes.size(), format);
}

// y is a stored row, so 0 is the bottom one. A position outside the image gives a default Rgb.
Rgb RasterImage::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    const std::uint8_t* p = Row(y);
    if (m_bpp == 8)
        return m_palette[p[x]];
    p += static_cast<std::size_t>(x) * 3;
    // Pixels are stored blue, green, red.
    return {p[2], p[1], p[0]};
}

std::uint8_t RasterImage::GetIndex(int x, int y) const
{
    // 0 is also the answer for a 24-bit image or a position outside, so it does not prove that
    // index 0 is there.
    if (m_bpp != 8 || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return Row(y)[x];
}

std::uint8_t RasterImage::NearestIndex(Rgb c) const
{
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is taken at
    // once.
    int bestDistance = 1 << 30;
    // An exact match ends the search, and the strict comparison lets the lowest index win a tie.
    for (int i = 0; i < 256 && bestDistance > 0; ++i) {
        const int dr = c.r - m_palette[i].r, dg = c.g - m_palette[i].g, db = c.b - m_palette[i].b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

void RasterImage::SetPixel(int x, int y, Rgb colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    std::uint8_t* p = Row(y);
    if (m_bpp == 8) {
        // A palette image cannot hold a new colour, so the closest entry stands in; this searches
        // the palette on each call.
        p[x] = NearestIndex(colour);
        return;
    }
    p += static_cast<std::size_t>(x) * 3;
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
}

void RasterImage::Flip()
{
    std::vector<std::uint8_t> row(m_pitch);
    // With an odd height the middle row stays where it is.
    for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), Row(top), m_pitch);
        std::memcpy(Row(top), Row(bottom), m_pitch);
        std::memcpy(Row(bottom), row.data(), m_pitch);
    }
}

void RasterImage::Mirror()
{
    const int bytes = m_bpp / 8;
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* row = Row(y);
        // Whole pixels are swapped, so the byte order inside a pixel is kept.
        for (int l = 0, r = m_width - 1; l < r; ++l, --r)
            std::swap_ranges(row + l * bytes, row + (l + 1) * bytes, row + r * bytes);
    }
}

void RasterImage::Rotate180()
{
    // Turning the rows round and then the columns equals half a turn, without a second image.
    Flip();
    Mirror();
}

void RasterImage::Transpose(bool clockwise)
{
    if (!IsValid())
        return;
    const int w = m_width, h = m_height, bytes = m_bpp / 8;
    RasterImage turned;
    // The sides change places and the pixel count stays the same, so the size limits still hold.
    turned.Allocate(h, w, m_bpp, m_format);
    turned.m_palette = m_palette;
    // Coordinates counted from the top: clockwise, old (x, y) lands on (h-1-y, x);
    // counter-clockwise on (y, w-1-x).
    for (int ny = 0; ny < w; ++ny) {
        // ny counts from the top, the stored row from the bottom.
        std::uint8_t* dst = turned.Row(w - 1 - ny);
        for (int nx = 0; nx < h; ++nx) {
            // The inverse of the mapping above: for each new place, find the old one. Clockwise
            // with height 2, new (1, 0) takes old (0, 0), since ox = 0 and oy = 2 - 1 - 1 = 0.
            const int ox = clockwise ? ny : w - 1 - ny;
            const int oy = clockwise ? h - 1 - nx : nx;
            std::memcpy(dst + nx * bytes, Row(h - 1 - oy) + ox * bytes, bytes);
        }
    }
    *this = std::move(turned);
}

void RasterImage::RotateLeft() { Transpose(false); }
void RasterImage::RotateRight() { Transpose(true); }

bool RasterImage::WidenTo24()
{
    if (!IsValid())
        return false;
    // A 24-bit image is already as wanted and stays untouched.
    if (m_bpp == 24)
        return true;
    RasterImage wide;
    if (!wide.Allocate(m_width, m_height, 24, m_format))
        return false;
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* src = Row(y);
        std::uint8_t* dst = wide.Row(y);
        for (int x = 0; x < m_width; ++x, dst += 3) {
            const Rgb c = m_palette[src[x]];
            dst[0] = c.b;
            dst[1] = c.g;
            dst[2] = c.r;
        }
    }
    *this = std::move(wide);
    return true;
}

namespace {

// Keys' cubic convolution kernel with a = -0.5.
float CubicWeight(float t)
{
    // The weight is 1 at distance 0 and 0 at 1 and 2. At 0.5 it is 0.5625 and at 1.5 it is
    // -0.0625; the negative part keeps edges crisp but can push results outside 0 to 255.
    t = std::fabs(t);
    if (t < 1.0f)
        return (1.5f * t - 2.5f) * t * t + 1.0f;
    if (t < 2.0f)
        return ((-0.5f * t + 2.5f) * t - 4.0f) * t + 2.0f;
    return 0.0f;
}

// For each target position, the four source indices and weights along one axis.
struct Taps {
    // Four entries in a row belong to one target position: i * 4 to i * 4 + 3.
    std::vector<int> index;
    std::vector<float> weight;
};

Taps MakeTaps(int from, int to)
{
    Taps taps;
    taps.index.resize(static_cast<std::size_t>(to) * 4);
    taps.weight.resize(static_cast<std::size_t>(to) * 4);
    const float scale = static_cast<float>(from) / static_cast<float>(to);
    for (int i = 0; i < to; ++i) {
        // Maps pixel centres, not corners. From 4 to 2 the scale is 2, so target 0 lies at 0.5 * 2
        // - 0.5 = 0.5, its base is 0 and its taps are -1, 0, 1 and 2.
        const float centre = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
        const int base = static_cast<int>(std::floor(centre));
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const int s = base - 1 + k;
            const float w = CubicWeight(centre - static_cast<float>(s));
            // Beyond the border the edge pixel is repeated, while the weight still comes from the
            // unclamped position.
            taps.index[i * 4 + k] = std::clamp(s, 0, from - 1);
            taps.weight[i * 4 + k] = w;
            sum += w;
        }
        // Makes the weights add up to 1, so an area of one colour keeps its brightness despite
        // rounding.
        for (int k = 0; k < 4; ++k)
            taps.weight[i * 4 + k] /= sum;
    }
    return taps;
}

}  // namespace

bool RasterImage::Resample(int newWidth, int newHeight)
{
    // Palette indices cannot be blended, so an 8-bit image becomes 24-bit. Widening is tested
    // last, so a refused size leaves the image as it was.
    if (!IsValid() || !ImageSizeAllowed(newWidth, newHeight) || !WidenTo24())
        return false;
    const Taps across = MakeTaps(m_width, newWidth);
    const Taps down = MakeTaps(m_height, newHeight);
    // Horizontal pass into floats (rows keep the bottom-up order), then the vertical pass.
    std::vector<float> wide(static_cast<std::size_t>(newWidth) * 3 * m_height);
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* src = Row(y);
        // Floats keep values below 0 or above 255 for the second pass; rounding here would add up
        // errors.
        float* dst = &wide[static_cast<std::size_t>(y) * newWidth * 3];
        for (int x = 0; x < newWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                float v = 0.0f;
                for (int k = 0; k < 4; ++k)
                    v += across.weight[x * 4 + k] * src[across.index[x * 4 + k] * 3 + c];
                dst[x * 3 + c] = v;
            }
    }
    RasterImage result;
    if (!result.Allocate(newWidth, newHeight, 24, m_format))
        return false;
    // Tap positions are counted from the top; rows are stored from the bottom.
    for (int y = 0; y < newHeight; ++y) {
        std::uint8_t* dst = result.Row(newHeight - 1 - y);
        for (int x = 0; x < newWidth * 3; ++x) {
            float v = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Turns a tap counted from the top into a stored row: with height 10, tap 0 reads
                // row 9.
                const int srcRow = m_height - 1 - down.index[y * 4 + k];
                v += down.weight[y * 4 + k] * wide[static_cast<std::size_t>(srcRow) * newWidth * 3 + x];
            }
            // The negative weights can overshoot near sharp edges, and without the clamp the byte
            // would wrap round.
            dst[x] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
    }
    *this = std::move(result);
    return true;
}

bool RasterImage::Crop(int left, int top, int right, int bottom, RasterImage& out) const
{
    // right and bottom are exclusive and top counts from the upper edge: left 2 and right 5 give 3
    // columns.
    if (!IsValid() || left < 0 || top < 0 || right > m_width || bottom > m_height || left >= right || top >= bottom)
        return false;
    // Built apart and moved at the end, so out may be this very image and stays untouched when the
    // crop is refused.
    RasterImage part;
    if (!part.Allocate(right - left, bottom - top, m_bpp, m_format))
        return false;
    part.m_palette = m_palette;
    const int bytes = m_bpp / 8;
    // Both row numbers are turned round: with height 10 and bottom 6, y = 5 copies stored row 4 to
    // row 0 of the part.
    for (int y = top; y < bottom; ++y)
        std::memcpy(part.Row(bottom - 1 - y), Row(m_height - 1 - y) + left * bytes,
                    static_cast<std::size_t>(right - left) * bytes);
    out = std::move(part);
    return true;
}

bool RasterImage::EncodePng(std::vector<std::uint8_t>& out) const
{
    // Cleared before the checks, so an invalid image leaves no old bytes in out.
    out.clear();
    return IsValid() && codecs::EncodePng(*this, out);
}

bool RasterImage::EncodeJpeg(std::vector<std::uint8_t>& out, int quality) const
{
    out.clear();
    // A quality outside 1 to 100 is refused, not clamped.
    return IsValid() && quality >= 1 && quality <= 100 && codecs::EncodeJpeg(*this, quality, out);
}

bool RasterImage::EncodeJpeg2000(std::vector<std::uint8_t>& out, double compressionRatio) const
{
    out.clear();
    // 0 is accepted as a value of its own and passed on to the codec; ratios between 0 and 1 are
    // refused.
    const bool ratioOk = compressionRatio == 0 || (compressionRatio >= 1 && compressionRatio <= 1000);
    return IsValid() && ratioOk && codecs::EncodeJpeg2000(*this, compressionRatio, out);
}

}  // namespace platform
