// The signs that end a level: the bonus rules of both modes and of the bonus round as one
// table, and the signs on the game host: counting, skipping, awarding once, the next phase.
#include <gtest/gtest.h>

#include <functional>

#include "app/AppGlobals.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/LevelEnd.h"
#include "game/LevelParams.h"
#include "game/PieceBelt.h"
#include "game/TrackLayout.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteContainer.h"
#include "sprites/SpriteUtil.h"
#include "support/game_host.h"

namespace {

// The verdict works in whole seconds: the car time divided by the number of cars passes when, cut
// down to seconds, it is not above the target. 183000 ms over 3 cars gives 61 against 60 and
// fails, while 181200 ms gives 60.4, cut to 60, and passes.
TEST(LevelEndRules, QuorvikVerdicts)
{
    struct Case {
        const char* what;
        std::uint32_t totalMs;
        int cars, seconds, singles, best;
        bool passed;
        int bonus;
    };
    // Without car time 200 s are counted in total, not per car: over 4 cars that is 50 s, which
    // meets a target of 50 and misses one of 49. A passing bonus stays between 2500 and 50000, and
    // a failed level gets 0.
    const Case cases[] = {
        {"average equal to the target", 180000, 3, 60, 0, 25, true, 2500},
        {"one second over", 183000, 3, 60, 0, 25, false, 0},
        {"400 ms over still passes, with the least", 181200, 3, 60, 4, 500, true, 2500},
        {"999 ms over never wraps to the cap", 60999, 1, 60, 9, 5000, true, 2500},
        {"a minute ahead", 60000, 1, 120, 2, 500, true, 2550},
        {"far ahead hits the cap", 10000, 1, 900, 10, 5000, true, 50000},
        {"no car time counts 200 s", 0, 4, 50, 0, 25, true, 2500},
        {"no car time, short level", 0, 4, 49, 0, 25, false, 0},
    };
    for (const Case& c : cases) {
        const QuorvikVerdict verdict = JudgeQuorvikLevel(c.totalMs, c.cars, c.seconds, c.singles, c.best);
        EXPECT_EQ(verdict.bPassed, c.passed) << c.what;
        EXPECT_EQ(verdict.nBonus, c.bonus) << c.what;
    }
    // With one car the average is the total, so 185 s must split into 3:05 and the 200 s target
    // into 3:20.
    const QuorvikVerdict split = JudgeQuorvikLevel(185000, 1, 200, 0, 25);
    EXPECT_EQ(split.nAverageMinutes, 3);
    EXPECT_EQ(split.nAverageSeconds, 5);
    EXPECT_EQ(split.nTargetMinutes, 3);
    EXPECT_EQ(split.nTargetSeconds, 20);
}

TEST(LevelEndRules, ScenicAndBonusRoundPoints)
{
    // With singles the bonus is the product, 4 * 2 * 100 = 800. Without them the product would be
    // 0, so the best move is paid instead.
    EXPECT_EQ(ScenicLevelBonus(4, 100, 0), 100) << "no singles: the best move";
    EXPECT_EQ(ScenicLevelBonus(4, 100, 2), 800);
    // A full car earns 500 points per percent and a lesser fill 250, so the last percent more than
    // doubles the points: 99 * 250 = 24750 against 100 * 500 = 50000.
    EXPECT_EQ(BonusRoundPoints(100), 50000);
    EXPECT_EQ(BonusRoundPoints(99), 24750);
    EXPECT_EQ(BonusRoundPoints(49), 12250);
    EXPECT_EQ(BonusRoundPoints(0), 0);
}

// Drives one sign through its logic states frame by frame. The tests follow it by unique id, not
// by pointer, because the sign is gone at the end and its disappearance is what they wait for.
class LevelEndSigns : public testing_support::GameHost {
protected:
    // A level of the mode over, the PLAY screen in its level-end phase, and its sign.
    CSprite* EndLevel(int mode, const char* logic)
    {
        EXPECT_TRUE(StartLevel(3, mode));
        g_nPlayPhase = PHASE_ENDLEVEL;
        g_nBestMovePoints = 250;
        g_nScore = 1000;
        CSprite* sign = root.m_pSpriteMgr->CreateSprite(2100, 0, 0, 195, logic, 0);
        EXPECT_NE(sign, nullptr);
        m_nSign = sign ? sign->m_nUid : 0;
        // Discards the commands queued up to here, so that a later PhaseCommands reports what came
        // after the sign was made.
        TakeCommands();
        return sign;
    }
    CSprite* Sign() const { return root.m_pSpriteMgr->FindByUniqueId(m_nSign); }
    // The -1 for a sign that is gone lies below the states tested, so a wait such as State() >=
    // 19005 can't succeed on a missing sign.
    std::int32_t State() const { return Sign() ? Sign()->m_pLogic->m_nEvent : -1; }
    bool RunUntil(const std::function<bool()>& done, int frames = 1000)
    {
        for (int i = 0; i < frames && !done(); ++i)
            Frame();
        return done();
    }
    void Click()
    {
        g_bLeftClickThisFrame = true;
        Frame();
    }
    std::vector<std::pair<int, LPARAM>> PhaseCommands()
    {
        // Each call takes the queue, so it reports what was posted since the last take; commands
        // of other kinds are dropped with it.
        std::vector<std::pair<int, LPARAM>> phases;
        for (const auto& command : TakeCommands())
            if (command.first == CMD_GOTOPHASE)
                phases.push_back(command);
        return phases;
    }

