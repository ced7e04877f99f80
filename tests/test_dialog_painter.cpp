// The dialog painter: targets, colour key, alpha levels, presenting, text, and the shared
// work surfaces.
#include <gtest/gtest.h>

#include "gui/DialogPainter.h"
#include "platform/present.h"
#include "support/gui_world.h"
#include "support/surface_fixture.h"

using testing_support::GuiWorld;
using testing_support::PixelAt;
using testing_support::SetPixel;

namespace {

// Pixels are 16-bit 5-6-5: red in the top five bits, green in the middle six, blue in the low
// five. Magenta is full red plus full blue, 0xF800 | 0x001F = 0xF81F.
constexpr std::uint16_t kMagenta = 0xF81F, kRed = 0xF800, kBlue = 0x001F, kGreen = 0x07E0;

class DialogPainterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.pages.IsValid());
        // The corner painted below counts as transparent only if the global key is this same
        // magenta, so a different key stops the test here.
        ASSERT_EQ(g_nTransparentColor, kMagenta);
        // Frames are numbered from 1: frame 1 is red, frame 2 is blue, and 3 is already out of
        // range.
        faces = world.MakeFaces("GAME_FACES", 10, 10, {kRed, kBlue});
        SetPixel(faces->GetImage(1)->Surface(), 0, 0, kMagenta);  // a transparent corner
    }
    // The work surfaces are globals that outlive the painter, so they are freed while the world
    // and its display still exist, and no test inherits them from the one before.
    void TearDown() override { FreeDialogWorkSurfaces(&world); }

    GuiWorld world;
    CImageSet* faces = nullptr;
    CDialogPainter painter;
};

TEST_F(DialogPainterTest, InitNeedsAValidFrameworkWithPages)
{
    EXPECT_FALSE(painter.Init(nullptr, true, false, false));
    world.valid = false;
    EXPECT_FALSE(painter.Init(&world, true, false, false));
    // A failed Init leaves the painter unable to draw, even though the image set and frame number
    // are good.
    EXPECT_FALSE(painter.DrawFrame(50, 50, faces, 1));
    world.valid = true;
    EXPECT_TRUE(painter.Init(&world, true, false, false));
    EXPECT_TRUE(painter.IsDirty());
    // With the last two flags off, Init makes no work surfaces.
    EXPECT_EQ(g_pDialogWorkSurface[0], nullptr);
}

TEST_F(DialogPainterTest, FramesAreDrawnCentredOntoTheThirdPageWithTheColourKey)
{
    ASSERT_TRUE(painter.Init(&world, true, false, false));
    world.Third()->Fill(kGreen);
    EXPECT_FALSE(painter.DrawFrame(50, 50, faces, 3));
    EXPECT_FALSE(painter.DrawFrame(50, 50, nullptr, 1));
    // A 10 by 10 frame centred on 50 starts at 50 - 10 / 2 = 45 and ends at 54, so pixel 55 keeps
    // the green fill.
    ASSERT_TRUE(painter.DrawFrame(50, 50, faces, 1));
    EXPECT_EQ(PixelAt(world.Third(), 45, 45), kGreen);  // the keyed corner
    EXPECT_EQ(PixelAt(world.Third(), 46, 45), kRed);
    EXPECT_EQ(PixelAt(world.Third(), 54, 54), kRed);
    EXPECT_EQ(PixelAt(world.Third(), 55, 55), kGreen);

    CDialogPainter plain;
    // With the second argument false the colour key is ignored, and the magenta corner, skipped by
    // the first painter, is copied like any other pixel.
    ASSERT_TRUE(plain.Init(&world, false, false, false));
    ASSERT_TRUE(plain.DrawFrame(50, 50, faces, 1));
    EXPECT_EQ(PixelAt(world.Third(), 45, 45), kMagenta);
}

// The alpha level works as the weight of what is already there: 255 keeps the target and 0 shows
// the source.
TEST_F(DialogPainterTest, TargetOverrideAndAlphaLevels)
{
    ASSERT_TRUE(painter.Init(&world, true, false, false));
    CDirSurf* target = world.display.CreateSurface(100, 100, 0, 0, kNoColorKey);
    ASSERT_NE(target, nullptr);
    target->Fill(kBlue);
    painter.SetTarget(target);
    painter.SetAlphaBlend(true, 255);  // keeps what lies underneath
    ASSERT_TRUE(painter.DrawSurface(0, 0, faces->GetImage(1)->Surface()));
    // Shifting out the five blue bits leaves red and green together, so one comparison covers
    // both.
    EXPECT_EQ(PixelAt(target, 5, 5) >> 5, 0);  // no red or green came through
    // Full blue is 31; 30 leaves room for rounding in the blend.
    EXPECT_GE(PixelAt(target, 5, 5) & 0x1F, 30);
    painter.SetAlphaBlend(true, 0);  // shows the source fully
    ASSERT_TRUE(painter.DrawSurface(0, 0, faces->GetImage(1)->Surface()));
    EXPECT_EQ(PixelAt(target, 5, 5), kRed);
    EXPECT_EQ(PixelAt(target, 0, 0), kBlue);  // colour-keyed pixels are skipped
    // The third page was never filled in this test, so a 0 here shows that the draws went to the
    // override alone.
    EXPECT_EQ(PixelAt(world.Third(), 5, 5), 0);
}

