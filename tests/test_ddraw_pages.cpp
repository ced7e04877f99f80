/*
 * Exercises the display pages end to end: creating them in a window or full screen, drawing,
 * presenting, recovering from a loss and switching modes. The tests share one host, one manager
 * and one page set; they put the wanted mode into host.flags, call Create, draw into the back or
 * third page and read the result back from the presented frame or the real window. Failure codes
 * arrive through the host. Pages must be released before the manager, after which no surface may
 * remain alive.
 */
#include <gtest/gtest.h>

#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSurface.h"
#include "platform/present.h"
#include "support/image_fixtures.h"
#include "support/surface_loss.h"
#include "support/surface_fixture.h"

#include <cstdlib>
#include <vector>

namespace {

// The framework root as the display sees it.
class Host : public CDisplayHost {
public:
    DWORD GetDisplayFlags() const override { return flags; }
    // Changes the windowed bit alone, so the mirror and back buffer bits a test has set survive a
    // mode switch.
    void SetWindowedFlag(bool windowed) override { flags = windowed ? (flags | kDisplayWindowed) : (flags & ~kDisplayWindowed); }
    // Not a real window, just a non-null handle: the mode switch test attaches with it, while a
    // null one is refused there.
    HWND GetDisplayWindow() const override { return reinterpret_cast<HWND>(1); }
    DirectDrawMgr* GetDirectDrawMgr() const override { return manager; }
    CDisplayPages* GetDisplayPages() const override { return nullptr; }
    // Keeps the first non-zero code, so a follow-on failure cannot hide the cause. A test that
    // wants another code must set error back to 0.
    void RecordDisplayError(int code) override
    {
        if (!error)
            error = code;
    }
    DWORD flags = 0;
    int error = 0;
    DirectDrawMgr* manager = nullptr;
};

class Pages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The page set already holds the host's address, with a null manager until this line, so
        // it has to run before a test calls Create.
        host.manager = &mgr;
        mgr.SetMirrorSwitch(1);
    }
    void TearDown() override
    {
        // Order matters: pages, then manager, then the leak count. Some tests release both
        // themselves, so these calls must also work a second time.
        pages.Release();
        mgr.Release(1);
        EXPECT_EQ(LiveSurfaceCountForTest(), 0);
    }
    // Reads one 5-6-5 pixel of the presented frame. 0xDEAD means that no frame could be read; no
    // test expects that value, so the comparison fails visibly. The point must lie inside the
    // frame.
    static std::uint16_t Presented(int x, int y)
    {
        std::vector<std::uint16_t> frame;
        int w = 0, h = 0;
        if (!platform::ReadPresentedFrame565(frame, w, h))
            return 0xDEAD;
        // Rows follow each other without padding: at a width of 800, point (15, 15) is element 15
        // * 800 + 15 = 12015.
        return frame[static_cast<size_t>(y * w + x)];
    }
    Host host;
    DirectDrawMgr mgr;
    CDisplayPages pages{nullptr, &host};
};

TEST_F(Pages, WindowedPagesPresentTheBackPage)
{
    host.flags = kDisplayWindowed | kDisplayMirrors;
    ASSERT_EQ(pages.Create(800, 600, 0, host.flags), 1);
    EXPECT_TRUE(pages.IsValid());
    EXPECT_EQ(pages.Primary()->Depth(), 16);
    EXPECT_FALSE(pages.BackPage()->Surface()->HasMirror()) << "not before a loss";
    // The loss and restore give the back page its mirror, so the drawing below runs with two
    // copies to keep in step.
    LoseSurfacesForTest();
    ASSERT_EQ(pages.RestoreLostSurfaces(), 1);
    EXPECT_TRUE(pages.BackPage()->Surface()->HasMirror());
    pages.ThirdPage()->Surface()->Fill(0x1234);
    ASSERT_EQ(pages.CopyThirdToBack(), 1);
    const RECT r{10, 10, 20, 20};
    // Drawn after the copy, which would otherwise overwrite it. Point (15, 15) lies inside this
    // rectangle and shows the late drawing; (0, 0) lies outside and shows what came from the third
    // page.
    pages.BackPage()->Surface()->FillRect(&r, 0xF800);
    ASSERT_EQ(pages.Present(), DD_OK);
    EXPECT_EQ(Presented(0, 0), 0x1234);
    EXPECT_EQ(Presented(15, 15), 0xF800);
    EXPECT_EQ(host.error, 0);
}

