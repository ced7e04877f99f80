// The software mixer behind DirectSound, checked on rendered samples of a headless device.
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "support/sound_fixture.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using soundtest::Render;

namespace {

// The tests call the volume, pan and frequency setters, and a buffer created without the matching
// flag refuses them.
constexpr DWORD kAllControls = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                               DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;

// Gives each test a fresh device that produces sound only when Render asks for it, so the position
// of each sample is known exactly. Make registers its buffers here for release at the end.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before DirectSoundCreate, which opens the device of the backend chosen at
        // that moment.
        platform::SetAudioBackend(platform::AudioBackend::Headless);
        ASSERT_EQ(DirectSoundCreate(nullptr, &m_device, nullptr), DS_OK);
        // Expected samples are written for this rate. A different output rate would resample the
        // sources and shift the values.
        ASSERT_EQ(platform::AudioOutputRate(m_device), platform::kHeadlessAudioRate);
    }
    void TearDown() override
    {
        // The buffers go before the device that made them. Tests that create a duplicate must
        // either add it to this list or release it themselves, but not both.
        for (IDirectSoundBuffer* b : m_buffers)
            b->Release();
        // Googletest runs TearDown even after a failed SetUp, so the device may still be null.
        if (m_device)
            m_device->Release();
        // The choice of backend outlives the fixture and would otherwise reach the tests that
        // follow.
        platform::SetAudioBackend(platform::AudioBackend::Auto);
    }

    // Creates a buffer, copies the data in through Lock and Unlock as the program would, and
    // leaves its release to TearDown. When creation fails it records the failure and returns null.
    IDirectSoundBuffer* Make(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& data, DWORD flags = kAllControls)
    {
        DSBUFFERDESC desc;
        desc.dwFlags = flags;
        desc.dwBufferBytes = static_cast<DWORD>(data.size());
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (!buffer)
            return nullptr;
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        // Locking the entire buffer from offset 0 does not wrap, so the first region covers
        // everything and the second stays unused. The check on n1 confirms that the copy below
        // fits.
        EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
        EXPECT_EQ(n1, data.size());
        std::copy(data.begin(), data.end(), static_cast<std::uint8_t*>(p1));
        EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
        m_buffers.push_back(buffer);
        return buffer;
    }

    // At the default rate one source frame becomes exactly one output frame, so expected values
    // can be listed without interpolation.
    IDirectSoundBuffer* MakeMono16(const std::vector<std::int16_t>& samples, int rate = platform::kHeadlessAudioRate)
    {
        return Make(soundtest::PcmFormat(1, 16, rate), soundtest::Pcm16(samples));
    }

    IDirectSound* m_device = nullptr;
    std::vector<IDirectSoundBuffer*> m_buffers;
};

DWORD Status(IDirectSoundBuffer* b)
{
    DWORD s = 0;
    EXPECT_EQ(b->GetStatus(&s), DS_OK);
    return s;
}

}  // namespace

TEST_F(Mixer, FullVolumeCentrePanMixesBitExact)
{
    IDirectSoundBuffer* b = MakeMono16({1000, -2000, 32767, -32768});
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const auto out = Render(m_device, 6);
    // Output is interleaved stereo and a mono source goes to both sides at full level. The two
    // extreme values must come through unchanged, and the two frames after the end are silent.
    const std::vector<std::int16_t> expected{1000, 1000, -2000, -2000, 32767, 32767, -32768, -32768, 0, 0, 0, 0};
    EXPECT_EQ(out, expected);
}

