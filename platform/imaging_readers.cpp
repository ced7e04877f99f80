// The kit's own readers for the formats without a well-kept library: BMP, TGA and PCX.
// Every offset and count is checked against the data's length before it is used.
#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "platform/imaging_codecs.h"

namespace platform::codecs {

namespace {

using bytes::ReadU16;
using bytes::ReadU32;

// ---- BMP ----

// Value of a bit field scaled to 8 bits.
std::uint8_t MaskedChannel(std::uint32_t pixel, std::uint32_t mask)
{
    // A channel without a mask reads as 0. The search below relies on this test, since it stops
    // only at a set bit.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & (1u << shift)))
        ++shift;
    // With the field moved down to bit 0, `top` is its largest value. Mask 0x7C00 gives shift 10
    // and top 31, so a field of 31 becomes 255 and a field of 16 becomes 16 * 255 / 31 = 131.
    const std::uint32_t top = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255u / top);
}

constexpr std::uint32_t kBmpRle8 = 1;
constexpr std::uint32_t kBmpRle4 = 2;

// Run-length pixels of an 8- or 4-bit BMP into the allocated 8-bit image. Rows run bottom-up;
// pixels that a delta or an early end of line skips stay 0. A run that would pass the end of
// its row or of the picture, and data that end before the picture does, are refused.
bool DecodeBmpRle(const std::uint8_t* data, std::size_t size, std::size_t pos, int bits, RasterImage& image)
{
    const int width = image.Width(), height = image.Height();
    // The place of the next pixel, with y counted from the bottom row. x may equal the width when
    // a row is full, and y may equal the height when the last row has ended.
    int x = 0, y = 0;
    // Writes `count` pixels from x on and moves x along. It does not wrap to the next row: only an
    // end of line or a delta changes y. With width 10 and x at 8, two pixels fit and three are
    // refused before anything is written.
    auto put = [&](int count, auto pixelAt) {
        if (y >= height || count > width - x)
            return false;
        std::uint8_t* row = image.Row(y);
        for (int i = 0; i < count; ++i)
            row[x++] = pixelAt(i);
        return true;
    };
    for (;;) {
        // pos never exceeds size, so this unsigned subtraction cannot wrap: the caller checks the
        // start, and each step forward follows a length test.
        if (size - pos < 2) {
            if (y >= height)
                return true;  // every row ended; the end-of-picture mark is missing
            return image.Fail("truncated BMP run-length data");
        }
        const int count = data[pos], code = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // In 4-bit data the code byte holds two colours used in turn, high half first: count 5
            // with code 0x3A gives 3, 10, 3, 10, 3.
            const auto repeated = [&](int i) {
                return static_cast<std::uint8_t>(bits == 8 ? code : (i & 1) ? code & 15 : code >> 4);
            };
            if (!put(count, repeated))
                return image.Fail("a BMP run passes the end of its row");
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            // The end mark is accepted at any row, and bytes after it are not read.
            return true;
        } else if (code == 2) {
            if (size - pos < 2)
                return image.Fail("truncated BMP run-length data");
            // Both distances are unsigned, so a delta only moves right and up. Landing exactly on
            // the width or height is accepted, and `put` then refuses pixels written there.
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            if (x > width || y > height)
                return image.Fail("a BMP delta leaves the picture");
        } else {
            // `code` pixels as they stand, padded to an even number of bytes.
            const std::size_t bytes = bits == 8 ? code : (code + 1) / 2;
            // The pad byte must be present too. Five 4-bit pixels take (5 + 1) / 2 = 3 bytes plus
            // one of padding, so 4 bytes are required and later skipped.
            if (size - pos < bytes + (bytes & 1))
                return image.Fail("truncated BMP run-length data");
            const std::uint8_t* literal = data + pos;
            const auto given = [&](int i) {
                return static_cast<std::uint8_t>(bits == 8 ? literal[i] : (i & 1) ? literal[i / 2] & 15 : literal[i / 2] >> 4);
            };
            if (!put(code, given))
                return image.Fail("a BMP run passes the end of its row");
            pos += bytes + (bytes & 1);
        }
    }
}

}  // namespace

