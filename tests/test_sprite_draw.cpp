// Drawing sprites onto a page: hot spot, offsets, mirroring, clipping, translucency,
// blinking and z order, checked on the page's pixels.
#include <gtest/gtest.h>

#include "libs/DDrawMgr/RleFrame.h"
#include "platform/bytes.h"
#include "support/sprite_world.h"
#include "support/surface_fixture.h"

using testing_support::HeadlessDisplay;
using testing_support::PixelAt;
using testing_support::SetPixel;
using testing_support::SpriteWorld;

namespace {

// Draws sprites onto a 100 by 80 headless page and compares the pixels and each sprite's recorded
// area with values worked out by hand. The fixture joins a display to a SpriteWorld and fills a 4
// by 2 frame whose opaque pixels all differ, so a flip or a shift shows in any row read back. Draw
// records where it painted in m_Drawn; the background pass uses that area and then moves it to
// m_PrevDrawn. The last cases unload frames and sets and check that no sprite still points at
// them.
constexpr std::uint16_t kBack = 0x0001;
// Must match the key given to SetColorKey in the fixture: 31 in red and 31 in blue make 0xF800 +
// 0x001F.
constexpr std::uint16_t kKey = 0xF81F;  // 255, 0, 255 on 5-6-5
// All values differ from each other, from the page's background and from the key, so each pixel
// can be traced to its source column and row.
constexpr std::uint16_t A = 0x1000, B = 0x2000, C = 0x3000, D = 0x4000, E = 0x5000, F = 0x6000, G = 0x7000;
constexpr std::uint16_t kWhite = 0xFFFF;

class SpriteDrawTest : public ::testing::Test {
protected:
    SpriteDrawTest()
    {
        // The display and the color key are set before any frame is made, so that the frames below
        // are created with both in place.
        world.imageSets.SetDisplay(&screen.display);
        world.imageSets.SetColorKey(255, 0, 255);
        world.logics.Register(DoNothing, "DoNothing", 0);
        page = screen.display.CreateSurface(100, 80, 0, 0, kNoColorKey);
        page->Fill(kBack);
        // A 4 by 2 frame: A B C and a transparent pixel on top, D E F G below. Hot spot (2, 1).
        CSpriteFrame* frame = world.imageSets.AddBlank("GAME_BOX", 4, 2, 1, true);
        const std::uint16_t rows[2][4] = {{A, B, C, kKey}, {D, E, F, G}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                SetPixel(frame->Surface(), x, y, rows[y][x]);
    }
    // Boxes share id 1 and one frame image, which the unloading tests rely on. Nothing is painted
    // until the test calls Draw or DrawAll.
    CSprite* Box(std::int32_t x, std::int32_t y, std::int32_t z = 0)
    {
        CSprite* sprite = world.sprites.CreateSprite(1, x, y, z, "DoNothing", 0);
        sprite->SetImageSet("GAME_BOX");
        return sprite;
    }
    // Both ends are included: columns 7 to 12 give six pixels.
    std::vector<std::uint16_t> Row(int y, int from, int to) const
    {
        std::vector<std::uint16_t> row;
        for (int x = from; x <= to; ++x)
            row.push_back(PixelAt(page, x, y));
        return row;
    }
    using Pixels = std::vector<std::uint16_t>;

    // Declared before the world so that it is destroyed after it; the image sets can then give up
    // their surfaces while the display still exists.
    HeadlessDisplay screen;
    SpriteWorld world;
    CDirSurf* page = nullptr;
};

TEST_F(SpriteDrawTest, HotSpotPlacesTheFrameAndTheKeyIsTransparent)
{
    CSprite* sprite = Box(10, 10);
    sprite->Draw(page);
    // The hot spot (2, 1) puts the frame's top left at (8, 9). The fourth pixel of the top row is
    // the key, so the background at x = 11 shows through.
    EXPECT_EQ(Row(9, 7, 12), (Pixels{kBack, A, B, C, kBack, kBack}));
    EXPECT_EQ(Row(10, 7, 12), (Pixels{kBack, D, E, F, G, kBack}));
    EXPECT_EQ(sprite->m_Drawn.nState, 0);
    EXPECT_EQ(sprite->m_Drawn.rc.left, 8);
    // Drawn rectangles include their last row and column: two rows from 9 end at 10.
    EXPECT_EQ(sprite->m_Drawn.rc.bottom, 10);
    EXPECT_EQ(sprite->m_Drawn.nWidth, 4);
}

TEST_F(SpriteDrawTest, MirroringFlipsThePixelsAndTheOffsets)
{
    CSprite* sprite = Box(10, 10);
    sprite->m_nRenderFlags = kRenderMirrorX;
    sprite->m_nOffsetX = 2;  // subtracted while mirrored
    sprite->Draw(page);
    // The frame covers columns 6 to 9: 10 less the offset 2 less the hot spot 2. The transparent
    // pixel is now at the left end, at x = 6.
    EXPECT_EQ(Row(9, 5, 10), (Pixels{kBack, kBack, C, B, A, kBack}));
    EXPECT_EQ(Row(10, 5, 10), (Pixels{kBack, G, F, E, D, kBack}));

    page->Fill(kBack);
    sprite->m_nOffsetX = 0;
    sprite->m_nRenderFlags = kRenderMirrorY;
    sprite->Draw(page);
    // Flipped top to bottom, the frame keeps its place on rows 9 and 10 and only the order of its
    // rows changes.
    EXPECT_EQ(Row(9, 8, 11), (Pixels{D, E, F, G}));
    EXPECT_EQ(Row(10, 8, 11), (Pixels{A, B, C, kBack}));
}

TEST_F(SpriteDrawTest, ClippedAtThePageEdgeTakesTheRightSourceColumns)
{
    CSprite* sprite = Box(0, 10);  // the frame starts at x = -2
    sprite->Draw(page);
    // Columns -2 and -1 are cut off, so the page starts with the third source column.
    EXPECT_EQ(Row(10, 0, 2), (Pixels{F, G, kBack}));
    // The recorded area is the clipped one, because it describes pixels really painted.
    EXPECT_EQ(sprite->m_Drawn.rc.left, 0);
    EXPECT_EQ(sprite->m_Drawn.nWidth, 2);

    page->Fill(kBack);
    sprite->m_nRenderFlags = kRenderMirrorX;  // the lost columns come off the source's right
    sprite->Draw(page);
    // Mirrored, the row reads G F E D from x = -2, so E and D remain on the page.
    EXPECT_EQ(Row(10, 0, 2), (Pixels{E, D, kBack}));
}

TEST_F(SpriteDrawTest, ClipRectangleIsHeldToThePage)
{
    CSprite* sprite = Box(10, 10);
    // The clip rectangle includes its right edge: of D E F G at columns 8 to 11, columns 9 and 10
    // survive.
    sprite->m_rcClip = RECT{9, 0, 10, 79};
    sprite->Draw(page);
    EXPECT_EQ(Row(10, 7, 12), (Pixels{kBack, kBack, E, F, kBack, kBack}));

    CSprite* corner = Box(99, 79);
    corner->m_rcClip = RECT{-50, -50, 500, 500};  // reaches far past the page
    corner->Draw(page);
    EXPECT_EQ(corner->m_Drawn.rc.right, 99);
    EXPECT_EQ(corner->m_Drawn.rc.bottom, 79);
    // The frame's left edge is at 97, so x = 99 holds its third column; the fourth would fall off
    // the page.
    EXPECT_EQ(PixelAt(page, 99, 79), F);

    CSprite* away = Box(300, 10);
    // Set to "drawn" beforehand, so that the -1 below must come from this Draw call.
    away->m_Drawn.nState = 0;
    away->Draw(page);
    EXPECT_EQ(away->m_Drawn.nState, -1);
}

TEST_F(SpriteDrawTest, TranslucentBlendsOnlyUnmirrored)
{
    CSpriteFrame* white = world.imageSets.AddBlank("GAME_WHITE", 2, 2, 0, true);
    white->Surface()->Fill(kWhite);
    // On a black page the result depends on the white source and its alpha alone.
    page->Fill(0);
    CSprite* sprite = world.sprites.CreateSprite(1, 11, 11, 0, "DoNothing", 0);
    sprite->SetImageSet("GAME_WHITE");
    sprite->m_nRenderFlags = kRenderTranslucent;
    sprite->m_nAlpha = 128;
    sprite->Draw(page);
    const std::uint16_t half = PixelAt(page, 10, 10);
    EXPECT_NE(half, 0);
    EXPECT_NE(half, kWhite);
    // The top five bits are red. 31 at alpha 128 is about 15.5 and is cut to 15.
    EXPECT_EQ(half >> 11, 15);  // half of 31 in red

    page->Fill(0);
    // With mirroring the alpha has no effect and the frame is copied at full strength.
    sprite->m_nRenderFlags = kRenderTranslucent | kRenderMirrorX;
    sprite->Draw(page);
    EXPECT_EQ(PixelAt(page, 10, 10), kWhite);
}

TEST_F(SpriteDrawTest, HiddenAndBlinkingSprites)
{
    CSprite* sprite = Box(10, 10);
    sprite->m_nRenderFlags = kRenderHidden;
    // A hidden sprite must report that nothing was painted, so an old drawn state is overwritten
    // with -1.
    sprite->m_Drawn.nState = 0;
    sprite->Draw(page);
    EXPECT_EQ(sprite->m_Drawn.nState, -1);
    EXPECT_EQ(PixelAt(page, 8, 9), kBack);

    // Period 50 with a short hidden phase: visible for 50 ms, hidden for 25, at 25 ms a frame.
    sprite->m_nRenderFlags = kRenderBlink | kRenderBlinkShortHidden;
    // Draw takes its blink time from this global. No update runs between the draws, so the value
    // stays at 25 for all of them.
    g_nSpriteElapsed = 25;
    std::string seen;
    for (int i = 0; i < 8; ++i) {
        sprite->Draw(page);
        seen += sprite->m_Drawn.nState == 0 ? 'V' : '-';
    }
    EXPECT_EQ(seen, "VV-VV-VV");

    sprite->m_nRenderFlags = kRenderBlink;
    // Ends the phase left over from the first pattern, so the second one starts with a full
    // visible phase.
    sprite->m_nBlinkLeft = 0;
    seen.clear();
    for (int i = 0; i < 8; ++i) {
        sprite->Draw(page);
        seen += sprite->m_Drawn.nState == 0 ? 'V' : '-';
    }
    // Without the short flag both phases last 50 ms, which is two frames each.
    EXPECT_EQ(seen, "VV--VV--");
}

TEST_F(SpriteDrawTest, FrameOutsideTheSetDrawsNothingAndKeepsTheDrawnState)
{
    CSprite* sprite = Box(10, 10);
    sprite->Draw(page);
    // The set has no frame 7, so the sprite keeps its set but has no image to draw.
    sprite->SetImageSetFrame("GAME_BOX", 7);
    EXPECT_EQ(sprite->m_pFrameImage, nullptr);
    page->Fill(kBack);
    sprite->Draw(page);
    EXPECT_EQ(PixelAt(page, 8, 9), kBack);
    // Unlike a hidden sprite, one without an image leaves Draw early and its drawn state stays as
    // it was.
    EXPECT_EQ(sprite->m_Drawn.nState, 0);
    // A set that is not found clears only the set.
    sprite->SetImageSetFrame("GAME_BOX", 1);
    CSpriteFrame* before = sprite->m_pFrameImage;
    // The lookup fails before the frame is changed: the old image and frame number stay in place
    // although the set is gone.
    EXPECT_EQ(sprite->SetImageSetFrame("GAME_NONE", 1), nullptr);
    EXPECT_EQ(sprite->m_pFrameImage, before);
    EXPECT_EQ(sprite->m_nFrame, 1);
}

TEST_F(SpriteDrawTest, DrawAllPaintsInZOrder)
{
    CSpriteFrame* white = world.imageSets.AddBlank("GAME_WHITE", 2, 2, 0, false);
    white->Surface()->Fill(kWhite);
    // The sprite with the higher z is created first, so painting in creation order would put the
    // box on top and fail.
    CSprite* top = world.sprites.CreateSprite(2, 10, 10, 5, "DoNothing", 0);
    top->SetImageSet("GAME_WHITE");
    Box(10, 10, 1);
    world.sprites.DrawAll(page);
    // The white frame covers columns 9 and 10. At x = 11 the box is transparent, so the background
    // shows.
    EXPECT_EQ(Row(9, 8, 11), (Pixels{A, kWhite, kWhite, kBack}));
}

TEST_F(SpriteDrawTest, RunLengthEffectIsNotSharedBetweenSprites)
{
    // A run-length PID, 2 by 1, two literal pixels (palette indices 1 and 2).
    std::vector<std::uint8_t> pid(32, 0);
    // Header fields are written through bounds-checked helpers; the width goes to offset 8 and the
    // height to offset 12.
    bytes::PutU32(pid.data(), pid.data() + 32, 0x20 | 0x80);
    bytes::PutU32(pid.data() + 8, pid.data() + 32, 2);
    bytes::PutU32(pid.data() + 12, pid.data() + 32, 1);
    pid.insert(pid.end(), {0x02, 1, 2});
    // The palette is 256 entries of three bytes and comes last. Entry 1 starts at byte 3 and entry
    // 2 at byte 6, whose blue is byte 8.
    std::vector<std::uint8_t> palette(768, 0);
    palette[3] = 255;      // index 1: red
    palette[6 + 2] = 255;  // index 2: blue
    pid.insert(pid.end(), palette.begin(), palette.end());
    CImageSet* set = world.imageSets.GetOrCreate("GAME_RUN");
    ASSERT_NE(set->AddFromMemory(pid.data(), 4, 0, static_cast<DWORD>(pid.size())), nullptr);

    CSprite* hidden = world.sprites.CreateSprite(1, 10, 10, 0, "DoNothing", 0);
    hidden->SetImageSet("GAME_RUN");
    hidden->m_nEffectEnabled = 1;
    // The effect belongs to the sprite, but both sprites draw the same frame object. A mode left
    // behind on the frame would make the second sprite vanish too.
    hidden->m_nEffectMode = kRleHidden;
    hidden->Draw(page);
    EXPECT_EQ(Row(10, 9, 10), (Pixels{kBack, kBack}));

    CSprite* plain = world.sprites.CreateSprite(2, 10, 20, 0, "DoNothing", 0);
    plain->SetImageSet("GAME_RUN");
    plain->Draw(page);
    EXPECT_EQ(Row(20, 9, 10), (Pixels{0xF800, 0x001F}));
}

}  // namespace

namespace {

TEST_F(SpriteDrawTest, BackgroundPassesCopyWhatTheSpritesCovered)
{
    CDirSurf* background = screen.display.CreateSurface(100, 80, 0, 0, kNoColorKey);
    background->Fill(0x0042);
    CSprite* sprite = Box(10, 10);
    world.sprites.DrawAll(page);
    world.sprites.RestoreBackgrounds(page, background);
    // The whole drawn rectangle is copied back, including x = 11, where the sprite itself was
    // transparent.
    EXPECT_EQ(Row(9, 7, 12), (Pixels{kBack, 0x0042, 0x0042, 0x0042, 0x0042, kBack}));
    EXPECT_TRUE(sprite->m_Drawn.IsNone());
    // The restore moved the drawn area into the previous one, so that the next copy can also cover
    // the place just left.
    EXPECT_EQ(sprite->m_PrevDrawn.rc.left, 8);

    // Moved by one: the changed area is the union of both places.
    sprite->m_nX = 11;
    sprite->Draw(page);
    CDirSurf* shown = screen.display.CreateSurface(100, 80, 0, 0, kNoColorKey);
    shown->Fill(0);
    sprite->CopyChangedArea(shown, page);
    std::vector<std::uint16_t> copied;
    for (int x = 7; x <= 13; ++x)
        copied.push_back(PixelAt(shown, x, 10));
    // The old place spans columns 8 to 11 and the new one 9 to 12, so 8 to 12 are copied. Column 8
    // carries the restored background, which wipes the sprite's trace from the shown page.
    EXPECT_EQ(copied, (Pixels{0, PixelAt(page, 8, 10), D, E, F, G, 0}));
    world.sprites.ForgetPreviousAreas();
    EXPECT_TRUE(sprite->m_PrevDrawn.IsNone());
}

}  // namespace

namespace {

TEST_F(SpriteDrawTest, UnloadingAFrameLeavesNoSpriteDrawingIt)
{
    CSprite* plate = Box(10, 10);
    CSprite* copy = Box(30, 10);
    // Unloading through one sprite must clear the image pointer of each sprite that shares the
    // frame, as well as the set's own slot.
    EXPECT_TRUE(plate->UnloadCurrentFrame());
    EXPECT_EQ(plate->m_pFrameImage, nullptr);
    EXPECT_EQ(copy->m_pFrameImage, nullptr);
    EXPECT_EQ(world.imageSets.Find("GAME_BOX")->GetImage(1), nullptr);
    world.sprites.DrawAll(page);
    EXPECT_EQ(PixelAt(page, 28, 10), kBack);
    // There is no current frame left, so a second call does nothing and says so.
    EXPECT_FALSE(plate->UnloadCurrentFrame());
}

}  // namespace

namespace {

TEST_F(SpriteDrawTest, UnloadingASetLeavesNoSpriteUsingIt)
{
    CSprite* sprite = Box(10, 10);
    CSprite* keptImage = Box(30, 10);
    // This sprite can no longer be found through its set pointer. The unloading has to compare the
    // frame images as well, or the sprite would keep a pointer to a freed one.
    keptImage->SetImageSetFrame("GAME_MISSING", 1);  // keeps the frame image, drops the set
    ASSERT_NE(keptImage->m_pFrameImage, nullptr);
    EXPECT_EQ(world.imageSets.UnloadPrefix("GAME", "_"), 1);
    EXPECT_EQ(sprite->m_pImageSet, nullptr);
    EXPECT_EQ(sprite->m_pFrameImage, nullptr);
    EXPECT_EQ(keptImage->m_pFrameImage, nullptr);
    world.sprites.DrawAll(page);  // draws nothing, touches nothing freed
    EXPECT_EQ(PixelAt(page, 8, 9), kBack);
}

}  // namespace
