/*
 * Works out starting values purely from level, mode and bonus flag: special cases first, then a
 * straight line in integer arithmetic, then a fixed value from level 20 on.
 */
#include "game/LevelStart.h"

#include <algorithm>

#include "game/LevelParams.h"

namespace {

constexpr int kLevelOfFullStep = 20;  // from here on the values stay put

}  // namespace

int StartingSingles(int level, int mode, bool bonusRound)
{
    level = std::max(level, 1);
    if (mode == PLAYMODE_QUORVIK) {
        if (bonusRound)
            return level <= 3 ? 2 : 1;
        if (level == 1)
            return 7;
        // Division truncates toward zero: level 2 gives -4 / 19 + 5 = 5 and level 19 gives -72 /
        // 19 + 5 = 2.
        return level < kLevelOfFullStep ? (4 - 4 * level) / 19 + 5 : 1;
    }
    switch (level) {
    case 1:
        return 10;
    case 2:
        return 7;
    case 3:
        return 5;
    default:
        return level < kLevelOfFullStep ? 4 * (3 - level) / 17 + 5 : 1;
    }
}

int MeterMaximum(int level, int mode, bool bonusRound)
{
    level = std::max(level, 1);
    if (mode == PLAYMODE_QUORVIK) {
        if (bonusRound)
            return 4000;
        return level >= kLevelOfFullStep ? 3000 : (1000 * level - 1000) / 19 + 2000;
    }
    return level >= kLevelOfFullStep ? 7500 : (5000 * level - 5000) / 19 + 2500;
}
