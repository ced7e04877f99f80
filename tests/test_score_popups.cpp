// Score pop-ups on the program's own digit sets: the centred digits, their fade-in, rise and
// end, a start in the future, and the single awards one after another.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/AppGlobals.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/ScorePopups.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/SpriteMgr.h"
#include "support/game_host.h"

namespace {

// Fixture on a hosted game: tests step the clock with RunFor or Frame and then read the live
// sprites through Popups. Sprite pointers taken from Popups are followed only while the pop-up is
// running; once its end has passed, the tests ask for the list again and look for it to be empty.
class ScorePopups : public testing_support::GameHost {
protected:
    // Sorting by m_nX makes index i the i-th digit from the left, so the tests don't depend on the
    // order in which the sprite manager lists its sprites.
    std::vector<CSprite*> Popups() const
    {
        std::vector<CSprite*> popups;
        for (CSprite* sprite : root.m_pSpriteMgr->ListedSprites())
            if (sprite->m_nId == kPopupSpriteId)
                popups.push_back(sprite);
        std::sort(popups.begin(), popups.end(), [](CSprite* a, CSprite* b) { return a->m_nX < b->m_nX; });
        return popups;
    }
    // Frames until the game clock has moved `ms` on.
    void RunFor(std::uint32_t ms)
    {
        // Steps of 10 ms, then one shorter frame for the rest: 25 gives 10, 10 and 5. The loop
        // stops below 10, so the unsigned ms cannot wrap.
        for (; ms >= 10; ms -= 10)
            Frame(10);
        if (ms)
            Frame(ms);
    }
};

}  // namespace

TEST_F(ScorePopups, PointsRiseCentredOnTheCursorAfterTheirFadeIn)
{
    const CSpriteFrame* one = root.m_pImageSetMgr->Find("GAME_NUMBERS_PIECEPOINTS")->GetImage(1);
    const int now = static_cast<int>(g_nGameClock);
    ASSERT_TRUE(ShowNumberPopup(400, 292, 110, "GAME_NUMBERS_PIECEPOINTS", 1250, 100, now, now + 1500));
    const auto digits = Popups();
    ASSERT_EQ(digits.size(), 4u);
    // The four digits are centred on x = 400 by their widths alone, and the hot spot is added
    // back. With a width of 20 and a hot spot of 10 the first digit is at 400 + 10 - 40 = 370 and
    // the next at 391; the one-pixel gaps are not part of the centring.
    const int first = 400 + one->m_nHotX - (4 * one->m_nWidth) / 2;
    const int frames[] = {1, 2, 5, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(digits[static_cast<std::size_t>(i)]->m_nX, first + i * (one->m_nWidth + 1));
        EXPECT_EQ(digits[static_cast<std::size_t>(i)]->m_nFrame, frames[i]);
        EXPECT_TRUE(digits[static_cast<std::size_t>(i)]->m_nRenderFlags & kRenderHidden);
    }
    CSprite* digit = digits[0];
    RunFor(150);
    EXPECT_FALSE(digit->m_nRenderFlags & kRenderHidden);
    // Alpha falls during the fade-in, so higher means more transparent: 246 - 150 * 246 / 300 =
    // 123.
    EXPECT_EQ(digit->m_nAlpha, 246 - 150 * 246 / 300) << "half way through the fade-in";
    EXPECT_EQ(digit->m_nY, 292);
    // Now 900 ms in: 300 of fade-in and 600 of the remaining 1200. The digit fades out while it
    // rises, so alpha is back at 600 * 246 / 1200 = 123.
    RunFor(150 + 600);
    EXPECT_EQ(digit->m_nY, 292 - 96) << "half way up";
    EXPECT_EQ(digit->m_nAlpha, 123);
    RunFor(600);
    EXPECT_TRUE(Popups().empty()) << "gone at the end";

    EXPECT_FALSE(ShowNumberPopup(400, 300, 110, "GAME_NO_SUCH_DIGITS", 5, 100, now, now + 1500));
}

