/*
 * Builds small run-length PID images in memory, loads them into CRleFrame for 8 or 16 bits per
 * pixel, and blits them into a Target whose border reveals stray writes. The expected pixels pin
 * down the stream codes, clipping, mirroring, palette conversion and the arithmetic of the effect
 * modes. A frame keeps its effect, table and level between blits, so the tests set them before
 * drawing. The colour map and default tables belong to the class and not to one frame, and the
 * tests that set them clear them again at their end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "libs/DDrawMgr/ImageReaders.h"
#include "libs/DDrawMgr/RleFrame.h"
#include "platform/bytes.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// A default DisplayPixelFormat packs 5-6-5, with red starting at bit 11, as the expected words
// below show.
const DisplayPixelFormat k565;

// Lays out a file as header, codes, then the palette if its flag is set. The header holds 32-bit
// fields: flags at offset 0, width at 8, height at 12. The codes are not checked against the size,
// which lets the failure tests build broken streams.
Bytes MakeRlePid(std::uint32_t flags, int width, int height, const Bytes& codes)
{
    std::uint8_t header[kPidHeaderSize] = {};
    std::uint8_t* end = header + kPidHeaderSize;
    std::uint8_t* p = bytes::PutU32(header, end, flags | PID_RUN_LENGTH);
    p = bytes::PutU32(p, end, 0);
    p = bytes::PutI32(p, end, width);
    p = bytes::PutI32(p, end, height);
    p = bytes::PutI32(p, end, 0);
    p = bytes::PutI32(p, end, 0);
    // This 5 comes back as m_nTransparentIndex when PID_TRANSPARENT_INDEX is set; without that
    // flag the frame reports -1.
    bytes::PutI32(p, end, 5);
    const std::size_t palette = (flags & PID_HAS_PALETTE) ? kPidPaletteSize : 0;
    Bytes b(kPidHeaderSize + codes.size() + palette, 0);
    std::copy(header, end, b.begin());
    std::copy(codes.begin(), codes.end(), b.begin() + kPidHeaderSize);
    // The palette sits at the very end, after the codes. Green stays 0 from the vector's fill, and
    // without the palette flag the loop does not run.
    std::uint8_t* entry = b.data() + kPidHeaderSize + codes.size();
    for (std::size_t i = 0; i < palette / 3; ++i, entry += 3) {  // entry i: red i, green 0, blue 255 - i
        entry[0] = static_cast<std::uint8_t>(i);
        entry[2] = static_cast<std::uint8_t>(255 - i);
    }
    return b;
}

// A target of w x h pixels with a border that must never be written.
struct Target {
    int width, height, bytes;
    std::vector<std::uint8_t> memory;
    // Points into memory, so a copied Target would still draw into the original's pixels.
    RleTarget locked;
    Target(int w, int h, int bytesPerPixel, std::uint8_t fill = 0xEE)
        : width(w), height(h), bytes(bytesPerPixel), memory(static_cast<std::size_t>((w + 2) * bytesPerPixel) * (h + 2), fill)
    {
        // One spare pixel surrounds the picture on each side. For 4 x 1 at one byte the pitch is
        // 6, the memory 18 bytes, and pixel (0, 0) lies at offset 7, behind the top border row and
        // the left border pixel.
        const int pitch = (w + 2) * bytesPerPixel;
        locked = {memory.data() + pitch + bytesPerPixel, pitch, w, h, bytesPerPixel};
    }
    // Two-byte pixels are read low byte first. Coordinates from -1 up to width or height are valid
    // too and reach the border.
    unsigned At(int x, int y) const
    {
        const std::uint8_t* p = memory.data() + (y + 1) * (width + 2) * bytes + (x + 1) * bytes;
        return bytes == 1 ? p[0] : static_cast<unsigned>(p[0] | (p[1] << 8));
    }
    // The fill must be the one given to the constructor, otherwise an untouched border counts as
    // written.
    bool BorderUntouched(std::uint8_t fill = 0xEE) const
    {
        for (int y = -1; y <= height; ++y)
            for (int x = -1; x <= width; ++x)
                if ((x < 0 || y < 0 || x >= width || y >= height)) {
                    const std::uint8_t* p = memory.data() + (y + 1) * (width + 2) * bytes + (x + 1) * bytes;
                    for (int i = 0; i < bytes; ++i)
                        if (p[i] != fill)
                            return false;
                }
        return true;
    }
    // For 8-bit targets with the default fill: a dot marks a pixel still holding 0xEE, so a drawn
    // 238 would look untouched. Numbers are joined without a separator, which stays readable with
    // one-digit pixels.
    std::string Row8(int y) const
    {
        std::string s;
        for (int x = 0; x < width; ++x)
            s += At(x, y) == 0xEE ? std::string(".") : std::to_string(At(x, y));
        return s;
    }
};

// Right and bottom are inclusive in these tests: Rect(0, 0, 3, 0) covers four pixels of one row.
RECT Rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

// The PID bytes die when this returns, so the frame has to work without them afterwards. EXPECT is
// used because ASSERT cannot be used in a function that returns a value.
CRleFrame Load8(const Bytes& codes, int width, int height, std::uint32_t flags = 0)
{
    CRleFrame frame;
    const Bytes pid = MakeRlePid(flags, width, height, codes);
    EXPECT_EQ(frame.Load(pid.data(), pid.size(), 8, k565), 1);
    return frame;
}

}  // namespace

TEST(RleFrame, DrawsLiteralsAndSkips)
{
    // A code with the high bit set skips the count in its low seven bits, and a lower code
    // announces that many literal pixels. So 0x82 skips two and 0x02 copies 7 and 9, filling the
    // row of four.
    CRleFrame frame = Load8({0x82, 0x02, 7, 9}, 4, 1);
    EXPECT_EQ(frame.m_nWidth, 4);
    EXPECT_EQ(frame.m_nTransparentIndex, -1);
    Target target(4, 1, 1);
    ASSERT_EQ(frame.BlitTo(Rect(0, 0, 3, 0), target.locked, Rect(0, 0, 3, 0), false, false, k565), 1);
    EXPECT_EQ(target.Row8(0), "..79");
    Target mirrored(4, 1, 1);
    ASSERT_EQ(frame.BlitTo(Rect(0, 0, 3, 0), mirrored.locked, Rect(0, 0, 3, 0), true, false, k565), 1);
    EXPECT_EQ(mirrored.Row8(0), "97..");
}

TEST(RleFrame, SourceRectanglesAndMirrorsAcrossRows)
{
    // Row 0: 1 2 3; row 1: skip 1, 5 6; row 2: 7 skip 2.
    CRleFrame frame = Load8({3, 1, 2, 3, 0x81, 2, 5, 6, 1, 7, 0x82}, 3, 3);
    Target target(3, 3, 1);
    // The first rectangle is the target, the second the source. Source columns 1 and 2 of row 1
    // are 5 and 6, and in row 2 both are skipped, so the second target row stays empty.
    ASSERT_EQ(frame.BlitTo(Rect(0, 0, 1, 1), target.locked, Rect(1, 1, 2, 2), false, false, k565), 1);
    EXPECT_EQ(target.Row8(0), "56.");
    EXPECT_EQ(target.Row8(1), "...");
    Target flipped(3, 3, 1);
    // The vertical mirror reverses the order of the rows but leaves the pixels within a row in
    // place.
    ASSERT_EQ(frame.BlitTo(Rect(0, 0, 2, 2), flipped.locked, Rect(0, 0, 2, 2), false, true, k565), 1);
    EXPECT_EQ(flipped.Row8(0), "7..");
    EXPECT_EQ(flipped.Row8(1), ".56");
    EXPECT_EQ(flipped.Row8(2), "123");

    // The source must lie inside the frame and match the target's size. With inclusive edges, 2 is
    // the last valid column of this frame.
    EXPECT_EQ(frame.BlitTo(Rect(0, 0, 3, 0), target.locked, Rect(0, 0, 3, 0), false, false, k565), 0);  // right 3
    EXPECT_EQ(frame.BlitTo(Rect(0, 0, 0, 0), target.locked, Rect(-1, 0, -1, 0), false, false, k565), 0);
    EXPECT_EQ(frame.BlitTo(Rect(0, 0, 1, 0), target.locked, Rect(0, 0, 0, 0), false, false, k565), 0);  // sizes differ
}

TEST(RleFrame, TargetsOutsideTheMemoryAreClipped)
{
    CRleFrame frame = Load8({3, 1, 2, 3, 3, 4, 5, 6}, 3, 2);
    Target target(2, 2, 1);
    // Column 0 falls on x = -1 and is cut, so row 0 shows as 2 3 on target row 1. Source row 1
    // would land on y = 2 and is cut entirely.
    ASSERT_EQ(frame.BlitTo(Rect(-1, 1, 1, 2), target.locked, Rect(0, 0, 2, 1), false, false, k565), 1);
    EXPECT_EQ(target.Row8(0), "..");
    EXPECT_EQ(target.Row8(1), "23");
    // A target rectangle wholly outside still returns 1: there is nothing to draw, but the call is
    // valid, unlike a bad source rectangle.
    ASSERT_EQ(frame.BlitTo(Rect(100, -50, 102, -49), target.locked, Rect(0, 0, 2, 1), true, true, k565), 1);
    ASSERT_EQ(frame.BlitTo(Rect(-50, 100, -48, 101), target.locked, Rect(0, 0, 2, 1), false, false, k565), 1);
    EXPECT_TRUE(target.BorderUntouched());
    Target right(2, 2, 1);
    // Just x = 1 is visible here, and it receives the first source column, 1 and 4.
    ASSERT_EQ(frame.BlitTo(Rect(1, 0, 3, 1), right.locked, Rect(0, 0, 2, 1), false, false, k565), 1);
    EXPECT_EQ(right.Row8(0), ".1");
    EXPECT_EQ(right.Row8(1), ".4");
    // Mirrored, the same visible column must take source column 2, so clipping has to follow the
    // mirrored order. Cutting the source first and mirroring afterwards would give 1 instead of 3.
    ASSERT_EQ(frame.BlitTo(Rect(1, 0, 3, 1), right.locked, Rect(0, 0, 2, 1), true, false, k565), 1);
    EXPECT_EQ(right.Row8(0), ".3");
    EXPECT_TRUE(right.BorderUntouched());
}

TEST(RleFrame, LoadFailures)
{
    CRleFrame frame;
    const Bytes good = MakeRlePid(0, 4, 1, {0x82, 0x02, 7, 9});
    // The data is good, so the unsupported depth of 24 is the sole reason for refusal.
    EXPECT_EQ(frame.Load(good.data(), good.size(), 24, k565), 0);
    EXPECT_EQ(frame.Load(good.data(), 31, 8, k565), 0);
    // Without a palette there is nothing to convert to 16 bits through.
    EXPECT_EQ(frame.Load(good.data(), good.size(), 16, k565), 0);
    // With the palette flag a file shorter than header and palette cannot hold its data.
    Bytes shortPalette = MakeRlePid(0, 4, 1, {0x84});
    // Setting the flag after the build leaves a file that claims a palette but holds just the
    // header and one code byte.
    bytes::PutU32(shortPalette.data(), shortPalette.data() + 4, PID_RUN_LENGTH | PID_HAS_PALETTE);
    EXPECT_EQ(frame.Load(shortPalette.data(), shortPalette.size(), 8, k565), 0);
    // Every shortened stream is refused at load.
    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_EQ(frame.Load(good.data(), length, 8, k565), 0) << length;
    // A literal count that runs past the data.
    const Bytes overrun = MakeRlePid(0, 4, 1, {0x10, 1, 2});
    // 0x10 asks for 16 literals while two bytes follow.
    EXPECT_EQ(frame.Load(overrun.data(), overrun.size(), 8, k565), 0);
    // The single code 0x84 covers row 0, which leaves nothing for the second row the header
    // promises.
    const Bytes missingRow = MakeRlePid(0, 4, 2, {0x84});
    EXPECT_EQ(frame.Load(missingRow.data(), missingRow.size(), 8, k565), 0);
    Bytes huge = good;
    // Width becomes 1073741824 while the codes still describe four pixels, so a load must not rely
    // on the header's size alone.
    bytes::PutI32(huge.data() + 8, huge.data() + 12, 1 << 30);
    EXPECT_EQ(frame.Load(huge.data(), huge.size(), 8, k565), 0);
}

TEST(RleFrame, ConvertsTo16BitsThroughThePalette)
{
    // One skip, the literals 255 and 8, one skip. Palette entry 255 is pure red, and entry 8 has
    // red 8 and blue 247, which checks both ends of the 16-bit word.
    const Bytes pid = MakeRlePid(PID_HAS_PALETTE | PID_TRANSPARENT_INDEX, 4, 1, {0x81, 0x02, 255, 8, 0x81});
    CRleFrame frame;
    ASSERT_EQ(frame.Load(pid.data(), pid.size(), 16, k565), 1);
    // The pixels were converted during Load, so the source already has two bytes per pixel and no
    // palette needs to be kept.
    EXPECT_EQ(frame.m_nSourceBytes, 2);
    EXPECT_EQ(frame.m_nTargetBytes, 2);
    EXPECT_EQ(frame.m_nTransparentIndex, 5);
    EXPECT_TRUE(frame.m_Palette.empty());
    Target target(4, 1, 2);
    ASSERT_EQ(frame.BlitTo(Rect(0, 0, 3, 0), target.locked, Rect(0, 0, 3, 0), false, false, k565), 1);
    EXPECT_EQ(target.At(0, 0), 0xEEEEu);
    EXPECT_EQ(target.At(1, 0), (255u >> 3) << 11);                      // red 255, blue 0
    EXPECT_EQ(target.At(2, 0), ((8u >> 3) << 11) | ((255u - 8) >> 3));  // red 8, blue 247
    EXPECT_EQ(target.At(3, 0), 0xEEEEu);

    // Red moves to bit 10 and green loses three bits like the others. Since the conversion happens
    // in Load, the new format needs a newly loaded frame.
    const DisplayPixelFormat k555{10, 5, 0, 3, 3, 3};
    CRleFrame frame555;
    ASSERT_EQ(frame555.Load(pid.data(), pid.size(), 16, k555), 1);
    Target t555(4, 1, 2);
    ASSERT_EQ(frame555.BlitTo(Rect(0, 0, 3, 0), t555.locked, Rect(0, 0, 3, 0), false, false, k555), 1);
    EXPECT_EQ(t555.At(1, 0), 31u << 10);
}

TEST(RleFrame, EffectModesNeedMatchingPixelSizes)
{
    CRleFrame frame8 = Load8({1, 3}, 1, 1);
    Target target8(1, 1, 1);
    const RECT r = Rect(0, 0, 0, 0);
    // On an 8-bit target the 16-bit modes return 0 before any table matters, and so do the numbers
    // 0 and 12.
    for (int mode : {int(kRleColourMap), int(kRleRecolour), int(kRleRecolourBlend), int(kRleBlend), 0, 12}) {
        frame8.SetEffect(mode, nullptr);
        EXPECT_EQ(frame8.BlitTo(r, target8.locked, r, false, false, k565), 0) << mode;
    }
    // Modes 2 to 6 serve 8-bit targets only: on 16 bits they would index past their tables.
    const Bytes keep8 = MakeRlePid(PID_KEEP_8BIT, 1, 1, {1, 3});
    CRleFrame frame;
    // PID_KEEP_8BIT lets a file without a palette load for a 16-bit target: the indices stay as
    // they are and get their colours from an effect at blit time.
    ASSERT_EQ(frame.Load(keep8.data(), keep8.size(), 16, k565), 1);
    EXPECT_EQ(frame.m_nSourceBytes, 1);
    EXPECT_EQ(frame.m_nTargetBytes, 2);
    CRleEffectTable table;
    // A full-sized table makes sure that the refusals below come from the pixel size and not from
    // a missing table.
    table.bytes.assign(65536, 1);
    Target target16(1, 1, 2);
    for (int mode : {kRleBlendTable, kRleShadeTarget, kRleShadeFrame, kRleFillLevel, kRleRamp, kRleCopy}) {
        frame.SetEffect(mode, &table);
        EXPECT_EQ(frame.BlitTo(r, target16.locked, r, false, false, k565), 0) << mode;
    }
    EXPECT_TRUE(target16.BorderUntouched());
    EXPECT_EQ(target16.At(0, 0), 0xEEEEu);
    // The hidden mode succeeds without drawing, so its 1 differs from the 0 of a refused mode.
    frame.SetEffect(kRleHidden, nullptr);
    EXPECT_EQ(frame.BlitTo(r, target16.locked, r, false, false, k565), 1);
    EXPECT_EQ(target16.At(0, 0), 0xEEEEu);
}

TEST(RleFrame, EightBitEffectModes)
{
    CRleFrame frame = Load8({1, 3}, 1, 1);
    CRleEffectTable table;
    table.bytes.resize(65536);
    // Without i / 256 the rows would be identical, as 256 * 7 is a multiple of 256, and swapped
    // indices could go unnoticed. With it, row 0xEE column 3 holds 3 and row 3 column 0xEE holds
    // 133.
    for (std::size_t i = 0; i < table.bytes.size(); ++i)
        table.bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    const RECT r = Rect(0, 0, 0, 0);
    struct Case {
        int mode;
        int level;
        unsigned expected;  // target holds 0xEE, the frame's pixel is 3
    };
    // The first three modes look up row * 256 + column: target and frame pixel, target and level,
    // frame pixel and level. The fill mode needs no lookup and writes the level wherever the frame
    // has a literal.
    const Case cases[] = {
        {kRleBlendTable, 0, table.bytes[0xEE * 256 + 3]},
        {kRleShadeTarget, 40, table.bytes[0xEE * 256 + 40]},
        {kRleShadeFrame, 40, table.bytes[3 * 256 + 40]},
        {kRleFillLevel, 77, 77},
    };
    for (const Case& c : cases) {
        Target target(1, 1, 1);
        frame.SetEffect(c.mode, &table);
        frame.SetLevel(c.level);
        ASSERT_EQ(frame.BlitTo(r, target.locked, r, false, false, k565), 1) << c.mode;
        EXPECT_EQ(target.At(0, 0), c.expected) << c.mode;
    }
    // The ramp: positions T[256 + t] = 10 and T[256 + s] = 30; level 128 gives 10 + 20 * 128 / 255 = 20.
    CRleEffectTable ramp;
    ramp.bytes.assign(512, 0);
    ramp.bytes[256 + 0xEE] = 10;
    ramp.bytes[256 + 3] = 30;
    // The first 256 bytes turn a ramp position back into a pixel, so position 20 yields 199.
    ramp.bytes[20] = 199;
    Target target(1, 1, 1);
    frame.SetEffect(kRleRamp, &ramp);
    frame.SetLevel(128);
    ASSERT_EQ(frame.BlitTo(r, target.locked, r, false, false, k565), 1);
    EXPECT_EQ(target.At(0, 0), 199u);
    // A missing or short table draws nothing.
    Target untouched(1, 1, 1);
    CRleEffectTable tiny;
    tiny.bytes.assign(100, 0);
    frame.SetEffect(kRleBlendTable, &tiny);
    // The blit still returns 1 here; a result of 0 is kept for modes that do not suit the pixel
    // size.
    EXPECT_EQ(frame.BlitTo(r, untouched.locked, r, false, false, k565), 1);
    EXPECT_EQ(untouched.At(0, 0), 0xEEu);
}

TEST(RleFrame, SixteenBitEffectModes)
{
    const Bytes pid8 = MakeRlePid(PID_KEEP_8BIT, 1, 1, {1, 3});
    CRleFrame frame;
    ASSERT_EQ(frame.Load(pid8.data(), pid8.size(), 16, k565), 1);
    const RECT r = Rect(0, 0, 0, 0);
    CRleEffectTable recolour;
    recolour.words.assign(256, 0);
    // The recolour table is indexed by the 8-bit frame pixel, here 3, and yields the finished
    // 16-bit colour.
    recolour.words[3] = 0xF800;  // pure red in 5-6-5
    Target target(1, 1, 2, 0);
    frame.SetEffect(kRleRecolour, &recolour);
    ASSERT_EQ(frame.BlitTo(r, target.locked, r, false, false, k565), 1);
    EXPECT_EQ(target.At(0, 0), 0xF800u);

    // Mode 11: blend of black (target) and red at level 255 (table level 31) and 7 (level 0).
    frame.SetEffect(kRleRecolourBlend, &recolour);
    // The level loses its low three bits: 7 becomes 0 and leaves the red at full strength, 255
    // becomes 31 and leaves it 1/32. A higher level therefore keeps more of the target.
    frame.SetLevel(7);
    Target level0(1, 1, 2, 0);
    ASSERT_EQ(frame.BlitTo(r, level0.locked, r, false, false, k565), 1);
    EXPECT_EQ(level0.At(0, 0), 31u << 11);
    frame.SetLevel(255);
    Target level31(1, 1, 2, 0);
    ASSERT_EQ(frame.BlitTo(r, level31.locked, r, false, false, k565), 1);
    EXPECT_EQ(level31.At(0, 0), 0u);  // floor(31 * 1 / 32) = 0

    // Mode 7: the colour map picks the column, the pixel's high four bits the sub-table.
    std::vector<std::uint16_t> map(65536, 4095);
    // The black target pixel 0x0000 selects column 12; all other map entries lead to column 4095.
    // As 3 >> 4 is 0, the word is found at index 12, and a wrong lookup would give 0.
    map[0x0000] = 12;
    CRleEffectTable mapped;
    mapped.words.assign(65536, 0);
    mapped.words[(3 >> 4) * 4096 + 12] = 0x1234;
    CRleFrame::SetColourMap(&map);
    frame.SetEffect(kRleColourMap, &mapped);
    Target viaMap(1, 1, 2, 0);
    ASSERT_EQ(frame.BlitTo(r, viaMap.locked, r, false, false, k565), 1);
    EXPECT_EQ(viaMap.At(0, 0), 0x1234u);
    // The map is local to this test, so the class must let go of it before it is destroyed.
    CRleFrame::SetColourMap(nullptr);
}

TEST(RleFrame, BlendModeOnSixteenBitData)
{
    const Bytes pid = MakeRlePid(PID_HAS_PALETTE, 1, 1, {1, 255});  // red 255, blue 0
    CRleFrame frame;
    ASSERT_EQ(frame.Load(pid.data(), pid.size(), 16, k565), 1);
    frame.SetEffect(kRleBlend, nullptr);
    const RECT r = Rect(0, 0, 0, 0);
    // White target (5-6-5), level 128 -> 16: red 31*16/32 + 31*16/32 = 30, green 31*16/32 = 15
    // in the top five green bits, blue 15.
    Target target(1, 1, 2, 0xFF);
    frame.SetLevel(128);
    ASSERT_EQ(frame.BlitTo(r, target.locked, r, false, false, k565), 1);
    // Both red shares are cut from 15.5 to 15 before they are added, giving 30 and not 31. The
    // shift by 6 skips the lowest green bit, which ends up 0.
    EXPECT_EQ(target.At(0, 0), (30u << 11) | (15u << 6) | 15u);
}

TEST(RleFrame, DefaultTablesFillUnsetEffects)
{
    CRleEffectTable shared;
    shared.words.assign(256, 0x0ABC);
    CRleFrame::SetDefaultTable(kRleRecolourBlend, &shared);  // one slot for modes 10 and 11
    const Bytes pid8 = MakeRlePid(PID_KEEP_8BIT, 1, 1, {1, 3});
    CRleFrame frame;
    ASSERT_EQ(frame.Load(pid8.data(), pid8.size(), 16, k565), 1);
    // A null table asks for the default of the mode's slot, which was filled through the other
    // mode of the pair.
    frame.SetEffect(kRleRecolour, nullptr);
    EXPECT_EQ(frame.m_pTable, &shared);
    frame.SetEffect(kRleCopy, nullptr);
    EXPECT_EQ(frame.m_pTable, &shared);  // modes without a default keep the table
    // Clearing through mode 10 also removes what was set through mode 11, and it drops the pointer
    // to the local table. With the slot empty, a null table then really leaves the frame without
    // one.
    CRleFrame::SetDefaultTable(kRleRecolour, nullptr);
    frame.SetEffect(kRleRecolour, nullptr);
    EXPECT_EQ(frame.m_pTable, nullptr);
}
