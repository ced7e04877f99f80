/*
 * Checks the GDI-style text calls by drawing into plain 16-bit pixel arrays and looking at which
 * pixels changed. The fixture selects a bold font into a memory context over a black picture and
 * draws in white, so any nonzero pixel is ink. Tests then either compare measured heights or take
 * the bounding box of the ink. The last two build their own objects for an opaque background and
 * for creation edge cases.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

#include <cstdint>
#include <vector>

namespace {

class TextTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 200, kHeight = 100;
    std::vector<std::uint16_t> pixels = std::vector<std::uint16_t>(kWidth * kHeight, 0);
    // Members are initialised in declaration order, so `pixels` must stay above `dc`, which draws
    // into its storage. Resizing the vector would leave the context pointing at freed memory.
    HDC dc = CreateMemoryDC(pixels.data(), kWidth * 2, kWidth, kHeight);
    HFONT font = CreateFontA(20, FW_BOLD, "Arial");

    void SetUp() override
    {
        ASSERT_NE(dc, nullptr);
        ASSERT_NE(font, nullptr);
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
    }
    void TearDown() override
    {
        DeleteObject(font);
        DeleteMemoryDC(dc);
    }

    // Bounding box of the lit pixels; left > right when nothing is lit.
    RECT Inked() const
    {
        // Starts inside out so that the first lit pixel sets all four sides. Right and bottom are
        // the last lit column and row, not one past them as is usual for a RECT.
        RECT box{kWidth, kHeight, -1, -1};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (pixels[y * kWidth + x]) {
                    box.left = std::min<LONG>(box.left, x);
                    box.right = std::max<LONG>(box.right, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.bottom = std::max<LONG>(box.bottom, y);
                }
        return box;
    }
};

TEST_F(TextTest, PositiveHeightIsTheCellHeight)
{
    TEXTMETRIC metrics{};
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 20);
    EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, 20);
    EXPECT_EQ(metrics.tmWeight, FW_BOLD);
}

TEST_F(TextTest, WordBreakWrapsAtSpacesAndCalcRectMeasures)
{
    RECT wide{0, 0, 200, 100};
    EXPECT_EQ(DrawTextA(dc, "one two three", -1, &wide, DT_WORDBREAK | DT_CALCRECT), 20);
    RECT narrow{0, 0, 60, 100};
    // DrawTextA returns the text height: at 60 pixels wide each word takes its own line, 3 * 20 =
    // 60.
    EXPECT_EQ(DrawTextA(dc, "one two three", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 60);
    EXPECT_LE(narrow.right, 60);
    RECT lines{0, 0, 200, 100};
    // "\r\n" counts as one break, so this is three lines even without word wrapping.
    EXPECT_EQ(DrawTextA(dc, "a\r\nb\nc", -1, &lines, DT_CALCRECT), 60);
    EXPECT_EQ(pixels, std::vector<std::uint16_t>(kWidth * kHeight, 0)) << "measuring draws nothing";
}

TEST_F(TextTest, DrawsInsideItsRectangleOnly)
{
    // Only the left and top edges need checking, as the other two coincide with the picture's.
    RECT rect{150, 80, 200, 100};
    DrawTextA(dc, "WWWWWWWW", -1, &rect, DT_LEFT | DT_SINGLELINE);
    RECT ink = Inked();
    ASSERT_LE(ink.left, ink.right);
    EXPECT_GE(ink.left, 150);
    EXPECT_GE(ink.top, 80);
    EXPECT_EQ(pixels[0], 0);
}

TEST_F(TextTest, AlignmentAndVerticalCentring)
{
    RECT rect{0, 0, 200, 100};
    DrawTextA(dc, "I", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT centred = Inked();
    EXPECT_NEAR((centred.left + centred.right) / 2, 100, 3);
    EXPECT_NEAR((centred.top + centred.bottom) / 2, 50, 4);

    // Without clearing, the box would still include the centred letter.
    std::fill(pixels.begin(), pixels.end(), 0);
    DrawTextA(dc, "I", -1, &rect, DT_RIGHT | DT_SINGLELINE);
    RECT right = Inked();
    EXPECT_GE(right.right, 190);
    EXPECT_LT(right.top, 20);
}

TEST(Text, UnclippedOpaqueTextStaysInsideTheContext)
{
    // A 40x20 context at the top left of a larger picture: columns right of it and rows below
    // it belong to someone else.
    constexpr int kPitch = 64, kRows = 30, kWidth = 40, kHeight = 20;
    constexpr std::uint16_t kOutside = 0x1234;
    std::vector<std::uint16_t> picture(kPitch * kRows, kOutside);
    HDC dc = CreateMemoryDC(picture.data(), kPitch * 2, kWidth, kHeight);
    HFONT font = CreateFontA(20, FW_NORMAL, "Arial");
    ASSERT_NE(dc, nullptr);
    ASSERT_NE(font, nullptr);
    SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 255));
    // The boxes cross the top left corner, run past the right and bottom edges, and miss the
    // context completely. DT_NOCLIP lifts the clipping to the rectangle, so only the context's own
    // bounds hold the drawing in.
    for (RECT rect : {RECT{-30, -10, 10, 10}, RECT{20, 10, 300, 100}, RECT{500, 500, 600, 600}})
        DrawTextA(dc, "Wide text", -1, &rect, DT_NOCLIP | DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    int background = 0;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kPitch; ++x) {
            const std::uint16_t p = picture[y * kPitch + x];
            if (x >= kWidth || y >= kHeight) {
                ASSERT_EQ(p, kOutside) << x << "," << y;
            }
            background += p == platform::ColorTo565(RGB(0, 0, 255));
        }
    EXPECT_GT(background, 0) << "the boxes were drawn where they meet the context";
    DeleteObject(font);
    DeleteMemoryDC(dc);
}

TEST(Text, UnknownFaceFallsBackToAFont)
{
    HFONT font = CreateFontA(-12, FW_NORMAL, "No Such Face At All");
    EXPECT_NE(font, nullptr);
    DeleteObject(font);
    EXPECT_EQ(CreateMemoryDC(nullptr, 2, 1, 1), nullptr);
}

}  // namespace
