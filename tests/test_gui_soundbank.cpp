// The GUI's optional sound bank.
#include <gtest/gtest.h>

#include "gui/GuiSoundBank.h"
#include "platform/audio.h"
#include "support/sound_fixture.h"

namespace {

// Gives the tests a device on the headless backend and one short click buffer. Playback is judged
// by rendering frames from the device and looking at the mixed samples.
class SoundBank : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetAudioBackend(platform::AudioBackend::Headless);
        ASSERT_EQ(DirectSoundCreate(nullptr, &m_device, nullptr), DS_OK);
        const auto format = soundtest::PcmFormat(1, 16, 44100);
        DSBUFFERDESC desc;
        desc.dwFlags = DSBCAPS_STATIC;
        // Eight bytes of 16-bit mono sound are four frames. Their samples are all 100, so the
        // first mixed sample divided by 100 is the number of copies sounding.
        desc.dwBufferBytes = 8;
        desc.lpwfxFormat = &format;
        ASSERT_EQ(m_device->CreateSoundBuffer(&desc, &m_click, nullptr), DS_OK);
        void* p = nullptr;
        DWORD n = 0;
        ASSERT_EQ(m_click->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        const auto data = soundtest::Pcm16({100, 100, 100, 100});
        std::copy(data.begin(), data.end(), static_cast<std::uint8_t*>(p));
        ASSERT_EQ(m_click->Unlock(p, n, nullptr, 0), DS_OK);
    }
    void TearDown() override
    {
        // The buffer is released before the device that created it, and the backend choice is put
        // back for later tests.
        m_click->Release();
        m_device->Release();
        platform::SetAudioBackend(platform::AudioBackend::Auto);
    }
    IDirectSound* m_device = nullptr;
    IDirectSoundBuffer* m_click = nullptr;
};

// Stands in for a sound and keeps the flags of the calls it receives, in order.
struct RecordingPlayer : CGuiPlayObject {
    void Play(DWORD flags) override { played.push_back(flags); }
    std::vector<DWORD> played;
};

}  // namespace

TEST_F(SoundBank, OverlappingPlaysUseSixteenDuplicatesThenReuseTheOldest)
{
    CGuiBufferSoundBank buffers(m_device);
    ASSERT_TRUE(buffers.SetSound(7, m_click));
    CGuiSoundBank bank;
    bank.m_pBufferBank = &buffers;
    EXPECT_FALSE(bank.Play(7, DSBPLAY_LOOPING));  // not enabled
    // Silence shows that the refused call started nothing.
    EXPECT_EQ(soundtest::Render(m_device, 1)[0], 0);
    bank.m_bEnabled = true;
    for (int i = 0; i < 17; ++i)  // the buffer itself, then 16 duplicates
        EXPECT_TRUE(bank.Play(7, DSBPLAY_LOOPING));
    // 17 looping copies at 100 add up to 1700. After one more play the sum is unchanged, because a
    // copy was replaced and none was added.
    EXPECT_EQ(soundtest::Render(m_device, 1)[0], 1700);
    EXPECT_TRUE(bank.Play(7, DSBPLAY_LOOPING));  // silences the oldest duplicate and reuses it
    EXPECT_EQ(soundtest::Render(m_device, 1)[0], 1700);
    EXPECT_FALSE(bank.Play(8, 0));    // empty slot
    EXPECT_FALSE(bank.Play(256, 0));  // outside the ids
    EXPECT_FALSE(buffers.SetSound(-1, m_click));
}

TEST_F(SoundBank, AStoppedBufferPlaysAgainFromTheStart)
{
    CGuiBufferSoundBank buffers(m_device);
    buffers.SetSound(0, m_click);
    EXPECT_TRUE(buffers.Play(0, 0));
    // Plays two of the four frames, so the buffer is stopped halfway.
    soundtest::Render(m_device, 2);
    m_click->Stop();
    EXPECT_FALSE(buffers.IsPlaying(0));
    EXPECT_TRUE(buffers.Play(0, 0));
    soundtest::Render(m_device, 4);
    EXPECT_FALSE(buffers.IsPlaying(0));  // four frames from the start, so it ended
}

// A callback bank hands the play to an object. The flags arrive combined with 5, so 0x10 becomes
// 0x15. The bank returns false even when the object was called, so the result does not tell
// whether a sound was found.
TEST_F(SoundBank, CallbackBankPassesTheFlagsWithFiveAndAnswersFalse)
{
    RecordingPlayer player;
    CGuiCallbackSoundBank callbacks;
    ASSERT_TRUE(callbacks.SetPlayObject(3, &player));
    CGuiSoundBank bank;
    bank.m_bEnabled = true;
    bank.m_pCallbackBank = &callbacks;
    EXPECT_FALSE(bank.Play(3, 0x10));
    EXPECT_FALSE(bank.Play(4, 0x10));
    EXPECT_EQ(player.played, std::vector<DWORD>{0x15});
    // An enabled bank with neither kind of bank attached also answers false.
    CGuiSoundBank none;
    none.m_bEnabled = true;
    EXPECT_FALSE(none.Play(3, 0));
}
