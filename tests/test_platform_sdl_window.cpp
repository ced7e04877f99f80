// The window service on a real SDL window (SDL's dummy video driver, which ctest selects).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <vector>

#include "platform/ddraw.h"
#include "platform/letterbox.h"
#include "platform/present.h"
#include "platform/sdl_window_internal.h"
#include "platform/window.h"

namespace {

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

// Opens one captioned window of the client size on SDL for each test. When SetUp skips, the body
// does not run but TearDown still does, with hwnd still null, so it checks for a window before
// destroying one.
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test runs in a process of its own: asking for the display here decides it.
        setenv("BRAKKEL_HEADLESS", "0", 1);
        if (platform::IsHeadless())
            GTEST_SKIP() << "no SDL video driver starts here";
        platform::ResetInputState();
        WNDCLASS cls{0, Proc, GetModuleHandle(nullptr), nullptr, "SdlTest"};
        ASSERT_NE(RegisterClass(&cls), 0);
        hwnd = CreateWindowEx(0, "SdlTest", "Brakkel", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                              platform::kClientWidth, platform::kClientHeight, nullptr, GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        UnregisterClass("SdlTest", GetModuleHandle(nullptr));
        // Comes last, after the window and its class are gone.
        platform::ShutdownWindowSystem();
    }
    // A windowed display whose primary surface presents into the window.
    void OpenWindowedDisplay(IDirectDraw2*& dd, IDirectDrawSurface3*& primary)
    {
        // The assertions return from this helper only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well. On success the caller owns both objects and
        // releases the surface before the display.
        ASSERT_EQ(DirectDrawCreate(0, &dd, nullptr), DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL), DD_OK);
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
    }
    HWND hwnd = nullptr;
};

TEST(Letterbox, ScalesSmoothlyUnlessByAWholeFactor)
{
    // The smaller of the two ratios to 800x600 decides. 2400x1200 allows 3 across but 2 down, so
    // the factor is 2, a whole number, with bars at the sides; 1280x1024 gives 1.6 and needs
    // smoothing.
    struct Case {
        int width, height;
        bool whole;
    } cases[] = {{800, 600, true}, {1600, 1200, true}, {1024, 768, false}, {1920, 1080, false}, {2400, 1200, true},
                 {1280, 1024, false}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::ScalesByWholeFactor(platform::FitClient(c.width, c.height)), c.whole) << c.width << "x" << c.height;
}

TEST_F(SdlWindow, MainWindowIsTheSharedSdlWindowUntilDestroyed)
{
    EXPECT_NE(platform::MainSdlWindow(), nullptr);
    // The shared SDL window must go with the main window, not linger until shutdown.
    DestroyWindow(hwnd);
    EXPECT_EQ(platform::MainSdlWindow(), nullptr);
}

