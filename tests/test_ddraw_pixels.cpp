/*
 * Compares the pixel kernels and surface operations with results worked out by hand or from the
 * blend tables: blending, darkening, depth conversion and run decoding. Data goes in through
 * CopyRows, CopyConverted or a decoder, an operation runs, and the bytes are read straight from
 * the main surface. The 16-bit layout is a global setting that the operations consult when called,
 * so a test may change it between making a surface and using it, and the fixture puts 5-6-5 back.
 */
#include <gtest/gtest.h>

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "platform/pixelops.h"

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::uint16_t kKey = 0xF81F;  // RGB 255, 0, 255 in 5-6-5

class Pixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        mgr.SetMirrorSwitch(1);
        ASSERT_EQ(mgr.Init(nullptr, 0, 0, 0, 0, DDSCL_NORMAL), 1);
        SetDisplayPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    }
    void TearDown() override
    {
        mgr.Release(1);
        // The layout outlives the manager, and some tests leave it at 5-5-5 or 4-4-4.
        SetDisplayPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    }
    CDirSurf* Make(int w, int h, int depth = 0, DWORD key = kNoColorKey) { return mgr.CreateSurface(w, h, depth, 0, key); }
    // Reads the main surface (which the mirror was flushed into).
    static BYTE* Row(CDirSurf* s, int y) { return s->MainSurface()->Pixels() + y * s->MainSurface()->Pitch(); }
    // For 16-bit surfaces only: x counts pixels of two bytes. The copy through memcpy avoids
    // reading the bytes through a pointer of another type.
    static std::uint16_t At(CDirSurf* s, int x, int y)
    {
        std::uint16_t v;
        std::memcpy(&v, Row(s, y) + 2 * x, 2);
        return v;
    }
    static void Put(CDirSurf* s, const std::vector<std::uint16_t>& values)
    {
        ASSERT_EQ(s->CopyRows(reinterpret_cast<const BYTE*>(values.data()), values.size() * 2, 0), 1);
    }
    DirectDrawMgr mgr;
};

// The blend as the tables define it: three lookups and two ORs on the top five bits of each channel.
std::uint16_t TableBlend(std::uint16_t d, std::uint16_t s, int level, bool is565)
{
    // Green has six bits in 5-6-5. Shifting by 6 instead of 5 drops the lowest one, so each
    // channel gives a value from 0 to 31.
    const int rs = is565 ? 11 : 10, gs = is565 ? 6 : 5;
    auto ch = [](std::uint16_t v, int shift) { return (v >> shift) & 31; };
    // Each table has 32 by 32 entries, with the destination choosing the row and the source the
    // column: black under white reads entry 0 * 32 + 31. The entries already sit at their
    // channel's position, so joining them with OR is enough.
    return static_cast<std::uint16_t>(CDirSurf::BlendTable(CDirSurf::kBlendRed, level)[ch(d, rs) * 32 + ch(s, rs)] |
                                      CDirSurf::BlendTable(CDirSurf::kBlendGreen, level)[ch(d, gs) * 32 + ch(s, gs)] |
                                      CDirSurf::BlendTable(CDirSurf::kBlendBlue, level)[ch(d, 0) * 32 + ch(s, 0)]);
}

TEST_F(Pixels, BlendAndDarkenKernelsMatchTheTablesBitForBit)
{
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<std::uint16_t> dst(4096), src(4096);
    for (bool is565 : {true, false}) {
        SetDisplayPixelFormatFromMasks(is565 ? 0xF800 : 0x7C00, is565 ? 0x07E0 : 0x03E0, 0x001F);
        const platform::pixels::Layout16 layout = is565 ? platform::pixels::kLayout565 : platform::pixels::kLayout555;
        for (int level = 0; level < 32; ++level) {
            for (size_t i = 0; i < dst.size(); ++i) {
                dst[i] = static_cast<std::uint16_t>(rng());
                src[i] = static_cast<std::uint16_t>(rng());
            }
            std::vector<std::uint16_t> blended = dst, darkened = dst;
            platform::pixels::Blend16(blended.data(), src.data(), static_cast<int>(dst.size()), level, layout, false, 0);
            platform::pixels::Darken16(darkened.data(), static_cast<int>(dst.size()), level, layout);
            for (size_t i = 0; i < dst.size(); ++i) {
                ASSERT_EQ(blended[i], TableBlend(dst[i], src[i], level, is565)) << "level " << level;
                // Darkening has to equal a blend with a black source, which is why the source is
                // 0.
                ASSERT_EQ(darkened[i], TableBlend(dst[i], 0, level, is565)) << "level " << level;
            }
        }
    }
}

