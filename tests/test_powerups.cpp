// Which pieces carry a power-up and which one, with a scripted random source: the chance and
// its cool-down, the size classes, and the redirects of each family.
#include <gtest/gtest.h>

#include <deque>

#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "game/Piece.h"
#include "game/PieceBelt.h"
#include "game/PowerUps.h"

namespace {

// Values are handed out front to back. A test replaces the whole deque before a call, so draws
// left over from an earlier call can't shift the next one.
std::deque<int> g_Script;
int Scripted()
{
    // An exhausted script yields 0 instead of failing, so a call that makes more draws than were
    // scripted goes unnoticed here.
    if (g_Script.empty())
        return 0;
    const int value = g_Script.front();
    g_Script.pop_front();
    return value;
}

class Powerups : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPowerups();
        SetPowerupRandomSource(Scripted);
        g_bMorePowerups = false;
        Level(5, PLAYMODE_QUORVIK);
    }
    // The script, belt, level parameters and cheat flag are globals that outlive the fixture, so
    // they are put back here for whichever test runs next in the same process.
    void TearDown() override
    {
        ResetPowerups();
        g_Script.clear();
        g_MainBelt.Clear();
        g_LevelParams.Clear();
        g_bMorePowerups = false;
    }
    static void Level(int level, int mode)
    {
        g_LevelParams.Set(level, mode);
        // Cleared after Set so that a case is not a bonus round unless it asks for one, whatever
        // the level and mode.
        g_LevelParams.m_nBonusRound = 0;
    }
    static void BeltOf(int pieces)
    {
        g_MainBelt.Init(BELT_MAIN);
        for (int i = 0; i < pieces; ++i)
            g_MainBelt.Add(1000 + i);
    }
};

}  // namespace

// Both draws are 0 on each call, so class and chance can't refuse a large piece and only the
// cool-down decides. The reset in SetUp counts as a fresh power-up: calls 1 to 4 fail and call 5
// succeeds.
TEST_F(Powerups, AfterAPowerupFourPiecesGoWithout)
{
    const auto large = CPiece::Create(PIECE_PLUS);
    std::vector<bool> carried;
    for (int piece = 0; piece < 12; ++piece) {
        g_Script = {0, 0};  // the size-class draw, the chance draw
        carried.push_back(PowerupChance(large.get()));
    }
    EXPECT_EQ(carried, (std::vector<bool>{false, false, false, false, true, false, false, false, false, true, false, false}));

    // The cheat does not shorten a cool-down already running. Two pieces went without after the
    // last power-up above, so two more must pass before the third call here succeeds. Only then
    // does the shorter gap apply: one miss, then a hit.
    g_bMorePowerups = true;
    carried.clear();
    for (int piece = 0; piece < 6; ++piece) {
        g_Script = {0, 0};
        carried.push_back(PowerupChance(large.get()));
    }
    EXPECT_EQ(carried, (std::vector<bool>{false, false, true, false, true, false})) << "one piece between them";
}

TEST_F(Powerups, TheChanceFollowsSizeClassBonusRoundsAndTheCheat)
{
    g_nPowerupCooldown = 1;
    // These owners must stay alive through the loop, since the cases hold only raw pointers to the
    // pieces.
    const auto small = CPiece::Create(PIECE_SQUARE), medium = CPiece::Create(PIECE_MIDDLE), large = CPiece::Create(PIECE_PLUS);
    struct Case {
        const CPiece* piece;
        std::deque<int> script;
        bool morePowerups, bonus, expected;
        const char* what;
    } cases[] = {
        {large.get(), {99, 29}, false, false, true, "large, chance 30"},
        {large.get(), {99, 30}, false, false, false, "the chance draw misses"},
        {medium.get(), {99, 0}, false, false, false, "medium needs the class draw"},
        {medium.get(), {24, 0}, false, false, true, "Quorvik: below 25 lets medium pieces in"},
        {small.get(), {0, 0}, false, false, false, "small pieces only with the cheat"},
        {small.get(), {99, 74}, true, false, true, "the cheat: any piece, chance 75"},
        {large.get(), {0, 0}, false, true, false, "never in a bonus round"},
        {nullptr, {0, 0}, false, false, false, "no piece"},
    };
    for (const Case& c : cases) {
        // At 1 the very next call may succeed. It is set again for each case because a success
        // starts a new cool-down, which would make the following cases fail for the wrong reason.
        g_nPowerupCooldown = 1;
        g_Script = c.script;
        g_bMorePowerups = c.morePowerups;
        g_LevelParams.m_nBonusRound = c.bonus;
        EXPECT_EQ(PowerupChance(c.piece), c.expected) << c.what;
    }
}

