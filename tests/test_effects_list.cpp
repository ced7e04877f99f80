// The effects list: what is queued where, what is refused, and how long items live.
#include <gtest/gtest.h>

#include <vector>

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "sprites/EffectsList.h"
#include "support/sprite_world.h"
#include "support/surface_loss.h"

using testing_support::SpriteWorld;

namespace {

// Queues images and pixels in a CEffectsList and checks their order, what is refused and when
// items leave. The first fixture looks only at the queue, using a sprite world with one set of
// three images; the second draws on small memory surfaces and reads their bytes back. DrawAll
// drives both: with a background that keeps items, each is drawn there too and leaves the queue at
// once. Otherwise it stays for a second DrawAll, so that it is drawn in two frames running.
class EffectsListTest : public ::testing::Test {
protected:
    EffectsListTest()
    {
        set = world.MakeSet("GAME_DIGITS", {0, 1, 2});
        // Needed for AddImageByName, which finds its set by name among these.
        effects.SetImageSets(&world.imageSets);
    }

    // The cast is not checked, so this may be used only while the queue holds nothing but image
    // effects. The front of the list is the bottom of the picture.
    std::vector<CSpriteFrame*> QueuedFrames() const
    {
        std::vector<CSpriteFrame*> frames;
        for (const auto& item : effects.Items())
            frames.push_back(static_cast<const CImageEffect&>(*item).m_pFrame);
        return frames;
    }

