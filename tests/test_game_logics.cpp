// The game's Logic table and its general-purpose callbacks: the names in order, the hint
// pop-ups, the game-over sign with its shadow, the fading flash, and the fades themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "app/AppGlobals.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/GameLogics.h"
#include "game/LogicFades.h"
#include "game/TrainLogics.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "sprites/Logic.h"
#include "sprites/MotionPath.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"
#include "support/game_host.h"

namespace {

class GameLogics : public testing_support::GameHost {
protected:
    // The manager owns the sprite and deletes it during a later frame when its logic ends. The
    // pointer is good only until then, so tests note the unique id first.
    CSprite* Make(std::int32_t id, const char* logic, int x = 400, int y = 300, int z = 100)
    {
        CSprite* sprite = root.m_pSpriteMgr->CreateSprite(id, x, y, z, logic, 0);
        EXPECT_NE(sprite, nullptr) << logic;
        return sprite;
    }
    // Looks the sprite up by number, which works after its deletion, when the pointer may no
    // longer be touched.
    bool Exists(std::int32_t uid) const { return root.m_pSpriteMgr->FindByUniqueId(uid) != nullptr; }
};

}  // namespace

TEST(GameLogicTable, HoldsTheFortyNineNamesInTheirOrder)
{
    const char* expected[] = {
        "AniCycle", "DoNothing", "AniCycleRemove", "DoNothingRemove", "AlphaCycle", "FlyingObjectLogic", "PopupHintLogic",
        "PopupStaticHintLogic", "LevelUpSignLogic", "GameOverSignLogic", "GameOverSignShadowLogic", "AniAlphaForwardLogic",
        "SignLogic", "LogoBallLogic", "LogoStarLogic", "LogoUrlLogic", "ScoreNumberLogic", "ScoreDigitLogic",
        "ScoreAlphaOutLogic", "ScoreAlphaDestLogic", "ScoreSingleAddLogic", "FireworksBallLogic", "ExplodeImagePiecesLogic",
        "PieceLogic", "CargoDoorLogic", "PieceShadowLogic", "PiecePowerupLogic", "TrainCarLogic", "TrainRowPackLogic",
        "TrainTimerLogic", "TrainTimerDigitLogic", "TrainClickSignLogic", "TrainLightLogic", "CitySignLogic",
        "CityIntroPlateLogic", "CityIntroPlateShadowLogic", "CityTimerSignLogic", "LevelEndHardcoreLogic",
        "LevelEndCasualLogic", "LevelEndBonusLogic", "LevelEndShadowLogic", "WiperLogic", "BonusConductorLogic",
        "BonusSignLogic", "BonusSignShadowLogic", "BonusInstructionsLogic", "BonusInstructionsShadowLogic",
        "EffectRainDropLogic", "EffectSnowFlakeLogic"};
    const auto table = GameLogicTable();
    // Stops here if the sizes differ, since the loop below uses the table's index on the expected
    // names.
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_STREQ(table[i].pszName, expected[i]) << i;

    CLogicRegistry registry;
    // Without a registry nothing can be registered, and the count is 0.
    EXPECT_EQ(RegisterGameLogics(nullptr), 0);
    const int registered = RegisterGameLogics(&registry);
    const auto byScreen = std::count_if(table.begin(), table.end(), [](const GameLogicEntry& e) { return e.bRegisteredByScreen; });
    // Each entry is either registered here or left for a screen to register, so the two counts
    // together must make up the whole table.
    EXPECT_EQ(static_cast<std::size_t>(registered + byScreen), table.size());
    EXPECT_EQ(MissingGameLogics(), std::vector<std::string>{}) << "every name has its callback";
    for (const GameLogicEntry& entry : table) {
        // A name is found exactly when its entry has a callback, and the next check allows a
        // missing callback only for entries that a screen registers.
        EXPECT_EQ(registry.Find(entry.pszName) != nullptr, entry.pfnCallback != nullptr) << entry.pszName;
        EXPECT_NE(entry.pfnCallback != nullptr, entry.bRegisteredByScreen) << entry.pszName;
    }
    EXPECT_EQ(registry.Find("piecelogic"), nullptr) << "names keep their case";
}