bool IsBmp(const std::uint8_t* data, std::size_t size)
{
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

// Checks the header before allocating, then hands run-length data to DecodeBmpRle or unpacks
// fixed-size rows itself. Depths up to 8 bits become 8-bit indices with a palette; deeper ones
// become 24-bit pixels stored blue, green, red.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, RasterImage& image)
{
    // 54 bytes are the 14-byte file header and a 40-byte information header, which covers all the
    // fixed-offset reads below.
    if (!IsBmp(data, size) || size < 54)
        return image.Fail("not a BMP file");
    const std::uint32_t pixelOffset = ReadU32(data + 10);
    const std::uint32_t headerSize = ReadU32(data + 14);
    if (headerSize < 40 || headerSize > size - 14)
        return image.Fail("unsupported BMP header");
    const std::int32_t width = static_cast<std::int32_t>(ReadU32(data + 18));
    const std::int32_t rawHeight = static_cast<std::int32_t>(ReadU32(data + 22));
    const int bitCount = ReadU16(data + 28);
    const std::uint32_t compression = ReadU32(data + 30);
    std::uint32_t colours = ReadU32(data + 46);
    const bool topDown = rawHeight < 0;
    // Negated in 64 bits because -2147483648 has no positive counterpart in 32.
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
    if (!ImageSizeAllowed(width, height))
        return image.Fail("image size out of range");
    const bool bitFields = compression == 3;
    const bool runLength = (compression == kBmpRle8 && bitCount == 8) || (compression == kBmpRle4 && bitCount == 4);
    if (compression != 0 && !runLength && !(bitFields && (bitCount == 16 || bitCount == 32)))
        return image.Fail("unsupported BMP compression");
    if (runLength && topDown)
        return image.Fail("a run-length BMP cannot store its rows top-down");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return image.Fail("unsupported BMP depth");

    // Masks in the order red, green, blue, for files that bring none: 5 bits per channel at 16
    // bits, 8 per channel at 32. The bits left over are ignored.
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bitCount == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (bitFields) {
        // The three masks follow a 40-byte header and are part of any longer one.
        if (14 + std::max(headerSize, 52u) > size)
            return image.Fail("truncated BMP file");
        // The masks start at byte 54 in either layout, and the test above made sure of 14 + 52 =
        // 66 bytes, enough for all three.
        const std::uint8_t* m = data + 14 + 40;
        masks[0] = ReadU32(m), masks[1] = ReadU32(m + 4), masks[2] = ReadU32(m + 8);
    }

    std::array<Rgb, 256> palette = GreyPalette();
    if (bitCount <= 8) {
        const std::uint32_t most = 1u << bitCount;
        // Zero means a full table. A count above what the depth can index is cut down, to 16 for 4
        // bits, which also keeps the loop inside the palette.
        if (colours == 0 || colours > most)
            colours = most;
        const std::size_t tableAt = 14 + headerSize;
        if (tableAt + colours * 4 > size)
            return image.Fail("truncated BMP colour table");
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::uint8_t* e = data + tableAt + i * 4;
            // A file entry is blue, green, red and a fourth byte that is skipped.
            palette[i] = {e[2], e[1], e[0]};
        }
    }

    if (runLength) {
        // Only the start can be checked here, as the length of run-length data is not known until
        // they are decoded.
        if (pixelOffset > size)
            return image.Fail("truncated BMP pixel data");
        if (!image.Allocate(width, static_cast<int>(height), 8, kImageBmp))
            return false;
        image.SetPalette(palette);
        return DecodeBmpRle(data, size, pixelOffset, bitCount, image);
    }
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits make 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes.
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    if (pixelOffset > size || rowBytes * static_cast<std::size_t>(height) > size - pixelOffset)
        return image.Fail("truncated BMP pixel data");
    if (!image.Allocate(width, static_cast<int>(height), bitCount <= 8 ? 8 : 24, kImageBmp))
        return false;
    image.SetPalette(palette);
    for (int y = 0; y < height; ++y) {
        // File rows run bottom-up unless the height was negative.
        const int fileRow = topDown ? static_cast<int>(height) - 1 - y : y;
        const std::uint8_t* src = data + pixelOffset + rowBytes * static_cast<std::size_t>(fileRow);
        std::uint8_t* dst = image.Row(y);
        for (int x = 0; x < width; ++x) {
            switch (bitCount) {
            // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 is in byte 1 and is
            // shifted down by 7 - 2 = 5.
            case 1: dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1; break;
            case 4: dst[x] = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; break;
            case 8: dst[x] = src[x]; break;
            // The file already has the image's blue, green, red order, so no swap is needed.
            case 24: std::memcpy(dst + x * 3, src + x * 3, 3); break;
            default: {
                const std::uint32_t pixel = bitCount == 16 ? ReadU16(src + x * 2) : ReadU32(src + x * 4);
                dst[x * 3 + 0] = MaskedChannel(pixel, masks[2]);
                dst[x * 3 + 1] = MaskedChannel(pixel, masks[1]);
                dst[x * 3 + 2] = MaskedChannel(pixel, masks[0]);
            }
            }
        }
    }
    return true;
}

