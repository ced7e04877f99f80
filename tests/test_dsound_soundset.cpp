// Sound items and the sound-set manager: archive folders by name, the repeat rule, categories,
// prefixes, decoders and the no-sound mode.
#include <gtest/gtest.h>

#include "libs/DSndMgr/SoundSet.h"
#include "platform/audio.h"
#include "rez/Decoders.h"
#include "rez/RezArchive.h"
#include "rez/RezWriter.h"
#include "support/ogg_fixtures.h"
#include "support/sound_fixture.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Builds sound archives in memory, loads them through CSoundSetMgr on the headless audio backend,
// and checks which items exist and how they play. Each fixture test starts with a running
// CSoundMgr, a set bound to it, an open archive and a clock it can set by writing m_stamp. Ogg
// entries load only after a decoder has been registered with the set, while WAV entries need none.
// Waves made here hold one constant level, so a rendered sample is the sum of the voices playing.
std::vector<std::uint8_t> Wave(std::int16_t level, int frames = 64)
{
    return soundtest::PcmWave(soundtest::PcmFormat(1, 16, 44100), soundtest::Pcm16(std::vector<std::int16_t>(frames, level)));
}

class SoundSet : public ::testing::Test {
protected:
    // The backend is chosen before Init, and the system runs before the set is bound to it.
    void SetUp() override
    {
        platform::SetAudioBackend(platform::AudioBackend::Headless);
        ASSERT_EQ(m_system.Init(nullptr, DSSCL_NORMAL), 1);
        ASSERT_EQ(m_set.Bind(&m_system, 1), 1);
        // The source is the address of m_stamp, so a test moves the time by assigning to it;
        // TearDown takes the address away before the fixture goes.
        SetSoundTimeStampSource(&m_stamp);

        CRezWriter writer;
        const auto click = Wave(1000);
        const auto drop = Wave(2000);
        // Typed as WAV but without a wave header, so the loader is picked and then fails on the
        // contents.
        const std::vector<std::uint8_t> broken{'N', 'O', 'T', 'A', 'W', 'A', 'V', 'E'};
        // ORIGSIZE is the decoded size in bytes: 4000 frames x 2 channels x 2 bytes = 16000.
        const auto music = fixtures::MakeOgg(2, 22050, 4000, {"ORIGSIZE=16000"});
        ASSERT_TRUE(writer.AddEntry("GAME\\SOUNDS", "CLICK", REZ_WAV, click));
        ASSERT_TRUE(writer.AddEntry("GAME\\SOUNDS", "BROKEN", REZ_WAV, broken));
        ASSERT_TRUE(writer.AddEntry("GAME\\SOUNDS\\BELT", "PIECEDROP", REZ_WAV, drop));
        ASSERT_TRUE(writer.AddEntry("GAME\\SOUNDS", "MUSIC", REZ_OGG, music));
        // Holds good wave data under the PNG type, so it can be refused only for its type.
        ASSERT_TRUE(writer.AddEntry("GAME\\SOUNDS", "LOGO", REZ_PNG, click));
        ASSERT_TRUE(writer.AddEntry("TITLE", "MUSIC", REZ_WAV, click));
        ASSERT_TRUE(writer.AddEntry("TITLE", "CLICK", REZ_WAV, click));
        // TITLEBAR begins with TITLE, which lets the unload test tell a shared beginning from a
        // real prefix.
        ASSERT_TRUE(writer.AddEntry("TITLEBAR", "X", REZ_WAV, click));
        ASSERT_TRUE(writer.Write(m_image));
        ASSERT_TRUE(m_archive.Open(m_image.data(), m_image.size()));
    }
    // The set is emptied while the sound system still runs, since its sounds were made on that
    // system. The backend and g_bSoundEnabled are global and would otherwise carry over into the
    // next test.
    void TearDown() override
    {
        m_set.Clear();
        m_system.Term();
        SetSoundTimeStampSource(nullptr);
        platform::SetAudioBackend(platform::AudioBackend::Auto);
        g_bSoundEnabled = 1;
    }

    // Collects the names into a sorted set, so comparisons do not depend on the order in which the
    // manager walks its items.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (CSoundItem* item = m_set.GetFirst(); item; item = m_set.GetNext(item))
            names.insert(m_set.GetName(item));
        return names;
    }

    // Renders a single frame and returns its first sample. With CLICK at level 1000, three voices
    // at full volume read 3000.
    int Level() { return soundtest::Render(m_system.GetDevice(), 1)[0]; }

    std::uint32_t m_stamp = 100000;
    CSoundMgr m_system;
    CSoundSetMgr m_set;
    COggDecoder m_ogg;
    // Declared before m_archive and so destroyed after it: the bytes given to Open last as long as
    // the archive does.
    std::vector<std::uint8_t> m_image;
    CRezArchive m_archive;
};

}  // namespace