TEST_F(Mixer, VolumeAndPanAttenuateInHundredthsOfADecibel)
{
    struct Case {
        LONG volume, pan;
        // A setting of v hundredths of a decibel is a gain of 10^(v / 2000): -600 gives 0.501 and
        // -2000 gives 0.1. With volume -600 and pan 600 the left side gets -1200, which is 0.251.
        double left, right;  // expected gains
    };
    const Case cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, 0.501, 0.501},
        {-2000, 0, 0.1, 0.1},
        {-10000, 0, 0.0, 0.0},
        {0, -1000, 1.0, 0.316},   // pan left quietens only the right side
        {0, 2000, 0.1, 1.0},
        {0, -10000, 1.0, 0.0},
        {-600, 600, 0.251, 0.501},  // volume and pan add up on the far side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        IDirectSoundBuffer* b = MakeMono16({20000, 20000});
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        const auto out = Render(m_device, 1);
        // A tolerance of 20 in 20000 is a gain of 0.001, enough for the expected gains being
        // rounded to three decimals.
        EXPECT_NEAR(out[0], 20000 * c.left, 20);
        EXPECT_NEAR(out[1], 20000 * c.right, 20);
        // One of the two frames is still unplayed; without the stop it would be added to the
        // output of the next case.
        b->Stop();
    }
}