// ---- TGA ----

namespace {

constexpr std::size_t kTgaHeader = 18;

struct TgaInfo {
    int idLength, mapType, type, mapFirst, mapLength, mapBits, width, height, bits, descriptor;
};

TgaInfo ReadTgaInfo(const std::uint8_t* d)
{
    // The initialisers are positional and must keep the order of the fields in TgaInfo. Bytes 8 to
    // 11, the picture's origin, are left out.
    return {d[0], d[1], d[2], ReadU16(d + 3), ReadU16(d + 5), d[7], ReadU16(d + 12), ReadU16(d + 14), d[16], d[17]};
}

// The format has no signature at its start, so recognition rests on these combinations. Without
// the run-length bit 8, type 1 is colour-mapped, 2 is true colour and 3 is grey.
bool TgaHeaderValid(const TgaInfo& t)
{
    const int base = t.type & ~8;
    if (t.type != base && t.type != (base | 8))
        return false;
    if (base == 1)
        return t.mapType == 1 && t.bits == 8 && t.mapLength > 0 &&
               (t.mapBits == 15 || t.mapBits == 16 || t.mapBits == 24 || t.mapBits == 32);
    // True-colour and grey pictures may carry a colour map as well; DecodeTga steps over it.
    if (base == 2)
        return t.mapType <= 1 && (t.bits == 15 || t.bits == 16 || t.bits == 24 || t.bits == 32);
    if (base == 3)
        return t.mapType <= 1 && t.bits == 8;
    return false;
}

// Decodes a pixel or a map entry. Up to 16 bits it reads two bytes with five bits per channel, and
// repeats the high bits below to fill the range: 31 gives 248 | 7 = 255, 16 gives 128 | 4 = 132.
// The top bit, or the fourth byte of a 32-bit colour, is dropped.
Rgb TgaColour(const std::uint8_t* p, int bits)
{
    if (bits <= 16) {
        const unsigned v = ReadU16(p);
        auto five = [](unsigned c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); };
        return {five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31)};
    }
    return {p[2], p[1], p[0]};
}

}  // namespace

bool IsTga(const std::uint8_t* data, std::size_t size)
{
    if (size < kTgaHeader)
        return false;
    const TgaInfo t = ReadTgaInfo(data);
    return TgaHeaderValid(t) && t.width > 0 && t.height > 0;
}

