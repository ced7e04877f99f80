/*
 * Turns the bytes of PID, PCX and BMP pictures into a ReaderImage of packed, top-down rows. Each
 * decoder checks the header first, then takes the palette if there is one, and then fills the
 * pixels. PID and PCX share one run decoder: PID rows land in the image directly, while PCX rows
 * pass through a buffer where padding is dropped and colour planes are interleaved. The decoders
 * write into the caller's image as they go, so after a false return it may be partly changed and
 * must not be used. No state is kept between calls.
 */
#include "libs/DDrawMgr/ImageReaders.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "platform/imaging.h"

using bytes::ReadU16;
using bytes::ReadU32;

namespace {

constexpr std::size_t kPcxHeaderSize = 128;
constexpr std::size_t kBmpFileHeaderSize = 14;

// Reads 768 bytes from p without a length, so the caller must have checked that they exist.
void ReadRgbPalette(const std::uint8_t* p, std::array<PALETTEENTRY, 256>& palette)
{
    for (int i = 0; i < 256; ++i)
        palette[i] = {p[i * 3], p[i * 3 + 1], p[i * 3 + 2], 0};
}

}  // namespace

bool ReadPidHeader(const std::uint8_t* data, std::size_t size, PidHeader& header)
{
    // The last field read ends at byte 28, so the 32-byte minimum covers every read below. The
    // four bytes at offset 4 are passed over.
    if (!data || size < kPidHeaderSize)
        return false;
    header.flags = ReadU32(data);
    header.width = static_cast<std::int32_t>(ReadU32(data + 8));
    header.height = static_cast<std::int32_t>(ReadU32(data + 12));
    header.offsetX = static_cast<std::int32_t>(ReadU32(data + 16));
    header.offsetY = static_cast<std::int32_t>(ReadU32(data + 20));
    header.transparentIndex = static_cast<std::int32_t>(ReadU32(data + 24));
    return true;
}

DWORD AdjustPidCaps(std::uint32_t pidFlags, DWORD caps)
{
    if (pidFlags & PID_SYSTEM_MEMORY)
        return (caps | DDSCAPS_SYSTEMMEMORY) & ~DDSCAPS_VIDEOMEMORY;
    // This only removes the system memory flag. It does not ask for video memory, so that choice
    // stays with the caps passed in.
    if (pidFlags & PID_NOT_SYSTEM_MEMORY)
        return caps & ~DDSCAPS_SYSTEMMEMORY;
    return caps;
}

bool DecodePcxRuns(const std::uint8_t* data, std::size_t size, std::size_t rowLength, std::size_t rows,
                   std::vector<std::uint8_t>& out)
{
    // A code pair gives at most 63 bytes: data that cannot fill the rows is refused before
    // their memory is taken.
    if (!data || rowLength == 0 || rows == 0 || rowLength * rows / 63 > size)
        return false;
    out.assign(rowLength * rows, 0);
    const std::size_t total = out.size();
    std::size_t written = 0, in = 0;
    while (written < total) {
        if (in >= size)
            return false;
        std::uint8_t value = data[in++];
        std::size_t count = 1;
        // For example, C5 07 writes five pixels of value 7. A pixel of 192 or more must itself be
        // coded as a run, so F0 is stored as C1 F0. A count of zero uses up both bytes and writes
        // nothing.
        if (value >= 0xC0) {
            if (in >= size)
                return false;
            count = value & 0x3F;
            value = data[in++];
        }
        // The run is split at the row's end. With rows of 10 bytes, 8 already written and a count
        // of 40, 2 bytes finish this row, 10 fill the next one and the other 28 are dropped.
        const std::size_t inRow = std::min(count, rowLength - written % rowLength);
        std::memset(out.data() + written, value, inRow);
        written += inRow;
        // The last term keeps a run in the final row from writing past the buffer. It is zero once
        // the buffer is full.
        const std::size_t carried = std::min({count - inRow, rowLength, total - written});
        std::memset(out.data() + written, value, carried);
        written += carried;
    }
    return true;
}

bool DecodePidImage(const std::uint8_t* data, std::size_t size, ReaderImage& image)
{
    PidHeader header;
    if (!ReadPidHeader(data, size, header) || (header.flags & PID_RUN_LENGTH))
        return false;
    if (header.width % 4 != 0 || !platform::ImageSizeAllowed(header.width, header.height))
        return false;
    std::size_t runEnd = size;
    image.hasPalette = false;
    if (header.flags & PID_HAS_PALETTE) {
        // At least one byte of run data must lie between header and palette, so 800 bytes or fewer
        // are refused.
        if (size <= kPidHeaderSize + kPidPaletteSize)
            return false;
        ReadRgbPalette(data + size - kPidPaletteSize, image.palette);
        image.hasPalette = true;
        // The runs end where the palette begins, so palette bytes can never be taken for pixels.
        runEnd = size - kPidPaletteSize;
    }
    if (!DecodePcxRuns(data + kPidHeaderSize, runEnd - kPidHeaderSize, static_cast<std::size_t>(header.width),
                       static_cast<std::size_t>(header.height), image.pixels))
        return false;
    image.width = header.width;
    image.height = header.height;
    image.depth = 8;
    return true;
}

