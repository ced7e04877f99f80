// Frame pacing of the application base and the per-frame update, on the fake clock.
#include <gtest/gtest.h>

#include <vector>

#include "app/AppBase.h"
#include "app/AppGlobals.h"
#include "platform/timer.h"
#include "support/program_harness.h"

namespace {

// Runs the pacing of CAppBase on a clock that moves only through the test and the waits
// themselves, so the frame times can be compared as exact numbers.
class FrameTimer : public ::testing::Test {
protected:
    static constexpr std::uint32_t kStart = 10000;
    void SetUp() override
    {
        // The member app is constructed before SetUp runs, so the fps window and the frame times
        // are restarted once the fake clock is in place; they must not hold times of the real one.
        platform::UseFakeClock(kStart);
        app.SetTargetFps(60);
        app.RestartFpsWindow(true);
        app.ResetFrameTimes();
    }
    void TearDown() override { platform::UseRealClock(); }

    // Frame ends of `frames` frames whose work takes `workMs` each.
    std::vector<std::uint32_t> FrameEnds(int frames, std::uint32_t workMs)
    {
        std::vector<std::uint32_t> ends;
        for (int i = 0; i < frames; ++i) {
            app.FrameStep();
            ends.push_back(app.m_nLastFrameEnd);
            // The work comes after the frame's end is stored, so it falls into the gap before the
            // next end.
            platform::AdvanceFakeClock(workMs);
        }
        return ends;
    }

    CAppBase app;
};

TEST_F(FrameTimer, TargetPeriodIsTheIntegerDivision)
{
    // 1000 / 60 is 16.67, cut to 16.
    EXPECT_EQ(app.m_nTargetPeriod, 16u);
    app.SetTargetFps(0);
    EXPECT_EQ(app.m_nTargetPeriod, 16u) << "no cap keeps the old period";
}

TEST_F(FrameTimer, FirstFrameDoesNotWait)
{
    app.FrameStep();
    EXPECT_EQ(timeGetTime(), kStart);
    EXPECT_EQ(app.m_nLastFrameEnd, kStart);
    EXPECT_EQ(app.m_nFrameDelta, 0u);
}

// The wait lasts until more than the 16 ms period has passed, so a frame ends at 17: 5 ms of work
// and 12 of waiting.
TEST_F(FrameTimer, ShortFramesEndSeventeenMillisecondsApart)
{
    auto ends = FrameEnds(6, 5);
    for (std::size_t i = 1; i < ends.size(); ++i)
        EXPECT_EQ(ends[i] - ends[i - 1], 17u) << "frame " << i;
    EXPECT_EQ(app.m_nFrameDelta, 17u);
}

// Work of 30 ms is already past the period, so the spacing is the work alone.
TEST_F(FrameTimer, LongFramesDoNotWait)
{
    auto ends = FrameEnds(4, 30);
    for (std::size_t i = 1; i < ends.size(); ++i)
        EXPECT_EQ(ends[i] - ends[i - 1], 30u);
}

TEST_F(FrameTimer, WithoutCapNothingWaits)
{
    app.SetTargetFps(0);
    auto ends = FrameEnds(3, 1);
    EXPECT_EQ(ends[2] - ends[0], 2u);
}

// The 7000 ms pause reaches the update as 100, which keeps one frame from moving the game by
// seconds.
TEST_F(FrameTimer, DeltaIsClampedAfterALongPause)
{
    app.FrameStep();
    platform::AdvanceFakeClock(7000);
    app.FrameStep();
    EXPECT_EQ(app.m_nFrameDelta, 100u);
}

// The first two ends lie on both sides of the wrap: 0xFFFFFFF0 + 17 is 1 in 32 bits. Only unsigned
// differences stay right here, as 1 - 0xFFFFFFF0 is 17 again, while comparing the times directly
// would fail.
TEST_F(FrameTimer, WaitIsSafeAcrossTheClockWrap)
{
    platform::UseFakeClock(0xFFFFFFF0u);
    app.ResetFrameTimes();
    auto ends = FrameEnds(3, 5);
    EXPECT_EQ(ends[1] - ends[0], 17u);
    EXPECT_EQ(ends[2] - ends[1], 17u);
}

TEST_F(FrameTimer, FpsChangesOncePerSecondWithTheFramesOfThatSecond)
{
    std::vector<std::uint32_t> changeTimes;
    int sinceChange = 0;
    while (timeGetTime() - kStart < 2500) {
        const int before = app.m_nFps;
        app.FrameStep();
        ++sinceChange;
        // A frame count back at 0 marks the step that closed a window. With frames 17 ms apart, 59
        // of them take 1003 ms, and the limits of 58 and 61 leave room for the first frame, which
        // does not wait.
        if (app.m_nFrameCount != 0) {
            EXPECT_EQ(app.m_nFps, before) << "fps changes only when a window closes";
        } else {  // a one-second window has just closed
            EXPECT_EQ(app.m_nFps, sinceChange) << "fps counts the frames of the window just completed";
            EXPECT_GE(app.m_nFps, 58);
            EXPECT_LE(app.m_nFps, 61);
            changeTimes.push_back(app.m_nLastFrameStart);
            sinceChange = 0;
        }
        platform::AdvanceFakeClock(5);
    }
    // The loop covers 2500 ms, enough for two whole windows; the third is still open when it ends.
    ASSERT_EQ(changeTimes.size(), 2u);
    EXPECT_GE(changeTimes[0] - kStart, 1000u);
    EXPECT_GE(changeTimes[1] - changeTimes[0], 1000u);
}

// The per-frame update runs inside the real program (on the stand-in application object).
class FrameUpdate : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
    // started program.
    void SetUp() override { ASSERT_TRUE(harness.Start()); }
    ProgramHarness harness;
};

