/*
 * Encodes small pictures as BMP, TGA, PCX and GIF bytes, written out by hand so that decoders are
 * tested against something other than their own encoder. Colours and palette indexes follow from
 * the position of a pixel, which lets a test compute what it expects and notice flipped rows or
 * swapped channels. RasterImage counts rows from the bottom while these pictures are described
 * from the top, so PixelFromTop and MakeTestPicture convert between the two.
 */
#include "support/image_fixtures.h"

#include "platform/bytes.h"

namespace fixtures {

namespace {

// Low byte first; bits above the sixteenth are dropped.
void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Each entry has its own colour, so a wrong index shows: entry 100 is red 100, green 155, blue 50.
platform::Rgb PaletteEntry(int i)
{
    return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i / 2)};
}

// PCX runs of one scan line.
void PutPcxLine(Bytes& out, const std::vector<std::uint8_t>& line)
{
    for (std::size_t i = 0; i < line.size();) {
        std::size_t n = 1;
        // A run stops at 63 because its length has only the low six bits of the count byte.
        while (i + n < line.size() && line[i + n] == line[i] && n < 63)
            ++n;
        // A byte of 0xC0 or more would be read as a count, so even a single one is written as a
        // run of one: 0xC5 becomes C1 C5. Five sevens become C5 07.
        if (n > 1 || line[i] >= 0xC0)
            out.push_back(static_cast<std::uint8_t>(0xC0 | n));
        out.push_back(line[i]);
        i += n;
    }
}

}  // namespace

// Pixel (2, 1) is red 80, green 60, blue 179. The casts keep the low eight bits, so red wraps from
// x = 7 on, where 280 becomes 24.
platform::RasterImage MakeTestPicture(int width, int height)
{
    platform::RasterImage image;
    image.Create(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, height - 1 - y,
                           {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 60),
                            static_cast<std::uint8_t>(200 - x * 10 - y)});
    return image;
}

platform::Rgb PixelFromTop(const platform::RasterImage& image, int x, int y)
{
    return image.GetPixel(x, image.Height() - 1 - y);
}

// A negative height gives a file with its top row first, and the sign is kept in the header. Depth
// 8 writes palette indexes; any other depth writes three bytes a pixel, so 24 is the other value
// to pass.
Bytes MakeBmp(int width, int height, int bits)
{
    const int rows = height < 0 ? -height : height;
    // Rows are rounded up to four bytes: five pixels at 24 bits take 15 bytes and are stored in
    // 16.
    const std::uint32_t rowBytes = ((width * bits + 31) / 32) * 4;
    const std::uint32_t table = bits == 8 ? 1024 : 0;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    // The pixels start after 14 bytes of file header, 40 of info header and the palette, if there
    // is one.
    Put32(b, 54 + table + rowBytes * rows);
    Put32(b, 0);
    Put32(b, 54 + table);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(width));
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, 0);
    Put32(b, rowBytes * rows);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, bits == 8 ? 256 : 0);
    Put32(b, 0);
    for (std::uint32_t i = 0; i < table / 4; ++i) {
        const platform::Rgb c = PaletteEntry(static_cast<int>(i));
        b.insert(b.end(), {c.b, c.g, c.r, 0});
    }
    const platform::RasterImage picture = MakeTestPicture(width, rows);
    for (int fileRow = 0; fileRow < rows; ++fileRow) {
        const int y = height < 0 ? fileRow : rows - 1 - fileRow;  // counted from the top
        const std::size_t start = b.size();
        for (int x = 0; x < width; ++x) {
            if (bits == 8) {
                // The 8-bit file holds diagonal stripes of palette indexes, not the colours of the
                // test picture.
                b.push_back(static_cast<std::uint8_t>((x + y) & 255));
            } else {
                const platform::Rgb c = PixelFromTop(picture, x, y);
                b.insert(b.end(), {c.b, c.g, c.r});
            }
        }
        // Fills the row up to its rounded size with zeros.
        b.resize(start + rowBytes, 0);
    }
    return b;
}

