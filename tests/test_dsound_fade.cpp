// Timed volume fades on the fake multimedia timer.
#include <gtest/gtest.h>

#include "libs/DSndMgr/DSndMgr.h"
#include "libs/DSndMgr/SoundFade.h"
#include "platform/audio.h"
#include "platform/timer.h"
#include "support/sound_fixture.h"

namespace {

class Fade : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the fake clock, time moves only when a test advances it, so every step of a fade
        // can be computed exactly.
        platform::UseFakeClock(10000);
        platform::SetAudioBackend(platform::AudioBackend::Headless);
        ASSERT_EQ(m_mgr.Init(nullptr, DSSCL_NORMAL), 1);
        const auto format = soundtest::PcmFormat(1, 16, 44100);
        const auto data = soundtest::Pcm16({1000, 1000, 1000, 1000});
        m_sound = m_mgr.CreateFromFormat(&format, data.data(), static_cast<DWORD>(data.size()), 0x100EA, 0);
        ASSERT_NE(m_sound, nullptr);
        // The last argument loops the sound; without it four samples would run out at once and
        // there would be nothing left to fade.
        ASSERT_EQ(m_sound->Play(100, 0, 0, 1), 1);
    }
    void TearDown() override
    {
        // The manager lets go of its headless device first, and only then are the backend and
        // clock put back for other tests.
        m_mgr.Term();
        platform::SetAudioBackend(platform::AudioBackend::Auto);
        platform::UseRealClock();
    }

    LONG Volume()
    {
        // DirectSound volumes run from -10000 to 0, so a start value of 1 cannot pass for a real
        // reading if the call fails.
        LONG v = 1;
        EXPECT_EQ(m_sound->m_pBuffer->GetVolume(&v), DS_OK);
        return v;
    }
    DWORD Position()
    {
        DWORD p = 0;
        EXPECT_EQ(m_sound->m_pBuffer->GetCurrentPosition(&p, nullptr), DS_OK);
        return p;
    }

    CSoundMgr m_mgr;
    CSoundBuffer* m_sound = nullptr;
};

}  // namespace

TEST_F(Fade, DownOverTimeThenStopsRewindsAndLeaves)
{
    // The arguments are the target percent, the time in milliseconds and whether to stop at the
    // end.
    ASSERT_EQ(m_sound->Fade(0, 1500, 1), 1);
    EXPECT_EQ(m_mgr.EffectCount(), 1u);
    platform::AdvanceFakeClock(750);
    EXPECT_EQ(m_mgr.UpdateEffects(), 1);
    EXPECT_EQ(Volume(), -1000);  // halfway down: table[50]
    // 750 + 375 = 1125 of 1500 ms is three quarters of the way, so 100 falling to 0 stands at 25
    // percent.
    platform::AdvanceFakeClock(375);
    m_mgr.UpdateEffects();
    EXPECT_EQ(Volume(), PercentToVolume(25));
    // Rendering a frame moves the play position off 0; otherwise the rewind checked below would
    // prove nothing.
    soundtest::Render(m_mgr.GetDevice(), 1);
    ASSERT_NE(Position(), 0u);
    // The clock is now at 2125 of 1500 ms, and the volume must end on the target instead of
    // running past it.
    platform::AdvanceFakeClock(1000);  // past the end
    EXPECT_EQ(m_mgr.UpdateEffects(), 1);
    EXPECT_EQ(Volume(), -10000);
    EXPECT_EQ(m_sound->IsPlaying(), 0);
    EXPECT_EQ(Position(), 0u);
    EXPECT_EQ(m_mgr.EffectCount(), 0u);
    EXPECT_EQ(m_mgr.UpdateEffects(), 0);  // nothing left to pump
}

TEST_F(Fade, UpFromTheCurrentVolumeAndKeepsPlayingWithoutStop)
{
    ASSERT_EQ(m_sound->SetVolume(10), 1);
    ASSERT_EQ(m_sound->Fade(90, 1000, 0), 1);
    platform::AdvanceFakeClock(500);
    m_mgr.UpdateEffects();
    // Halfway from 10 to 90 is 10 + 80 / 2 = 50. A fade that wrongly began at 100 percent would be
    // at 95.
    EXPECT_EQ(Volume(), PercentToVolume(50));
    platform::AdvanceFakeClock(500);
    m_mgr.UpdateEffects();
    EXPECT_EQ(Volume(), PercentToVolume(90));
    EXPECT_EQ(m_sound->IsPlaying(), 1);
    EXPECT_EQ(m_mgr.EffectCount(), 0u);
}