TEST_F(SoundSet, LoadsAFolderTreeUnderPrefixedNames)
{
    ASSERT_EQ(m_set.RegisterDecoder(&m_ogg), 1);
    CRezFolder* sounds = m_archive.FindFolder("GAME\\SOUNDS");
    ASSERT_NE(sounds, nullptr);
    // A subfolder's name is joined in with the same separator: GAME, BELT and PIECEDROP make
    // GAME_BELT_PIECEDROP. BROKEN and LOGO are passed over without stopping the load, which leaves
    // three.
    EXPECT_EQ(m_set.LoadFolder(sounds, "GAME", "_"), 3);
    EXPECT_EQ(Names(), (std::set<std::string>{"GAME_CLICK", "GAME_BELT_PIECEDROP", "GAME_MUSIC"}));
    EXPECT_EQ(m_set.LoadFolder(sounds, "GAME", "_"), 0);  // a second time adds nothing
    CSoundItem* music = m_set.Find("GAME_MUSIC");
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->IsValid());
    EXPECT_EQ(music->m_pSound->m_nSize, 16000u);
    EXPECT_EQ(music->m_pSound->m_nBaseFrequency, 22050u);
    EXPECT_EQ(m_set.Find("game_music"), nullptr);  // names compare with case

    CSoundSetMgr bare;
    // A second set can share the running system, but decoders are registered per set, so this one
    // cannot load MUSIC.
    ASSERT_EQ(bare.Bind(&m_system, 0), 1);
    EXPECT_EQ(bare.LoadFolder(sounds, "", "_"), 2);  // no Ogg decoder, no prefix
    EXPECT_NE(bare.Find("CLICK"), nullptr);
    EXPECT_NE(bare.Find("BELT_PIECEDROP"), nullptr);
}

TEST_F(SoundSet, AddEntryPicksTheLoaderByTypeAndKeepsTheFirstOfAName)
{
    CRezEntry* music = m_archive.FindEntry("GAME\\SOUNDS\\MUSIC", REZ_OGG);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(m_set.AddEntry("MUSIC_PLAY1", music), nullptr);  // no decoder for OGG yet
    m_set.RegisterDecoder(&m_ogg);
    // Has to be set before AddEntry, because an item takes its interval from the default when it
    // is made.
    m_set.m_nDefaultRepeatInterval = 50;
    CSoundItem* item = m_set.AddEntry("MUSIC_PLAY1", music);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_nMinRepeatInterval, 50u);
    EXPECT_EQ(item->m_nId, 0);
    CSoundItem* click = m_set.AddEntry("CLICK", m_archive.FindEntry("GAME\\SOUNDS\\CLICK", REZ_WAV));
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->m_nId, 1);  // the number of sounds when it was made
    // A name already in use is refused even for a different entry, and the item that holds it
    // stays as it was.
    EXPECT_EQ(m_set.AddEntry("CLICK", m_archive.FindEntry("TITLE\\CLICK", REZ_WAV)), nullptr);
    EXPECT_EQ(m_set.Find("CLICK"), click);
    EXPECT_EQ(m_set.AddEntry("BAD", m_archive.FindEntry("GAME\\SOUNDS\\BROKEN", REZ_WAV)), nullptr);
    EXPECT_EQ(m_set.AddEntry("PNG", m_archive.FindEntry("GAME\\SOUNDS\\LOGO", REZ_PNG)), nullptr);
    // The refused entries left no half-made items behind: only MUSIC_PLAY1 and CLICK count.
    EXPECT_EQ(m_set.Count(), 2u);
    EXPECT_TRUE(m_set.Remove("CLICK"));
    EXPECT_FALSE(m_set.Remove("CLICK"));
}