bool DecodeTga(const std::uint8_t* data, std::size_t size, RasterImage& image)
{
    if (!IsTga(data, size))
        return image.Fail("not a TGA file");
    const TgaInfo t = ReadTgaInfo(data);
    if (!ImageSizeAllowed(t.width, t.height))
        return image.Fail("image size out of range");
    // An identification field of up to 255 bytes lies between the header and the colour map.
    std::size_t pos = kTgaHeader + t.idLength;
    if (pos > size)
        return image.Fail("truncated TGA file");
    std::array<Rgb, 256> palette = GreyPalette();
    if (t.mapType == 1) {
        const std::size_t entryBytes = (t.mapBits + 7) / 8;
        const std::size_t mapBytes = entryBytes * t.mapLength;
        if (pos + mapBytes > size)
            return image.Fail("truncated TGA colour map");
        // Masking with 7 drops the run-length bit, so types 1 and 9 both take their palette from
        // the map.
        if ((t.type & 7) == 1) {
            // Indices are one byte. A map of 10 entries from 250 on would end at 260, past the
            // palette, and is refused.
            if (t.mapFirst + t.mapLength > 256)
                return image.Fail("unsupported TGA colour map");
            for (int i = 0; i < t.mapLength; ++i)
                palette[t.mapFirst + i] = TgaColour(data + pos + i * entryBytes, t.mapBits);
        }
        // The map is skipped even when it was not used, because the pixels start after it.
        pos += mapBytes;
    }
    const bool indexed = (t.type & 7) != 2;
    const int pixelBytes = (t.bits + 7) / 8;
    if (!image.Allocate(t.width, t.height, indexed ? 8 : 24, kImageTga))
        return false;
    image.SetPalette(palette);

    // Pixels arrive in file order; the descriptor's bits 4 and 5 say where the first goes.
    const bool rightToLeft = t.descriptor & 0x10;
    const bool topToBottom = t.descriptor & 0x20;
    const std::int64_t total = static_cast<std::int64_t>(t.width) * t.height;
    // Turns the n-th pixel of the file into its place in the image, whose Row(0) is the bottom.
    // With width 4, n = 6 is column 2 of file row 1; stored right to left, it lands in column 1.
    auto put = [&](std::int64_t n, const std::uint8_t* p) {
        const int fx = static_cast<int>(n % t.width), fy = static_cast<int>(n / t.width);
        const int x = rightToLeft ? t.width - 1 - fx : fx;
        const int y = topToBottom ? t.height - 1 - fy : fy;
        std::uint8_t* dst = image.Row(y);
        if (indexed) {
            dst[x] = p[0];
            return;
        }
        const Rgb c = TgaColour(p, t.bits);
        dst[x * 3 + 0] = c.b, dst[x * 3 + 1] = c.g, dst[x * 3 + 2] = c.r;
    };
    std::int64_t n = 0;
    if (!(t.type & 8)) {
        // One check covers the whole uncompressed picture, so the loop needs none.
        if (static_cast<std::uint64_t>(total) * pixelBytes > size - pos)
            return image.Fail("truncated TGA pixel data");
        for (; n < total; ++n, pos += pixelBytes)
            put(n, data + pos);
        return true;
    }
    while (n < total) {
        if (pos >= size)
            return image.Fail("truncated TGA pixel data");
        const int header = data[pos++];
        // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, while 0x03
        // is followed by 4 separate pixels.
        const int count = (header & 0x7F) + 1;
        const bool run = header & 0x80;
        const std::size_t need = static_cast<std::size_t>(run ? 1 : count) * pixelBytes;
        if (need > size - pos)
            return image.Fail("truncated TGA pixel data");
        // n runs through the whole picture, so a packet may cross rows. Pixels past the last one
        // are dropped, although their bytes had to be present.
        for (int i = 0; i < count && n < total; ++i, ++n)
            put(n, data + pos + (run ? 0 : i * pixelBytes));
        pos += need;
    }
    return true;
}

// ---- PCX ----

