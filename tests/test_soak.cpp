// A short soak inside the suite (tools/soak/run.sh runs the long one), the same-seed replay of
// the soak program, and the invariants it checks each frame shown to catch what they are for.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "app/AppGlobals.h"
#include "app/StateMgr.h"
#include "game/GameGlobals.h"
#include "game/PieceBelt.h"
#include "game/PlayScreen.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "sprites/EffectsList.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "support/program_harness.h"
#include "support/soak_player.h"

namespace {

// One short run per mode, each a test of its own: the fades of a run's first frames (the logos,
// a game's start) cost more than the frames themselves under ASan. Seeds whose first frames see
// the title, the options, the pictures, a game, its menu and its tips.
void ShortSoak(int mode, std::uint32_t seed)
{
    SoakOptions options;
    options.seed = seed;
    options.frames = 90;
    options.playMode = mode;
    const SoakReport report = RunSoak(options);
    EXPECT_EQ(report.fault, "");
    EXPECT_GE(report.frames, options.frames);
    EXPECT_GE(report.games, 1);
}

TEST(Soak, AScenicRandomPlayerLeavesEveryInvariantWhole) { ShortSoak(1, 3); }

TEST(Soak, AQuorvikRandomPlayerLeavesEveryInvariantWhole) { ShortSoak(2, 11); }

// The soak program's output for one seed; its exit status in `status`.
struct SoakProgram {
    FILE* pipe;
    std::string output;
    int status = -1;

    explicit SoakProgram(const std::string& arguments)
        : pipe(popen((std::string("\"") + BRAKKEL_SOAK_PATH + "\" --digest " + arguments + " 2>&1").c_str(), "r"))
    {
    }
    void Finish()
    {
        if (!pipe)
            return;
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        status = pclose(pipe);
        pipe = nullptr;
    }
};

// The digests of the run's frames, without the lines that name how long it took.
std::string Digests(const std::string& output)
{
    std::string lines;
    for (std::size_t at = output.find("  digest"); at != std::string::npos; at = output.find("  digest", at + 1))
        lines += output.substr(at, output.find('\n', at) - at) + "\n";
    return lines;
}

TEST(Soak, OneSeedPlaysTheSameRunInTwoProgramsSideBySide)
{
    // Two of one seed and one of the next, all at once.
    SoakProgram first("5 1 150 2"), second("5 1 150 2"), other("6 1 150 2");
    for (SoakProgram* run : {&first, &second, &other}) {
        ASSERT_NE(run->pipe, nullptr);
        run->Finish();
        EXPECT_EQ(run->status, 0) << run->output;
    }
    const std::string digests = Digests(first.output);
    EXPECT_NE(digests.find("digest at 100:"), std::string::npos) << first.output;
    EXPECT_NE(digests.find("score"), std::string::npos);
    EXPECT_EQ(Digests(second.output), digests);
    EXPECT_NE(Digests(other.output), digests) << "the digest follows what was played";
}

std::string Faults(SoakInvariants& invariants, ProgramHarness& harness)
{
    std::vector<std::string> faults;
    invariants.Check(harness.Program(), faults);
    std::string text;
    for (const std::string& f : faults)
        text += f + ";";
    return text;
}

class SoakInvariantsOnPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.Start());
        harness.RunFrames(2);
        ASSERT_TRUE(harness.Program().states.Change(GS_PLAY));
        EXPECT_EQ(Faults(invariants, harness), "");
    }
    CPlayScreen& Play() { return *dynamic_cast<CPlayScreen*>(harness.Program().states.Current()); }

    ProgramHarness harness;
    SoakInvariants invariants;
};