    SpriteWorld world;
    CImageSet* set = nullptr;
    // Declared after world and so destroyed before it, while the image sets it was given still
    // exist.
    CEffectsList effects;
};

TEST_F(EffectsListTest, HeadFlagQueuesUnderTheEarlierItems)
{
    effects.AddImage(1, 2, set->GetImage(0), 0);
    effects.AddImage(3, 4, set->GetImage(1), 0);
    CImageEffect* under = effects.AddImage(5, 6, set->GetImage(2), CEffectsList::kAddAtHead);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(QueuedFrames(), (std::vector<CSpriteFrame*>{set->GetImage(2), set->GetImage(0), set->GetImage(1)}));
    EXPECT_EQ(under->m_nX, 5);
    EXPECT_EQ(under->m_nY, 6);
    EXPECT_EQ(under->GetType(), kTypeImageEffect);
}

TEST_F(EffectsListTest, MissingImagesQueueNothing)
{
    EXPECT_EQ(effects.AddImage(0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(effects.AddImageFromSet(0, 0, set, 3, 0), nullptr);  // above the highest index
    EXPECT_EQ(effects.AddImageFromSet(0, 0, nullptr, 0, 0), nullptr);
    EXPECT_EQ(effects.AddImageByName(0, 0, "GAME_NONE", 0, 0), nullptr);
    EXPECT_EQ(effects.AddImageByName(0, 0, "GAME_DIGITS", 7, 0), nullptr);
    EXPECT_TRUE(effects.Items().empty());

    ASSERT_NE(effects.AddImageFromSet(0, 0, set, 2, 0), nullptr);
    ASSERT_NE(effects.AddImageByName(0, 0, "GAME_DIGITS", 1, 0), nullptr);
    EXPECT_EQ(QueuedFrames(), (std::vector<CSpriteFrame*>{set->GetImage(2), set->GetImage(1)}));
}

TEST_F(EffectsListTest, WithoutABackgroundThatKeepsThemItemsLiveTwoFrames)
{
    effects.AddImage(0, 0, set->GetImage(0), 0);
    // Without pages there is nothing to draw on, but the call still counts as a frame in the
    // items' lives.
    effects.DrawAll(nullptr, nullptr, 0);
    ASSERT_EQ(effects.Items().size(), 1u);
    effects.AddImage(0, 0, set->GetImage(1), 0);
    effects.DrawAll(nullptr, nullptr, kPageKeepsNoItems);
    // Image 0 has now been through two calls and is gone; image 1 has been through one and goes
    // with the next.
    EXPECT_EQ(QueuedFrames(), std::vector<CSpriteFrame*>{set->GetImage(1)});
    effects.DrawAll(nullptr, nullptr, 0);
    EXPECT_TRUE(effects.Items().empty());
}

TEST_F(EffectsListTest, ForgettingASetDropsOnlyItsImages)
{
    CImageSet* other = world.MakeSet("GAME_OTHER", {0});
    effects.AddImage(0, 0, set->GetImage(0), 0);
    effects.AddImage(0, 0, other->GetImage(0), 0);
    effects.AddImage(0, 0, set->GetImage(2), 0);
    // Queued items point at frames that belong to their set, so a set has to be forgotten here
    // before its frames go away. The items of other sets stay.
    effects.ForgetImageSet(*set);
    EXPECT_EQ(QueuedFrames(), std::vector<CSpriteFrame*>{other->GetImage(0)});
}

TEST_F(EffectsListTest, ClearDeletesEveryItem)
{
    effects.AddImage(0, 0, set->GetImage(0), 0);
    effects.AddImage(0, 0, set->GetImage(0), 0);
    effects.Release();
    EXPECT_TRUE(effects.Items().empty());
}

// Items on real memory surfaces: the mirror switch is on, so the target (a video surface) has,
// after a loss, a mirror that must get them too.
class PixelEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The switch is set before any surface is made.
        mgr.SetMirrorSwitch(1);
        ASSERT_EQ(mgr.Init(nullptr, 0, 0, 0, 0, DDSCL_NORMAL), 1);
        target = mgr.CreateSurface(8, 8, 0, 0, kNoColorKey);
        background = mgr.CreateSystemMemorySurface(8, 8, 0, 0, kNoColorKey);
        ASSERT_TRUE(target && background);
        ASSERT_TRUE(LoseAndRestore({target}));
        // The tests read MirrorSurface(), so there is no point in going on without a mirror.
        ASSERT_TRUE(target->DrawsOnMirror());
    }
    void TearDown() override { mgr.Release(1); }

    // Returns the first byte of a 16-bit pixel, the low one on a little-endian machine: a fill of
    // 0x07E0 reads as 0xE0.
    static std::uint8_t ByteAt(IDirectDrawSurface3* surface, int x, int y)
    {
        return surface->Pixels()[y * surface->Pitch() + x * 2];
    }

    DirectDrawMgr mgr;
    CDirSurf* target = nullptr;
    CDirSurf* background = nullptr;
    CEffectsList effects;
};

TEST_F(PixelEffectTest, PixelIsBurntIntoTheBackgroundAndRemoved)
{
    CPixelEffect* pixel = effects.AddPixel(3, 5, 0xAB);
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(pixel->GetType(), kTypePixelEffect);
    effects.DrawAll(target, background, 0);
    EXPECT_EQ(ByteAt(target->MainSurface(), 3, 5), 0xAB);
    EXPECT_EQ(ByteAt(target->MirrorSurface(), 3, 5), 0xAB);
    EXPECT_EQ(ByteAt(background->MainSurface(), 3, 5), 0xAB);
    // The neighbour to the right is still empty: the pixel did not spread.
    EXPECT_EQ(ByteAt(background->MainSurface(), 4, 5), 0);
    EXPECT_TRUE(effects.Items().empty());
}

TEST_F(PixelEffectTest, BackgroundThatKeepsNoItemsIsLeftAlone)
{
    effects.AddPixel(1, 1, 0x5A);
    effects.DrawAll(target, background, kPageKeepsNoItems);
    EXPECT_EQ(ByteAt(target->MainSurface(), 1, 1), 0x5A);
    EXPECT_EQ(ByteAt(background->MainSurface(), 1, 1), 0);
    // The background did not take the pixel, so the item stays queued to be drawn once more in the
    // next frame.
    EXPECT_EQ(effects.Items().size(), 1u);
}

TEST_F(PixelEffectTest, ImageStaysInTheBackgroundUntilItIsRedrawn)
{
    CSpriteFrame frame;
    ASSERT_EQ(frame.CreateBlank(mgr, 2, 2, false, true), 1);
    frame.Surface()->Fill(0x07E0);
    ASSERT_NE(effects.AddImage(4, 4, &frame, 0), nullptr);  // hot spot (1, 1): cells 3..4
    effects.DrawAll(target, background, 0);
    // The background carries the image from now on, so the list need not draw it again.
    EXPECT_TRUE(effects.Items().empty());
    EXPECT_EQ(ByteAt(target->MainSurface(), 3, 3), 0xE0);
    EXPECT_EQ(ByteAt(target->MirrorSurface(), 4, 4), 0xE0);
    EXPECT_EQ(ByteAt(background->MainSurface(), 4, 3), 0xE0);
    // Just outside the upper left corner of the image, which begins at (3, 3).
    EXPECT_EQ(ByteAt(background->MainSurface(), 2, 2), 0);

    // Frames later the background is copied onto the back page: the image is still there.
    target->Fill(0);
    // The queue is empty and the target was wiped, so what shows up here can only have come from
    // the background.
    target->BltSurface(background);
    EXPECT_EQ(ByteAt(target->MainSurface(), 3, 4), 0xE0);

    // Once the background is redrawn it is gone, until it is queued again.
    background->Fill(0);
    target->BltSurface(background);
    EXPECT_EQ(ByteAt(target->MainSurface(), 3, 4), 0);
    effects.AddImage(4, 4, &frame, 0);
    effects.DrawAll(target, background, 0);
    EXPECT_EQ(ByteAt(target->MainSurface(), 3, 4), 0xE0);
    EXPECT_EQ(ByteAt(background->MainSurface(), 3, 4), 0xE0);
}

TEST_F(PixelEffectTest, PointOutsideThePagesWritesNothing)
{
    // One column too far on each side. With rows of 16 bytes, an unchecked (8, 0) would land on
    // (0, 1) and (-1, 3) on (7, 2), which is why the whole background is searched.
    effects.AddPixel(8, 0, 0xFF);
    effects.AddPixel(-1, 3, 0xFF);
    effects.DrawAll(target, background, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(ByteAt(background->MainSurface(), x, y), 0) << x << "," << y;
    // Points that cannot be drawn still leave the queue like any other item.
    EXPECT_TRUE(effects.Items().empty());
}

}  // namespace