// Drawing marks the painter dirty, and a successful Present clears the mark. Without it an
// unforced Present returns false and shows nothing.
TEST_F(DialogPainterTest, PresentOnlyWhenSomethingWasDrawnOrForced)
{
    ASSERT_TRUE(painter.Init(&world, true, false, false));
    EXPECT_TRUE(painter.Present(false));  // Init leaves it dirty
    const int presents = platform::PresentCount();
    EXPECT_FALSE(painter.Present(false));
    EXPECT_EQ(platform::PresentCount(), presents);
    ASSERT_TRUE(painter.DrawFrame(400, 300, faces, 2));
    EXPECT_TRUE(painter.Present(false));
    // DrawFrame drew on the third page, so finding blue on the back page shows that Present
    // carried the picture over.
    EXPECT_EQ(PixelAt(world.Back(), 400, 300), kBlue);
    EXPECT_GT(platform::PresentCount(), presents);
    // Nothing was drawn since the last Present, so only the force argument can make this succeed.
    EXPECT_TRUE(painter.Present(true));
}

TEST_F(DialogPainterTest, TextLandsOnTheGivenSurface)
{
    ASSERT_TRUE(painter.Init(&world, true, false, false));
    world.Third()->Fill(kBlue);
    ASSERT_TRUE(painter.DrawText(world.Third(), "OK", 300, 200, 500, 260, 24, 1, 1, nullptr));
    // Counting pixels by colour, with low thresholds, keeps the test independent of the exact
    // glyph shapes.
    int white = 0, black = 0;
    // The scan goes two pixels past the box's right and bottom edges, 500 and 260, so a shadow
    // falling slightly outside still counts.
    for (int y = 200; y <= 262; ++y)
        for (int x = 300; x <= 502; ++x) {
            const std::uint16_t p = PixelAt(world.Third(), x, y);
            white += p == 0xFFFF;
            black += (p >> 11) == 0 && (p & 0x1F) < 16;  // the shadow, darker than the blue
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(black, 5);
    EXPECT_EQ(PixelAt(world.Third(), 100, 100), kBlue);
}

TEST_F(DialogPainterTest, WorkSurfacesAreMadeOnceKeyedAndFilledWithTheScreen)
{
    // The back page is filled before Init because that is when the third work surface takes its
    // copy of the screen.
    world.Back()->Fill(kGreen);
    ASSERT_TRUE(painter.Init(&world, true, true, true));
    for (CDirSurf* surface : g_pDialogWorkSurface) {
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->Width(), 800);
        EXPECT_EQ(surface->Height(), 600);
    }
    EXPECT_TRUE(g_pDialogWorkSurface[0]->HasColorKey());
    EXPECT_EQ(g_pDialogWorkSurface[0]->GetColorKey(), kMagenta);
    EXPECT_TRUE(g_pDialogWorkSurface[1]->HasColorKey());
    EXPECT_FALSE(g_pDialogWorkSurface[2]->HasColorKey());
    EXPECT_EQ(PixelAt(g_pDialogWorkSurface[2], 10, 10), kGreen);

    CDirSurf* first = g_pDialogWorkSurface[0];
    CDialogPainter again;
    ASSERT_TRUE(again.Init(&world, true, true, false));
    // The surfaces are shared: a second painter finds them in place and must not replace them, or
    // pointers held elsewhere would go stale.
    EXPECT_EQ(g_pDialogWorkSurface[0], first);

    FreeDialogWorkSurfaces(&world);
    for (CDirSurf* surface : g_pDialogWorkSurface)
        EXPECT_EQ(surface, nullptr);
}

TEST_F(DialogPainterTest, AnotherPixelFormatRebuildsTheWorkSurfaces)
{
    // Surfaces of 32 bits stand for ones made under another pixel format. Init has to notice that
    // their depth differs from the display's 16 and make them again rather than reuse them.
    g_pDialogWorkSurface[0] = world.display.CreateSurface(800, 600, 32, 0, kNoColorKey);
    g_pDialogWorkSurface[1] = world.display.CreateSurface(800, 600, 32, 0, kNoColorKey);
    g_pDialogWorkSurface[2] = world.display.CreateSurface(800, 600, 32, 0, kNoColorKey);
    ASSERT_NE(g_pDialogWorkSurface[0], nullptr);
    ASSERT_EQ(g_pDialogWorkSurface[0]->Depth(), 32);
    ASSERT_TRUE(painter.Init(&world, true, true, false));
    for (CDirSurf* surface : g_pDialogWorkSurface) {
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->Depth(), 16);
    }
}

TEST_F(DialogPainterTest, RecreateForgetsTheDeletedSurfacesAndMakesThemAnew)
{
    RecreateDialogWorkSurfaces(&world);
    EXPECT_EQ(g_pDialogWorkSurface[0], nullptr);  // nothing to recreate before the first
    CreateDialogWorkSurfaces(&world);
    ASSERT_NE(g_pDialogWorkSurface[0], nullptr);
    for (CDirSurf*& surface : g_pDialogWorkSurface)
        world.display.DeleteSurface(surface);  // what a display switch does
    // What sets this call apart from the first one is that Create ran in between, so now all three
    // surfaces have to come back.
    RecreateDialogWorkSurfaces(&world);
    for (CDirSurf* surface : g_pDialogWorkSurface)
        ASSERT_NE(surface, nullptr);
    RestoreDialogWorkSurfaces();
}

}  // namespace