TEST_F(Mixer, ControlsOutsideTheirRangesOrNotCreatedAreRefused)
{
    IDirectSoundBuffer* b = MakeMono16({1, 2});
    // Each refused value lies one step outside its range: volume runs from -10000 to 0, pan from
    // -10000 to 10000, and frequency from 100 to DSBFREQUENCY_MAX.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_MAX + 1), DSERR_INVALIDPARAM);
    // The same kind of data without the control flags: valid values are refused too, with a
    // different error that names the missing control.
    IDirectSoundBuffer* plain = Make(soundtest::PcmFormat(1, 16, 44100), soundtest::Pcm16({1, 2}), DSBCAPS_STATIC);
    LONG v = 0;
    EXPECT_EQ(plain->SetVolume(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetVolume(&v), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    DSBCAPS caps;
    ASSERT_EQ(plain->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwFlags & (DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY), 0u);
    EXPECT_EQ(caps.dwBufferBytes, 4u);
}

TEST_F(Mixer, OneShotThatEndsStopsAndRewinds)
{
    IDirectSoundBuffer* b = MakeMono16({100, 200, 300});
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
    const auto out = Render(m_device, 5);
    EXPECT_EQ(out, (std::vector<std::int16_t>{100, 100, 200, 200, 300, 300, 0, 0, 0, 0}));
    EXPECT_EQ(Status(b), 0u);
    // The start value is not a possible result here, so a call that wrote nothing could not pass
    // for a rewind to 0.
    DWORD play = 99, write = 99;
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
}

TEST_F(Mixer, LoopingBufferWrapsAndKeepsPlaying)
{
    IDirectSoundBuffer* b = MakeMono16({1, 2, 3});
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const auto out = Render(m_device, 7);
    std::vector<std::int16_t> left;
    // The even samples are the left channel. Seven frames from a source of three pass the end
    // twice.
    for (std::size_t i = 0; i < out.size(); i += 2)
        left.push_back(out[i]);
    EXPECT_EQ(left, (std::vector<std::int16_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(Mixer, StopKeepsThePositionAndPlayOnAPlayingBufferOnlyChangesLooping)
{
    IDirectSoundBuffer* b = MakeMono16({10, 20, 30, 40});
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Plays the frame with 10 and leaves the position on the second frame, which the next check
    // relies on.
    Render(m_device, 1);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);  // no restart, no longer looping
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
    EXPECT_EQ(Render(m_device, 1)[0], 20);
    ASSERT_EQ(b->Stop(), DS_OK);
    DWORD play = 0;
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 4u);  // two frames of two bytes
    // A stopped buffer adds silence and does not move on, so the next Play continues with the
    // third frame.
    EXPECT_EQ(Render(m_device, 1)[0], 0);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Render(m_device, 2), (std::vector<std::int16_t>{30, 30, 40, 40}));
    // Positions are in bytes, so 2 is the second 16-bit frame, the one with 20. The buffer is 8
    // bytes long, which makes 8 the first offset past the end and therefore invalid.
    ASSERT_EQ(b->SetCurrentPosition(2), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Render(m_device, 1)[0], 20);
    EXPECT_EQ(b->SetCurrentPosition(8), DSERR_INVALIDPARAM);
}

TEST_F(Mixer, DuplicatesShareTheDataWithTheirOwnStateAndSumClampedOnce)
{
    IDirectSoundBuffer* b = MakeMono16({30000, 30000, 30000, 30000});
    // Set before the duplicates are made, so that finding -600 on one of them proves the value was
    // taken over.
    ASSERT_EQ(b->SetVolume(-600), DS_OK);
    IDirectSoundBuffer* d1 = nullptr;
    IDirectSoundBuffer* d2 = nullptr;
    ASSERT_EQ(m_device->DuplicateSoundBuffer(b, &d1), DS_OK);
    ASSERT_EQ(m_device->DuplicateSoundBuffer(b, &d2), DS_OK);
    m_buffers.push_back(d1);
    m_buffers.push_back(d2);
    LONG v = 0;
    ASSERT_EQ(d1->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, -600);  // a duplicate starts with its original's settings
    EXPECT_EQ(Status(d1), 0u);
    // Each buffer has to be put back to full volume by itself, because the settings are not shared
    // after duplication.
    ASSERT_EQ(b->SetVolume(0), DS_OK);
    ASSERT_EQ(d1->SetVolume(0), DS_OK);
    ASSERT_EQ(d2->SetVolume(0), DS_OK);
    ASSERT_EQ(d2->SetPan(-10000), DS_OK);  // left only
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(d1->Play(0, 0, 0), DS_OK);
    // Left: three voices pass the range and are clamped; right: two voices, clamped as well.
    auto out = Render(m_device, 1);
    // b and d1 are playing at this point: 30000 + 30000 = 60000 on each side, limited to 32767.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 32767);
    // Writing through the original changes what the duplicates play.
    void* p1 = nullptr;
    DWORD n1 = 0;
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    const auto neg = soundtest::Pcm16({-30000, -30000, -30000, -30000});
    std::copy(neg.begin(), neg.end(), static_cast<std::uint8_t*>(p1));
    ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
    ASSERT_EQ(d2->Play(0, 0, 0), DS_OK);
    out = Render(m_device, 1);
    // With d2 started, three voices read the new data on the left: 3 * -30000 = -90000, limited to
    // -32768.
    EXPECT_EQ(out[0], -32768);
    // One positive voice against two negative ones: the sum is clamped once, at the end.
    IDirectSoundBuffer* up = MakeMono16({30000, 30000});
    ASSERT_EQ(up->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(b->Stop(), DS_OK);
    out = Render(m_device, 1);
    // d1, d2 and up are playing here. Clamping after the first two would give -32768 + 30000 =
    // -2768, so the exact value shows that the sum is kept in a wider type until the end.
    EXPECT_EQ(out[0], -30000);  // -30000 - 30000 + 30000, with no clamp in between
}

TEST_F(Mixer, FrequencyResamplesAgainstTheOutputRate)
{
    // Half the output rate: every source frame lasts two output frames, interpolated between.
    IDirectSoundBuffer* slow = MakeMono16({0, 1000, 2000, 3000}, 22050);
    ASSERT_EQ(slow->Play(0, 0, 0), DS_OK);
    auto out = Render(m_device, 8);
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < out.size(); i += 2)
        left.push_back(out[i]);
    // The position advances by 22050 / 44100 = 0.5 source frames per output frame, so 500 lies
    // halfway between 0 and 1000. The last frame has no successor to blend with and is held, hence
    // 3000 twice.
    EXPECT_EQ(left, (std::vector<std::int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3000}));
    EXPECT_EQ(Status(slow), 0u);

    // Twice the rate skips every other frame; setting the frequency changes the step at once.
    IDirectSoundBuffer* b = MakeMono16({0, 10, 20, 30, 40, 50, 60, 70});
    ASSERT_EQ(b->SetFrequency(88200), DS_OK);
    DWORD f = 0;
    ASSERT_EQ(b->GetFrequency(&f), DS_OK);
    EXPECT_EQ(f, 88200u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    out = Render(m_device, 5);
    // 88200 / 44100 moves two frames per output frame, so eight source frames last for four and
    // the fifth is silent.
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 0, 20, 20, 40, 40, 60, 60, 0, 0}));
    // DSBFREQUENCY_ORIGINAL returns to the rate of the buffer's own format, 44100 here.
    ASSERT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    ASSERT_EQ(b->GetFrequency(&f), DS_OK);
    EXPECT_EQ(f, 44100u);
}

