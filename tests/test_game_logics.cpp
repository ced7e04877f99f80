// The game's Logic table and its general-purpose callbacks: the names in order, the hint
// pop-ups, the game-over sign with its shadow, the fading flash, and the fades themselves.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/AppGlobals.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/GameLogics.h"
#include "game/LogicFades.h"
#include "sprites/Logic.h"
#include "sprites/SpriteMgr.h"
#include "support/game_host.h"

namespace {

class GameLogics : public testing_support::GameHost {
protected:
    CSprite* Make(std::int32_t id, const char* logic, int x = 400, int y = 300, int z = 100)
    {
        CSprite* sprite = root.m_pSpriteMgr->CreateSprite(id, x, y, z, logic, 0);
        EXPECT_NE(sprite, nullptr) << logic;
        return sprite;
    }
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
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_STREQ(table[i].pszName, expected[i]) << i;

    CLogicRegistry registry;
    EXPECT_EQ(RegisterGameLogics(nullptr), 0);
    const int registered = RegisterGameLogics(&registry);
    EXPECT_EQ(static_cast<std::size_t>(registered) + MissingGameLogics().size(), table.size());
    for (const GameLogicEntry& entry : table)
        EXPECT_EQ(registry.Find(entry.pszName) != nullptr, entry.pfnCallback != nullptr) << entry.pszName;
    EXPECT_EQ(registry.Find("piecelogic"), nullptr) << "names keep their case";
}

TEST(LogicFades, SpansWhoseEndIsTheirStartAreOverAtOnce)
{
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
        StartPlaying();
        CSprite* hint = Make(kHintPopupId, "PopupHintLogic");
        const std::int32_t uid = hint->m_nUid;
        Frames(50);  // 800 ms: faded in
        ASSERT_TRUE(Exists(uid));
        EXPECT_EQ(hint->m_nAlpha, 0);
        EXPECT_FALSE(hint->m_nRenderFlags & (kRenderHidden | kRenderTranslucent));
        switch (closer) {
        case kClick: g_bLeftClickThisFrame = true; break;
        case kKey: g_bKeyThisFrame = true; break;
        case kPhase: g_nPlayPhase = PHASE_ENDLEVEL; break;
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
    Frame();
    EXPECT_EQ(sign->m_nFrame, GAMEOVER_NOMOVES);
    CSprite* shadow = root.m_pSpriteMgr->FindById(kGameOverShadowId);
    ASSERT_NE(shadow, nullptr);
    Frame();
    EXPECT_TRUE(Sounding("GAME_GAMEOVER"));
    EXPECT_EQ(shadow->m_nX, 405);
    EXPECT_EQ(shadow->m_nY, 255);
    EXPECT_EQ(shadow->m_nZ, 998);
    Frames(300);  // five seconds: no deadline
    EXPECT_TRUE(Exists(uid));
    EXPECT_TRUE(TakeCommands().empty());
    g_bRightClickThisFrame = true;
    Frame();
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
    number->m_pLogic->m_anData[kScoreNumberWidth] = 3;
    Frame();
    std::vector<CSprite*> digits;
    for (CSprite* sprite : root.m_pSpriteMgr->ListedSprites())
        if (sprite->m_nId == kScoreDigitId)
            digits.push_back(sprite);
    ASSERT_EQ(digits.size(), 3u);
    std::sort(digits.begin(), digits.end(), [](CSprite* a, CSprite* b) { return a->m_nX < b->m_nX; });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(digits[static_cast<std::size_t>(i)]->m_nX, 300 + 31 * i) << "31 pixels apart";
    Frame();
    for (CSprite* digit : digits)
        EXPECT_EQ(digit->m_nFrame, 0) << "leading zeros";

    number->m_pLogic->m_anData[kScoreNumberValue] = 120;
    Frame();
    Frame();
    EXPECT_NE(digits[0]->m_pLogic->m_nEvent, digits[1]->m_pLogic->m_nEvent) << "the second digit waits 150 ms";
    Frames(40);
    const int frames[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(digits[static_cast<std::size_t>(i)]->m_nFrame, frames[i]) << i;
}
