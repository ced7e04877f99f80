// Sound cues and the game music on the program's own sounds, through a headless sound device:
// the repeat rules, the row-pack cap, the track cycle, fades and the unloading of tracks.
#include <gtest/gtest.h>

#include "game/LevelParams.h"
#include "game/Music.h"
#include "game/SoundCues.h"
#include "libs/DSndMgr/SoundSet.h"
#include "platform/timer.h"
#include "support/game_host.h"

namespace {

class SoundCues : public testing_support::GameHost {
protected:
    bool Loaded(const char* name) const { return root.m_pSoundSetMgr->Find(name) != nullptr; }
    void Play(int track) { ASSERT_TRUE(PlayMusicTrack(track, 1000)); }
};

}  // namespace

TEST_F(SoundCues, ACuePlaysOncePerItsRepeatInterval)
{
    root.m_pSoundSetMgr->Find("GAME_PIECEBELTSTOP")->m_nMinRepeatInterval = 333;
    Frame();
    PlayPieceBeltStopCue();
    EXPECT_TRUE(Sounding("GAME_PIECEBELTSTOP"));
    Hush();
    Frame(100);
    PlayPieceBeltStopCue();
    EXPECT_FALSE(Sounding("GAME_PIECEBELTSTOP")) << "100 ms after the last play";
    Frame(300);
    PlayPieceBeltStopCue();
    EXPECT_TRUE(Sounding("GAME_PIECEBELTSTOP"));

    Hush();
    g_bSoundEnabled = 0;
    PlayBadClickCue();
    EXPECT_FALSE(Sounding("GAME_BADCLICK"));
}

TEST_F(SoundCues, RowPacksAreCappedAtFourRows)
{
    PlayRowPackCue(0);
    for (const char* name : {"GAME_ROWPACK1", "GAME_ROWPACK2", "GAME_ROWPACK3", "GAME_ROWPACK4"})
        EXPECT_FALSE(Sounding(name));
    PlayRowPackCue(5);
    EXPECT_TRUE(Sounding("GAME_ROWPACK4"));
    PlayRowPackCue(2);
    EXPECT_TRUE(Sounding("GAME_ROWPACK2"));
}

TEST_F(SoundCues, TheBeltFullWarningSoundsAtMostEveryThreeAndAHalfSeconds)
{
    PlayBeltFullWarningCue();
    EXPECT_TRUE(Sounding("GAME_BELTFULLWARNING"));
    Hush();
    platform::AdvanceFakeClock(3500);
    PlayBeltFullWarningCue();
    EXPECT_FALSE(Sounding("GAME_BELTFULLWARNING"));
    platform::AdvanceFakeClock(1);
    PlayBeltFullWarningCue();
    EXPECT_TRUE(Sounding("GAME_BELTFULLWARNING"));
}

TEST_F(SoundCues, TracksCycleOneToFourWithFiveForBonusRounds)
{
    g_LevelParams.Set(1, PLAYMODE_SCENIC);
    g_nMusicTrack = 3;
    ASSERT_TRUE(PlayNextMusicTrack(0));
    EXPECT_EQ(g_nMusicTrack, 4);
    EXPECT_TRUE(Sounding("MUSIC_PLAY4"));
    ASSERT_TRUE(PlayNextMusicTrack(0));
    EXPECT_EQ(g_nMusicTrack, 1);

    g_LevelParams.Set(2, PLAYMODE_QUORVIK);  // level 3 is a bonus round
    ASSERT_TRUE(g_LevelParams.IsNextLevelBonus());
    ASSERT_TRUE(PlayNextMusicTrack(0));
    EXPECT_EQ(g_nMusicTrack, 5);
    EXPECT_TRUE(Sounding("MUSIC_PLAY5"));
    g_LevelParams.Set(3, PLAYMODE_QUORVIK);
    ASSERT_TRUE(PlayNextMusicTrack(0));
    EXPECT_EQ(g_nMusicTrack, 1);

    // Silent, the numbers still advance.
    g_bSoundEnabled = 0;
    ASSERT_TRUE(PlayNextMusicTrack(0));
    EXPECT_EQ(g_nMusicTrack, 2);
    EXPECT_FALSE(Sounding("MUSIC_PLAY2"));
}

TEST_F(SoundCues, AFadedOutTrackIsUnloadedTheFrameAfterItStops)
{
    Play(1);
    Frames(5);
    Play(2);
    EXPECT_TRUE(g_MusicStreams.Holds("MUSIC_PLAY1"));
    Frames(62);  // 992 ms: still fading
    EXPECT_TRUE(Loaded("MUSIC_PLAY1"));
    Frame();  // the fade ends and stops the track
    EXPECT_FALSE(Sounding("MUSIC_PLAY1"));
    Frame();
    EXPECT_FALSE(Loaded("MUSIC_PLAY1"));
    EXPECT_EQ(g_MusicStreams.Count(), 0);
    EXPECT_TRUE(Sounding("MUSIC_PLAY2"));
}

TEST_F(SoundCues, ATrackRestartedWhileFadingOutStaysAndLeavesNoSlotBehind)
{
    Play(1);
    Play(2);  // 1 fades out and waits
    Play(1);  // 2 fades out; 1 is wanted again
    EXPECT_FALSE(g_MusicStreams.Holds("MUSIC_PLAY1"));
    Frames(70);
    EXPECT_TRUE(Sounding("MUSIC_PLAY1"));
    EXPECT_FALSE(Loaded("MUSIC_PLAY2"));
    EXPECT_EQ(g_MusicStreams.Count(), 0);

    // The same track again and again takes no second slot either.
    for (int i = 0; i < 3; ++i)
        Play(1);
    EXPECT_EQ(g_MusicStreams.Count(), 0);
    EXPECT_TRUE(Sounding("MUSIC_PLAY1"));
}

TEST_F(SoundCues, TheStreamListKeepsWhatAFadeHoldsAndRefusesAnEleventhName)
{
    Play(1);
    CSoundItem* track = root.m_pSoundSetMgr->Find("MUSIC_PLAY1");
    track->m_pSound->Stop();  // stopped, but its fade-in has not run yet
    ASSERT_TRUE(g_MusicStreams.Add("MUSIC_PLAY1"));
    g_MusicStreams.Update();
    EXPECT_TRUE(Loaded("MUSIC_PLAY1"));
    Frame();  // the fade finds the track stopped and ends
    Frame();
    EXPECT_FALSE(Loaded("MUSIC_PLAY1"));

    g_MusicStreams.Clear();
    const char* names[] = {"GAME_BADCLICK", "GAME_CHEAT", "GAME_LEVELCHANGE", "GAME_PIECEPICKUP", "GAME_PIECEROTATE",
                           "GAME_PIECEEXPLODE", "GAME_MULTIPLIER", "GAME_TIMEBONUS", "GAME_BELTBOMB", "GAME_GAMEOVER"};
    for (const char* name : names)
        EXPECT_TRUE(g_MusicStreams.Add(name)) << name;
    EXPECT_FALSE(g_MusicStreams.Add("GAME_TICTOC"));
    EXPECT_FALSE(g_MusicStreams.Add("NO_SUCH_SOUND"));
    g_MusicStreams.Clear();
}
