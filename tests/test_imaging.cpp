/*
 * Checks the raster image class from end to end: making pictures in memory, turning, cropping and
 * resampling them, writing them out and reading many file formats back. The decoding tests build a
 * file's bytes, call Decode with a named format or with kImageAny, and then compare pixels or
 * expect a refusal. Row numbers need care, because SetPixel, GetPixel and Row count from the
 * bottom while PixelFromTop and Crop count from the top. The later tests feed in cut, damaged and
 * hand-written files, and a refused file must not leave a valid image behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>

#include "platform/imaging.h"
#include "support/image_fixtures.h"

using platform::RasterImage;
using platform::Rgb;
using fixtures::Bytes;
using fixtures::MakeTestPicture;
using fixtures::PixelFromTop;

namespace {

// The sizes are compared first because pixels outside a picture read as black, which could make
// unequal pictures look alike. The tolerance is per channel and inclusive; at 0 the match is
// exact.
void ExpectSamePixels(const RasterImage& a, const RasterImage& b, int tolerance = 0)
{
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const Rgb p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            ASSERT_NEAR(p.r, q.r, tolerance) << x << "," << y;
            ASSERT_NEAR(p.g, q.g, tolerance) << x << "," << y;
            ASSERT_NEAR(p.b, q.b, tolerance) << x << "," << y;
        }
}

Rgb Red(std::uint8_t r) { return {r, 0, 0}; }

// 3 x 2 picture whose red channel numbers the pixels from the top-left: 1 2 3 / 4 5 6.
RasterImage Numbered()
{
    RasterImage image;
    image.Create(3, 2, 24);
    // Here y counts from the top, and 1 - y turns it into the bottom-based row. The last pixel, x
    // = 2 and y = 1, gets 1 + 2 + 3 = 6 in row 0.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.SetPixel(x, 1 - y, Red(static_cast<std::uint8_t>(1 + x + 3 * y)));
    return image;
}

// Writes one character for each pixel from the red channel, top row first, with a slash between
// rows, so Numbered gives 123/456. Red values must stay within 0 to 9 to come out as digits.
std::string Rows(const RasterImage& image)
{
    std::string s;
    for (int y = 0; y < image.Height(); ++y) {
        if (y)
            s += '/';
        for (int x = 0; x < image.Width(); ++x)
            s += static_cast<char>('0' + PixelFromTop(image, x, y).r);
    }
    return s;
}

}  // namespace

TEST(RasterImage, CreatePadsRowsAndCountsThemFromTheBottom)
{
    RasterImage image;
    ASSERT_TRUE(image.Create(5, 3, 24));
    EXPECT_EQ(image.Pitch(), 16u);  // 15 bytes padded to 16
    image.SetPixel(1, 0, {10, 20, 30});
    const std::uint8_t* bottom = image.Bits();
    EXPECT_EQ(bottom[3], 30);  // blue, green, red
    EXPECT_EQ(bottom[4], 20);
    EXPECT_EQ(bottom[5], 10);
    EXPECT_EQ(image.GetPixel(1, 0), (Rgb{10, 20, 30}));
    EXPECT_EQ(image.GetPixel(0, 0), Rgb{});

    // Column 5 is one past the width. Writes outside do nothing and reads outside give black, so a
    // caller cannot tell the outside from a black pixel.
    image.SetPixel(5, 0, {1, 1, 1});  // outside: ignored
    image.SetPixel(-1, 2, {1, 1, 1});
    EXPECT_EQ(image.GetPixel(5, 0), Rgb{});
    EXPECT_EQ(image.GetPixel(0, 3), Rgb{});
}

TEST(RasterImage, RefusesSizesAboveTheCaps)
{
    RasterImage image;
    EXPECT_FALSE(image.Create(0, 5, 24));
    EXPECT_FALSE(image.Create(RasterImage::kMaxSide + 1, 1, 24));
    EXPECT_FALSE(image.Create(RasterImage::kMaxSide, RasterImage::kMaxSide, 24));
    EXPECT_FALSE(image.Create(4, 4, 16));
    EXPECT_FALSE(image.IsValid());
}

TEST(RasterImage, TurnsAndMirrors)
{
    struct Case {
        const char* name;
        void (RasterImage::*op)();
        const char* rows;
    };
    const Case cases[] = {
        {"flip", &RasterImage::Flip, "456/123"},
        {"mirror", &RasterImage::Mirror, "321/654"},
        {"rotate180", &RasterImage::Rotate180, "654/321"},
        {"left", &RasterImage::RotateLeft, "36/25/14"},
        {"right", &RasterImage::RotateRight, "41/52/63"},
    };
    for (const Case& c : cases) {
        // The operations work in place, so each case needs a fresh picture. Turning left brings
        // the right-hand column 3, 6 to the top row; turning right puts the left-hand column
        // there, read upwards as 4, 1.
        RasterImage image = Numbered();
        ASSERT_EQ(Rows(image), "123/456");
        (image.*c.op)();
        EXPECT_EQ(Rows(image), c.rows) << c.name;
    }
}

TEST(RasterImage, WidensPaletteImagesThroughTheirPalette)
{
    RasterImage image;
    ASSERT_TRUE(image.Create(2, 1, 8));
    std::array<Rgb, 256> palette{};
    palette[7] = {1, 2, 3};
    image.SetPalette(palette);
    image.Bits()[1] = 7;
    ASSERT_TRUE(image.WidenTo24());
    EXPECT_EQ(image.BitsPerPixel(), 24);
    EXPECT_EQ(image.GetPixel(1, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(image.GetPixel(0, 0), Rgb{});
}

TEST(RasterImage, CropTakesTopBasedRectangles)
{
    const RasterImage image = MakeTestPicture(6, 4);
    RasterImage part;
    // The arguments are left, top, right and bottom, with right and bottom not part of the result:
    // 4 - 1 = 3 wide and 4 - 2 = 2 high.
    ASSERT_TRUE(image.Crop(1, 2, 4, 4, part));
    ASSERT_EQ(part.Width(), 3);
    ASSERT_EQ(part.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelFromTop(part, x, y), PixelFromTop(image, x + 1, y + 2));
    EXPECT_FALSE(image.Crop(0, 0, 7, 4, part));
    EXPECT_FALSE(image.Crop(2, 0, 2, 4, part));
    EXPECT_FALSE(image.Crop(-1, 0, 2, 4, part));
}

TEST(RasterImage, BicubicResampleKeepsFlatColourAndIdentity)
{
    RasterImage flat;
    flat.Create(7, 5, 24);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            flat.SetPixel(x, y, {90, 140, 33});
    // One call enlarges the width from 7 to 20 and shrinks the height from 5 to 3. A flat colour
    // stays exact only if the filter weights add up to one, also at the borders where neighbours
    // are missing.
    ASSERT_TRUE(flat.Resample(20, 3));
    EXPECT_EQ(flat.Width(), 20);
    EXPECT_EQ(flat.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(flat.GetPixel(x, y), (Rgb{90, 140, 33}));

    RasterImage same = MakeTestPicture(6, 4);
    ASSERT_TRUE(same.Resample(6, 4));
    ExpectSamePixels(same, MakeTestPicture(6, 4));
}

TEST(RasterImage, BicubicDownscaleAveragesAndKeepsOrientation)
{
    // Top half white, bottom half black; halving keeps white on top.
    RasterImage image;
    image.Create(8, 8, 24);
    for (int y = 4; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.SetPixel(x, y, {255, 255, 255});
    ASSERT_TRUE(image.Resample(4, 4));
    EXPECT_GT(PixelFromTop(image, 1, 0).r, 240);
    EXPECT_LT(PixelFromTop(image, 1, 3).r, 15);
}

TEST(RasterImage, PngRoundTripsAtBothDepths)
{
    const RasterImage picture = MakeTestPicture(5, 3);
    Bytes png;
    ASSERT_TRUE(picture.EncodePng(png));
    RasterImage back;
    ASSERT_TRUE(back.Decode(png.data(), png.size(), platform::kImagePng));
    EXPECT_EQ(back.BitsPerPixel(), 24);
    EXPECT_EQ(back.Format(), platform::kImagePng);
    ExpectSamePixels(back, picture);

    RasterImage indexed;
    indexed.Create(3, 2, 8);
    std::array<Rgb, 256> palette{};
    palette[200] = {9, 8, 7};
    indexed.SetPalette(palette);
    indexed.Row(1)[2] = 200;
    // The buffer still holds the 24-bit file, and EncodePng has to replace it rather than append,
    // or Decode would find the old picture.
    ASSERT_TRUE(indexed.EncodePng(png));
    ASSERT_TRUE(back.Decode(png.data(), png.size(), platform::kImageAny));
    EXPECT_EQ(back.BitsPerPixel(), 8);
    EXPECT_EQ(back.GetIndex(2, 1), 200);
    EXPECT_EQ(back.GetPixel(2, 1), (Rgb{9, 8, 7}));
}

TEST(RasterImage, JpegRoundTripIsCloseAndGreyStaysEightBits)
{
    RasterImage picture;
    picture.Create(16, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.SetPixel(x, y, {static_cast<std::uint8_t>(x * 8), 100, static_cast<std::uint8_t>(y * 8)});
    Bytes jpeg;
    ASSERT_TRUE(picture.EncodeJpeg(jpeg, 98));
    RasterImage back;
    ASSERT_TRUE(back.Decode(jpeg.data(), jpeg.size(), platform::kImageJpeg));
    EXPECT_EQ(back.BitsPerPixel(), 24);
    ExpectSamePixels(back, picture, 12);

    RasterImage grey;
    grey.Create(8, 8, 8);
    ASSERT_TRUE(grey.EncodeJpeg(jpeg, 90));
    ASSERT_TRUE(back.Decode(jpeg.data(), jpeg.size(), platform::kImageAny));
    EXPECT_EQ(back.BitsPerPixel(), 8);
}

TEST(RasterImage, Jpeg2000RoundTripIsExact)
{
    const RasterImage picture = MakeTestPicture(6, 4);
    Bytes jp2;
    ASSERT_TRUE(picture.EncodeJpeg2000(jp2));
    RasterImage back;
    ASSERT_TRUE(back.Decode(jp2.data(), jp2.size(), platform::kImageJpeg2000));
    EXPECT_EQ(back.Format(), platform::kImageJpeg2000);
    ExpectSamePixels(back, picture);
}

TEST(RasterImage, LossyJpeg2000KeepsTheRateAndThePicture)
{
    // A smooth picture with one hard edge, as the drawn car pictures are.
    RasterImage picture;
    picture.Create(144, 288, 24);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 144; ++x)
            picture.SetPixel(x, y, {static_cast<std::uint8_t>(60 + y / 2), static_cast<std::uint8_t>(x > 70 ? 200 : 90),
                                    static_cast<std::uint8_t>(220 - y / 3)});
    const double raw = 144.0 * 288 * 3;
    Bytes jp2;
    ASSERT_TRUE(picture.EncodeJpeg2000(jp2, 12));
    // The raw picture is 144 * 288 * 3 = 124416 bytes. At rate 12 that allows 10368 bytes, plus 5
    // percent of leeway, about 10886.
    EXPECT_LE(jp2.size(), raw / 12 * 1.05);  // a simple picture may come out smaller
    RasterImage back;
    ASSERT_TRUE(back.Decode(jp2.data(), jp2.size(), platform::kImageAny));
    EXPECT_EQ(back.Format(), platform::kImageJpeg2000);
    EXPECT_EQ(back.BitsPerPixel(), 24);
    ExpectSamePixels(back, picture, 24);

    for (double bad : {-1.0, 0.5, 5000.0}) EXPECT_FALSE(picture.EncodeJpeg2000(jp2, bad)) << bad;
}

TEST(RasterImage, OwnReadersDecodeTheirFixtures)
{
    const RasterImage picture = MakeTestPicture(5, 3);
    struct Case {
        const char* name;
        Bytes file;
        int format;
    };
    // MakeBmp is given only a size, so it has to draw the same pattern as MakeTestPicture for the
    // comparison to hold. A negative height asks for rows stored from the top, which must still
    // decode to the same picture.
    const Case cases[] = {
        {"bmp24 bottom-up", fixtures::MakeBmp(5, 3, 24), platform::kImageBmp},
        {"bmp24 top-down", fixtures::MakeBmp(5, -3, 24), platform::kImageBmp},
        {"tga", fixtures::MakeTga(picture, false, false), platform::kImageTga},
        {"tga rle top-first", fixtures::MakeTga(picture, true, true), platform::kImageTga},
        {"pcx 3 planes", fixtures::MakePcx(picture, 3), platform::kImagePcx},
    };
    for (const Case& c : cases) {
        for (int format : {c.format, static_cast<int>(platform::kImageAny)}) {
            RasterImage image;
            ASSERT_TRUE(image.Decode(c.file.data(), c.file.size(), format)) << c.name << ": " << image.LastError();
            EXPECT_EQ(image.Format(), c.format) << c.name;
            ExpectSamePixels(image, picture);
        }
    }
}

TEST(RasterImage, PaletteFormatsDecodeToEightBits)
{
    struct Case {
        const char* name;
        Bytes file;
        Rgb at21;  // pixel (2, 1) from the top
    };
    const Case cases[] = {
        {"bmp8", fixtures::MakeBmp(5, 3, 8), {3, 252, 1}},
        {"pcx8", fixtures::MakePcx(MakeTestPicture(5, 3), 1), {3, 252, 1}},
        {"gif", fixtures::MakeGif(5, 3), {0, 0, 255}},
    };
    for (const Case& c : cases) {
        RasterImage image;
        ASSERT_TRUE(image.Decode(c.file.data(), c.file.size(), platform::kImageAny)) << c.name << ": " << image.LastError();
        EXPECT_EQ(image.BitsPerPixel(), 8) << c.name;
        EXPECT_EQ(image.Width(), 5);
        EXPECT_EQ(image.Height(), 3);
        EXPECT_EQ(PixelFromTop(image, 2, 1), c.at21) << c.name;
    }
}

TEST(RasterImage, DecodesFromFiles)
{
    const std::string path = testing::TempDir() + "imaging_file.bmp";
    const Bytes bmp = fixtures::MakeBmp(4, 2, 24);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);
    RasterImage image;
    EXPECT_TRUE(image.DecodeFile(path.c_str(), platform::kImageAny));
    EXPECT_EQ(image.Width(), 4);
    std::remove(path.c_str());
    EXPECT_FALSE(image.DecodeFile(path.c_str(), platform::kImageAny));
    // The image held a picture from the first call, so a failed read has to clear it.
    EXPECT_FALSE(image.IsValid());
}

namespace {

void PutBigEndian(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24), p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8), p[3] = static_cast<std::uint8_t>(v);
}

void PutLittle32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Every supported format, encoded from one small picture.
std::vector<std::pair<std::string, Bytes>> AllFormats()
{
    // A larger picture would slow the truncation test, which decodes each file once for every
    // shorter length. That test also picks out jp2 and gif by these names, so renaming them
    // changes which cuts may pass.
    const RasterImage picture = MakeTestPicture(6, 4);
    Bytes png, jpeg, jp2;
    picture.EncodePng(png);
    picture.EncodeJpeg(jpeg, 90);
    picture.EncodeJpeg2000(jp2);
    return {{"png", png},
            {"jpeg", jpeg},
            {"jp2", jp2},
            {"bmp8", fixtures::MakeBmp(6, 4, 8)},
            {"bmp24", fixtures::MakeBmp(6, 4, 24)},
            {"tga", fixtures::MakeTga(picture, false, false)},
            {"tga rle", fixtures::MakeTga(picture, true, false)},
            {"pcx8", fixtures::MakePcx(picture, 1)},
            {"pcx24", fixtures::MakePcx(picture, 3)},
            {"gif", fixtures::MakeGif(6, 4)}};
}

}  // namespace

TEST(RasterImage, HugeDeclaredSizesAreRefusedBeforeAllocation)
{
    const RasterImage picture = MakeTestPicture(2, 2);
    Bytes png;
    ASSERT_TRUE(picture.EncodePng(png));
    // In a PNG the signature takes 8 bytes, the chunk length 4 and the type 4, so the width starts
    // at byte 16.
    PutBigEndian(&png[16], 20000);  // IHDR width
    // The checksum covers type and data, 4 + 13 = 17 bytes from byte 12, and sits right after them
    // at 29. Without a new one the file could be refused for its checksum, and the size check
    // would not be tested.
    PutBigEndian(&png[29], fixtures::Crc32(&png[12], 17));
    Bytes bmp = fixtures::MakeBmp(2, 2, 24);
    PutLittle32(bmp, 18, 100000);
    Bytes bmpTall = fixtures::MakeBmp(2, 2, 24);
    // Read as signed, this is the lowest 32-bit height. A negative height means rows from the top,
    // but this one has no positive counterpart in 32 bits, so simply negating it overflows.
    PutLittle32(bmpTall, 22, 0x80000000u);
    Bytes pcx = fixtures::MakePcx(picture, 3);
    pcx[4] = 10;  // xmin above xmax: width below 1
    Bytes gif = fixtures::MakeGif(2, 2);
    gif[6] = 0xFF, gif[7] = 0xFF, gif[8] = 0xFF, gif[9] = 0xFF;
    for (const Bytes* file : {&png, &bmp, &bmpTall, &pcx, &gif}) {
        RasterImage image;
        EXPECT_FALSE(image.Decode(file->data(), file->size(), platform::kImageAny));
        EXPECT_FALSE(image.IsValid());
    }
}

TEST(RasterImage, BitFieldMasksPastTheEndAreRefused)
{
    // A 44-byte info header ends inside the three masks; the file ends with it and one pixel.
    Bytes bmp = fixtures::MakeBmp(1, 1, 24);
    // 14 + 40 + 4 bytes: one pixel of 3 bytes is padded to 4. The offsets patched below depend on
    // this layout.
    ASSERT_EQ(bmp.size(), 58u);
    PutLittle32(bmp, 14, 44);
    bmp[28] = 32;
    // Compression 3 announces colour masks, which start at 14 + 40 = 54 and need 12 bytes, up to
    // 66. The header now claims to end at 14 + 44 = 58, where the file ends too.
    PutLittle32(bmp, 30, 3);
    RasterImage image;
    EXPECT_FALSE(image.Decode(bmp.data(), bmp.size(), platform::kImageBmp));
}

// Files as other programs write them, byte by byte, so that our own encoders cannot agree
// with a reader's mistake.

// A BMP of 5 x 2 pixels with the colours black, red, green and blue, and the pixel data given.
Bytes HandMadeBmp(int bitCount, std::uint32_t compression, const Bytes& pixels)
{
    const std::uint32_t offset = 14 + 40 + 4 * 4;
    const std::uint32_t fileSize = offset + static_cast<std::uint32_t>(pixels.size());
    auto le32 = [](std::uint32_t v) {
        return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                     static_cast<std::uint8_t>(v >> 24)};
    };
    Bytes b = {'B', 'M'};
    // Palette entries are stored as blue, green, red and a zero, so 0, 0, 255, 0 is red at index
    // 1.
    for (const Bytes& part : {le32(fileSize), le32(0), le32(offset), le32(40), le32(5), le32(2),
                              Bytes{1, 0, static_cast<std::uint8_t>(bitCount), 0}, le32(compression),
                              le32(static_cast<std::uint32_t>(pixels.size())), le32(2835), le32(2835), le32(4), le32(0),
                              Bytes{0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}, pixels})
        b.insert(b.end(), part.begin(), part.end());
    return b;
}

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

TEST(RasterImage, RunLengthBmpsDecodeBothDepths)
{
    struct Case {
        const char* name;
        Bytes file;
        Rgb bottom[5], top[5];
    };
    // In the 8-bit data 2, 1 is two pixels of index 1; 0, 3 copies the next three indexes and
    // skips a pad byte; 0, 0 ends the row; 0, 2, 1, 0 moves one right and none up; 0, 1 ends the
    // picture. The skipped pixel stays index 0, black. At 4 bits a byte holds two indexes, so 5,
    // 0x12 alternates 1 and 2, and 0x31, 0x20 gives 3, 1, 2.
    const Case cases[] = {
        // Bottom row: a run of two reds, then three pixels as they stand (padded to even);
        // top row: a delta skips one pixel, a run of four blues.
        {"rle8", HandMadeBmp(8, 1, {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 0, 4, 3, 0, 1}),
         {kRed, kRed, kGreen, kBlue, kRed}, {kBlack, kBlue, kBlue, kBlue, kBlue}},
        // Bottom row: a run of five alternating red and green; top row: three pixels as they
        // stand, then a run of two blues; the end-of-picture mark follows the last row's end.
        {"rle4", HandMadeBmp(4, 2, {5, 0x12, 0, 0, 0, 3, 0x31, 0x20, 2, 0x33, 0, 0, 0, 1}),
         {kRed, kGreen, kRed, kGreen, kRed}, {kBlue, kRed, kGreen, kBlue, kBlue}},
    };
    for (const Case& c : cases) {
        RasterImage image;
        ASSERT_TRUE(image.Decode(c.file.data(), c.file.size(), platform::kImageAny)) << c.name << ": " << image.LastError();
        EXPECT_EQ(image.Format(), platform::kImageBmp);
        ASSERT_EQ(image.Width(), 5);
        ASSERT_EQ(image.Height(), 2);
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(image.GetPixel(x, 0), c.bottom[x]) << c.name << " bottom " << x;
            EXPECT_EQ(image.GetPixel(x, 1), c.top[x]) << c.name << " top " << x;
        }
    }
}

TEST(RasterImage, RunLengthBmpsNeverWritePastTheirRowOrPicture)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    // Every picture is 5 x 2. A run of 6 is too long for a row, and so are 3 + 3 pixels. Two row
    // ends lead to a third row, and a delta of 9 leaves the width. Data that stops after two
    // pixels has no end mark. Compression 1 belongs to 8 bits, so it is refused with 4.
    const Case cases[] = {
        {"run past the row", HandMadeBmp(8, 1, {6, 1, 0, 1})},
        {"pixels as they stand past the row", HandMadeBmp(8, 1, {3, 1, 0, 3, 1, 2, 3, 0, 0, 1})},
        {"run above the picture", HandMadeBmp(8, 1, {0, 0, 0, 0, 1, 1, 0, 1})},
        {"delta out of the picture", HandMadeBmp(4, 2, {0, 2, 9, 0, 0, 1})},
        {"data end inside a row", HandMadeBmp(8, 1, {2, 1})},
        {"pixels as they stand past the data", HandMadeBmp(8, 1, {0, 5, 1, 2})},
        {"run length with the wrong depth", HandMadeBmp(4, 1, {2, 1, 0, 1})},
        {"another compression", HandMadeBmp(8, 4, {0, 1})},
    };
    for (const Case& c : cases) {
        RasterImage image;
        EXPECT_FALSE(image.Decode(c.file.data(), c.file.size(), platform::kImageBmp)) << c.name;
        EXPECT_FALSE(image.LastError().empty()) << c.name;
    }
}

TEST(RasterImage, TgaHonoursItsOrigin)
{
    // 2 x 2, 24 bits, uncompressed; the file's first pixels are red, green, then blue, black.
    const Bytes pixels = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
    for (const bool topLeft : {false, true}) {
        // Byte 17 is the descriptor, and its bit 0x20 says the first row is the top one. The pixel
        // bytes are the same in both rounds, so only this bit may change where they land.
        Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, static_cast<std::uint8_t>(topLeft ? 0x20 : 0)};
        tga.insert(tga.end(), pixels.begin(), pixels.end());
        RasterImage image;
        ASSERT_TRUE(image.Decode(tga.data(), tga.size(), platform::kImageTga)) << image.LastError();
        // GetPixel counts rows from the bottom: a bottom-left file starts with the bottom row.
        const int firstRow = topLeft ? 1 : 0;
        EXPECT_EQ(image.GetPixel(0, firstRow), kRed) << topLeft;
        EXPECT_EQ(image.GetPixel(1, firstRow), kGreen) << topLeft;
        EXPECT_EQ(image.GetPixel(0, 1 - firstRow), kBlue) << topLeft;
        EXPECT_EQ(image.GetPixel(1, 1 - firstRow), kBlack) << topLeft;
    }
}

TEST(RasterImage, TruncatedFilesFailCleanly)
{
    for (const auto& [name, file] : AllFormats()) {
        ASSERT_FALSE(file.empty()) << name;
        RasterImage whole;
        ASSERT_TRUE(whole.Decode(file.data(), file.size(), platform::kImageAny)) << name << ": " << whole.LastError();
        for (std::size_t length = 0; length < file.size(); ++length) {
            const Bytes cut(file.begin(), file.begin() + static_cast<long>(length));
            RasterImage image;
            // With the format named, even a cut too short to be recognised goes to the right
            // reader.
            const bool ok = image.Decode(cut.data(), cut.size(), whole.Format());
            // JPEG 2000 may legally yield a picture from a partial code stream, and a GIF is
            // whole once its last pixel code is read, before the block end and the trailer.
            const bool mayPass = name == "jp2" || (name == "gif" && length + 3 >= file.size());
            if (!mayPass) {
                EXPECT_FALSE(ok) << name << " cut at " << length;
            }
            // This also holds for the cuts that may pass: IsValid has to agree with the result of
            // Decode.
            EXPECT_EQ(ok, image.IsValid());
        }
    }
}

TEST(RasterImage, CorruptedFilesNeverCrash)
{
    // The fixed seed makes the damage the same in each run, so a crash can be repeated.
    std::mt19937 random(1234);
    for (const auto& [name, file] : AllFormats()) {
        for (int round = 0; round < 300; ++round) {
            Bytes bad = file;
            // One to four bytes are overwritten. The same place or the same value may come up, so
            // a round can leave the file unchanged. A successful decode is therefore allowed, and
            // then only the size is checked.
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i)
                bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
            RasterImage image;
            if (image.Decode(bad.data(), bad.size(), platform::kImageAny)) {
                EXPECT_GT(image.Width(), 0);
                EXPECT_LE(image.Width(), RasterImage::kMaxSide);
            }
        }
    }
}

TEST(RasterImage, UnknownDataIsRefused)
{
    const Bytes junk(64, 0x55);
    RasterImage image;
    EXPECT_FALSE(image.Decode(junk.data(), junk.size(), platform::kImageAny));
    EXPECT_FALSE(image.Decode(junk.data(), 0, platform::kImageAny));
    // The null pointer comes with a length of 10, so the pointer has to be checked by itself and
    // not only the length.
    EXPECT_FALSE(image.Decode(nullptr, 10, platform::kImagePng));
    EXPECT_FALSE(image.Decode(junk.data(), junk.size(), 99));
    EXPECT_FALSE(image.LastError().empty());
}