TEST_F(SdlWindow, FullScreenFitsThePictureAndMapsTheCursorBack)
{
    platform::SetPresenterFullScreen(true);
    ASSERT_TRUE(platform::MainWindowIsFullScreen());
    // The desktop's centre is the picture's centre, whatever the desktop's size.
    POINT centre{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
    ASSERT_TRUE(ScreenToClient(hwnd, &centre));
    // One pixel of tolerance absorbs the rounding of odd desktop sizes and fractional scales.
    EXPECT_NEAR(centre.x, 400, 1);
    EXPECT_NEAR(centre.y, 300, 1);
    POINT corner{0, 0};
    ASSERT_TRUE(ScreenToClient(hwnd, &corner));
    // The desktop's corner is either the picture's corner or lies in a bar, where client
    // coordinates become negative.
    EXPECT_LE(corner.x, 0);
    EXPECT_LE(corner.y, 0);
    platform::SetPresenterFullScreen(false);
    EXPECT_FALSE(platform::MainWindowIsFullScreen());
}

TEST_F(SdlWindow, ScriptedInputStillWorks)
{
    platform::InjectMouseMove(10, 20);
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    // The injected point is in client coordinates and the cursor position in screen coordinates,
    // so a correct round trip gives 10, 20 again.
    ASSERT_TRUE(ScreenToClient(hwnd, &p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    platform::InjectCloseRequest();
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

// Empties the queue and returns the message ids in order. Nothing is dispatched, so a close
// request among them would be listed but would not destroy the window.
std::vector<UINT> TakeQueuedMessages()
{
    std::vector<UINT> taken;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        taken.push_back(msg.message);
    return taken;
}

TEST_F(SdlWindow, EventsOfOtherWindowsDoNotReachTheGame)
{
    TakeQueuedMessages();  // what showing the window queued
    platform::QueueOtherWindowEventsForTest();
    // Events meant for another window must leave no message, no held key and no closed window
    // behind.
    EXPECT_EQ(TakeQueuedMessages(), std::vector<UINT>{});
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
    EXPECT_TRUE(IsWindow(hwnd));
}

// Minimizing deactivates the program, so that it draws no frames; restoring activates it.
TEST_F(SdlWindow, MinimizedWindowDeactivatesTheProgramUntilRestored)
{
    // Empties the queue but keeps only the wParam of activation messages: FALSE for deactivation,
    // TRUE for activation.
    auto activations = [] {
        std::vector<WPARAM> seen;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_ACTIVATEAPP)
                seen.push_back(msg.wParam);
        return seen;
    };
    activations();  // what showing the window queued
    platform::MinimizeMainWindowForTest(true);
    // Comparing the whole list also rules out a second deactivation for the same change.
    EXPECT_EQ(activations(), std::vector<WPARAM>{FALSE});
    platform::MinimizeMainWindowForTest(false);
    EXPECT_EQ(activations(), std::vector<WPARAM>{TRUE});
}

TEST_F(SdlWindow, ResizedWindowShowsTheLastFrameFittedAnew)
{
    IDirectDraw2* dd = nullptr;
    IDirectDrawSurface3* primary = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWindowedDisplay(dd, primary));
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0xFFFF;
    ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    // Counted after the fill, so the comparison at the end covers only what the resize causes.
    const int presents = platform::PresentCount();

    platform::ResizeMainWindowForTest(1000, 600);
    TakeQueuedMessages();
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::ReadWindowPixelsForTest(pixels, width, height));
    ASSERT_EQ(width, 1000);
    ASSERT_EQ(height, 600);
    // Pixels are stored row by row, so the index is row times width plus column. The 800x600
    // picture fits a 1000x600 window unscaled with a bar of 100 pixels on each side: column 500
    // lies in the picture and column 50 in the left bar.
    const std::uint32_t centre = pixels[300 * 1000 + 500];  // white, give or take the scaler's rounding
    EXPECT_TRUE((centre >> 16) >= 0xF0 && ((centre >> 8) & 0xFF) >= 0xF0 && (centre & 0xFF) >= 0xF0)
        << std::hex << centre << ": the picture, drawn again without a present";
    EXPECT_EQ(pixels[300 * 1000 + 50], 0u) << "the bar beside it";
    // Drawing the last frame again must not count as a present by the program.
    EXPECT_EQ(platform::PresentCount(), presents);
    primary->Release();
    dd->Release();
}

TEST_F(SdlWindow, DisplayMayOutliveTheWindow)
{
    IDirectDraw2* dd = nullptr;
    IDirectDrawSurface3* primary = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWindowedDisplay(dd, primary));
    EXPECT_TRUE(platform::PresenterHasRenderer());
    // The display and its surface are still held here, so both have to cope with losing the window
    // they present to.
    DestroyWindow(hwnd);
    EXPECT_FALSE(platform::PresenterHasRenderer()) << "the renderer went with its window";
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    EXPECT_EQ(primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);  // still presents, into the frame buffer
    // Releasing must also work after the window is gone.
    primary->Release();
    dd->Release();
}

}  // namespace