    // The values the sign's numbers show.
    std::vector<int> ShownNumbers() const
    {
        std::vector<int> shown;
        for (CSprite* sprite : root.m_pSpriteMgr->ListedSprites())
            if (auto* number = dynamic_cast<CSpriteNum*>(sprite); number && number->m_nId == kLevelEndNumberId &&
                                                                   !(number->m_nFormat & CSpriteNum::kHidden))
                shown.push_back(number->m_nValue);
        return shown;
    }

    std::int32_t m_nSign = 0;
};

TEST_F(LevelEndSigns, ScenicSignCountsAwardsAndGoesToTheNextLevel)
{
    ASSERT_NE(EndLevel(PLAYMODE_SCENIC, "LevelEndCasualLogic"), nullptr);
    // Worked out by the rule function from the level's real cars and singles, so the test does not
    // depend on how many of them level 3 has.
    const int bonus = ScenicLevelBonus(g_TrackLayout.CountCars(), 250, g_SinglesBelt.Count());
    Frame();
    Click();  // while it drops in: no skip
    EXPECT_EQ(State(), 19002);
    ASSERT_TRUE(RunUntil([&] { return State() == 19027; }));
    EXPECT_EQ(Sign()->m_nY, 225);
    EXPECT_EQ(g_nScore, 1000 + bonus);
    EXPECT_EQ(ShownNumbers(), (std::vector<int>{g_TrackLayout.CountCars(), g_SinglesBelt.Count(), 250, bonus}));
    EXPECT_TRUE(SpriteWithIdExists(root.m_pSpriteMgr.get(), 906)) << "its shadow";
    EXPECT_EQ(root.m_pSpriteMgr->FindById(906)->m_nY, 230);
    Frames(60);  // the bursts fade
    Shoot("level_end_scenic");
    Click();
    ASSERT_TRUE(RunUntil([&] { return Sign() == nullptr; }));
    // Checked again after the drop-out, as the bonus must not be added a second time when the sign
    // leaves.
    EXPECT_EQ(g_nScore, 1000 + bonus);
    EXPECT_EQ(PhaseCommands(), (std::vector<std::pair<int, LPARAM>>{{CMD_GOTOPHASE, PHASE_NEXTLEVEL}}));
    Frames(2);
    EXPECT_FALSE(SpriteWithIdExists(root.m_pSpriteMgr.get(), kLevelEndNumberId));
    EXPECT_FALSE(SpriteWithIdExists(root.m_pSpriteMgr.get(), 906));
}

TEST_F(LevelEndSigns, AClickWhileCountingSkipsAndAwardsOnce)
{
    ASSERT_NE(EndLevel(PLAYMODE_SCENIC, "LevelEndCasualLogic"), nullptr);
    const int bonus = ScenicLevelBonus(g_TrackLayout.CountCars(), 250, g_SinglesBelt.Count());
    // Waits for a state past the drop-in, where a click does skip; in 19002 it has no effect.
    ASSERT_TRUE(RunUntil([&] { return State() >= 19005; }));
    Click();
    EXPECT_EQ(State(), 19027) << "at its final values at once";
    EXPECT_EQ(ShownNumbers().size(), 4u);
    EXPECT_EQ(g_nScore, 1000 + bonus);
    Click();  // in the waiting state: the drop-out, nothing awarded
    Click();
    EXPECT_EQ(g_nScore, 1000 + bonus);
    // With the phase changed, the leaving sign must post no phase command, or it would pull the
    // screen out of game over.
    g_nPlayPhase = PHASE_GAMEOVER;  // the screen moved on meanwhile
    ASSERT_TRUE(RunUntil([&] { return Sign() == nullptr; }));
    EXPECT_TRUE(PhaseCommands().empty());
}

TEST_F(LevelEndSigns, AFailedQuorvikLevelEndsTheGame)
{
    ASSERT_NE(EndLevel(PLAYMODE_QUORVIK, "LevelEndHardcoreLogic"), nullptr);
    ASSERT_EQ(g_TrackLayout.TotalCarTime(), 0u);
    g_LevelParams.m_nSeconds = 1;
    // This sign is made after the target changed to 1 s, far below the 200 s counted for no car
    // time, and replaces the one from EndLevel. The old one must be flagged through m_nSign before
    // the id is overwritten.
    CSprite* sign = root.m_pSpriteMgr->CreateSprite(2100, 0, 0, 195, "LevelEndHardcoreLogic", 0);
    root.m_pSpriteMgr->FindByUniqueId(m_nSign)->SetFlag(kSpriteDelete);
    m_nSign = sign->m_nUid;
    ASSERT_TRUE(RunUntil([&] { return State() == 19025; }));
    EXPECT_EQ(g_nScore, 1000);
    EXPECT_EQ(root.m_pSpriteMgr->FindById(kVerdictSignId)->m_nY, 225 + 88) << "the failed sign";
    EXPECT_FALSE(SpriteWithIdExists(root.m_pSpriteMgr.get(), kSkillBonusSignId));
    Shoot("level_end_quorvik_failed");
    Click();
    ASSERT_TRUE(RunUntil([&] { return Sign() == nullptr; }));
    EXPECT_EQ(g_nGameOverKind, GAMEOVER_TIMEOUT);
    EXPECT_EQ(PhaseCommands(), (std::vector<std::pair<int, LPARAM>>{{CMD_GOTOPHASE, PHASE_GAMEOVERSIGN}}));
}

TEST_F(LevelEndSigns, APassedQuorvikLevelPaysItsBonus)
{
    g_LevelParams.m_nSeconds = 0;
    ASSERT_NE(EndLevel(PLAYMODE_QUORVIK, "LevelEndHardcoreLogic"), nullptr);
    // 999 s is above the 200 s counted for no car time, so the level passes with any number of
    // cars.
    g_LevelParams.m_nSeconds = 999;
    CSprite* sign = root.m_pSpriteMgr->CreateSprite(2100, 0, 0, 195, "LevelEndHardcoreLogic", 0);
    root.m_pSpriteMgr->FindByUniqueId(m_nSign)->SetFlag(kSpriteDelete);
    m_nSign = sign->m_nUid;
    const QuorvikVerdict verdict =
        JudgeQuorvikLevel(0, g_TrackLayout.CountCars(), 999, g_SinglesBelt.Count(), g_nBestMovePoints);
    ASSERT_TRUE(verdict.bPassed);
    ASSERT_TRUE(RunUntil([&] { return State() == 19025; }));
    EXPECT_EQ(g_nScore, 1000 + verdict.nBonus);
    EXPECT_TRUE(SpriteWithIdExists(root.m_pSpriteMgr.get(), kSkillBonusSignId));
    Frames(60);
    Shoot("level_end_quorvik_passed");
    Click();
    ASSERT_TRUE(RunUntil([&] { return Sign() == nullptr; }));
    EXPECT_EQ(PhaseCommands(), (std::vector<std::pair<int, LPARAM>>{{CMD_GOTOPHASE, PHASE_NEXTLEVEL}}));
    Frames(2);
    EXPECT_FALSE(SpriteWithIdExists(root.m_pSpriteMgr.get(), kVerdictSignId));
}

TEST_F(LevelEndSigns, TheBonusRoundSignScoresTheFill)
{
    struct Case {
        int percent;
        const char* cue;
    };
    // 99 and 49 percent pay at the same rate but play different cues. The loop reuses one host, so
    // each pass waits until its sign is gone and takes its commands before the next begins.
    for (const Case& c : {Case{100, "GAME_BONUSDIDPERFECT"}, Case{99, "GAME_BONUSDIDGOOD"}, Case{49, "GAME_BONUSDIDBAD"}}) {
        g_nScore = 0;
        g_nPlayPhase = PHASE_ENDLEVEL;
        g_nBonusCarPercent = c.percent;
        CSprite* sign = root.m_pSpriteMgr->CreateSprite(2100, 0, 0, 195, "LevelEndBonusLogic", 0);
        ASSERT_NE(sign, nullptr);
        m_nSign = sign->m_nUid;
        Hush();
        ASSERT_TRUE(RunUntil([&] { return State() == 19027; }));
        EXPECT_EQ(g_nScore, BonusRoundPoints(c.percent)) << c.percent;
        EXPECT_TRUE(Sounding(c.cue)) << c.percent;
        if (c.percent == 100) {
            Frames(60);
            Shoot("level_end_bonus");
        }
        Click();
        ASSERT_TRUE(RunUntil([&] { return Sign() == nullptr; }));
        EXPECT_EQ(PhaseCommands(), (std::vector<std::pair<int, LPARAM>>{{CMD_GOTOPHASE, PHASE_NEXTLEVEL}}));
        Frames(2);
    }
}

}  // namespace