TEST_F(SoundSet, PlayKeepsTheMinimumRepeatInterval)
{
    CSoundItem* item = m_set.AddEntry("CLICK", m_archive.FindEntry("GAME\\SOUNDS\\CLICK", REZ_WAV));
    ASSERT_NE(item, nullptr);
    item->m_nMinRepeatInterval = 333;
    // With an interval of 333 after the play at 1000, stamps 1200 and 1332 are too early and 1333
    // is just enough, so the limit itself is allowed. Refused plays do not move the last play
    // time: had 1200 counted, 1333 would be only 133 later.
    const std::pair<std::uint32_t, int> plays[] = {
        {1000, 1}, {1200, 0}, {1332, 0}, {1333, 1}, {500, 1},  // below the last play: the timer wrapped
    };
    for (auto [stamp, played] : plays) {
        m_stamp = stamp;
        EXPECT_EQ(item->Play(100, 0, 0, 0), played) << stamp;
    }
    EXPECT_EQ(item->m_nLastPlayTime, 500u);
    EXPECT_EQ(Level(), 3000);  // three voices started
    // An interval of 0 turns the rule off: both plays below carry the same stamp and both start.
    item->m_nMinRepeatInterval = 0;
    EXPECT_EQ(item->Play(100, 0, 0, 0), 1);
    EXPECT_EQ(item->Play(100, 0, 0, 0), 1);
    g_bSoundEnabled = 0;
    // With no interval set and the clock well past the last play, only the sound switch can refuse
    // these calls.
    m_stamp += 10000;
    EXPECT_EQ(item->Play(100, 0, 0, 0), 0);
    EXPECT_EQ(item->PlayAt(400, 0, 0, 0), 0);
}

TEST_F(SoundSet, CategoriesSelectWhatStopsAndWhatChangesVolume)
{
    m_set.RegisterDecoder(&m_ogg);
    ASSERT_EQ(m_set.LoadFolder(m_archive.FindFolder("GAME\\SOUNDS"), "GAME", "_"), 3);
    CSoundItem* music = m_set.Find("GAME_MUSIC");
    CSoundItem* click = m_set.Find("GAME_CLICK");
    // Only the music gets a category; the click keeps the one it was made with, so the calls for
    // category 2 can tell the two apart.
    music->m_nCategory = 2;
    ASSERT_EQ(music->m_pSound->Play(100, 0, 0, 1), 1);
    ASSERT_EQ(click->Play(100, 0, 0, 1), 1);
    ASSERT_EQ(click->m_pSound->PlayVoice(100, 0, 0, 1), 1);
    // The result counts the sounds changed, here the music alone. The click's voices stay at 0,
    // which is full volume in DirectSound.
    EXPECT_EQ(m_set.SetVolume(2, 40), 1);
    LONG volume = 0;
    music->m_pSound->m_pBuffer->GetVolume(&volume);
    EXPECT_EQ(volume, PercentToVolume(40));
    for (CSoundBufferBase* voice : click->m_pSound->Voices()) {
        voice->m_pBuffer->GetVolume(&volume);
        EXPECT_EQ(volume, 0);
    }
    // Two plays were started on the click, yet the result is 1: it counts sounds and not voices,
    // although every voice is stopped.
    EXPECT_EQ(m_set.StopExcept(2), 1);
    EXPECT_EQ(music->m_pSound->IsPlaying(), 1);
    for (CSoundBufferBase* voice : click->m_pSound->Voices())
        EXPECT_EQ(voice->IsPlaying(), 0);
    // The music of category 2 was still playing just before this, yet a category of 0 reports
    // nothing stopped.
    EXPECT_EQ(m_set.StopExcept(0), 0);
    // Release gives up the sound and resets the category but leaves the item itself in place, so
    // it can still be asked whether it is valid.
    music->Release();
    EXPECT_EQ(music->m_nCategory, 0u);
    EXPECT_FALSE(music->IsValid());
}

TEST_F(SoundSet, UnloadPrefixTakesOnlyNamesWithTheSeparator)
{
    ASSERT_EQ(m_set.LoadFolder(m_archive.FindFolder("TITLE"), "TITLE", "_"), 2);
    // The empty separator gives TITLEBARX, a name that starts with TITLE but has no "_" after it.
    // Unloading matches "TITLE_" as a whole, so this one stays.
    ASSERT_EQ(m_set.LoadFolder(m_archive.FindFolder("TITLEBAR"), "TITLEBAR", ""), 1);
    ASSERT_NE(m_set.Find("TITLEBARX"), nullptr);
    EXPECT_EQ(m_set.UnloadPrefix("TITLE", "_"), 2);
    EXPECT_EQ(Names(), std::set<std::string>{"TITLEBARX"});
}