TEST_F(Mixer, EightBitAndStereoFormats)
{
    // 8-bit samples are unsigned around 0x80 and are scaled by 256: 0xFF gives 127 * 256 = 32512
    // and 0x00 gives -128 * 256 = -32768. The fourth byte is not rendered below and, being silent,
    // adds nothing to the next check although this buffer is still playing.
    const std::vector<std::uint8_t> eightPadded{0x80, 0xFF, 0x00, 0x80};
    IDirectSoundBuffer* b8 = Make(soundtest::PcmFormat(1, 8, 44100), eightPadded);
    ASSERT_NE(b8, nullptr);
    ASSERT_EQ(b8->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Render(m_device, 3), (std::vector<std::int16_t>{0, 0, 32512, 32512, -32768, -32768}));

    IDirectSoundBuffer* s16 = Make(soundtest::PcmFormat(2, 16, 44100), soundtest::Pcm16({100, -100, 200, -200}));
    ASSERT_EQ(s16->SetPan(10000), DS_OK);  // right only
    ASSERT_EQ(s16->Play(0, 0, 0), DS_OK);
    // Pan acts on the two channels of a stereo source separately: the left one is silenced, and
    // the right one keeps its own samples without the left being mixed in.
    EXPECT_EQ(Render(m_device, 2), (std::vector<std::int16_t>{0, -100, 0, -200}));

    const std::vector<std::uint8_t> stereo8{0x90, 0x70, 0x90, 0x70};
    IDirectSoundBuffer* s8 = Make(soundtest::PcmFormat(2, 8, 44100), stereo8);
    ASSERT_EQ(s8->Play(0, 0, 0), DS_OK);
    // 0x90 and 0x70 lie 16 steps above and below the centre, which also shows that the first byte
    // of a frame is the left channel.
    EXPECT_EQ(Render(m_device, 1), (std::vector<std::int16_t>{16 * 256, -16 * 256}));
}

TEST_F(Mixer, CreationRefusesWhatItCannotPlay)
{
    struct Case {
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT result;
    };
    WAVEFORMATEX adpcm = soundtest::PcmFormat(1, 16, 22050);
    adpcm.wFormatTag = 2;  // Microsoft ADPCM
    WAVEFORMATEX badAlign = soundtest::PcmFormat(2, 16, 22050);
    // Stereo with 16 bits needs 2 * 2 = 4 bytes per frame, so 2 contradicts the other fields.
    badAlign.nBlockAlign = 2;
    // 12 bytes make a whole number of frames in each refused format, so the error comes from the
    // format. The last case turns this round, with a good format and no data.
    const Case cases[] = {
        {soundtest::PcmFormat(1, 24, 44100), 12, DSERR_BADFORMAT},
        {soundtest::PcmFormat(3, 16, 44100), 12, DSERR_BADFORMAT},
        {soundtest::PcmFormat(1, 16, 50), 12, DSERR_BADFORMAT},
        {adpcm, 12, DSERR_BADFORMAT},
        {badAlign, 12, DSERR_BADFORMAT},
        {soundtest::PcmFormat(1, 16, 44100), 0, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        DSBUFFERDESC desc;
        desc.dwFlags = kAllControls;
        desc.dwBufferBytes = c.bytes;
        desc.lpwfxFormat = &c.format;
        // Starts as a non-null value, so the null check below proves that a failed creation clears
        // the caller's pointer. The value is never dereferenced.
        IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &b, nullptr), c.result);
        EXPECT_EQ(b, nullptr);
    }
}

TEST_F(Mixer, ReleasedBufferLeavesTheMix)
{
    IDirectSoundBuffer* b = MakeMono16({500, 500, 500});
    IDirectSoundBuffer* d = nullptr;
    ASSERT_EQ(m_device->DuplicateSoundBuffer(b, &d), DS_OK);
    ASSERT_EQ(d->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Render(m_device, 1)[0], 500);
    // Zero means the last reference to the duplicate is gone, though its original lives on. d was
    // not added to m_buffers, so TearDown does not release it again.
    EXPECT_EQ(d->Release(), 0u);
    // The duplicate was looping, so silence can only come from its removal and not from reaching
    // its end.
    EXPECT_EQ(Render(m_device, 1)[0], 0);
}