Bytes MakeTga(const platform::RasterImage& picture, bool rle, bool topFirst)
{
    Bytes b = {0, 0, static_cast<std::uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, picture.Width());
    Put16(b, picture.Height());
    b.push_back(24);
    // Bit 0x20 tells the reader that the first row stored is the top one; the loop below has to
    // follow the same choice.
    b.push_back(topFirst ? 0x20 : 0);
    std::vector<platform::Rgb> pixels;
    for (int row = 0; row < picture.Height(); ++row) {
        const int y = topFirst ? row : picture.Height() - 1 - row;
        for (int x = 0; x < picture.Width(); ++x)
            pixels.push_back(PixelFromTop(picture, x, y));
    }
    auto put = [&b](const platform::Rgb& c) { b.insert(b.end(), {c.b, c.g, c.r}); };
    if (!rle) {
        for (const auto& c : pixels)
            put(c);
        return b;
    }
    // Every pixel as a run of its own repeats, literals in packets of two: both kinds appear.
    for (std::size_t i = 0; i < pixels.size();) {
        std::size_t n = 1;
        // The packet byte holds the length less one in seven bits, hence at most 128: a run of
        // five is written as 0x84.
        while (i + n < pixels.size() && pixels[i + n] == pixels[i] && n < 128)
            ++n;
        if (n > 1) {
            b.push_back(static_cast<std::uint8_t>(0x80 | (n - 1)));
            put(pixels[i]);
            i += n;
            continue;
        }
        // A literal can swallow the start of a run: A B B B gives a literal of A B and then a run
        // of two B. The pixel list has no row ends, so packets may cross from one row to the next.
        const std::size_t literal = std::min<std::size_t>(2, pixels.size() - i);
        b.push_back(static_cast<std::uint8_t>(literal - 1));
        for (std::size_t k = 0; k < literal; ++k)
            put(pixels[i + k]);
        i += literal;
    }
    return b;
}

// One plane means palette indexes with the palette at the end of the file. Otherwise red, green
// and blue are all written, so planes must be at least 3.
Bytes MakePcx(const platform::RasterImage& picture, int planes)
{
    const int width = picture.Width(), height = picture.Height();
    // Each plane of a line takes an even number of bytes: width 5 is stored as 6, the last one
    // zero.
    const int lineBytes = (width + 1) & ~1;
    Bytes b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    // The header gives the last column and row rather than the size, so width 5 is stored as 4.
    b[8] = static_cast<std::uint8_t>(width - 1);
    b[9] = static_cast<std::uint8_t>((width - 1) >> 8);
    b[10] = static_cast<std::uint8_t>(height - 1);
    b[11] = static_cast<std::uint8_t>((height - 1) >> 8);
    b[65] = static_cast<std::uint8_t>(planes);
    b[66] = static_cast<std::uint8_t>(lineBytes);
    b[67] = static_cast<std::uint8_t>(lineBytes >> 8);
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes) * planes, 0);
        for (int x = 0; x < width; ++x) {
            if (planes == 1) {
                line[x] = static_cast<std::uint8_t>((x + y) & 255);
                continue;
            }
            const platform::Rgb c = PixelFromTop(picture, x, y);
            line[x] = c.r;
            line[lineBytes + x] = c.g;
            line[2 * lineBytes + x] = c.b;
        }
        // All planes of a line are packed together, so a run may pass from one plane into the next
        // but never into the next line.
        PutPcxLine(b, line);
    }
    if (planes == 1) {
        // The marker byte lets a reader find the palette 769 bytes before the end of the file.
        b.push_back(12);
        for (int i = 0; i < 256; ++i) {
            const platform::Rgb c = PaletteEntry(i);
            b.insert(b.end(), {c.r, c.g, c.b});
        }
    }
    return b;
}

// The pixels cycle through black, red, green and blue along the diagonals. With two-bit pixels,
// code 4 clears the table and code 5 ends the data.
Bytes MakeGif(int width, int height)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, width);
    Put16(b, height);
    b.insert(b.end(), {0x81, 0, 0});  // global table of 4 entries
    b.insert(b.end(), {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    b.push_back(0x2C);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, width);
    Put16(b, height);
    b.push_back(0);
    b.push_back(2);  // minimum code size
    // 3-bit codes; a clear code after every two pixels keeps the code width from growing.
    std::vector<int> codes = {4};
    for (int y = 0, n = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, ++n) {
            if (n > 0 && n % 2 == 0)
                codes.push_back(4);
            codes.push_back((x + y) % 4);
        }
    codes.push_back(5);
    Bytes packed;
    unsigned acc = 0;
    int bits = 0;
    for (int c : codes) {
        // Codes are packed from the lowest bit up. A 2x1 picture has the codes 4, 0, 1, 5, which
        // make the bytes 44 0A.
        acc |= static_cast<unsigned>(c) << bits;
        bits += 3;
        while (bits >= 8) {
            packed.push_back(static_cast<std::uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        packed.push_back(static_cast<std::uint8_t>(acc));
    // Image data is cut into blocks with a length byte in front: 300 bytes become blocks of 255
    // and 45. The zero length after the loop ends them.
    for (std::size_t i = 0; i < packed.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - i);
        b.push_back(static_cast<std::uint8_t>(n));
        b.insert(b.end(), packed.begin() + static_cast<long>(i), packed.begin() + static_cast<long>(i + n));
    }
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

// The usual reflected CRC-32, as PNG chunks use it, one bit at a time. The subtraction makes a
// mask of all ones when the lowest bit is set, so the polynomial is applied without a branch.
// Empty input gives 0.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace fixtures