TEST_F(SoundSet, PlayAtPansByDistanceFromTheCentre)
{
    CSoundItem* item = m_set.AddEntry("CLICK", m_archive.FindEntry("GAME\\SOUNDS\\CLICK", REZ_WAV));
    ASSERT_NE(item, nullptr);
    item->m_nMinRepeatInterval = 100000;  // the repeat rule does not apply here
    g_nEffectsVolume = 50;
    struct Case {
        int x, centre;
        LONG pan;
    };
    // Defaults on an 800-pixel display: centre 400, ranges 3200 and 266.
    const Case cases[] = {{533, 0, PercentToPan(50)}, {400, 0, 0}, {2000, 0, 10000}, {-5000, 0, -10000}, {100, 200, PercentToPan(-37)}};
    for (const Case& c : cases) {
        ASSERT_EQ(item->PlayAt(c.x, c.centre, 0, 0), 1);
        CSoundBufferBase* voice = item->m_pSound->Voices().back();
        // Both start at 1, a value no case expects, so a getter that fills in nothing makes the
        // check fail.
        LONG pan = 1, volume = 1;
        voice->m_pBuffer->GetPan(&pan);
        voice->m_pBuffer->GetVolume(&volume);
        EXPECT_EQ(pan, c.pan) << c.x;
        // DirectSound counts in hundredths of a decibel, so this is -10 dB for an effects volume
        // of 50, the same wherever the sound sits.
        EXPECT_EQ(volume, -1000);
    }
    // PlayAt leaves the last play time alone as well, so it does not hold back a later Play.
    EXPECT_EQ(item->m_nLastPlayTime, 0u);
    g_nEffectsVolume = 100;
}

TEST_F(SoundSet, TenDecoderSlots)
{
    std::vector<std::unique_ptr<COggDecoder>> decoders;
    for (int i = 0; i < CSoundSetMgr::kDecoderSlots; ++i) {
        decoders.push_back(std::make_unique<COggDecoder>());
        EXPECT_EQ(m_set.RegisterDecoder(decoders.back().get()), 1);
    }
    COggDecoder eleventh;
    // With every slot taken, registering returns 0 and the decoders already there keep working.
    EXPECT_EQ(m_set.RegisterDecoder(&eleventh), 0);
    // One decoder of a type is enough: the entry loads once.
    EXPECT_EQ(m_set.LoadFolder(m_archive.FindFolder("GAME\\SOUNDS"), "GAME", "_"), 3);
}

// Uses no fixture, because the fixture would start a sound system. A set bound by force without
// one counts as valid, yet its calls return null or 0.
TEST(SoundSetSilent, WithoutASoundSystemNothingLoadsOrPlays)
{
    platform::SetAudioBackend(platform::AudioBackend::None);
    CSoundMgr system;
    EXPECT_EQ(system.Init(nullptr, DSSCL_NORMAL), 0);
    CSoundSetMgr set;
    EXPECT_FALSE(set.IsValid());
    EXPECT_EQ(set.Bind(&system, 0), 0);  // not running, not forced
    EXPECT_EQ(set.Bind(nullptr, 1), 1);  // what the framework does when sound failed
    EXPECT_TRUE(set.IsNoSound());
    EXPECT_TRUE(set.IsValid());
    EXPECT_EQ(g_nEffectsVolume, 100);

    // The archive and its wave are good, so the refusals below come from the no-sound mode and not
    // from the data.
    CRezWriter writer;
    ASSERT_TRUE(writer.AddEntry("SOUNDS", "CLICK", REZ_WAV, Wave(100)));
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(writer.Write(image));
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));
    EXPECT_EQ(set.LoadFolder(archive.FindFolder("SOUNDS"), "GAME", "_"), 0);
    EXPECT_EQ(set.AddEntry("GAME_CLICK", archive.FindEntry("SOUNDS\\CLICK", REZ_WAV)), nullptr);
    EXPECT_EQ(set.GetFirst(), nullptr);
    EXPECT_EQ(set.Find("GAME_CLICK"), nullptr);
    EXPECT_EQ(set.StopExcept(2), 0);
    EXPECT_EQ(set.SetVolume(2, 40), 0);
    EXPECT_EQ(set.UnloadPrefix("GAME", "_"), 0);
    platform::SetAudioBackend(platform::AudioBackend::Auto);
}