TEST_F(Pages, PartialPresentsAreClippedToTheScreen)
{
    host.flags = kDisplayWindowed;
    ASSERT_EQ(pages.Create(800, 600, 0, host.flags), 1);
    pages.BackPage()->Surface()->Fill(0x0F0F);
    const int before = platform::PresentCount();
    // Clipped to 800 by 600, this leaves columns 780 to 799 and rows 590 to 599, so the corner
    // pixel must arrive.
    EXPECT_EQ(pages.Primary()->PresentRect(pages.BackPage(), {780, 590, 900, 700}), DD_OK);
    // Nothing is left of this one after clipping. It still answers DD_OK but presents nothing,
    // hence one present for two calls.
    EXPECT_EQ(pages.Primary()->PresentRect(pages.BackPage(), {-50, -50, -10, -10}), DD_OK);
    EXPECT_EQ(platform::PresentCount(), before + 1);
    EXPECT_EQ(Presented(799, 599), 0x0F0F);
}

TEST_F(Pages, FullScreenFlipsAndClearPresentsOncePerBuffer)
{
    for (DWORD extra : {DWORD{0}, kDisplayTwoBackBuffers}) {
        SCOPED_TRACE(extra);
        host.flags = kDisplayMirrors | extra;
        ASSERT_EQ(pages.Create(800, 600, 16, host.flags), 1);
        EXPECT_EQ(platform::IsPresenterFullScreen(), true);
        const int before = platform::PresentCount();
        pages.Clear(0x001F);
        // One present for the primary and one for each back buffer: 2 with a single back buffer, 3
        // with two. Fewer would leave an old picture in the chain.
        EXPECT_EQ(platform::PresentCount() - before, extra ? 3 : 2);
        EXPECT_EQ(Presented(400, 300), 0x001F);
        // Released inside the loop so that the next round starts from nothing, and so that full
        // screen has ended by the check after the loop.
        pages.Release();
        mgr.Release(1);
    }
    EXPECT_FALSE(platform::IsPresenterFullScreen());
}

TEST_F(Pages, CooperativeLevelForSmallModes)
{
    // Width 320 carries the extra bit 0x40 (0x11 + 0x40 = 0x51) and 321 no longer does, so the
    // limit lies exactly between them.
    EXPECT_EQ(CPrimaryBuffer::CooperativeFlags(320, false), 0x51u);
    EXPECT_EQ(CPrimaryBuffer::CooperativeFlags(321, false), 0x11u);
    EXPECT_EQ(CPrimaryBuffer::CooperativeFlags(800, true), 0x8u);
    ASSERT_EQ(pages.Create(320, 240, 16, 0), 1);
    EXPECT_EQ(pages.Primary()->Surface()->Width(), 320);
}

TEST_F(Pages, FailuresRecordTheFirstCode)
{
    ASSERT_EQ(pages.Create(801, 600, 16, 0), 0);  // a mode the display refuses
    EXPECT_EQ(host.error, 33004);

    // A second host, because the code already stored in the first would block new ones.
    Host other;
    other.manager = &mgr;
    other.flags = kDisplayWindowed;
    CDisplayBuffer back(nullptr, &other, CDisplayBufferBase::kBackPage, 0, nullptr);
    CDisplayBuffer third(nullptr, &other, CDisplayBufferBase::kThirdPage, 0, nullptr);
    // The same kind of failure, a zero dimension, gives a code that depends on the page: 4001 for
    // the back page, 4002 for the third.
    EXPECT_EQ(back.Create(0, 10, 16, 0), 0);
    EXPECT_EQ(other.error, 4001);
    other.error = 0;
    EXPECT_EQ(third.Create(10, 0, 16, 0), 0);
    EXPECT_EQ(other.error, 4002);
}

TEST_F(Pages, PageImagesGoToTheChosenPageAndOnlyWithAReader)
{
    // Set through a static function, so the loader is not tied to this fixture's manager; the last
    // line of the test takes it out again.
    DirectDrawMgr::SetImageLoader(GetSurfaceImageLoader());
    host.flags = kDisplayWindowed;
    ASSERT_EQ(pages.Create(64, 32, 0, 0), 1);
    // Both pages start with the same known value, so a picture that lands on the wrong page is
    // noticed.
    pages.BackPage()->Surface()->Fill(0x1234);
    pages.ThirdPage()->Surface()->Fill(0x1234);
    platform::RasterImage picture = fixtures::MakeTestPicture(64, 32);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(picture.EncodePng(png));
    const auto size = static_cast<DWORD>(png.size());
    // The bytes are a good PNG, yet the call fails: the type passed in picks the reader, not the
    // contents.
    EXPECT_EQ(pages.LoadPageFromRez(png.data(), size, IMAGE_RID, CDisplayBufferBase::kThirdPage), 0);
    EXPECT_EQ(pages.LoadPageFromRez(png.data(), size, 0, CDisplayBufferBase::kThirdPage), 0);
    EXPECT_EQ(pages.LoadPageFromRez(png.data(), size, IMAGE_PNG, CDisplayBufferBase::kThirdPage), 1);
    EXPECT_NE(testing_support::PixelAt(pages.ThirdPage()->Surface(), 0, 0), 0x1234);
    EXPECT_EQ(testing_support::PixelAt(pages.BackPage()->Surface(), 0, 0), 0x1234);
    DirectDrawMgr::SetImageLoader(nullptr);
}