TEST_F(Fade, OnAStoppedSoundEndsWithoutTouchingTheVolume)
{
    ASSERT_EQ(m_sound->Fade(0, 1000, 1), 1);
    soundtest::Render(m_mgr.GetDevice(), 1);
    m_sound->m_pBuffer->Stop();  // stopped elsewhere, position kept
    ASSERT_NE(Position(), 0u);
    platform::AdvanceFakeClock(100);
    EXPECT_EQ(m_mgr.UpdateEffects(), 1);
    // 0 is the full volume set by Play. A fade still at work would have reached 90 percent after
    // 100 of 1000 ms.
    EXPECT_EQ(Volume(), 0);
    EXPECT_EQ(m_mgr.EffectCount(), 0u);
    // The fade asked for a stop at its end, so the position is rewound even though the sound had
    // already stopped.
    EXPECT_EQ(Position(), 0u);
}

TEST_F(Fade, PumpsAtTheSameMillisecondAdvanceOnce)
{
    ASSERT_EQ(m_sound->Fade(0, 1000, 0), 1);
    platform::AdvanceFakeClock(500);
    m_mgr.UpdateEffects();
    EXPECT_EQ(Volume(), PercentToVolume(50));
    // -5 is a marker written straight to the buffer, past the fade; any further step would
    // overwrite it.
    ASSERT_EQ(m_sound->m_pBuffer->SetVolume(-5), DS_OK);
    EXPECT_EQ(m_mgr.UpdateEffects(), 1);  // same time: no step
    EXPECT_EQ(Volume(), -5);
    // Times are unsigned, so a plain difference with an earlier time would wrap to about four
    // billion milliseconds and finish the fade at once.
    EXPECT_EQ(m_mgr.UpdateEffects(timeGetTime() - 1), 1);  // earlier: no step either
    EXPECT_EQ(Volume(), -5);
}

TEST_F(Fade, ANewFadeReplacesTheOldOneFromWhereItGot)
{
    ASSERT_EQ(m_sound->Fade(0, 1000, 1), 1);
    platform::AdvanceFakeClock(500);
    m_mgr.UpdateEffects();
    // The first fade has reached 50 percent, so the new one starts there, and after half its time
    // it stands at 50 + 50 / 2 = 75.
    ASSERT_EQ(m_sound->Fade(100, 1000, 0), 1);
    EXPECT_EQ(m_mgr.EffectCount(), 1u);
    platform::AdvanceFakeClock(500);
    m_mgr.UpdateEffects();
    EXPECT_EQ(Volume(), PercentToVolume(75));  // from 50 towards 100
    platform::AdvanceFakeClock(600);
    m_mgr.UpdateEffects();
    EXPECT_EQ(m_sound->IsPlaying(), 1);  // the replaced fade's stop is gone
}

TEST_F(Fade, ZeroMillisecondsSetsTheVolumeAtOnceAndKeepsPlaying)
{
    // With no time to run, no effect is registered, and the stop flag passed here has no
    // influence.
    ASSERT_EQ(m_sound->Fade(50, 0, 1), 1);
    EXPECT_EQ(Volume(), -1000);
    EXPECT_EQ(m_sound->IsPlaying(), 1);
    EXPECT_EQ(m_mgr.EffectCount(), 0u);
    ASSERT_EQ(m_sound->Fade(250, 0, 0), 1);  // out of range percents are clamped
    EXPECT_EQ(Volume(), 0);
}

TEST_F(Fade, FinishCompletesAtOnce)
{
    // These fades are built by hand and never given to the manager, and the clock stands still, so
    // Finish alone has to bring about the end state.
    CSoundFade toVolume(m_sound, 100, 40, 1000, timeGetTime(), 0);
    EXPECT_EQ(toVolume.Finish(), 1);
    EXPECT_EQ(Volume(), PercentToVolume(40));
    CSoundFade toStop(m_sound, 100, 0, 1000, timeGetTime(), 1);
    EXPECT_EQ(toStop.Finish(), 1);
    EXPECT_EQ(m_sound->IsPlaying(), 0);
}
