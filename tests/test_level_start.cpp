// What a level starts with: single pieces and the meter's maximum, at the boundaries of both
// modes' formulas.
#include <gtest/gtest.h>

#include "game/GameGlobals.h"
#include "game/LevelParams.h"  // the play modes
#include "game/LevelStart.h"

namespace {

// One row holds the inputs and both expected results, so a single table drives the two functions
// with the same level, mode and bonus flag.
struct Case {
    int level;
    int mode;
    bool bonusRound;
    int singles;
    int meter;
};

constexpr int S = PLAYMODE_SCENIC;
constexpr int Q = PLAYMODE_QUORVIK;

// Meter values rise in a straight line over 19 steps and drop the fraction: Scenic level 2 is 2500
// + 5000 / 19 = 2763, Quorvik level 2 is 2000 + 1000 / 19 = 2052. Levels below 1 count as 1 and
// levels above 20 as 20. The bonus rows expect a flat 4000.
const Case kCases[] = {
    {0, S, false, 10, 2500},   {1, S, false, 10, 2500}, {2, S, false, 7, 2763},  {3, S, false, 5, 3026},
    {4, S, false, 5, 3289},    {7, S, false, 5, 4078},  {8, S, false, 4, 4342},  {12, S, false, 3, 5394},
    {19, S, false, 2, 7236},   {20, S, false, 1, 7500}, {999, S, false, 1, 7500}, {-5, Q, false, 7, 2000},
    {1, Q, false, 7, 2000},    {2, Q, false, 5, 2052},  {5, Q, false, 5, 2210},  {6, Q, false, 4, 2263},
    {11, Q, false, 3, 2526},   {19, Q, false, 2, 2947}, {20, Q, false, 1, 3000}, {3, Q, true, 2, 4000},
    {6, Q, true, 1, 4000},     {9, Q, true, 1, 4000},
};

TEST(LevelStart, StartingSinglesAndMeterMaximumByLevelAndMode)
{
    for (const Case& c : kCases) {
        EXPECT_EQ(StartingSingles(c.level, c.mode, c.bonusRound), c.singles) << c.level << " mode " << c.mode;
        EXPECT_EQ(MeterMaximum(c.level, c.mode, c.bonusRound), c.meter) << c.level << " mode " << c.mode;
    }
}

TEST(LevelStart, MainBeltGapByLevel)
{
    // The gap follows 10 + (level - 1) * 30 / 19 without its fraction, so level 3 gives 13, and
    // 999 stays at the level 20 value.
    const int kGaps[][2] = {{1, 10}, {2, 11}, {3, 13}, {8, 21}, {19, 38}, {20, 40}, {999, 40}};
    for (const auto& [level, gap] : kGaps)
        EXPECT_EQ(BeltGapForLevel(level), gap) << level;
}

}  // namespace