TEST_F(Pages, NoThirdPage)
{
    host.flags = kDisplayWindowed;
    ASSERT_EQ(pages.Create(800, 600, 0, kDisplayNoThirdPage), 1);
    // ThirdPage() still returns an object here, so callers have to ask IsValid() and not compare
    // with null.
    EXPECT_FALSE(pages.ThirdPage()->IsValid());
    EXPECT_EQ(pages.CopyThirdToBack(), 0);
    EXPECT_EQ(pages.CopyBackToThird(), 0);
}

TEST_F(Pages, RecreateAnswersZeroWhenTheSurfaceFails)
{
    host.flags = kDisplayWindowed;
    ASSERT_EQ(pages.Create(800, 600, 0, 0), 1);
    CDisplayBuffer* third = pages.ThirdPage();
    EXPECT_EQ(third->Recreate(800, 600, 16), 1);  // unchanged
    // A failed Recreate does not keep the old surface: Surface() is null afterwards. The buffer
    // object stays usable, and the next call with a workable size succeeds.
    EXPECT_EQ(third->Recreate(20000, 20000, 16), 0);
    EXPECT_EQ(third->Surface(), nullptr);
    EXPECT_EQ(third->Recreate(400, 300, 16), 1);
    EXPECT_EQ(third->Surface()->Width(), 400);
    EXPECT_EQ(third->Recreate(400, 300, 12), 0);
}

TEST_F(Pages, LostSurfacesAreRestoredInWindowAndFullScreen)
{
    for (DWORD flags : {kDisplayWindowed | kDisplayMirrors, kDisplayMirrors}) {
        SCOPED_TRACE(flags);
        host.flags = flags;
        // The flags argument is 0 in both rounds; only host.flags differs between window and full
        // screen.
        ASSERT_EQ(pages.Create(800, 600, 16, 0), 1);
        LoseSurfacesForTest();
        EXPECT_TRUE(pages.BackPage()->Surface()->IsLost());
        // Presenting lost surfaces must report an error. One RestoreLostSurfaces call then brings
        // back all three pages.
        EXPECT_NE(pages.Present(), DD_OK);
        EXPECT_EQ(pages.RestoreLostSurfaces(), 1);
        EXPECT_FALSE(pages.Primary()->Surface()->IsLost());
        EXPECT_FALSE(pages.BackPage()->Surface()->IsLost());
        EXPECT_FALSE(pages.ThirdPage()->Surface()->IsLost());
        EXPECT_EQ(pages.Present(), DD_OK);
        pages.Release();
        mgr.Release(1);
    }
}

// Quarters of the page in four colours; the window must show them letterboxed in place.
void DrawTestPicture(CDisplayPages& pages)
{
    CDirSurf* back = pages.BackPage()->Surface();
    // Right and bottom edges are exclusive, so the four parts meet without gap or overlap and
    // cover an 800 by 600 page.
    const RECT quarters[] = {{0, 0, 400, 300}, {400, 0, 800, 300}, {0, 300, 400, 600}, {400, 300, 800, 600}};
    const DWORD colours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (int i = 0; i < 4; ++i)
        back->FillRect(&quarters[i], colours[i]);
}