TEST_F(SoakInvariantsOnPlay, CatchAFallingScoreOrLevelAndAClockRunningBackwards)
{
    g_nScore = 40;
    g_nLevel = 3;
    EXPECT_EQ(Faults(invariants, harness), "");
    g_nScore = 55;
    g_nLevel = 4;
    EXPECT_EQ(Faults(invariants, harness), "");
    g_nScore = 30;
    EXPECT_EQ(Faults(invariants, harness), "the score fell from 55 to 30;");
    g_nLevel = 2;
    EXPECT_EQ(Faults(invariants, harness), "the level fell from 4 to 2;");

    ASSERT_TRUE(harness.Program().states.Change(GS_PLAY));  // a new game starts from its own score
    g_nScore = 0;
    g_nLevel = 1;
    EXPECT_EQ(Faults(invariants, harness), "");

    g_nGameClock = 1000;
    EXPECT_EQ(Faults(invariants, harness), "");
    g_nGameClock = 999;
    EXPECT_EQ(Faults(invariants, harness), "the game clock ran backwards, from 1000 to 999;");
}

TEST_F(SoakInvariantsOnPlay, KnowADialogThatFollowsAnotherAsAnotherWhereverItLives)
{
    SoakInvariants::NumberScreens(harness.Program());
    CStateMgr& states = harness.Program().states;
    ASSERT_TRUE(states.Push(GS_MENU));
    const SoakInvariants::ScreenKey first = SoakInvariants::KeyOf(states.Current());
    g_nGameClock = 604;
    EXPECT_EQ(Faults(invariants, harness), "");
    ASSERT_TRUE(states.Pop());
    ASSERT_TRUE(states.Push(GS_MENU));  // the allocator may well put it where the first one was
    EXPECT_NE(SoakInvariants::KeyOf(states.Current()), first);
    g_nGameClock = 519;  // the play screen's clock, given back when the first one closed
    EXPECT_EQ(Faults(invariants, harness), "");
}

TEST_F(SoakInvariantsOnPlay, CatchPhasesOutOfRange)
{
    Play().m_nScheduledPhase = PHASE_WAITSCORES + 1;
    EXPECT_EQ(Faults(invariants, harness), "the scheduled phase is 12;");
    Play().m_nScheduledPhase = 0;
    Play().m_nPhase = -1;
    EXPECT_EQ(Faults(invariants, harness), "the play screen's phase is -1;");
    Play().m_nPhase = PHASE_PLAYING;
    g_nPlayPhase = 99;
    EXPECT_EQ(Faults(invariants, harness), "play phase 99;");
    g_nPlayPhase = PHASE_PLAYING;
    EXPECT_EQ(Faults(invariants, harness), "");
}

TEST_F(SoakInvariantsOnPlay, CatchABeltPieceOfNoSprite)
{
    const std::int32_t gone = 0x7ffffff0;
    ASSERT_TRUE(g_MainBelt.Add(gone));
    EXPECT_EQ(Faults(invariants, harness), "main belt keeps uid " + std::to_string(gone) + " of no sprite;");
    g_MainBelt.Remove(gone);
    EXPECT_EQ(Faults(invariants, harness), "");
}

TEST_F(SoakInvariantsOnPlay, CatchFramesThatNoImageSetHolds)
{
    CSpriteMgr& sprites = *harness.Program().framework.GetSpriteMgr();
    ASSERT_FALSE(sprites.ListedSprites().empty());
    CSprite& sprite = *sprites.ListedSprites().front();
    CSpriteFrame stray;  // as a frame whose set was deleted under the sprite
    CSpriteFrame* shown = sprite.m_pFrameImage;
    sprite.m_pFrameImage = &stray;
    EXPECT_EQ(Faults(invariants, harness),
              "sprite uid " + std::to_string(sprite.m_nUid) + " (id " + std::to_string(sprite.m_nId) + ") shows a frame no image set holds;");
    sprite.m_pFrameImage = shown;

    CEffectsList& effects = *harness.Program().framework.GetEffectsList();
    effects.Clear();
    ASSERT_NE(effects.AddImage(10, 10, &stray, 0), nullptr);
    EXPECT_EQ(Faults(invariants, harness), "queued effect 0 draws a frame no image set holds;");
    effects.Clear();
    EXPECT_EQ(Faults(invariants, harness), "");
}

}  // namespace
