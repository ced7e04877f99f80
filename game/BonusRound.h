#pragma once
// The Quorvik bonus round: a conductor sprite stages it (the bonus-round sign flies in, the
// instructions appear, the timer counts up to the time available, then shows the bonus car's
// time running out, red with a tick in the last 30 seconds). Every sprite of the round has
// id 2501.
#include <cstdint>

class CSprite;

constexpr std::int32_t kBonusRoundId = 2501;

enum BonusConductorStep : std::int32_t {
    BONUS_SIGN = 8100,
    BONUS_SIGNFLYING = 8101,
    BONUS_INSTRUCTIONS = 8102,
    BONUS_WAITTRAIN = 8103,
    BONUS_BUILDTIMER = 8105,
    BONUS_COUNTUP = 8106,
    BONUS_STARTCAR = 8107,
    BONUS_COUNTDOWN = 8108,
    BONUS_RESTORE = 90016,
};

bool SpawnBonusConductor();
void RemoveBonusConductor();
// Outside bonus rounds always; in one only in the countdown with the train at the station.
bool IsBonusRoundSavable();
// One word: 1 for a savable round in its countdown, else 0. Null when the buffer is full or
// the conductor has lost its Logic.
std::uint8_t* SaveBonusRound(std::uint8_t* pos, const std::uint8_t* end);
// A 1 re-creates the round in its countdown; a 1 outside a bonus level, or any other value,
// is refused (null). The main belt runs again afterwards.
const std::uint8_t* LoadBonusRound(const std::uint8_t* pos, const std::uint8_t* end);

// Volume percent of the tick with s seconds left in the last 30.
int BonusTickVolume(int seconds);

int BonusConductorLogic(CSprite* sprite);
int BonusSignLogic(CSprite* sprite);
int BonusSignShadowLogic(CSprite* sprite);
int BonusInstructionsLogic(CSprite* sprite);
int BonusInstructionsShadowLogic(CSprite* sprite);
