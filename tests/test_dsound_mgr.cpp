// The sound manager, its sounds and voices, on a headless device.
#include <gtest/gtest.h>

#include "libs/DSndMgr/DSndMgr.h"
#include "platform/audio.h"
#include "support/sound_fixture.h"

#include <limits>
#include <vector>

namespace {

constexpr DWORD kGameFlags = 0x100EA;

class SoundMgr : public soundtest::HeadlessSoundTest {
protected:
    // Builds a mono 16-bit sound, so each sample takes two bytes and one frame.
    CSoundBuffer* MakeSound(const std::vector<std::int16_t>& samples, int rate = 44100)
    {
        const auto format = soundtest::PcmFormat(1, 16, rate);
        const auto data = soundtest::Pcm16(samples);
        return m_mgr.CreateFromFormat(&format, data.data(), static_cast<DWORD>(data.size()), kGameFlags, 0);
    }

    std::vector<std::int16_t> Render(std::size_t frames) { return soundtest::Render(m_mgr.GetDevice(), frames); }
};

LONG VolumeOf(CSoundBufferBase* voice)
{
    LONG v = 1;
    EXPECT_EQ(voice->m_pBuffer->GetVolume(&v), DS_OK);
    return v;
}

}  // namespace

// Each halving of the percent costs 1000 hundredths of a decibel: 50 gives -1000 and 25 gives
// -2000. For 10 the curve gives 1000 * log2(0.1) = -3321.9, cut to -3321. 0 has no logarithm and
// is set to -10000, and percents outside the range are clamped.
TEST(SoundTables, PercentsToVolumeAndPanAndBack)
{
    const std::pair<int, int> volumes[] = {{100, 0}, {0, -10000}, {50, -1000}, {10, -3321}, {1, -6643},
                                           {25, -2000}, {150, 0}, {-5, -10000}};
    for (auto [percent, volume] : volumes)
        EXPECT_EQ(PercentToVolume(percent), volume) << percent;
    // Pan uses the same curve on what remains for the quieter side: 50 leaves 100 - 50 = 50, hence
    // 1000, with the sign giving the direction.
    const std::pair<int, int> pans[] = {{-100, -10000}, {100, 10000}, {-50, -1000}, {50, 1000}, {0, 0},
                                        {-300, -10000}, {300, 10000}};
    for (auto [percent, pan] : pans)
        EXPECT_EQ(PercentToPan(percent), pan) << percent;
    // A positive value, as from a pan to the right, comes back as a negative percent. The smallest
    // int is included because it has no positive counterpart, so simply negating it would
    // overflow.
    const std::pair<int, int> back[] = {{-1000, 50}, {-10000, 0}, {0, 100}, {1000, -50}, {-2000, 25},
                                       {std::numeric_limits<int>::min(), 0}};
    for (auto [volume, percent] : back)
        EXPECT_EQ(VolumeToPercent(volume), percent) << volume;
}

TEST_F(SoundMgr, ASoundReadsItsFormatAndPlaysAtTheGivenVolume)
{
    CSoundBuffer* sound = MakeSound({20000, 20000, 20000, 20000}, 22050);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->m_nBaseFrequency, 22050u);
    EXPECT_EQ(sound->m_nFrequency, 22050u);
    // 22050 samples a second at two bytes each make 44100 bytes, and the four samples take 8.
    EXPECT_EQ(sound->m_nBaseBytesPerSec, 44100u);
    EXPECT_EQ(sound->m_nSize, 8u);
    EXPECT_EQ(sound->m_nCapsFlags & kGameFlags, kGameFlags);
    EXPECT_EQ(sound->Play(50, -100, 0, 0), 1);
    EXPECT_EQ(VolumeOf(sound), -1000);
    LONG pan = 0;
    ASSERT_EQ(sound->m_pBuffer->GetPan(&pan), DS_OK);
    EXPECT_EQ(pan, -10000);
    const auto out = Render(1);
    // -1000 is -10 dB, a factor of 10^(-10/20) = 0.3162, so 20000 comes out near 6324. The full
    // left pan leaves the right channel, out[1], at 0.
    EXPECT_NEAR(out[0], 20000 * 0.3162, 10);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(sound->IsPlaying(), 1);
    EXPECT_EQ(sound->Stop(), 1);
    EXPECT_EQ(sound->IsPlaying(), 0);
}

TEST_F(SoundMgr, PitchChangesTheFrequencyWithinItsLimits)
{
    CSoundBuffer* sound = MakeSound(std::vector<std::int16_t>(22050, 0), 22050);  // one second
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->m_nDuration, 1000u);
    struct Case {
        int pitch;
        DWORD frequency;
    };
    // The frequency is 22050 * (100 + pitch) / 100, so -50 gives 11025. The result is kept within
    // 101 to 99999: -100 would give 0 and is raised to 101, and 500 would give 132300 and is
    // lowered to 99999.
    const Case cases[] = {{100, 44100}, {0, 22050}, {-50, 11025}, {-100, 101}, {-250, 101}, {500, 99999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        EXPECT_EQ(sound->Play(100, 0, c.pitch, 0), 1);
        EXPECT_EQ(sound->m_nFrequency, c.frequency);
        DWORD f = 0;
        ASSERT_EQ(sound->m_pBuffer->GetFrequency(&f), DS_OK);
        EXPECT_EQ(f, c.frequency);
        // The data rate never reaches 0, so the duration stays a real number of milliseconds.
        ASSERT_GT(sound->m_nBytesPerSec, 0u);
        // At 101 Hz the one second of sound lasts 1000 * 22050 / 101, about 218317 ms. The
        // tolerance covers integer rounding of the data rate and the duration.
        EXPECT_NEAR(static_cast<double>(sound->m_nDuration), 1000.0 * 22050 / c.frequency, 2.0);
    }
}

