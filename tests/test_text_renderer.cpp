// Text through the renderer on a surface's context: the shadow pass, the rectangle cut to the
// surface, vertical centring and wrapping, on the program's "Arial" stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/TextRenderer.h"
#include "support/surface_fixture.h"

using testing_support::HeadlessDisplay;
using testing_support::PixelAt;

namespace {

// Draws short texts on a 200 by 100 surface and judges them by the pixels left there. Render fills
// the surface grey, lets the caller's lambda change the renderer's settings, draws, and returns a
// copy of the pixels row by row. InkRows reduces such a copy to the rows that are not plain grey.
// The tests then compare whole copies, count black and white pixels, or check where the ink lies.
constexpr std::uint16_t kGrey = 0x8410, kWhite = 0xFFFF, kBlack = 0x0000;

class TextRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface = world.display.CreateSurface(200, 100, 0, 0, kNoColorKey);
        ASSERT_NE(surface, nullptr);
        surface->Fill(kGrey);
    }

    // Draws with the settings made by `setUp` on a fresh grey surface; the pixels afterwards.
    template <typename SetUp>
    std::vector<std::uint16_t> Render(const char* text, SetUp setUp)
    {
        surface->Fill(kGrey);
        HDC dc = surface->GetDC();
        EXPECT_NE(dc, nullptr);
        {
            // The inner block destroys the renderer while the context is still held, before
            // ReleaseDC.
            CTextRenderer renderer;
            EXPECT_TRUE(renderer.Init(dc, surface->Width(), surface->Height()));
            renderer.SetFontSize(20);
            setUp(renderer);
            EXPECT_TRUE(renderer.DrawText(text));
        }
        surface->ReleaseDC(dc);
        std::vector<std::uint16_t> pixels;
        for (int y = 0; y < surface->Height(); ++y)
            for (int x = 0; x < surface->Width(); ++x)
                pixels.push_back(PixelAt(surface, x, y));
        return pixels;
    }
    // First and last rows that hold anything but the background.
    std::pair<int, int> InkRows(const std::vector<std::uint16_t>& pixels) const
    {
        // Without any ink both stay -1, which a caller can check before using the rows.
        int first = -1, last = -1;
        for (int y = 0; y < surface->Height(); ++y)
            for (int x = 0; x < surface->Width(); ++x)
                if (pixels[static_cast<size_t>(y * surface->Width() + x)] != kGrey) {
                    if (first < 0)
                        first = y;
                    // Rows are visited downwards, so the last assignment is the lowest row with
                    // ink.
                    last = y;
                }
        return {first, last};
    }

    HeadlessDisplay world;
    CDirSurf* surface = nullptr;
};

TEST_F(TextRendererTest, InitRefusesWhatCannotBeDrawnOn)
{
    CTextRenderer renderer;
    EXPECT_FALSE(renderer.Init(nullptr, 10, 10));
    EXPECT_FALSE(renderer.DrawText("X"));
    HDC dc = surface->GetDC();
    EXPECT_FALSE(renderer.Init(dc, 0, 10));
    EXPECT_FALSE(renderer.Init(dc, 10, 0));
    // Init succeeds on the same renderer after its earlier refusals.
    EXPECT_TRUE(renderer.Init(dc, 10, 10));
    EXPECT_EQ(renderer.FontFace(), "Arial");
    surface->ReleaseDC(dc);
}

TEST_F(TextRendererTest, ShadowIsDrawnBlackFirstAndTheTextOverIt)
{
    const auto plain = Render("HELLO", [](CTextRenderer&) {});
    const auto shadowed = Render("HELLO", [](CTextRenderer& r) { r.SetShadow(1, 1); });
    int white = 0, black = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == kWhite) {
            // The top five bits are red, 31 at full; 28 allows for a slight mix with black.
            ++white;
            // Antialiased edges may mix with the shadow below them, but stay nearly white.
            EXPECT_GE(shadowed[i] >> 11, 28) << "text pixel " << i << " covered by the shadow";
        }
        // Counts shadow only where the plain text left background, so it must show beside the
        // letters.
        black += plain[i] == kGrey && shadowed[i] == kBlack;
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(black, 10);
}

TEST_F(TextRendererTest, RectangleIsCutToTheSurface)
{
    // Right and bottom are the last column and row, so this is the whole surface.
    const auto inside = Render("CUT", [](CTextRenderer& r) { r.SetRect(0, 0, 199, 99); });
    const auto beyond = Render("CUT", [](CTextRenderer& r) { r.SetRect(-300, -40, 900, 400); });
    EXPECT_EQ(inside, beyond);
    // The shadow pass is cut the same way: moved past the right edge it still stays on the surface.
    const auto shadow = Render("CUT", [](CTextRenderer& r) {
        r.SetRect(0, 0, 199, 99);
        // The result equals the text without a shadow, so the cut shadow lies wholly hidden under
        // the letters.
        r.SetShadow(400, 0);
    });
    EXPECT_EQ(inside, shadow);
}

TEST_F(TextRendererTest, VerticalCentringPutsOneLineInTheMiddle)
{
    const auto centred = InkRows(Render("MIDDLE", [](CTextRenderer&) {}));
    ASSERT_GE(centred.first, 0);
    // Half of the 100 rows is 50; the tolerance covers letters that do not fill their line's
    // height.
    EXPECT_NEAR((centred.first + centred.second) / 2, 50, 6);
    const auto top = InkRows(Render("MIDDLE", [](CTextRenderer& r) { r.SetVCenter(false); }));
    EXPECT_LT(top.second, 25);
    const auto single = InkRows(Render("MIDDLE", [](CTextRenderer& r) { r.SetFormat(DT_CENTER | DT_SINGLELINE); }));
    EXPECT_EQ(single, centred);
}

TEST_F(TextRendererTest, LongTextWrapsWithinTheRectangle)
{
    HDC dc = surface->GetDC();
    HFONT font = CreateFontA(20, FW_BOLD, "Arial");
    HFONT previous = SelectObject(dc, font);
    TEXTMETRIC metrics{};
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    // The old font goes back first, because a font must not be deleted while it is selected in a
    // context.
    SelectObject(dc, previous);
    DeleteObject(font);
    surface->ReleaseDC(dc);

    const auto pixels = Render("PACK THE CARGO AND FILL THE CARS", [](CTextRenderer& r) { r.SetRect(60, 0, 139, 99); });
    const auto rows = InkRows(pixels);
    // Two lines can cover at most two line heights, so more ink than that needs a third.
    EXPECT_GT(rows.second - rows.first, 2 * metrics.tmHeight);  // three lines or more
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            // Column 140, one past the rectangle, is let off.
            if (x < 60 || x > 140) {
                ASSERT_EQ(pixels[static_cast<size_t>(y * 200 + x)], kGrey) << x << "," << y;
            }
        }
    }
    EXPECT_NEAR((rows.first + rows.second) / 2, 50, 8);
}

}  // namespace
