// The belts on their own: movement with the fraction carried at both speeds and the 53-fps
// rule, the spawn countdown by belt count, the slot positions and the bomb.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "app/AppGlobals.h"
#include "app/GameState.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "game/PieceBelt.h"
#include "game/PieceLogic.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "support/game_host.h"

namespace {

class PieceBelts : public testing_support::GameHost {
protected:
    void SetUp() override
    {
        GameHost::SetUp();
        g_LevelParams.Set(1, PLAYMODE_SCENIC);
        g_MainBelt.Init(BELT_MAIN);
        g_SinglesBelt.Init(BELT_SINGLES);
        StartPlaying();
    }
    void TearDown() override
    {
        g_ScreenServices.fps = nullptr;
        g_LevelParams.Clear();
        GameHost::TearDown();
    }
    // The moves of `frames` updates of `ms` each.
    std::vector<int> Moves(CPieceBelt& belt, int frames, std::uint32_t ms)
    {
        std::vector<int> moves;
        for (int i = 0; i < frames; ++i) {
            g_nFrameTime = ms;
            belt.SetSpawnCountdown(1 << 30);
            belt.Update();
            moves.push_back(belt.Move());
        }
        return moves;
    }
    // A piece sprite of a frame `width` wide, at x.
    CSprite* Piece(int x, int width)
    {
        CSprite* sprite = root.m_pSpriteMgr->CreateSprite(kPieceSpriteId, x, 501, 199, "DoNothing", 0);
        auto frame = std::make_unique<CSpriteFrame>(nullptr, 0);
        frame->SetSize(width, 24);
        m_Frames.push_back(std::move(frame));
        sprite->m_pFrameImage = m_Frames.back().get();
        return sprite;
    }

    std::vector<std::unique_ptr<CSpriteFrame>> m_Frames;
};

}  // namespace

TEST_F(PieceBelts, PiecesMoveByTheFrameTimeWithTheFractionCarried)
{
    // Slow main belt (no train waits): 0.02 px/ms, about one pixel every third frame.
    const auto slow = Moves(g_MainBelt, 30, 16);
    EXPECT_EQ(std::accumulate(slow.begin(), slow.end(), 0), 10) << "9.6 px, rounded";
    EXPECT_EQ(*std::max_element(slow.begin(), slow.end()), 1);
    EXPECT_EQ(slow[0] + slow[1], 1) << "0.32 then 0.64: the first pixel in the second frame";

    // The singles belt is always fast: 0.06 px/ms.
    const auto fast = Moves(g_SinglesBelt, 10, 33);
    EXPECT_EQ(std::accumulate(fast.begin(), fast.end(), 0), 20) << "19.8 px in 330 ms";

    // From 53 frames a second a fast belt moves exactly one pixel a frame.
    int fps = 53;
    g_ScreenServices.fps = &fps;
    EXPECT_EQ(Moves(g_SinglesBelt, 5, 33), (std::vector<int>{1, 1, 1, 1, 1}));
    fps = 52;
    EXPECT_EQ(Moves(g_SinglesBelt, 1, 33)[0], 2);

    // Nothing moves outside the play phase or on a stopped belt.
    g_nPlayPhase = PHASE_ENDLEVEL;
    EXPECT_EQ(Moves(g_SinglesBelt, 1, 33)[0], 0);
    g_nPlayPhase = PHASE_PLAYING;
    g_SinglesBelt.SetStopped(true);
    EXPECT_EQ(Moves(g_SinglesBelt, 1, 33)[0], 0);
}