namespace {
constexpr std::size_t kPcxHeader = 128;
constexpr std::size_t kPcxPalette = 769;  // marker byte 12 and 256 colours
}  // namespace

bool IsPcx(const std::uint8_t* data, std::size_t size)
{
    return size >= kPcxHeader && data[0] == 0x0A && data[2] == 1 && data[3] == 8;
}

bool DecodePcx(const std::uint8_t* data, std::size_t size, RasterImage& image)
{
    if (!IsPcx(data, size))
        return image.Fail("not a PCX file (8 bits per plane)");
    const int xmin = ReadU16(data + 4), ymin = ReadU16(data + 6), xmax = ReadU16(data + 8), ymax = ReadU16(data + 10);
    const int planes = data[65];
    const int lineBytes = ReadU16(data + 66);
    // The corners are inclusive: xmin 0 and xmax 319 make a width of 320.
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    if (!ImageSizeAllowed(width, height))
        return image.Fail("image size out of range");
    if (planes != 1 && planes != 3)
        return image.Fail("unsupported PCX plane count");
    // A plane's line may be padded beyond the width but not be shorter, or copying the last plane
    // would read past the end of `scan`.
    if (lineBytes < width)
        return image.Fail("corrupt PCX header");

    std::array<Rgb, 256> palette = GreyPalette();
    std::size_t end = size;
    if (planes == 1) {
        if (size < kPcxHeader + kPcxPalette || data[size - kPcxPalette] != 12)
            return image.Fail("PCX file without its palette");
        const std::uint8_t* p = data + size - 768;
        for (int i = 0; i < 256; ++i)
            palette[i] = {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
        // Pixel data must stop before the palette, or its bytes would be decoded as runs.
        end = size - kPcxPalette;
    }
    if (!image.Allocate(width, height, planes == 1 ? 8 : 24, kImagePcx))
        return false;
    image.SetPalette(palette);

    // A scan line holds every plane of one row, lineBytes each; runs may cross planes and rows.
    const std::size_t scanBytes = static_cast<std::size_t>(lineBytes) * planes;
    std::vector<std::uint8_t> scan(scanBytes);
    std::size_t pos = kPcxHeader;
    std::size_t filled = 0;
    std::uint8_t runValue = 0;
    // Kept outside the row loop so that a run can go on into the next line. With 2 bytes left to
    // fill, a run of 5 puts 2 here and 3 at the start of the next.
    std::size_t runLeft = 0;
    for (int row = 0; row < height; ++row) {
        filled = 0;
        while (filled < scanBytes) {
            if (runLeft == 0) {
                if (pos >= end)
                    return image.Fail("truncated PCX pixel data");
                const std::uint8_t b = data[pos++];
                // Two set top bits mark a run with its length in the low six: 0xC5 0x07 is five
                // 7s. Smaller bytes stand for themselves, so values from 0xC0 up need a run even
                // for one pixel. A length of 0 yields nothing and reading goes on.
                if (b >= 0xC0) {
                    if (pos >= end)
                        return image.Fail("truncated PCX pixel data");
                    runLeft = b & 0x3F;
                    runValue = data[pos++];
                    continue;
                }
                runValue = b;
                runLeft = 1;
            }
            const std::size_t n = std::min(runLeft, scanBytes - filled);
            std::memset(scan.data() + filled, runValue, n);
            filled += n;
            runLeft -= n;
        }
        std::uint8_t* dst = image.Row(height - 1 - row);
        if (planes == 1) {
            std::memcpy(dst, scan.data(), static_cast<std::size_t>(width));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // The planes come in the order red, green, blue and are woven into blue, green, red
            // pixels.
            dst[x * 3 + 2] = scan[x];
            dst[x * 3 + 1] = scan[lineBytes + x];
            dst[x * 3 + 0] = scan[2 * lineBytes + x];
        }
    }
    return true;
}

}  // namespace platform::codecs