TEST_F(SoundMgr, OverlappingPlaysTakeTheSoundThenDuplicatesOldestFirst)
{
    CSoundBuffer* sound = MakeSound({1000, 1000, 1000, 1000});
    ASSERT_NE(sound, nullptr);
    // The first play finds the sound itself idle and uses it; the next two find every voice busy
    // and each add a duplicate.
    EXPECT_EQ(sound->PlayVoice(100, 0, 0, 0), 1);
    EXPECT_EQ(sound->PlayVoice(100, 0, 0, 0), 1);
    EXPECT_EQ(sound->PlayVoice(100, 0, 0, 0), 1);
    ASSERT_EQ(sound->Voices().size(), 3u);
    EXPECT_EQ(sound->Voices().front(), sound);  // taken first, so oldest
    EXPECT_EQ(Render(1)[0], 3000);              // all three sound at once
    Render(8);                                  // and end
    // All three voices are idle now, so no new one is made. The oldest, the sound itself, is taken
    // from the front of the list and moved to the back.
    EXPECT_EQ(sound->PlayVoice(100, 0, 0, 0), 1);
    EXPECT_EQ(sound->Voices().size(), 3u);
    EXPECT_EQ(sound->Voices().back(), sound);  // the sound itself again
    EXPECT_EQ(sound->IsPlaying(), 1);
    for (CSoundBufferBase* voice : sound->Voices())
        EXPECT_EQ(voice->m_pSound, sound);
    // This voice loops, so there is certainly something still playing for StopVoices to silence.
    sound->PlayVoice(100, 0, 0, 1);
    EXPECT_EQ(sound->StopVoices(), 1);
    EXPECT_EQ(Render(1)[0], 0);
}

// The data is 44100 * 4 * 30 = 5292000 bytes. Multiplied by 1000 that exceeds 4294967295, and a
// 32-bit product would wrap and give about 5652 ms instead of 30000.
TEST_F(SoundMgr, LongStereoMusicKeepsItsDuration)
{
    // 30 s of 44.1 kHz stereo: size * 1000 is past 32 bits.
    const DWORD bytes = 44100 * 4 * 30;
    const auto format = soundtest::PcmFormat(2, 16, 44100);
    CSoundBuffer* sound = m_mgr.CreateBuffer(&format, bytes, kGameFlags);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->m_nDuration, 30000u);
}

TEST_F(SoundMgr, CreationNeedsPcmDataAndDestroyForgetsTheSound)
{
    const auto format = soundtest::PcmFormat(1, 16, 44100);
    // A size of zero is refused, although the format is good.
    EXPECT_EQ(m_mgr.CreateBuffer(&format, 0, kGameFlags), nullptr);
    WAVEFORMATEX adpcm = format;
    adpcm.wFormatTag = 2;  // Microsoft ADPCM
    EXPECT_EQ(m_mgr.CreateBuffer(&adpcm, 16, kGameFlags), nullptr);
    WAVEFORMATEX wide = soundtest::PcmFormat(1, 32, 44100);
    EXPECT_EQ(m_mgr.CreateBuffer(&wide, 16, kGameFlags), nullptr);  // the device refuses it
    CSoundBuffer* sound = MakeSound({5, 5, 5});
    ASSERT_NE(sound, nullptr);
    sound->PlayVoice(100, 0, 0, 1);
    sound->PlayVoice(100, 0, 0, 1);
    // The running fade refers to the sound, so DestroyBuffer has to remove it from the effects
    // too, or a later update would work on a sound that is gone.
    ASSERT_EQ(sound->Fade(0, 1000, 0), 1);
    EXPECT_EQ(m_mgr.EffectCount(), 1u);
    m_mgr.DestroyBuffer(sound);
    EXPECT_EQ(m_mgr.EffectCount(), 0u);
    // Both voices were looping, so silence here shows that destroying the sound also ended its
    // duplicate.
    EXPECT_EQ(Render(1)[0], 0);
}

TEST(SoundMgrSilent, WithoutADeviceEveryCallAnswersZero)
{
    // With no backend, Init answers 0, and every later call is made on a manager that never
    // started. The format and data passed are good, so each null or 0 comes from the missing
    // device.
    platform::SetAudioBackend(platform::AudioBackend::None);
    CSoundMgr mgr;
    EXPECT_EQ(mgr.Init(nullptr, DSSCL_NORMAL), 0);
    EXPECT_FALSE(mgr.IsRunning());
    const auto format = soundtest::PcmFormat(1, 16, 44100);
    const auto data = soundtest::Pcm16({1, 2, 3, 4});
    EXPECT_EQ(mgr.CreateBuffer(&format, 8, 0x100EA), nullptr);
    EXPECT_EQ(mgr.CreateFromFormat(&format, data.data(), 8, 0x100EA, 0), nullptr);
    const auto wave = soundtest::PcmWave(format, data);
    EXPECT_EQ(mgr.CreateFromWave(wave.data(), wave.size(), 0x100EA, 0), nullptr);
    EXPECT_EQ(mgr.UpdateEffects(1000), 0);
    // Term has to cope with a manager whose Init failed.
    mgr.Term();
    // The backend is a setting of the whole process, so it is put back for the tests that follow.
    platform::SetAudioBackend(platform::AudioBackend::Auto);
}