TEST(LogicFades, SpansWhoseEndIsTheirStartAreOverAtOnce)
{
    // At 15 in the span 10 to 20 half the time is gone, so 100 to 200 gives 150. Times outside the
    // span stay at the nearer end. A span from 10 to 10 has no length to divide by: 9 still gives
    // 100 and 10 already gives 200.
    struct Case {
        std::int64_t now, t0, t1;
        int expected;
    } cases[] = {{0, 10, 20, 100}, {15, 10, 20, 150}, {25, 10, 20, 200}, {9, 10, 10, 100}, {10, 10, 10, 200}};
    for (const Case& c : cases)
        EXPECT_EQ(Interpolate(c.now, c.t0, c.t1, 100, 200), c.expected) << c.now << " in " << c.t0 << ".." << c.t1;
}

TEST_F(GameLogics, AHintFadesInAndClosesOnAClickAKeyOrTheEndOfPlay)
{
    StartPlaying();
    enum { kClick, kKey, kPhase, kDeadline } closers[] = {kClick, kKey, kPhase, kDeadline};
    for (auto closer : closers) {
        // Play starts anew for each closer, because the phase case leaves g_nPlayPhase at
        // PHASE_ENDLEVEL, which would close the next hint early.
        StartPlaying();
        CSprite* hint = Make(kHintPopupId, "PopupHintLogic");
        const std::int32_t uid = hint->m_nUid;
        Frames(50);  // 800 ms: faded in
        ASSERT_TRUE(Exists(uid));
        // Alpha counts transparency here: 0 is fully opaque, so a hint that has faded in needs no
        // translucent flag either.
        EXPECT_EQ(hint->m_nAlpha, 0);
        EXPECT_FALSE(hint->m_nRenderFlags & (kRenderHidden | kRenderTranslucent));
        switch (closer) {
        case kClick: g_bLeftClickThisFrame = true; break;
        case kKey: g_bKeyThisFrame = true; break;
        case kPhase: g_nPlayPhase = PHASE_ENDLEVEL; break;
        // 950 frames of 16 ms are 15.2 seconds. With the 800 ms before them the hint has been up
        // for 16 seconds without any input.
        case kDeadline: Frames(950); break;
        }
        Frame();
        Frames(16);  // 256 ms of fade-out
        EXPECT_FALSE(Exists(uid)) << closer;
    }
}

TEST_F(GameLogics, TheGameOverSignWaitsForInputThenMovesToNameEntry)
{
    g_nPlayPhase = PHASE_GAMEOVERSIGN;
    g_nGameOverKind = GAMEOVER_NOMOVES;
    CSprite* sign = Make(kGameOverSignId, "GameOverSignLogic", 400, 250, 999);
    const std::int32_t uid = sign->m_nUid;
    // The first frame picks the image for the kind of game over and creates the shadow, which is
    // why the shadow is looked up only afterwards.
    Frame();
    EXPECT_EQ(sign->m_nFrame, GAMEOVER_NOMOVES);
    CSprite* shadow = root.m_pSpriteMgr->FindById(kGameOverShadowId);
    ASSERT_NE(shadow, nullptr);
    Frame();
    EXPECT_TRUE(Sounding("GAME_GAMEOVER"));
    // The shadow follows the sign 5 pixels to the right and 5 down, one step behind in depth: 400,
    // 250, 999 becomes 405, 255, 998.
    EXPECT_EQ(shadow->m_nX, 405);
    EXPECT_EQ(shadow->m_nY, 255);
    EXPECT_EQ(shadow->m_nZ, 998);
    Frames(300);  // five seconds: no deadline
    EXPECT_TRUE(Exists(uid));
    EXPECT_TRUE(TakeCommands().empty());
    g_bRightClickThisFrame = true;
    Frame();
    // The command goes out in the frame of the click, not when the sign has faded. The sign and
    // its shadow are gone 17 frames, or 272 ms, later.
    EXPECT_EQ(TakeCommands(), (std::vector<std::pair<int, LPARAM>>{{CMD_PHASEAFTERSIGN, PHASE_GAMEOVER}}));
    Frames(17);
    EXPECT_EQ(root.m_pSpriteMgr->FindById(kGameOverShadowId), nullptr);
    EXPECT_FALSE(Exists(uid));
}

