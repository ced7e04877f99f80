/*
 * Checks the PCX run decoder and the PID, PCX and BMP readers on files built in memory. The
 * helpers write small images whose pixels follow from x and y, so expected values can be worked
 * out by hand. A reader takes bytes and a length and fills a ReaderImage with its size, depth,
 * packed pixels from the top row down and, for 8-bit images, a palette. Besides good files, the
 * tests feed the readers bad headers, shortened files and files with one byte changed, and expect
 * a false result where the data cannot be decoded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "libs/DDrawMgr/ImageReaders.h"
#include "platform/bytes.h"
#include "support/image_fixtures.h"

using fixtures::Bytes;

namespace {

// Returns the decoded bytes even when decoding fails. A caller that cares about success passes ok.
std::vector<std::uint8_t> Runs(const Bytes& codes, std::size_t rowLength, std::size_t rows, bool* ok = nullptr)
{
    std::vector<std::uint8_t> out;
    const bool decoded = DecodePcxRuns(codes.data(), codes.size(), rowLength, rows, out);
    if (ok)
        *ok = decoded;
    return out;
}

// A surface PID of indices (x + y) & 255, coded as literals (and runs for bytes of 192 or more).
Bytes MakePid(int width, int height, std::uint32_t flags)
{
    // Writes the header fields in file order: flags, a zero, width, height and the two offsets.
    // The Put calls return the next write position, and the rest of the header stays zero.
    Bytes b(kPidHeaderSize, 0);
    std::uint8_t* end = b.data() + b.size();
    std::uint8_t* p = bytes::PutU32(b.data(), end, flags);
    p = bytes::PutU32(p, end, 0);
    p = bytes::PutI32(p, end, width);
    p = bytes::PutI32(p, end, height);
    p = bytes::PutI32(p, end, -3);
    p = bytes::PutI32(p, end, 7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Bytes of 0xC0 and above are run codes whose low six bits are the count. Such a pixel
            // is therefore written as a run of one, 0xC1 and then the value.
            const auto v = static_cast<std::uint8_t>((x + y) & 255);
            if (v >= 0xC0)
                b.push_back(0xC1);
            b.push_back(v);
        }
    // The palette follows the pixels as 768 bytes of red, green and blue, with entry i = (i, 0,
    // 255 - i).
    if (flags & PID_HAS_PALETTE)
        for (int i = 0; i < 256; ++i)
            b.insert(b.end(), {static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(255 - i)});
    return b;
}

}  // namespace

// In the capped case, a run of 7 meets rows of 2. Two pixels fill the first row, two of the
// remaining five carry into the second, and the other three are dropped. The literal 6 then starts
// the third row, whose last pixel stays 0.
TEST(PcxRuns, LiteralsRunsAndRowCarry)
{
    EXPECT_EQ(Runs({0xC5, 0x07}, 5, 1), (std::vector<std::uint8_t>{7, 7, 7, 7, 7}));
    // 0xC0 repeats nothing: the next codes fill the row.
    EXPECT_EQ(Runs({0xC0, 0x09, 1, 2}, 2, 1), (std::vector<std::uint8_t>{1, 2}));
    // A run of 10 that starts 4 pixels before the end of a row carries 6 into the next.
    EXPECT_EQ(Runs({1, 2, 3, 4, 0xCA, 9}, 8, 2),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0}));
    // The carry is at most one row long.
    EXPECT_EQ(Runs({0xC7, 5, 6}, 2, 3), (std::vector<std::uint8_t>{5, 5, 5, 5, 6, 0}));
    bool ok = true;
    // Three failures: a run code with no value after it, data that ends inside the only row, and a
    // row length of zero.
    Runs({0xC5}, 5, 1, &ok);
    EXPECT_FALSE(ok);
    Runs({1, 2}, 3, 1, &ok);
    EXPECT_FALSE(ok);
    Runs({1, 2}, 0, 1, &ok);
    EXPECT_FALSE(ok);
}

TEST(PidReader, DecodesPixelsPaletteAndHeader)
{
    // The palette flag makes MakePid append a palette. The colour key flag rides along and must
    // not disturb the decoding.
    const Bytes pid = MakePid(8, 3, PID_HAS_PALETTE | PID_APPLY_COLORKEY);
    PidHeader header;
    ASSERT_TRUE(ReadPidHeader(pid.data(), pid.size(), header));
    EXPECT_EQ(header.offsetX, -3);
    EXPECT_EQ(header.offsetY, 7);
    ReaderImage image;
    ASSERT_TRUE(DecodePidImage(pid.data(), pid.size(), image));
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.depth, 8);
    ASSERT_EQ(image.pixels.size(), 24u);
    // Row 2, column 5 holds the index 2 + 5 = 7.
    EXPECT_EQ(image.pixels[2 * 8 + 5], 7);
    ASSERT_TRUE(image.hasPalette);
    EXPECT_EQ(image.palette[10].peRed, 10);
    // Entry 10 has blue 255 - 10 = 245.
    EXPECT_EQ(image.palette[10].peBlue, 245);
}

TEST(PidReader, RefusesBadWidthsPalettesAndRunLengthData)
{
    ReaderImage image;
    // A width of 30 is refused although its pixel data is complete, while 32 passes.
    const Bytes width30 = MakePid(30, 2, 0);
    EXPECT_FALSE(DecodePidImage(width30.data(), width30.size(), image));
    const Bytes width32 = MakePid(32, 2, 0);
    EXPECT_TRUE(DecodePidImage(width32.data(), width32.size(), image));
    EXPECT_FALSE(image.hasPalette);
    // The palette flag needs more than 768 bytes after nothing else.
    Bytes shortPalette = MakePid(4, 1, 0);
    // The flag is set after the file is built, so the header promises a palette that is not there.
    bytes::PutU32(shortPalette.data(), shortPalette.data() + 4, PID_HAS_PALETTE);
    EXPECT_FALSE(DecodePidImage(shortPalette.data(), shortPalette.size(), image));
    // The flag alone is enough for a refusal, since the pixel bytes are the same as in a plain
    // file.
    const Bytes rle = MakePid(4, 1, PID_RUN_LENGTH);
    EXPECT_FALSE(DecodePidImage(rle.data(), rle.size(), image));
    Bytes huge = MakePid(4, 1, 0);
    // Height is at offset 12. Four pixels by 2^30 rows is 2^32, which would wrap to 0 in 32-bit
    // arithmetic and make the size look harmless.
    bytes::PutI32(huge.data() + 12, huge.data() + 16, 1 << 30);
    EXPECT_FALSE(DecodePidImage(huge.data(), huge.size(), image));
    Bytes negative = MakePid(4, 1, 0);
    // Width is at offset 8. A negative size must be refused before it is used as an unsigned
    // length.
    bytes::PutI32(negative.data() + 8, negative.data() + 12, -4);
    EXPECT_FALSE(DecodePidImage(negative.data(), negative.size(), image));
}

// With neither flag the caps pass through unchanged. PID_NOT_SYSTEM_MEMORY clears the system bit,
// PID_SYSTEM_MEMORY replaces video with system memory, and when both flags are set system memory
// wins.
TEST(PidReader, MemoryFlagsAdjustTheCaps)
{
    const DWORD both = DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY;
    EXPECT_EQ(AdjustPidCaps(0, both), both);
    EXPECT_EQ(AdjustPidCaps(PID_NOT_SYSTEM_MEMORY, both), DDSCAPS_VIDEOMEMORY);
    EXPECT_EQ(AdjustPidCaps(PID_SYSTEM_MEMORY, DDSCAPS_VIDEOMEMORY), DDSCAPS_SYSTEMMEMORY);
    EXPECT_EQ(AdjustPidCaps(PID_SYSTEM_MEMORY | PID_NOT_SYSTEM_MEMORY, 0), DDSCAPS_SYSTEMMEMORY);
}

TEST(PcxReader, DecodesBothDepthsAndKeepsOddWidths)
{
    const platform::RasterImage picture = fixtures::MakeTestPicture(5, 3);
    ReaderImage image;
    const Bytes pcx24 = fixtures::MakePcx(picture, 3);
    ASSERT_TRUE(DecodePcxImage(pcx24.data(), pcx24.size(), image));
    EXPECT_EQ(image.depth, 24);
    EXPECT_EQ(image.width, 5);
    // The output rows are packed with no padding: 5 x 3 pixels of 3 bytes are 45 bytes, although
    // the width is odd.
    ASSERT_EQ(image.pixels.size(), 45u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const platform::Rgb c = fixtures::PixelFromTop(picture, x, y);
            // A PCX stores whole lines per colour plane, while the reader must return red, green
            // and blue side by side for a pixel.
            const std::uint8_t* p = &image.pixels[(y * 5 + x) * 3];
            ASSERT_EQ(p[0], c.r);
            ASSERT_EQ(p[1], c.g);
            ASSERT_EQ(p[2], c.b);
        }

    const Bytes pcx8 = fixtures::MakePcx(picture, 1);
    ASSERT_TRUE(DecodePcxImage(pcx8.data(), pcx8.size(), image));
    EXPECT_EQ(image.depth, 8);
    ASSERT_EQ(image.pixels.size(), 15u);
    // Row 1, column 4 holds the index 1 + 4 = 5, whose palette entry has green 255 - 5 = 250.
    EXPECT_EQ(image.pixels[1 * 5 + 4], 5);
    EXPECT_EQ(image.palette[5].peRed, 5);
    EXPECT_EQ(image.palette[5].peGreen, 250);
}

TEST(PcxReader, RefusesBadHeaders)
{
    const Bytes good = fixtures::MakePcx(fixtures::MakeTestPicture(4, 2), 3);
    ReaderImage image;
    Bytes planes = good;
    // Byte 65 is the number of planes. One and three are decoded elsewhere in these tests, two is
    // not supported.
    planes[65] = 2;
    EXPECT_FALSE(DecodePcxImage(planes.data(), planes.size(), image));
    Bytes inverted = good;
    inverted[4] = 9;  // xmin above xmax
    EXPECT_FALSE(DecodePcxImage(inverted.data(), inverted.size(), image));
    Bytes wide = good;
    // Sets xmax and ymax to 65535. The image would have 65536 x 65536 pixels, a count that no
    // longer fits in 32 bits.
    wide[8] = 0xFF, wide[9] = 0xFF, wide[10] = 0xFF, wide[11] = 0xFF;
    EXPECT_FALSE(DecodePcxImage(wide.data(), wide.size(), image));
    // Bytes per line far beyond the width, over many rows: more than the data could ever fill.
    Bytes wideLines = good;
    wideLines[10] = 0xFF, wideLines[11] = 0x3F;  // ymax: 16384 rows
    // Bytes 66 and 67 are the bytes per line. 65535 x 3 planes x 16384 rows is over 3 GB, which
    // has to be refused before memory is set aside for it.
    wideLines[66] = 0xFF, wideLines[67] = 0xFF;
    EXPECT_FALSE(DecodePcxImage(wideLines.data(), wideLines.size(), image));
    // An 8-bit PCX too short to hold its palette.
    Bytes noPalette = fixtures::MakePcx(fixtures::MakeTestPicture(4, 2), 1);
    // The 628 bytes left are fewer than the 768 a palette takes.
    noPalette.resize(128 + 500);
    EXPECT_FALSE(DecodePcxImage(noPalette.data(), noPalette.size(), image));
}

TEST(BmpReader, DecodesBothDepthsInEitherRowOrder)
{
    const platform::RasterImage picture = fixtures::MakeTestPicture(5, 3);
    // A negative BMP height means the rows are stored from the top down. Both files must decode to
    // the same picture with a height of 3.
    for (int height : {3, -3}) {
        const Bytes bmp = fixtures::MakeBmp(5, height, 24);
        ReaderImage image;
        ASSERT_TRUE(DecodeBmpImage(bmp.data(), bmp.size(), image)) << height;
        EXPECT_EQ(image.height, 3);
        EXPECT_EQ(image.depth, 24);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const platform::Rgb c = fixtures::PixelFromTop(picture, x, y);
                const std::uint8_t* p = &image.pixels[(y * 5 + x) * 3];
                ASSERT_EQ(p[0], c.r) << height;
                ASSERT_EQ(p[2], c.b) << height;
            }
    }
    const Bytes bmp8 = fixtures::MakeBmp(5, 3, 8);
    ReaderImage image;
    ASSERT_TRUE(DecodeBmpImage(bmp8.data(), bmp8.size(), image));
    EXPECT_EQ(image.depth, 8);
    // Row 2, column 3 is index 2 + 3 = 5. The padding must be skipped for this position to come
    // out right.
    EXPECT_EQ(image.pixels[2 * 5 + 3], 5);  // rows are padded to 8 bytes in the file
    EXPECT_EQ(image.palette[5].peRed, 5);
    EXPECT_EQ(image.palette[5].peGreen, 250);
}

TEST(BmpReader, RefusesCompressionAndOtherDepths)
{
    ReaderImage image;
    Bytes rle = fixtures::MakeBmp(4, 2, 8);
    // Byte 30 starts the compression field. The pixel data is unchanged, so the refusal comes from
    // the header alone.
    rle[30] = 1;
    EXPECT_FALSE(DecodeBmpImage(rle.data(), rle.size(), image));
    Bytes depth = fixtures::MakeBmp(4, 2, 24);
    // Byte 28 is the bits per pixel, and 32 is not among the depths the reader accepts.
    depth[28] = 32;
    EXPECT_FALSE(DecodeBmpImage(depth.data(), depth.size(), image));
}

// Runs each reader over damaged copies of a file it can read. Intact files are checked first, so a
// later refusal is due to the damage.
TEST(ImageReaders, TruncatedAndCorruptedFilesFailCleanly)
{
    const platform::RasterImage picture = fixtures::MakeTestPicture(6, 4);
    using Reader = bool (*)(const std::uint8_t*, std::size_t, ReaderImage&);
    const std::vector<std::tuple<std::string, Bytes, Reader>> files = {
        {"pid", MakePid(8, 4, 0), DecodePidImage},
        {"pid palette", MakePid(8, 4, PID_HAS_PALETTE), DecodePidImage},
        {"pcx8", fixtures::MakePcx(picture, 1), DecodePcxImage},
        {"pcx24", fixtures::MakePcx(picture, 3), DecodePcxImage},
        {"bmp8", fixtures::MakeBmp(6, 4, 8), DecodeBmpImage},
        {"bmp24", fixtures::MakeBmp(6, -4, 24), DecodeBmpImage},
    };
    for (const auto& [name, file, read] : files) {
        ReaderImage image;
        ASSERT_TRUE(read(file.data(), file.size(), image)) << name;
        // Formats whose palette sits at the end decode garbage from a shortened file, but
        // never read outside it; the others must refuse.
        const bool paletteAtEnd = name == "pcx8" || name == "pid palette";
        // Tries each shorter length, from nothing up to one byte less than the file. The same
        // image object is reused, so a reader also has to cope with the results of an earlier
        // call.
        for (std::size_t length = 0; length < file.size(); ++length) {
            const bool ok = read(file.data(), length, image);
            if (!paletteAtEnd) {
                EXPECT_FALSE(ok) << name << " cut at " << length;
            }
        }
        Bytes bad = file;
        for (std::size_t i = 0; i < bad.size(); ++i) {
            const std::uint8_t keep = bad[i];
            // The values hit different limits: zero sizes, the largest byte, the lowest PCX run
            // code and a byte with just its top bit set. The result is ignored because a changed
            // pixel may still decode. What counts is that the call returns.
            for (std::uint8_t v : {std::uint8_t(0), std::uint8_t(0xFF), std::uint8_t(0xC0), std::uint8_t(0x80)}) {
                bad[i] = v;
                read(bad.data(), bad.size(), image);
            }
            // Puts the byte back, so a file has one damaged byte at a time.
            bad[i] = keep;
        }
    }
    // A null pointer is refused even when the length claims data.
    EXPECT_FALSE(DecodePidImage(nullptr, 100, *std::make_unique<ReaderImage>()));
}

TEST(PcxReader, RowsFollowTheHeadersBytesPerLine)
{
    // Some writers give an odd width its own length per line instead of the even one.
    const platform::RasterImage picture = fixtures::MakeTestPicture(5, 2);
    Bytes pcx(128, 0);
    // Header of an 8-bit, run-length coded image: xmax 4 and ymax 1 give 5 x 2 pixels, with 3
    // planes and 5 bytes per line.
    pcx[0] = 0x0A, pcx[2] = 1, pcx[3] = 8, pcx[8] = 4, pcx[10] = 1, pcx[65] = 3, pcx[66] = 5;
    for (int y = 0; y < 2; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < 5; ++x) {
                // A row is written as its five reds, then its greens, then its blues, and values
                // that look like run codes are written as runs of one.
                const platform::Rgb c = fixtures::PixelFromTop(picture, x, y);
                const std::uint8_t v = plane == 0 ? c.r : plane == 1 ? c.g : c.b;
                if (v >= 0xC0)
                    pcx.push_back(0xC1);
                pcx.push_back(v);
            }
    ReaderImage image;
    ASSERT_TRUE(DecodePcxImage(pcx.data(), pcx.size(), image));
    // The last pixel of the second row shows a wrong line length at once. Reading 6 bytes per
    // plane would shift it away from its place.
    EXPECT_EQ(image.pixels[(1 * 5 + 4) * 3 + 1], fixtures::PixelFromTop(picture, 4, 1).g);
    // Bytes per line below the width: the even width is used.
    pcx[66] = 0;
    // With 6 bytes per plane, two rows need 2 x 3 x 6 = 36 decoded bytes, but the file holds 30.
    EXPECT_FALSE(DecodePcxImage(pcx.data(), pcx.size(), image));  // 6 bytes a plane run short
}
