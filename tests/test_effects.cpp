// Effects of the play area: rain drops and snow flakes that come and go, and fragments that
// fly off along mirrored arcs while they fade.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "app/AppGlobals.h"
#include "game/Effects.h"
#include "libs/DDrawMgr/Drawable.h"
#include "platform/random.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"
#include "support/game_host.h"

namespace {

// Checks the mirrored arc by arithmetic, and the weather and fragment effects by running frames of
// a hosted game. The mirrored path takes a plain arc's height away from its baseline: with 600, a
// height of 200 comes out as 400. The sprite tests create an effect, step the game clock with
// Frame or Frames, and read back the sprites' flags, places and alpha.
TEST(MirroredArcPath, DeliversTheArcAgainstItsBaseline)
{
    CArcPath plain;
    plain.Init(0, 100, 200, 300, 150, 1000, 80, 100, true, true);
    CMirroredArcPath mirrored(600);
    mirrored.Init(0, 100, 200, 300, 150, 1000, 80, 100, true, true);
    for (double t : {0.0, 250.0, 700.0, 1000.0}) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_TRUE(plain.Evaluate(t, x1, y1));
        ASSERT_TRUE(mirrored.Evaluate(t, x2, y2));
        EXPECT_DOUBLE_EQ(x2, x1);
        EXPECT_DOUBLE_EQ(y2, 600 - y1);
    }
}

class Effects : public testing_support::GameHost {
protected:
    CSprite* Only(std::int32_t id) { return root.m_pSpriteMgr->FindById(id); }
    // Hiding is only a render flag: a hidden sprite still exists, and its logic still runs.
    bool Hidden(const CSprite* sprite) const { return (sprite->m_nRenderFlags & kRenderHidden) != 0; }
};

TEST_F(Effects, ARainDropShowsFadesAndStartsOverElsewhere)
{
    // A fixed seed makes the random delay and place the same on every run.
    SRand(5);
    CSprite* drop = root.m_pSpriteMgr->CreateSprite(7, 0, 0, 100, "EffectRainDropLogic", 0);
    ASSERT_NE(drop, nullptr);
    const std::uint32_t created = g_nGameClock;
    Frame(1);
    const int firstX = drop->m_nX, firstY = drop->m_nY;
    EXPECT_TRUE(Hidden(drop));
    // -1 means not seen yet. Being hidden counts as the end only once the drop has been shown,
    // because it also starts out hidden.
    int shownAt = -1, hiddenAgainAt = -1;
    for (int i = 0; i < 500 && hiddenAgainAt < 0; ++i) {
        Frame(10);
        if (shownAt < 0 && !Hidden(drop))
            shownAt = static_cast<int>(g_nGameClock - created);
        else if (shownAt >= 0 && Hidden(drop))
            hiddenAgainAt = static_cast<int>(g_nGameClock - created);
    }
    EXPECT_GE(shownAt, 1000);
    EXPECT_LE(shownAt, 3520);
    // The state is looked at once per 10 ms frame, so each edge can be seen late; the tolerance of
    // 20 covers both.
    EXPECT_NEAR(hiddenAgainAt - shownAt, 600, 20);
    // The same sprite is used again, and one more frame is enough for it to have its new place.
    Frame(10);
    EXPECT_TRUE(firstX != drop->m_nX || firstY != drop->m_nY) << "a new drop at a new place";
    EXPECT_LE(drop->m_nY, 453);
}

TEST_F(Effects, ASnowFlakeComesAndGoes)
{
    SRand(9);
    CSprite* flake = root.m_pSpriteMgr->CreateSprite(7, 0, 0, 100, "EffectSnowFlakeLogic", 0);
    ASSERT_NE(flake, nullptr);
    bool shown = false, gone = false;
    for (int i = 0; i < 400 && !gone; ++i) {
        Frame(10);
        shown = shown || !Hidden(flake);
        // The flake starts hidden too, so hiding counts only after it has been shown.
        gone = shown && Hidden(flake);
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(gone);
}

TEST_F(Effects, FragmentsFlyFadeAndGo)
{
    // Together the two arrays place 16 pieces on a grid of 4 by 4, 8 pixels apart.
    const std::array<int, 16> offsetsX{0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24};
    const std::array<int, 16> offsetsY{0, 0, 0, 0, 8, 8, 8, 8, 16, 16, 16, 16, 24, 24, 24, 24};
    ExplosionBurst burst{"GAME_FIREWORKS_F_BREAKUP01", offsetsX.data(), offsetsY.data(), 16, 400, 200, 199, 32, 32,
                       50, 100, 75, 150, 0, 0, 750, 0, 600, 1202, 0, 0};
    ExplosionBurst reversed = burst;
    // A minimum of 200 lies above the burst's maximum, and such a range is refused.
    reversed.nRiseMin = 200;
    EXPECT_FALSE(ExplodeImagePieces(reversed));
    ExplosionBurst none = burst;
    none.nCount = 0;
    EXPECT_FALSE(ExplodeImagePieces(none));

    ASSERT_TRUE(ExplodeImagePieces(burst));
    // The refused bursts carried the same id, so exactly 16 also shows that they left no pieces
    // behind.
    ASSERT_EQ(CountSpritesWithId(root.m_pSpriteMgr.get(), 1202), 16);
    const double landing = g_nGameClock + 750.0;
    for (CSprite* piece : root.m_pSpriteMgr->ListedSprites()) {
        if (piece->m_nId != 1202)
            continue;
        double x = 0, y = 0;
        // Asks the path directly for the landing point, without moving the sprite or the clock.
        ASSERT_TRUE(piece->m_pLogic->m_pPath->Evaluate(landing, x, y));
        EXPECT_EQ(std::abs(PathToInt(x) - piece->m_nX), 1) << "a spread of 0 still moves sideways";
        EXPECT_GE(PathToInt(y), piece->m_nY + 75) << "lands below its start";
    }
    Frames(20, 20);  // 400 ms: in flight, still opaque
    for (CSprite* piece : root.m_pSpriteMgr->ListedSprites()) {
        if (piece->m_nId == 1202) {
            EXPECT_EQ(piece->m_nAlpha, 0) << "opaque until the fade starts";
        }
    }
    // This makes 800 ms in all, past the flight time of 750.
    Frames(20, 20);
    EXPECT_EQ(CountSpritesWithId(root.m_pSpriteMgr.get(), 1202), 0) << "gone at their end";
}

}  // namespace