TEST_F(PieceBelts, TheNextPieceEntersAfterACountdownThatGrowsWithTheBelt)
{
    struct Case {
        int before, countdown;
    } cases[] = {{0, 2500}, {1, 3214}, {2, 3928}, {6, 6785}, {7, 7500}, {19, 7500}};
    for (const Case& c : cases) {
        g_MainBelt.Init(BELT_MAIN);
        for (int i = 0; i < c.before; ++i)
            g_MainBelt.Add(-1 - i);  // stand-ins ahead of the new piece
        g_nFrameTime = 16;
        g_MainBelt.Update();  // a countdown of 0: a piece enters at once
        EXPECT_EQ(g_MainBelt.Count(), c.before + 1) << c.before;
        EXPECT_EQ(g_MainBelt.SpawnCountdown(), c.countdown) << c.before;
    }
    // A full belt brings nothing, and waits the longest.
    g_MainBelt.Update();
    g_MainBelt.SetSpawnCountdown(0);
    g_MainBelt.Update();
    EXPECT_EQ(g_MainBelt.Count(), CPieceBelt::kMaxMainPieces);
    EXPECT_EQ(g_MainBelt.SpawnCountdown(), 7500);

    // The slow belt counts a third of the frame time; bonus rounds bring a piece every 2.2 s.
    g_MainBelt.Init(BELT_MAIN);
    g_MainBelt.SetSpawnCountdown(100);
    g_nFrameTime = 16;
    g_MainBelt.Update();
    EXPECT_EQ(g_MainBelt.SpawnCountdown(), 95);
    g_LevelParams.m_nBonusRound = 1;
    g_MainBelt.SetSpawnCountdown(0);
    g_MainBelt.Update();
    EXPECT_EQ(g_MainBelt.SpawnCountdown(), 2200);
}

TEST_F(PieceBelts, EachPieceHasItsSlotBehindThePieceAhead)
{
    g_nBeltGap = 11;
    CSprite* front = Piece(300, 48);
    CSprite* second = Piece(500, 72);
    g_MainBelt.Add(front->m_nUid);
    g_MainBelt.Add(second->m_nUid);
    EXPECT_EQ(MainBeltSlotX(front), 192 + 24);
    EXPECT_EQ(MainBeltSlotX(second), 300 + 24 + 36 + 11);
    EXPECT_EQ(MainBeltSlotX(nullptr), 192);

    CSprite* single = Piece(22, 24);
    CSprite* behind = Piece(-50, 24);
    g_SinglesBelt.Add(single->m_nUid);
    g_SinglesBelt.Add(behind->m_nUid);
    EXPECT_EQ(SinglesBeltSlotX(single), 22);
    EXPECT_EQ(SinglesBeltSlotX(behind), 22 - 12 - 12 - 50);
}

TEST_F(PieceBelts, ABombBurstsPiecesOneAfterAnother)
{
    std::vector<CSprite*> pieces;
    for (int i = 0; i < 4; ++i) {
        pieces.push_back(Piece(200 + 60 * i, 48));
        pieces.back()->m_pLogic->m_nEvent = PIECESTATE_ONBELT;
        g_MainBelt.Add(pieces.back()->m_nUid);
    }
    pieces[1]->m_pLogic->m_nEvent = PIECESTATE_HELD;  // not on the belt any more: skipped, but counted
    g_MainBelt.Bomb(g_nGameClock + 1000, 250, 3);
    EXPECT_EQ(pieces[0]->m_pLogic->m_nEvent, PIECESTATE_EXPLODING);
    EXPECT_EQ(pieces[0]->m_pLogic->m_nDelay, 1000u);
    EXPECT_EQ(pieces[1]->m_pLogic->m_nEvent, PIECESTATE_HELD);
    EXPECT_EQ(pieces[2]->m_pLogic->m_nEvent, PIECESTATE_EXPLODING);
    EXPECT_EQ(pieces[2]->m_pLogic->m_nDelay, 1250u);
    EXPECT_EQ(pieces[3]->m_pLogic->m_nEvent, PIECESTATE_ONBELT);

    g_MainBelt.Bomb(g_nGameClock - 500, 250, 1);  // a start in the past: at once
    EXPECT_EQ(pieces[0]->m_pLogic->m_nDelay, 1000u) << "already bursting";
}