TEST_F(Pixels, AlphaBlendRefusesBadRectanglesAndChangesNothing)
{
    CDirSurf* dst = Make(4, 4);
    CDirSurf* src = Make(4, 4);
    dst->Fill(0x1234);
    src->Fill(0xFFFF);
    // One rectangle for each reason to refuse: a size that differs from the partner's, a right
    // edge of 5 on a surface 4 wide, and a negative left edge.
    const RECT whole{0, 0, 4, 4}, smaller{0, 0, 3, 4}, past{1, 0, 5, 4}, negative{-1, 0, 3, 4};
    EXPECT_EQ(dst->AlphaBlend(&whole, src, &smaller, 128), 0);
    EXPECT_EQ(dst->AlphaBlend(&past, src, &whole, 128), 0);
    EXPECT_EQ(dst->AlphaBlend(&whole, src, &past, 128), 0);
    EXPECT_EQ(dst->AlphaBlend(&negative, src, &whole, 128), 0);
    // The whole surface is checked, since a refusal must come before the first pixel is written.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(dst, x, y), 0x1234);
}

TEST_F(Pixels, AlphaBlendOf16BitsSkipsKeyedSourcePixels)
{
    CDirSurf* dst = Make(3, 1);
    CDirSurf* src = Make(3, 1, 0, kKey);
    Put(dst, {0x0000, 0x0000, 0xFFFF});
    Put(src, {0xFFFF, kKey, 0x0000});
    const RECT r{0, 0, 3, 1};
    ASSERT_EQ(dst->AlphaBlend(&r, src, &r, 128), 1);
    // The argument 128 corresponds to table level 16, that is 128 / 8.
    EXPECT_EQ(At(dst, 0, 0), TableBlend(0x0000, 0xFFFF, 16, true));
    EXPECT_EQ(At(dst, 1, 0), 0x0000);  // the key leaves the destination
    EXPECT_EQ(At(dst, 2, 0), TableBlend(0xFFFF, 0x0000, 16, true));
}

TEST_F(Pixels, FiveFiveFiveWhiteOntoBlackAtHalfGivesFifteen)
{
    SetDisplayPixelFormatFromMasks(0x7C00, 0x03E0, 0x001F);
    CDirSurf* dst = Make(1, 1);
    CDirSurf* src = Make(1, 1);
    Put(dst, {0});
    Put(src, {0x7FFF});
    const RECT r{0, 0, 1, 1};
    ASSERT_EQ(dst->AlphaBlend(&r, src, &r, 128), 1);
    // Half of 31 is 15.5, rounded down to 15 in each channel, which packs to 0x3DEF.
    EXPECT_EQ(At(dst, 0, 0), (15 << 10) | (15 << 5) | 15);
}

TEST_F(Pixels, AlphaBlendAt24And32BitsPerByte)
{
    for (int depth : {24, 32}) {
        SCOPED_TRACE(depth);
        const int step = depth / 8;
        CDirSurf* dst = Make(2, 1, depth);
        CDirSurf* src = Make(2, 1, depth, 0x00FF00FF);
        std::vector<BYTE> d(static_cast<size_t>(2 * step), 200), s(static_cast<size_t>(2 * step), 100);
        // At 32 bits the fourth byte of this pixel is 100 while the key has 0 there. It still
        // counts as keyed, so only three bytes are compared.
        s[0] = 0xFF, s[1] = 0x00, s[2] = 0xFF;  // the key in the first pixel
        ASSERT_EQ(dst->CopyRows(d.data(), d.size(), 0), 1);
        ASSERT_EQ(src->CopyRows(s.data(), s.size(), 0), 1);
        const RECT r{0, 0, 2, 1};
        ASSERT_EQ(dst->AlphaBlend(&r, src, &r, 0), 1);
        EXPECT_EQ(Row(dst, 0)[0], 200);                       // keyed: unchanged
        // The level weighs the destination, so at 0 only the source remains: 25500 >> 8 = 99, not
        // the full 100.
        EXPECT_EQ(Row(dst, 0)[step], (100 * 255) >> 8);       // level 0: (s*255) >> 8
        if (depth == 32) {
            EXPECT_EQ(Row(dst, 0)[step + 3], 200);  // the fourth byte is not touched
        }
        ASSERT_EQ(dst->AlphaBlend(&r, src, &r, 255), 1);
        // This blend starts from the 99 left by the first one. At 255 the source drops out and 99
        // * 255 >> 8 gives 98.
        EXPECT_EQ(Row(dst, 0)[step], (((100 * 255) >> 8) * 255) >> 8);
    }
}