void ExpectTestPictureInTheWindow()
{
    std::vector<std::uint32_t> shown;
    int w = 0, h = 0;
    // A fatal failure leaves only this helper; the calling test carries on.
    ASSERT_TRUE(platform::ReadWindowPixelsForTest(shown, w, h));
    // The picture is fitted with its aspect kept and centred; points a quarter into each part.
    int boxW = w, boxH = h;
    // Compares w / h with 4 / 3 in whole numbers. For 1000 by 600, 3000 > 2400, so the box is 800
    // by 600 with left = 100 and top = 0.
    if (w * 3 > h * 4)
        boxW = h * 4 / 3;
    else
        boxH = w * 3 / 4;
    const int left = (w - boxW) / 2, top = (h - boxH) / 2;
    // Takes the point fx, fy quarters into the box, multiplying before dividing to keep precision.
    // In the 1000 by 600 window at(1, 1) is (300, 150) and at(3, 3) is (700, 450).
    auto at = [&](int fx, int fy) { return shown[static_cast<size_t>((top + boxH * fy / 4) * w + left + boxW * fx / 4)]; };
    // A scaling renderer may round a channel by a step or two.
    auto near = [](std::uint32_t a, std::uint32_t b) {
        // Only the three low bytes are compared; the top byte may hold anything.
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    EXPECT_PRED2(near, at(1, 1), 0xFF0000u);
    EXPECT_PRED2(near, at(3, 1), 0x00FF00u);
    EXPECT_PRED2(near, at(1, 3), 0x0000FFu);
    EXPECT_PRED2(near, at(3, 3), 0xFFFFFFu);
    // Element h / 2 * w is the leftmost pixel of the middle row, which lies in a bar only when
    // there are bars at the sides.
    if (left > 0) {
        EXPECT_EQ(shown[static_cast<size_t>(h / 2 * w)], 0u);  // the bars stay black
    }
}

TEST_F(Pages, AfterAModeChangeThePrimaryStaysLostAndTheImagesComeBackBlank)
{
    host.flags = kDisplayWindowed;
    ASSERT_EQ(pages.Create(800, 600, 0, 0), 1);
    CDirSurf* image = mgr.CreateSurface(16, 16, 0, 0, kNoColorKey);
    LoseSurfacesForTest(true);
    // After a mode change the primary cannot be restored in place, so the call answers 0.
    // Recreate() below is the way back; an ordinary image surface recovers through its own
    // Restore().
    EXPECT_EQ(pages.RestoreLostSurfaces(), 0);
    EXPECT_EQ(pages.Primary()->Surface()->GetKind(), 1);
    EXPECT_TRUE(pages.Primary()->Surface()->IsLost());
    EXPECT_EQ(image->Restore(), DD_OK);
    EXPECT_FALSE(image->IsLost());
    EXPECT_EQ(pages.Recreate(), 1);
    EXPECT_FALSE(pages.Primary()->Surface()->IsLost());
    EXPECT_EQ(pages.Present(), DD_OK);
}

TEST_F(Pages, SwitchBetweenWindowAndFullScreenInARealWindow)
{
    ASSERT_TRUE(platform::OpenTestWindow(1000, 600));  // wider than 4:3: bars left and right
    CWindowModeSwitch modeSwitch;
    ASSERT_EQ(modeSwitch.Attach(host.GetDisplayWindow(), 800, 600), 1);
    host.flags = kDisplayWindowed | kDisplayMirrors;
    ASSERT_EQ(pages.Create(800, 600, 0, host.flags), 1);
    EXPECT_TRUE(platform::PresenterHasRenderer());
    EXPECT_FALSE(platform::MainWindowIsFullScreen());
    DrawTestPicture(pages);
    ASSERT_EQ(pages.Present(), DD_OK);
    ExpectTestPictureInTheWindow();

    ASSERT_EQ(pages.SwitchToFullScreen(modeSwitch, 16), 1);
    EXPECT_FALSE(host.flags & kDisplayWindowed);
    EXPECT_TRUE(platform::MainWindowIsFullScreen());
    EXPECT_TRUE(modeSwitch.IsFullScreen());
    EXPECT_TRUE(pages.IsValid());
    // Drawn again because the pages do not carry the picture across the switch.
    DrawTestPicture(pages);
    ASSERT_EQ(pages.Present(), DD_OK);
    EXPECT_EQ(Presented(1, 1), 0xF800);
    ExpectTestPictureInTheWindow();

    ASSERT_EQ(pages.SwitchToWindowed(modeSwitch), 1);
    EXPECT_TRUE(host.flags & kDisplayWindowed);
    EXPECT_FALSE(platform::MainWindowIsFullScreen());
    EXPECT_FALSE(modeSwitch.IsFullScreen());
    EXPECT_EQ(Presented(1, 1), 0x0000);  // the switch clears and presents
    EXPECT_TRUE(platform::PresenterHasRenderer());
    // Surfaces go before the window they were shown in, and the mode switch is detached last.
    pages.Release();
    mgr.Release(1);
    platform::CloseTestWindow();
    modeSwitch.Detach();
    EXPECT_EQ(modeSwitch.Attach(nullptr, 800, 600), 0);
}

TEST_F(Pages, CaptureScreenCopiesTheVisiblePicture)
{
    host.flags = kDisplayWindowed | kDisplayMirrors;
    ASSERT_EQ(pages.Create(800, 600, 0, 0), 1);
    pages.BackPage()->Surface()->Fill(0x4321);
    pages.Present();
    ASSERT_EQ(pages.CaptureScreenToThird(), 1);
    // Wipes the back page, so that 0x4321 can only return by way of the captured third page.
    pages.BackPage()->Surface()->Fill(0);
    ASSERT_EQ(pages.CopyThirdToBack(), 1);
    pages.Present();
    EXPECT_EQ(Presented(799, 599), 0x4321);
}

}  // namespace