bool DecodePcxImage(const std::uint8_t* data, std::size_t size, ReaderImage& image)
{
    if (!data || size < kPcxHeaderSize)
        return false;
    // The header stores the first and last column and row, both inclusive: 0 and 639 give a width
    // of 640. Reversed bounds give zero or less, which is why the values stay signed until the
    // size test.
    const int width = ReadU16(data + 8) - ReadU16(data + 4) + 1;
    const int height = ReadU16(data + 10) - ReadU16(data + 6) + 1;
    const int planes = data[65];
    if ((planes != 1 && planes != 3) || !platform::ImageSizeAllowed(width, height))
        return false;
    std::size_t runEnd = size;
    image.hasPalette = false;
    if (planes == 1) {
        // Exactly 896 bytes pass here but leave no run data, and DecodePcxRuns then returns false.
        if (size < kPcxHeaderSize + kPidPaletteSize)
            return false;
        ReadRgbPalette(data + size - kPidPaletteSize, image.palette);
        image.hasPalette = true;
        runEnd = size - kPidPaletteSize;
    }
    // Rows (and planes) are coded at the header's bytes per line; files that leave it below
    // the width get the width rounded up to even.
    const std::size_t lineBytes = ReadU16(data + 66);
    // The padded row length in bytes. A width of 5 with a smaller header value gives 6, and a
    // width of 6 stays 6.
    const std::size_t even = lineBytes >= static_cast<std::size_t>(width)
                                 ? lineBytes
                                 : static_cast<std::size_t>(width + 1) & ~std::size_t(1);
    std::vector<std::uint8_t> decoded;
    // Each plane of a line counts as a row of its own, so a run is split at plane boundaries too.
    if (!DecodePcxRuns(data + kPcxHeaderSize, runEnd - kPcxHeaderSize, even,
                       static_cast<std::size_t>(height) * planes, decoded))
        return false;
    image.width = width;
    image.height = height;
    image.depth = planes == 1 ? 8 : 24;
    image.pixels.assign(static_cast<std::size_t>(width) * height * planes, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = decoded.data() + static_cast<std::size_t>(y) * even * planes;
        std::uint8_t* dst = image.pixels.data() + static_cast<std::size_t>(y) * width * planes;
        if (planes == 1) {
            std::memcpy(dst, row, static_cast<std::size_t>(width));
            continue;
        }
        // The planes of a line follow each other at a distance of `even` bytes. With 6 bytes per
        // plane, pixel 2 takes its red from byte 2, green from byte 8 and blue from byte 14.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                dst[x * 3 + c] = row[c * even + x];
    }
    return true;
}

bool DecodeBmpImage(const std::uint8_t* data, std::size_t size, ReaderImage& image)
{
    // These 54 bytes cover all the fixed header fields, including the colour count read later at
    // offset 46.
    if (!data || size < kBmpFileHeaderSize + 40)
        return false;
    const std::uint32_t pixelOffset = ReadU32(data + 10);
    const std::uint32_t headerSize = ReadU32(data + 14);
    const std::int32_t width = static_cast<std::int32_t>(ReadU32(data + 18));
    const std::int32_t rawHeight = static_cast<std::int32_t>(ReadU32(data + 22));
    const int bits = ReadU16(data + 28);
    const std::uint32_t compression = ReadU32(data + 30);
    const bool topDown = rawHeight < 0;
    // Widened to 64 bits before negating, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
    if ((bits != 8 && bits != 24) || compression != 0 || !platform::ImageSizeAllowed(width, height))
        return false;
    image.hasPalette = false;
    if (bits == 8) {
        // The colour table follows the info header: 256 entries of blue, green, red, reserved,
        // or as many as the header says are used.
        std::uint32_t colours = ReadU32(data + 46);
        if (colours == 0 || colours > 256)
            colours = 256;
        if (headerSize < 40 || headerSize > size || kBmpFileHeaderSize + headerSize + colours * 4 > size)
            return false;
        const std::uint8_t* table = data + kBmpFileHeaderSize + headerSize;
        // Cleared first so that indices beyond a short colour table map to zero entries, not to
        // colours left from an earlier use of the image.
        image.palette = {};
        for (std::uint32_t i = 0; i < colours; ++i)
            image.palette[i] = {table[i * 4 + 2], table[i * 4 + 1], table[i * 4], 0};
        image.hasPalette = true;
    }
    const std::size_t bytesPerPixel = static_cast<std::size_t>(bits / 8);
    // File rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are
    // stored as 16.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bytesPerPixel + 3) & ~std::size_t(3);
    // The offset is tested first, so the subtraction cannot wrap. The last row must be present
    // with its padding.
    if (pixelOffset > size || rowBytes * static_cast<std::size_t>(height) > size - pixelOffset)
        return false;
    image.width = width;
    image.height = static_cast<int>(height);
    image.depth = bits;
    image.pixels.assign(static_cast<std::size_t>(width) * bytesPerPixel * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        // Rows are normally stored bottom-up: with a height of 3, output row 0 comes from file row
        // 2.
        const int fileRow = topDown ? y : image.height - 1 - y;
        const std::uint8_t* src = data + pixelOffset + rowBytes * static_cast<std::size_t>(fileRow);
        std::uint8_t* dst = image.pixels.data() + static_cast<std::size_t>(y) * width * bytesPerPixel;
        if (bits == 8) {
            std::memcpy(dst, src, static_cast<std::size_t>(width));
            continue;
        }
        // The file holds blue, green, red; ReaderImage wants red first.
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3 + 0];
        }
    }
    return true;
}