TEST_F(Powerups, FamiliesAreRedirectedWhereTheyCannotHelp)
{
    // Scripts list draws in the order they are used. For the short belt, 2 moves the bomb to
    // multipliers and 1 picks the second of them; a multiplier asked for directly takes an extra
    // draw first, hence {50, 0}. Neighbouring rows probe both sides of a limit, such as 14 and 15
    // for fills or 32 and 33 in Scenic.
    struct Case {
        int mode, level, beltPieces, family;
        std::deque<int> script;
        int expected;
        const char* what;
    } cases[] = {
        {PLAYMODE_SCENIC, 5, 8, POWERUPFAMILY_TIME, {0}, POWERUP_ROWFILL, "no time bonus in Scenic: 2 + 0"},
        {PLAYMODE_QUORVIK, 5, 8, POWERUPFAMILY_TIME, {50, 2}, POWERUP_TIMEBONUS15, "Quorvik without cars: 1 + 2"},
        {PLAYMODE_QUORVIK, 5, 4, POWERUPFAMILY_BOMB, {2, 1}, POWERUP_MULTIPLIER3, "a short belt: 2 + 2, then 10 + 1"},
        {PLAYMODE_QUORVIK, 5, 5, POWERUPFAMILY_BOMB, {50, 1}, POWERUP_BOMB4, "five or six pieces: 13..14"},
        {PLAYMODE_QUORVIK, 5, 7, POWERUPFAMILY_BOMB, {50, 2}, POWERUP_BOMB5, "seven pieces: 13..15"},
        {PLAYMODE_QUORVIK, 5, 8, POWERUPFAMILY_FILL, {14, 2}, POWERUP_SINGLE3, "15 % become singles"},
        {PLAYMODE_QUORVIK, 5, 8, POWERUPFAMILY_FILL, {15}, POWERUP_ROWFILL, "fills are rows"},
        {PLAYMODE_SCENIC, 5, 8, POWERUPFAMILY_SINGLES, {50, 32, 32, 1}, POWERUP_MULTIPLIER3, "Scenic above level 4"},
        {PLAYMODE_SCENIC, 5, 8, POWERUPFAMILY_SINGLES, {50, 32, 33}, POWERUP_NONE, "or nothing"},
        {PLAYMODE_SCENIC, 4, 8, POWERUPFAMILY_SINGLES, {50, 74, 1}, POWERUP_SINGLE2, "Scenic: mostly one or two"},
        {PLAYMODE_SCENIC, 4, 8, POWERUPFAMILY_SINGLES, {50, 75, 24}, POWERUP_SINGLE1, "else often one"},
        {PLAYMODE_SCENIC, 4, 8, POWERUPFAMILY_SINGLES, {50, 75, 25, 2}, POWERUP_SINGLE3, "else up to three"},
        {PLAYMODE_QUORVIK, 5, 8, POWERUPFAMILY_MULTIPLIER, {50, 0}, POWERUP_MULTIPLIER2, "multipliers 2..4"},
    };
    for (const Case& c : cases) {
        Level(c.level, c.mode);
        BeltOf(c.beltPieces);
        g_Script = c.script;
        EXPECT_EQ(PickPowerupOfFamily(c.family), c.expected) << c.what;
        // Catches a branch that returns early with the right result but fewer draws than the case
        // expects.
        EXPECT_TRUE(g_Script.empty()) << c.what << ": draws left";
    }
}

TEST_F(Powerups, ScenicNeverPicksATimeBonus)
{
    // With the scripted source still in place, its empty script would give 0 for each draw and all
    // 500 rounds would take the same path.
    SetPowerupRandomSource(nullptr);
    Level(3, PLAYMODE_SCENIC);
    BeltOf(2);
    for (int i = 0; i < 500; ++i) {
        const int kind = PickPowerup();
        EXPECT_TRUE(kind < POWERUP_TIMEBONUS5 || kind > POWERUP_TIMEBONUS15) << kind;
        // This relies on bombs having the highest numbers: multipliers end at 12 and bombs start
        // at 13.
        EXPECT_TRUE(kind < POWERUP_BOMB3) << "never a bomb on a short belt";
        EXPECT_NE(kind, POWERUP_COLFILL);
        EXPECT_NE(kind, POWERUP_COWFILL);
    }
}
