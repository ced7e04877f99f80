// Image sets and the image-set manager: frames numbered by entry names, the index cap and
// duplicate numbers, asset naming of folder trees, prefix unloading, on-demand frames, the
// colour key, and restoring after a lost display.
#include <gtest/gtest.h>

#include "rez/RezWriter.h"
#include "support/surface_fixture.h"
#include "sprites/ImageSetMgr.h"

using testing_support::HeadlessDisplay;
using testing_support::PixelAt;

namespace {

// GoogleTest builds a new fixture for each test, so writer, archive and manager start empty. Add
// collects entries, Open turns them into the archive, and only then can sets load from it.
class ImageSetTest : public ::testing::Test {
protected:
    // The display must be set before the colour key, because the key is converted to the display's
    // pixel format; without a display SetColorKey leaves the global key as it was.
    ImageSetTest()
    {
        sets.SetDisplay(&screen.display);
        sets.SetColorKey(255, 0, 255);
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // without the entry.
    void Add(const char* folder, const char* name, RezType type, int width = 4, int height = 2, std::uint16_t fill = 0x1234)
    {
        ASSERT_TRUE(writer.AddEntry(folder, name, type, HeadlessDisplay::Image(width, height, fill))) << writer.GetError();
    }
    void Open()
    {
        ASSERT_TRUE(writer.Write(image));
        ASSERT_TRUE(archive.Open(image.data(), image.size()));
    }

    // Members are destroyed in reverse order: the archive goes before the byte buffer it was
    // opened on, and the manager before the display.
    HeadlessDisplay screen;
    CImageSetMgr sets;
    CRezWriter writer;
    std::vector<std::uint8_t> image;
    CRezArchive archive;
};

TEST(FramePlacement, FarPositionsAndOffsetsLandOffThePage)
{
    CSpriteFrame frame;
    frame.SetSize(40, 30);
    const RECT page{0, 0, 99, 79};
    const struct {
        std::int32_t x, drawOffsetX;
        std::uint32_t renderFlags;
    } cases[] = {
        {100, INT32_MAX, 0},                   // a damaged file's drawing offset
        {100, INT32_MAX, kRenderMirrorX},      // counted backwards
        {kCoordNone, 0, 0},                    // a position never set
        {INT32_MAX, 0, kRenderMirrorX},
    };
    // For the first case 100 + 2147483647 does not fit in 32 bits, and a wrapped sum must not
    // bring the frame back onto the page. The mirrored case subtracts instead.
    for (const auto& c : cases) {
        frame.m_nDrawOffsetX = c.drawOffsetX;
        CDrawable drawable;
        drawable.m_nX = c.x;
        drawable.m_nY = 10;
        drawable.m_nRenderFlags = c.renderFlags;
        FramePlacement placement;
        EXPECT_FALSE(frame.Place(drawable, page, placement)) << c.x << " " << c.drawOffsetX;
    }
    frame.m_nDrawOffsetX = 6;
    CDrawable drawable;
    drawable.m_nX = 100;
    drawable.m_nY = 100;
    drawable.m_nRenderFlags = kRenderMirrorX;
    FramePlacement placement;
    ASSERT_TRUE(frame.Place(drawable, RECT{0, 0, 799, 599}, placement));
    // Mirrored, the offset is taken away: 100 - 6 - 40 / 2 = 74. The right edge is the last
    // covered column, 74 + 40 - 1 = 113.
    EXPECT_EQ(placement.target.left, 74);
    EXPECT_EQ(placement.target.right, 113);
}

TEST(FrameNumber, ComesFromTheFirstDigits)
{
    EXPECT_EQ(FrameNumberOf("FRAME03-SM-IL"), 3);
    EXPECT_EQ(FrameNumberOf("LOGO"), 0);
    EXPECT_EQ(FrameNumberOf("PIC20240101"), 20240101);
    // Too many digits stop at INT32_MAX rather than wrap to a small number that would pass the
    // index cap.
    EXPECT_EQ(FrameNumberOf("X99999999999999999999"), INT32_MAX);
}

TEST_F(ImageSetTest, FolderTreeBecomesNamedSets)
{
    Add("GAME/IMAGES/BUTTONS/OK", "FRAME01", REZ_PNG);
    Add("GAME/IMAGES/BUTTONS/OK", "FRAME02", REZ_PNG);
    Add("GAME/IMAGES/BUTTONS/OK", "FRAME05", REZ_PNG);
    Add("GAME/IMAGES/LOGO", "LOGO", REZ_PNG);
    Add("GAME/IMAGES/LOGO", "NOTES", REZ_ANI);  // not an image
    Add("GAME/IMAGES/LAZY", "FRAME03-SM-IL", REZ_PNG);
    Add("GAME/IMAGES/HUGE", "PIC20240101", REZ_PNG);
    Open();
    int progress = 0;
    sets.SetProgressCallback([&progress] { ++progress; });
    // The prefix GAME stands in place of the path down to IMAGES, so BUTTONS/OK becomes
    // GAME_BUTTONS_OK. The three sets are OK, LOGO and LAZY; a set whose only entry was put off
    // still counts.
    EXPECT_EQ(sets.LoadFolder(archive.FindFolder("GAME_IMAGES"), "GAME", "_"), 3);
    EXPECT_EQ(progress, 6);  // every folder below the prefix, innermost first

    const CImageSet* ok = sets.Find("GAME_BUTTONS_OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->m_nLowest, 1);
    EXPECT_EQ(ok->m_nHighest, 5);
    EXPECT_NE(ok->GetImage(2), nullptr);
    EXPECT_EQ(ok->GetImage(3), nullptr);
    EXPECT_EQ(ok->GetImage(6), nullptr);
    EXPECT_EQ(sets.Find("GAME_BUTTONS"), nullptr);  // only sub-folders: no set
    ASSERT_NE(sets.Find("GAME_LOGO"), nullptr);
    EXPECT_NE(sets.Find("GAME_LOGO")->GetImage(0), nullptr);
    const CImageSet* lazy = sets.Find("GAME_LAZY");
    ASSERT_NE(lazy, nullptr);
    EXPECT_TRUE(lazy->m_bSkipped);
    EXPECT_FALSE(lazy->HasImages());
    EXPECT_EQ(sets.Find("GAME_HUGE"), nullptr);  // frame number out of range: nothing loaded
}

TEST_F(ImageSetTest, PreloadingTakesDeferredEntriesIntoSystemMemory)
{
    Add("IMAGES/LAZY", "FRAME03-SM-IL", REZ_PNG);
    Open();
    // The flag has to be set before LoadFolder; without it the -IL entry would only mark its set
    // as skipped, as in the folder tree test.
    sets.SetLoadFlags(kLoadAllImages);
    EXPECT_EQ(sets.LoadFolder(archive.FindFolder("IMAGES"), "GAME", "_"), 1);
    const CImageSet* lazy = sets.Find("GAME_LAZY");
    ASSERT_NE(lazy, nullptr);
    ASSERT_NE(lazy->GetImage(3), nullptr);
    ASSERT_EQ(screen.loader.requests.size(), 1u);
    EXPECT_TRUE(screen.loader.requests[0].caps & DDSCAPS_SYSTEMMEMORY);
}

TEST_F(ImageSetTest, TwoEntriesWithOneNumberKeepTheFirstName)
{
    Add("IMAGES/DUP", "FRAME1", REZ_PNG, 4, 2, 0x1111);
    Add("IMAGES/DUP", "FRAME01", REZ_PNG, 4, 2, 0x2222);
    // Added last, yet this is the one that stays: names and types are sorted before loading, and
    // later entries with a taken number are dropped.
    Add("IMAGES/DUP", "FRAME01", REZ_JPG, 4, 2, 0x3333);
    Open();
    ASSERT_EQ(sets.LoadFolder(archive.FindFolder("IMAGES"), "T", "_"), 1);
    const CImageSet* dup = sets.Find("T_DUP");
    ASSERT_NE(dup->GetImage(1), nullptr);
    // FRAME01 sorts before FRAME1, and of its two types JPG before PNG.
    EXPECT_EQ(PixelAt(dup->GetImage(1)->Surface(), 0, 0), 0x3333);
}

TEST_F(ImageSetTest, JpegFramesNeverCarryTheColourKey)
{
    Add("IMAGES/PHOTO", "PIC01", REZ_JPG);
    Add("IMAGES/PHOTO", "PIC02", REZ_PNG);
    Open();
    sets.LoadFolder(archive.FindFolder("IMAGES"), "T", "_");
    ASSERT_EQ(screen.loader.requests.size(), 2u);
    EXPECT_EQ(screen.loader.requests[0].colorKey, kNoColorKey);
    EXPECT_TRUE(screen.loader.requests[0].caps & DDSCAPS_SYSTEMMEMORY);
    // Magenta in 5-6-5 bits: 31 << 11 plus 31 is 0xF81F.
    EXPECT_EQ(screen.loader.requests[1].colorKey, 0xF81Fu);
}

TEST_F(ImageSetTest, RestoreKeepsEachFramesOwnColourKeyChoice)
{
    Add("IMAGES/PHOTO", "PIC01", REZ_JPG);
    Add("IMAGES/PHOTO", "PIC02", REZ_PNG);
    Add("IMAGES/PHOTO", "PIC03", REZ_PNG);
    Add("IMAGES/PHOTO", "PIC04-IL", REZ_PNG);
    Open();
    sets.LoadFolder(archive.FindFolder("IMAGES"), "T", "_");
    // What an on-demand load of a "_nt" name does: the frame is made without the key.
    CImageSet* photo = sets.Find("T_PHOTO");
    // LoadFolder passed over PIC04-IL because of its name, so slot 4 is still free. The false asks
    // for no key.
    ASSERT_NE(photo->AddImageFromRez(archive.FindEntry("IMAGES_PHOTO_PIC04-IL", REZ_PNG), 4, false), nullptr);
    EXPECT_EQ(screen.loader.requests.back().colorKey, kNoColorKey);

    LoseSurfacesForTest();
    EXPECT_EQ(sets.RestoreFolder(archive.FindFolder("IMAGES"), "T", "_"), 1);
    // The JPEG lives in system memory and is not lost.
    ASSERT_EQ(screen.loader.reloads.size(), 3u);
    // Reloads run in frame order: PIC02, PIC03, PIC04. All three are PNG, so the file type alone
    // cannot tell which was made without the key.
    EXPECT_EQ(screen.loader.reloads[0].colorKey, 0xF81Fu);
    EXPECT_EQ(screen.loader.reloads[1].colorKey, 0xF81Fu);
    EXPECT_EQ(screen.loader.reloads[2].colorKey, kNoColorKey);  // made without the key

    // A display switch deletes every surface; re-creation keeps the choices too.
    screen.loader.requests.clear();
    screen.display.Release(1);
    ASSERT_EQ(screen.display.Init(nullptr, 0, 0, 0, 0, DDSCL_NORMAL), 1);
    EXPECT_EQ(sets.RecreateFolder(archive.FindFolder("IMAGES"), "T", "_"), 1);
    // Four requests this time: the JPEG's system memory surface survived the loss but not the
    // release, so it is made again as well.
    ASSERT_EQ(screen.loader.requests.size(), 4u);
    EXPECT_EQ(screen.loader.requests[0].colorKey, kNoColorKey);
    EXPECT_EQ(screen.loader.requests[1].colorKey, 0xF81Fu);
    EXPECT_EQ(screen.loader.requests[3].colorKey, kNoColorKey);
}

TEST_F(ImageSetTest, LoadIndexUsesThePresentFrameFirst)
{
    Add("IMAGES/HEAD", "HEADER01", REZ_PNG);
    Open();
    CImageSet* set = sets.GetOrCreate("GAME_HEAD");
    CSpriteFrame* frame = set->LoadIndexFromFolder(1, &archive, "IMAGES_HEAD");
    ASSERT_NE(frame, nullptr);
    // With no archive to read from, the same pointer can only come from the slot filled by the
    // first call.
    EXPECT_EQ(set->LoadIndexFromFolder(1, nullptr, nullptr), frame);
    EXPECT_EQ(set->LoadIndexFromFolder(2, &archive, "IMAGES_HEAD"), nullptr);
    EXPECT_EQ(sets.LoadIndex("GAME_NONE", 1, &archive, "IMAGES_HEAD"), 0);
}

TEST_F(ImageSetTest, UnloadingByPrefixNeedsTheSeparator)
{
    for (const char* name : {"LOGO_A", "LOGO_B_C", "LOGO2_A", "LOGOS", "TITLEBAR_X"})
        sets.GetOrCreate(name);
    EXPECT_EQ(sets.UnloadPrefix("LOGO", "_"), 2);
    EXPECT_NE(sets.Find("LOGO2_A"), nullptr);
    EXPECT_NE(sets.Find("LOGOS"), nullptr);
    EXPECT_EQ(sets.UnloadPrefix("TITLE", "_"), 0);
}

TEST_F(ImageSetTest, IndexCapAndRemovalBounds)
{
    CImageSet* set = sets.GetOrCreate("T");
    EXPECT_EQ(set->AddBlank(2, 2, CImageSet::kMaxFrameIndex + 1, false), nullptr);
    EXPECT_EQ(set->AddBlank(2, 2, -1, false), nullptr);
    ASSERT_NE(set->AddBlank(2, 2, 0, false), nullptr);
    ASSERT_NE(set->AddBlank(2, 2, 1, false), nullptr);
    EXPECT_EQ(set->AddBlank(2, 2, 1, false), nullptr);  // taken
    EXPECT_TRUE(set->RemoveImage(1));
    EXPECT_EQ(set->m_nHighest, 1);  // lowered only above 1
    EXPECT_EQ(set->GetImage(1), nullptr);
    EXPECT_FALSE(set->RemoveImage(1));
    EXPECT_FALSE(set->RemoveImage(-1));
    EXPECT_TRUE(set->RemoveImage(0));
    EXPECT_EQ(set->m_nLowest, 1);  // the bounds keep an empty slot
    EXPECT_FALSE(set->HasImages());
    EXPECT_FALSE(set->RemoveImage(0));
    // The empty set still has bounds 1 to 1. Adding 7 raises the highest to 7, and removing it
    // lowers that by one to 6, although no slot is filled. HasImages, not the bounds, tells
    // whether a set is empty.
    ASSERT_NE(set->AddBlank(2, 2, 7, false), nullptr);
    EXPECT_TRUE(set->RemoveImage(7));
    EXPECT_EQ(set->m_nLowest, 1);
    EXPECT_EQ(set->m_nHighest, 6);
}

TEST_F(ImageSetTest, ColourKeyFollowsTheDisplayFormat)
{
    EXPECT_EQ(g_nTransparentColor, 0xF81Fu);
    // The key is worked out at each SetColorKey, so the call is repeated after a format change. In
    // 5-5-5 bits magenta is 31 << 10 plus 31, which is 0x7C1F.
    SetDisplayPixelFormatFromMasks(0x7C00, 0x03E0, 0x001F);
    sets.SetColorKey(255, 0, 255);
    EXPECT_EQ(g_nTransparentColor, 0x7C1Fu);
    screen.display.SetDisplayDepth(32);
    sets.SetColorKey(255, 0, 255);
    EXPECT_EQ(g_nTransparentColor, 0xFF00FFu);
    CImageSetMgr noDisplay;
    noDisplay.SetColorKey(1, 2, 3);
    EXPECT_EQ(g_nTransparentColor, 0xFF00FFu);
    // The pixel format is global, so it is put back to 5-6-5 for the tests that follow in this
    // process.
    SetDisplayPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
}

}  // namespace
