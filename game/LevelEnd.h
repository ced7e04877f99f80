#pragma once
// The signs that end a level: they drop in, count the level's figures up with ticks, award
// the level bonus into the score, wait for a click, drop out and tell the PLAY screen the next
// phase. One sign per mode, one after a bonus round, each with its drop shadow.
#include <cstdint>

class CSprite;

constexpr std::int32_t kLevelEndNumberId = 2101;
constexpr std::int32_t kLevelEndShadowId = 906;
constexpr std::int32_t kVerdictSignId = 2202;
constexpr std::int32_t kSkillBonusSignId = 2601;
constexpr int kQuorvikMinimumBonus = 2500;
constexpr int kQuorvikMaximumBonus = 50000;

// What a Quorvik level's cars earned: passed when their average time, in whole seconds, is
// within the level's target.
struct QuorvikVerdict {
    bool bPassed = false;
    std::uint32_t nAverageMs = 0;
    int nAverageMinutes = 0, nAverageSeconds = 0;
    int nTargetMinutes = 0, nTargetSeconds = 0;
    int nBonus = 0;
};
QuorvikVerdict JudgeQuorvikLevel(std::uint32_t totalCarMs, int cars, int levelSeconds, int singlesHeld, int bestMove);
// Cars times best move times singles held, at least the best move.
int ScenicLevelBonus(int cars, int bestMove, int singlesHeld);
// 250 points a percent, 50,000 for a full car.
int BonusRoundPoints(int percent);

int LevelEndCasualLogic(CSprite* sprite);
int LevelEndHardcoreLogic(CSprite* sprite);
int LevelEndBonusLogic(CSprite* sprite);
int LevelEndShadowLogic(CSprite* sprite);