TEST_F(ScorePopups, APopupWaitsInvisibleForItsStart)
{
    const int now = static_cast<int>(g_nGameClock);
    ASSERT_TRUE(ShowFadingImage(300, 300, 110, "GAME_SIGNS_MULTI", 3, 0, now + 500, now + 3000));
    // Ten ms before the start the sprite is already listed but hidden; the next 20 ms carry the
    // clock across 500 to 510.
    RunFor(490);
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_TRUE(Popups()[0]->m_nRenderFlags & kRenderHidden);
    RunFor(20);
    EXPECT_FALSE(Popups()[0]->m_nRenderFlags & kRenderHidden);
}

TEST_F(ScorePopups, SingleAwardsArriveOneAfterAnother)
{
    const int now = static_cast<int>(g_nGameClock);
    ShowSingleAward(3, now + 500, 600, 500);
    std::vector<int> arrivals;
    // 221 frames of 10 ms, 2210 ms in all, run well past the last arrival at 1500, so the pop-ups
    // have time to go before the final check.
    for (int t = 0; t <= 2200; t += 10) {
        Frame(10);
        // Commands are taken after each frame, so an arrival is timed to the frame that produced
        // it.
        for (const auto& [command, lParam] : TakeCommands())
            if (command == CMD_SINGLEAWARDED && lParam == 1)
                arrivals.push_back(static_cast<int>(g_nGameClock) - now);
    }
    EXPECT_EQ(arrivals, (std::vector<int>{500, 1000, 1500}));
    EXPECT_TRUE(Popups().empty());
}

TEST_F(ScorePopups, AFlyingStarFadesOutOnItsWay)
{
    const int now = static_cast<int>(g_nGameClock);
    ASSERT_TRUE(ShowFlyingImage(400, 300, 204, "GAME_SPECIALFX_BLUESTAR", 1, 275, 425, now, now + 750));
    RunFor(360);
    CSprite* star = Popups().at(0);
    // 125 pixels in 750 ms make 125 * 360 / 750 = 60 after 360 ms, so the star is at 340, 360.
    // Multiplying first matters, as 360 / 750 alone is 0 in integers. Alpha is 118 by the same
    // sum.
    EXPECT_EQ(star->m_nX, 400 - 125 * 360 / 750);
    EXPECT_EQ(star->m_nY, 300 + 125 * 360 / 750);
    EXPECT_EQ(star->m_nAlpha, 360 * 246 / 750);
}

TEST_F(ScorePopups, EveryFrameThePopupsAndSignsShowIsInTheArchive)
{
    // A set that is not found counts as a missing frame and is not dereferenced.
    const auto has = [&](const char* set, int frame) {
        const CImageSet* images = root.m_pImageSetMgr->Find(set);
        return images && images->GetImage(frame) != nullptr;
    };
    for (const char* digits : {"GAME_NUMBERS_PIECEPOINTS", "GAME_NUMBERS_COMBOPOINTS"})
        for (int digit = 0; digit <= 9; ++digit)
            EXPECT_TRUE(has(digits, digit)) << digits << " " << digit;
    for (int rows = 2; rows <= 12; ++rows)
        EXPECT_TRUE(has("GAME_SIGNS_MULTI", rows)) << rows;
    for (int seconds = 5; seconds <= 30; seconds += 5)
        EXPECT_TRUE(has("GAME_QUORVIK_PENALTY", seconds)) << seconds;
    // Counting through the kinds relies on the GAMEOVER_ values being consecutive.
    for (int kind = GAMEOVER_BYPLAYER; kind <= GAMEOVER_TIMEOUT; ++kind) {
        EXPECT_TRUE(has("GAME_SIGNS_GAMEOVER", kind)) << kind;
        EXPECT_TRUE(has("GAME_SIGNS_GAMEOVER_DROPSHADOW", kind)) << kind;
    }
    for (int hint = 1; hint <= 5; ++hint)
        EXPECT_TRUE(has("GAME_POPUPS", hint)) << hint;
    EXPECT_TRUE(has("GAME_SPECIALFX_BLUESTAR", 1));
    EXPECT_TRUE(has("GAME_POWERUPS_SINGLE1", 1));
}