TEST_F(Pixels, DarkenLevels)
{
    CDirSurf* s = Make(2, 1);
    struct Case {
        int percent;
        int result;  // 1 or 0
        std::uint16_t expected;
    } cases[] = {
        {100, 1, 0xFFFF}, {0, 1, 0x0000}, {50, 1, TableBlend(0xFFFF, 0, 16, true)}, {101, 0, 0xFFFF}, {-5, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // Darken works in place, so each case needs fresh white pixels. The percentages outside 0
        // to 100 must leave them white.
        Put(s, {0xFFFF, 0xFFFF});
        EXPECT_EQ(s->Darken(c.percent, nullptr), c.result);
        EXPECT_EQ(At(s, 0, 0), c.expected);
    }
    EXPECT_EQ(TableBlend(0xFFFF, 0, 16, true), (15 << 11) | (15 << 6) | 15);  // halved, rounding down
    // The right edge of 3 lies beyond the width of 2; such a rectangle is refused, not clipped.
    const RECT outside{1, 0, 3, 1};
    EXPECT_EQ(s->Darken(50, &outside), 0);
}

TEST_F(Pixels, SixteenBitsOtherThan555Or565IsRefused)
{
    CDirSurf* a = Make(1, 1);
    CDirSurf* b = Make(1, 1);
    // The surfaces were made under 5-6-5; changing the layout now is enough to have both
    // operations refused.
    SetDisplayPixelFormatFromMasks(0x0F00, 0x00F0, 0x000F);  // 4-4-4
    const RECT r{0, 0, 1, 1};
    EXPECT_EQ(a->AlphaBlend(&r, b, &r, 128), 0);
    EXPECT_EQ(a->Darken(50, nullptr), 0);
}

TEST_F(Pixels, ConversionsFromOtherDepths)
{
    PALETTEENTRY palette[256] = {};
    palette[1] = {255, 0, 255, 0};
    palette[2] = {8, 4, 16, 0};
    palette[3] = {255, 255, 255, 0};

    // 8 to 16 through the palette; magenta becomes the key.
    CDirSurf* s16 = Make(2, 1);
    const BYTE indices[2] = {1, 2};
    ASSERT_EQ(s16->CopyConverted(indices, 2, 8, palette, 0), 1);
    EXPECT_EQ(At(s16, 0, 0), kKey);
    // Red 8 >> 3 = 1, green 4 >> 2 = 1 and blue 16 >> 3 = 2, since green loses two bits and the
    // others three.
    EXPECT_EQ(At(s16, 1, 0), (1 << 11) | (1 << 5) | 2);
    EXPECT_EQ(s16->CopyConverted(indices, 2, 8, nullptr, 0), 0);

    // 24 to 16, bottom-up blue-green-red rows padded to four bytes; near-magenta turns into the key.
    CDirSurf* tall = Make(1, 2);
    // One pixel takes three bytes, padded to four.
    tall->m_nSourceStride = 4;
    const BYTE bgr[8] = {255, 3, 254, 0, /* last image row */ 0, 252, 0, 0 /* first image row */};
    // Seven bytes suffice: 4 for the first row and 3 for the last, whose padding may be missing.
    // The closing argument 2 turns the rows over, so the data's first row ends up in surface row
    // 1.
    ASSERT_EQ(tall->CopyConverted(bgr, 7, 24, nullptr, 2), 1);
    EXPECT_EQ(At(tall, 0, 1), kKey);
    EXPECT_EQ(At(tall, 0, 0), 63 << 5);
    EXPECT_EQ(tall->CopyConverted(bgr, 6, 24, nullptr, 2), 0);  // short data

    // 24 top-down red-green-blue to 32: blue, green, red, 0.
    CDirSurf* s32 = Make(1, 1, 32);
    const BYTE rgb[3] = {10, 20, 30};
    ASSERT_EQ(s32->CopyConverted(rgb, 3, 24, nullptr, 0), 1);
    EXPECT_EQ(0, std::memcmp(Row(s32, 0), "\x1e\x14\x0a\x00", 4));

    // 16 to 24 unpacks with the losses.
    CDirSurf* s24 = Make(1, 1, 24);
    const BYTE v16[2] = {0xFF, 0xFF};
    // The lost low bits come back as zeros: 31 << 3 = 0xF8 and 63 << 2 = 0xFC.
    ASSERT_EQ(s24->CopyConverted(v16, 2, 16, nullptr, 0), 1);
    EXPECT_EQ(0, std::memcmp(Row(s24, 0), "\xf8\xfc\xf8", 3));

    // 24 to 8: the nearest entry, ties to the lower index.
    CDirSurf* s8 = Make(2, 1, 8);
    // Entry 4 now equals entry 3, so the near-white pixel is equally far from both and must get
    // index 3.
    palette[4] = palette[3];
    const BYTE rgb2[6] = {250, 250, 250, 9, 4, 15};
    ASSERT_EQ(s8->CopyConverted(rgb2, 6, 24, palette, 0), 1);
    EXPECT_EQ(Row(s8, 0)[0], 3);
    // (9, 4, 15) is one step off entry 2, (8, 4, 16), in red and blue.
    EXPECT_EQ(Row(s8, 0)[1], 2);

    EXPECT_EQ(s16->CopyConverted(indices, 2, 32, palette, 0), 0);  // a pair outside the table
}

TEST_F(Pixels, WideSurfacesConvertWithoutAFixedRowBuffer)
{
    // Rows take 14,000 bytes at 16 bits and 21,000 at 24, both above that size.
    constexpr int kWidth = 7000;  // wider than any fixed 12,800-byte row
    CDirSurf* s = Make(kWidth, 2);
    std::vector<BYTE> rgb(static_cast<size_t>(kWidth) * 3 * 2, 0xFF);
    ASSERT_EQ(s->CopyConverted(rgb.data(), rgb.size(), 24, nullptr, 0), 1);
    EXPECT_EQ(At(s, kWidth - 1, 1), 0xFFFF);
    CDirSurf* t = Make(kWidth, 1);
    t->Fill(0xFFFF);
    const RECT r{0, 0, kWidth, 1};
    // Level 0 takes the source as it is, so the last pixel stays white until Darken turns it
    // black; both calls have to reach the far end of the row.
    ASSERT_EQ(t->AlphaBlend(&r, s, &r, 0), 1);
    ASSERT_EQ(t->Darken(0, &r), 1);
    EXPECT_EQ(At(t, kWidth - 1, 0), 0);
}

TEST_F(Pixels, RunDecodersCheckTheirInput)
{
    CDirSurf* s = Make(4, 2, 8);
    // 0xC3 0x07: three pixels of 7; 0xC0 0x09: none; a run continues onto the next row.
    const BYTE runs[] = {0xC3, 0x07, 0xC0, 0x09, 0xC2, 0x01, 0x05, 0x05, 0x05};
    // The counts add up to 3 + 0 + 2 + 3 = 8 pixels, exactly 4 by 2. The run of two 1s ends the
    // first row and begins the second.
    ASSERT_EQ(s->DecodeRle(runs, sizeof runs), 1);
    EXPECT_EQ(0, std::memcmp(Row(s, 0), "\x07\x07\x07\x01", 4));
    EXPECT_EQ(0, std::memcmp(Row(s, 1), "\x01\x05\x05\x05", 4));
    // Five bytes stop after 0xC2, a run whose value is missing.
    EXPECT_EQ(s->DecodeRle(runs, 5), 0);  // the data end before the image
    // Seven single pixels, then a run for the eighth with no value byte after it. The decoder must
    // not read past the end to find one.
    const BYTE dangling[] = {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xC3};
    EXPECT_EQ(s->DecodeRle(dangling, sizeof dangling), 0);

    CDirSurf* planes = Make(2, 1, 24);
    const BYTE p[] = {0xC2, 0x11, 0x22, 0x33, 0x44, 0x55};  // red 11 11, green 22 33, blue 44 55
    ASSERT_EQ(planes->DecodeRlePlanes(p, sizeof p), 1);
    // Each row comes as a red, a green and a blue plane, but is stored pixel by pixel as blue,
    // green, red.
    EXPECT_EQ(0, std::memcmp(Row(planes, 0), "\x44\x22\x11\x55\x33\x11", 6));
    // Four bytes fill red and green and leave nothing for blue.
    EXPECT_EQ(planes->DecodeRlePlanes(p, 4), 0);
    EXPECT_EQ(s->DecodeRlePlanes(p, sizeof p), 0);  // an 8-bit surface has no planes
}

}  // namespace