TEST_F(GameLogics, AFlashIsSeenWhileItFadesAndGoesWhenItsAnimationEnds)
{
    CSprite* flash = Make(1701, "AniAlphaForwardLogic");
    flash->SetImageSet("GAME_PIECES_SQUARE_SPLASH");
    ASSERT_TRUE(flash->SetAni("GAME_FORWARD50", false));
    // Noted now, because the flash deletes itself when its animation ends and the pointer cannot
    // be used for the last check.
    const std::int32_t uid = flash->m_nUid;
    Frame();
    EXPECT_TRUE(flash->m_nRenderFlags & kRenderHidden) << "hidden by its first call";
    Frame();
    EXPECT_FALSE(flash->m_nRenderFlags & kRenderHidden) << "shown as it fades";
    EXPECT_TRUE(flash->m_nRenderFlags & kRenderTranslucent);
    Frames(40);
    EXPECT_FALSE(Exists(uid));
}

TEST_F(GameLogics, AScoreNumberSpinsItsChangedDigitsOneAfterAnother)
{
    CSprite* number = Make(501, "ScoreNumberLogic", 300, 100, 120);
    number->SetImageSet("GAME_NUMBERS_SCORE");
    // The width sets how many digit sprites the number creates on its first frame, so it has to be
    // filled in before that frame.
    number->m_pLogic->m_anData[kScoreNumberWidth] = 3;
    Frame();
    std::vector<CSprite*> digits;
    for (CSprite* sprite : root.m_pSpriteMgr->ListedSprites())
        if (sprite->m_nId == kScoreDigitId)
            digits.push_back(sprite);
    ASSERT_EQ(digits.size(), 3u);
    // The order of the manager's list is not relied on. Sorting by x puts the leftmost, highest
    // digit first.
    std::sort(digits.begin(), digits.end(), [](CSprite* a, CSprite* b) { return a->m_nX < b->m_nX; });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(digits[static_cast<std::size_t>(i)]->m_nX, 300 + 31 * i) << "31 pixels apart";
    Frame();
    for (CSprite* digit : digits)
        EXPECT_EQ(digit->m_nFrame, 0) << "leading zeros";

    // From 000 to 120 the first two digits change and the last stays 0, so two of them have to
    // spin.
    number->m_pLogic->m_anData[kScoreNumberValue] = 120;
    Frame();
    Frame();
    // Only two frames, 32 ms, have passed. The first digit is already spinning while the second is
    // still inside its wait, so their events differ.
    EXPECT_NE(digits[0]->m_pLogic->m_nEvent, digits[1]->m_pLogic->m_nEvent) << "the second digit waits 150 ms";
    // Another 640 ms is enough for both spins to end on the digits of 120.
    Frames(40);
    const int frames[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(digits[static_cast<std::size_t>(i)]->m_nFrame, frames[i]) << i;
}

TEST_F(GameLogics, AFireworkRisesAlongItsPathAndBurstsIntoFadingFragments)
{
    // Without an image of its own the ball draws one of the four letters.
    for (const char* image : {static_cast<const char*>(nullptr), "GAME_FIREWORKS_P"}) {
        CSprite* ball = Make(1201, "FireworksBallLogic", 400, 400, 100);
        if (image)
            ball->SetImageSet(image);
        // The path climbs from y 400 to y 250 in 320 ms, starting at the current game clock.
        auto rise = std::make_unique<CKeyframePath>();
        ASSERT_TRUE(rise->Init(g_nGameClock, 0, false, 2));
        ASSERT_TRUE(rise->AddKey(0, 400, 400) && rise->AddKey(320, 400, 250));
        // release() gives up the local ownership, so the path is not deleted at the end of this
        // pass while the ball still follows it.
        ball->m_pLogic->m_pPath = rise.release();
        // Matches the time of the last key, so the ball bursts just as it reaches the top.
        ball->m_pLogic->m_anTimes[kTimeEnd] = static_cast<std::int32_t>(g_nGameClock + 320);
        const std::int32_t uid = ball->m_nUid;

        Frames(10);  // 160 ms: half way up
        ASSERT_TRUE(Exists(uid));
        ASSERT_NE(ball->m_pImageSet, nullptr);
        // Copied as text, because the ball is deleted before the fragments are compared with it.
        const std::string set = ball->m_pImageSet->m_sName;
        if (image)
            EXPECT_EQ(set, image) << "the creator's choice is kept";
        else
            EXPECT_TRUE(set == "GAME_FIREWORKS_F" || set == "GAME_FIREWORKS_L" || set == "GAME_FIREWORKS_I" || set == "GAME_FIREWORKS_P") << set;
        EXPECT_EQ(ball->m_nZ, 199);
        EXPECT_GT(ball->m_nY, 250);
        EXPECT_LT(ball->m_nY, 400);
        EXPECT_GT(ball->m_nFrame, 1) << "the ball's letter cycles";
        EXPECT_EQ(CountSpritesWithId(root.m_pSpriteMgr.get(), kFireworkFragmentId), 0);

        Frames(10);  // the end of its flight
        EXPECT_FALSE(Exists(uid));
        // Each fragment's path is evaluated at this moment to get the place where it starts,
        // before it has flown apart.
        const double burst = g_nGameClock;
        std::set<int> xs, ys, frames;
        for (CSprite* piece : root.m_pSpriteMgr->ListedSprites()) {
            if (piece->m_nId != kFireworkFragmentId)
                continue;
            EXPECT_EQ(piece->m_pImageSet->m_sName, set + "_BREAKUP01");
            EXPECT_EQ(piece->m_nZ, 199);
            frames.insert(piece->m_nFrame);
            double x = 0, y = 0;
            ASSERT_TRUE(piece->m_pLogic->m_pPath->Evaluate(burst, x, y));
            xs.insert(PathToInt(x));
            ys.insert(PathToInt(y));
        }
        // All 16 frame numbers must differ, so every piece of the image appears among the
        // fragments.
        EXPECT_EQ(frames.size(), 16u);
        // The 30x30 ball at its path's end (400, 250), cut into 4x4 pieces of 8x8 each.
        EXPECT_EQ(xs, (std::set<int>{389, 396, 404, 411}));
        // The ball's edges are 15 from its centre, so y runs from 235 to 265. Four centres 7.5
        // apart lie at 238.75, 246.25, 253.75 and 261.25, which round to these numbers. The x
        // values follow in the same way from 385.
        EXPECT_EQ(ys, (std::set<int>{239, 246, 254, 261}));

        Frames(23);  // 368 ms after the burst: still opaque
        for (CSprite* piece : root.m_pSpriteMgr->ListedSprites()) {
            if (piece->m_nId == kFireworkFragmentId) {
                EXPECT_EQ(piece->m_nAlpha, 0);
            }
        }
        Frames(20);  // 688 ms: fading
        // One fragment that has begun to fade is enough; they need not all be equally far.
        bool fading = false;
        for (CSprite* piece : root.m_pSpriteMgr->ListedSprites())
            fading = fading || (piece->m_nId == kFireworkFragmentId && piece->m_nAlpha > 0);
        EXPECT_TRUE(fading);
        Frames(5);  // 768 ms
        // The next pass of the loop also relies on this, since it counts fragments by the same id
        // and expects none before its own burst.
        EXPECT_EQ(CountSpritesWithId(root.m_pSpriteMgr.get(), kFireworkFragmentId), 0) << "gone after 750 ms";
    }
}