// One thread renders without pause while this one creates, changes and releases voices. No sample
// is compared; the test passes if the calls neither crash nor block.
TEST_F(Mixer, ControlCallsAreSafeWhileTheAudioThreadMixes)
{
    IDirectSoundBuffer* b = MakeMono16(std::vector<std::int16_t>(512, 1000));
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        // Rendering is counted in stereo frames, so 256 frames need room for 512 samples.
        std::vector<std::int16_t> out(2 * 256);
        while (!stop)
            platform::RenderAudio(m_device, out.data(), 256);
    });
    for (int i = 0; i < 300; ++i) {
        IDirectSoundBuffer* d = nullptr;
        ASSERT_EQ(m_device->DuplicateSoundBuffer(b, &d), DS_OK);
        // The formulas vary the settings but stay in range: volume from 0 to -900, pan from -1000
        // to 1000, and frequency from 22050 to 51950.
        d->SetVolume(-(i % 10) * 100);
        d->SetPan((i % 21 - 10) * 100);
        d->SetFrequency(22050 + 100 * i);
        d->Play(0, 0, i % 2 ? DSBPLAY_LOOPING : 0);
        DWORD status = 0;
        d->GetStatus(&status);
        // Stops every third voice first; the others are released without a Stop, so they may still
        // be in the mix at that moment.
        if (i % 3 == 0)
            d->Stop();
        d->Release();
    }
    stop = true;
    // The thread uses stop and m_device by reference, so it must have ended before the test
    // returns and TearDown releases the device.
    audio.join();
}

TEST(MixerDevice, NoDeviceMeansDirectSoundCreateFails)
{
    platform::SetAudioBackend(platform::AudioBackend::None);
    // Non-null at first, so that the check below shows the failed call cleared it.
    IDirectSound* device = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    platform::SetAudioBackend(platform::AudioBackend::Auto);
    // The test environment is headless, so the automatic choice renders offline.
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    std::int16_t frame[2];
    // A true result means the caller does the rendering; a device that mixes by itself returns
    // false, as the next test expects.
    EXPECT_TRUE(platform::RenderAudio(device, frame, 1));
    device->Release();
}

TEST(MixerDevice, SdlDeviceMixesOnItsOwnThread)
{
    platform::SetAudioBackend(platform::AudioBackend::Sdl);  // SDL's dummy driver in the tests
    IDirectSound* device = nullptr;
    const HRESULT opened = DirectSoundCreate(nullptr, &device, nullptr);
    // Restored directly after the device is opened, before the skip or a fatal check can leave the
    // test early.
    platform::SetAudioBackend(platform::AudioBackend::Auto);
    if (opened == DSERR_NODRIVER)
        GTEST_SKIP() << "no SDL audio driver";
    ASSERT_EQ(opened, DS_OK);
    EXPECT_GT(platform::AudioOutputRate(device), 0);
    std::int16_t frame[2];
    EXPECT_FALSE(platform::RenderAudio(device, frame, 1));  // the device mixes by itself
    const auto format = soundtest::PcmFormat(1, 16, 44100);
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_STATIC;
    // 441 mono frames of two bytes, and 441 / 44100 s is 10 ms.
    desc.dwBufferBytes = 2 * 441;  // 10 ms
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // The callback runs at the pace of the (dummy) device; a one-shot must end in time.
    DWORD status = DSBSTATUS_PLAYING;
    // Polls in steps of at least a millisecond, so the device gets about five seconds or more for
    // a 10 ms sound before the test fails. It returns as soon as the playing flag is cleared.
    for (int i = 0; i < 5000 && (status & DSBSTATUS_PLAYING); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        b->GetStatus(&status);
    }
    EXPECT_EQ(status, 0u);
    b->Release();
    device->Release();
}