TEST_F(FrameUpdate, GameClockAdvancesByTheClampedFrameTime)
{
    ASSERT_EQ(harness.RunFrames(1), 1);
    const std::uint32_t clock = g_nGameClock;
    platform::AdvanceFakeClock(4000);  // a long load or an inactive spell
    ASSERT_EQ(harness.RunFrames(1), 1);
    EXPECT_EQ(g_nFrameTime, 100u);
    // The game clock adds up the clamped frame times: 100 here, then 0 and 17 for the next two
    // frames, which makes 117. The other 3900 ms never reach the game.
    EXPECT_EQ(g_nGameClock, clock + 100);
    // The frame after it starts at once (delta 0) and waits for the cap; the next is 17 later.
    ASSERT_EQ(harness.RunFrames(2), 2);
    EXPECT_EQ(g_nFrameTime, 17u);
    EXPECT_EQ(g_nGameClock, clock + 117);
}

TEST_F(FrameUpdate, FrameFreezeStopsFramesOnlyInCheatMode)
{
    CGameApp& app = harness.Program().app;
    harness.RunFrames(2);
    g_bFrameFreeze = true;
    harness.RunFrames(1);
    EXPECT_NE(g_nFrameTime, 0u) << "without cheat mode the freeze changes nothing";

    g_bCheatMode = true;
    const std::uint32_t clock = g_nGameClock;
    const std::uint32_t frameStart = app.m_nLastFrameStart;
    // Without the freeze, these 50 ms would show up in both values checked below.
    platform::AdvanceFakeClock(50);
    harness.RunFrames(3);
    EXPECT_EQ(g_nGameClock, clock);
    EXPECT_EQ(app.m_nLastFrameStart, frameStart) << "no timer step while frozen";

    g_bCheatMode = false;  // leaving cheat mode resumes frames with the freeze still set
    harness.RunFrames(1);
    EXPECT_GT(g_nGameClock, clock);
}

TEST_F(FrameUpdate, MouseIsSampledOncePerFrameInClientCoordinates)
{
    harness.MouseMove(123, 456);
    harness.RunFrames(1);
    EXPECT_EQ(g_nMouseX, 123);
    EXPECT_EQ(g_nMouseY, 456);
    // The position is passed on as it is, not clamped to the 800 by 600 picture.
    harness.MouseMove(-40, 700);  // the cursor may be outside the picture
    harness.RunFrames(1);
    EXPECT_EQ(g_nMouseX, -40);
    EXPECT_EQ(g_nMouseY, 700);
}

}  // namespace