namespace {

// A decoder of the Ogg type that refuses everything: the next decoder of the type must get
// its turn, whatever was decoded ahead.
class RefusingDecoder : public CSoundDecoder {
public:
    RefusingDecoder() : CSoundDecoder(REZ_OGG, ".OGG") {}
    // Leaves the format and the sample bytes untouched, so nothing of this attempt can pass for a
    // result.
    bool Decode(const std::uint8_t*, std::size_t, WAVEFORMATEX&, std::vector<std::uint8_t>&) override { return false; }
};

// Copies a sound's whole buffer out through Lock. A lock from offset 0 over the full size does not
// wrap, so the first part holds everything. Any failure gives an empty vector, and since two empty
// vectors compare equal, a caller must check for that.
std::vector<std::uint8_t> Samples(const CSoundItem* item)
{
    if (!item || !item->m_pSound || !item->m_pSound->m_pBuffer)
        return {};
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    IDirectSoundBuffer* buffer = item->m_pSound->m_pBuffer;
    if (buffer->Lock(0, item->m_pSound->m_nSize, &first, &firstBytes, &second, &secondBytes, 0) != DS_OK)
        return {};
    // The copy is made before Unlock, after which the locked pointers may no longer be used.
    std::vector<std::uint8_t> samples(static_cast<std::uint8_t*>(first), static_cast<std::uint8_t*>(first) + firstBytes);
    buffer->Unlock(first, firstBytes, second, secondBytes);
    return samples;
}

}  // namespace

// A folder load decodes its sounds on several threads; each must come out as the same sound
// decoded on its own, under its own name, with the broken one left out.
TEST_F(SoundSet, SoundsDecodedAheadMatchTheSameSoundsDecodedAlone)
{
    CRezWriter writer;
    // The decoder takes the sound's size from the comment: frames x channels x 2 bytes.
    const auto ogg = [](int channels, long rate, long frames) {
        return fixtures::MakeOgg(channels, rate, frames, {"ORIGSIZE=" + std::to_string(frames * channels * 2)});
    };
    // The decoded sizes all differ (6000, 36000, 2000 and 24000 bytes), so a sound that ended up
    // under another's name would show.
    const std::vector<std::vector<std::uint8_t>> oggs{ogg(1, 22050, 3000), ogg(2, 44100, 9000), ogg(2, 11025, 500), ogg(1, 44100, 12000)};
    for (std::size_t i = 0; i < oggs.size(); ++i)
        ASSERT_TRUE(writer.AddEntry(i % 2 ? "SOUNDS\\DEEP" : "SOUNDS", ("TUNE" + std::to_string(i)).c_str(), REZ_OGG, oggs[i]));
    ASSERT_TRUE(writer.AddEntry("SOUNDS", "CLICK", REZ_WAV, Wave(500)));
    // The first 200 bytes of a good Ogg file: the type fits, but decoding has to fail.
    ASSERT_TRUE(writer.AddEntry("SOUNDS", "CUTSHORT", REZ_OGG, std::vector<std::uint8_t>(oggs[1].begin(), oggs[1].begin() + 200)));
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(writer.Write(image));
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));

    RefusingDecoder refusing;
    // Registered ahead of the working decoder, so a load that gave up at the first refusal would
    // bring in no tune at all.
    ASSERT_EQ(m_set.RegisterDecoder(&refusing), 1);
    ASSERT_EQ(m_set.RegisterDecoder(&m_ogg), 1);
    // Four tunes and CLICK; CUTSHORT is the one left out.
    EXPECT_EQ(m_set.LoadFolder(archive.FindFolder("SOUNDS"), "GAME", "_"), 5);
    EXPECT_EQ(m_set.Find("GAME_CUTSHORT"), nullptr);

    // The reference: a second set on the same system, without the refusing decoder, that loads one
    // entry at a time.
    CSoundSetMgr alone;
    ASSERT_EQ(alone.Bind(&m_system, 0), 1);
    ASSERT_EQ(alone.RegisterDecoder(&m_ogg), 1);
    for (std::size_t i = 0; i < oggs.size(); ++i) {
        const std::string tune = "TUNE" + std::to_string(i);
        const std::string name = std::string(i % 2 ? "GAME_DEEP_" : "GAME_") + tune;
        SCOPED_TRACE(name);
        CRezFolder* folder = archive.FindFolder(i % 2 ? "SOUNDS\\DEEP" : "SOUNDS");
        ASSERT_NE(folder, nullptr);
        CSoundItem* single = alone.AddEntry(name.c_str(), folder->FindEntry(tune.c_str(), REZ_OGG));
        CSoundItem* ahead = m_set.Find(name.c_str());
        // Both pointers are followed below, so a missing item ends the test here.
        ASSERT_TRUE(single && ahead);
        EXPECT_EQ(ahead->m_pSound->m_nBaseFrequency, single->m_pSound->m_nBaseFrequency);
        const std::vector<std::uint8_t> samples = Samples(single);
        EXPECT_FALSE(samples.empty());
        EXPECT_EQ(Samples(ahead), samples);
    }
    alone.Clear();
}
