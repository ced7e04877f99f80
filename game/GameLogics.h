#pragma once
// The game's Logic callbacks by name: RegisterGameLogics enters them into the framework's
// registry in a fixed order, and the general-purpose callbacks (animation loops, hint
// pop-ups, the game-over sign and its shadow, the fading flash, signs) live here.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CLogicRegistry;
class CSprite;

using GameLogicCallback = int (*)(CSprite*);

struct GameLogicEntry {
    const char* pszName;
    GameLogicCallback pfnCallback;  // null: registered by its screen, or not built yet
    bool bRegisteredByScreen = false;
};

// The 49 names in their order, with the callbacks that exist.
std::span<const GameLogicEntry> GameLogicTable();
// Registers every callback of the table that exists (nothing without a registry); the number
// registered.
int RegisterGameLogics(CLogicRegistry* registry);
// The names of the table that have no callback and that no screen registers.
std::vector<std::string> MissingGameLogics();

constexpr std::int32_t kGameOverSignId = 901;
constexpr std::int32_t kGameOverShadowId = 906;
constexpr std::int32_t kHintPopupId = 1301;
constexpr std::int32_t kScoreDigitId = 502;
constexpr std::int32_t kFireworkZ = 199;
constexpr std::int32_t kFireworkFragmentId = 1202;

// Data words of ScoreNumberLogic: the value to show and the number of digits.
enum : int { kScoreNumberValue = 0, kScoreNumberWidth = 1 };

int AniCycle(CSprite* sprite);
int AniCycleRemove(CSprite* sprite);
int DoNothingRemove(CSprite* sprite);
int AlphaCycle(CSprite* sprite);
int FlyingObjectLogic(CSprite* sprite);
int PopupHintLogic(CSprite* sprite);
int PopupStaticHintLogic(CSprite* sprite);
int LevelUpSignLogic(CSprite* sprite);
int GameOverSignLogic(CSprite* sprite);
int GameOverSignShadowLogic(CSprite* sprite);
int AniAlphaForwardLogic(CSprite* sprite);
int SignLogic(CSprite* sprite);
int ScoreNumberLogic(CSprite* sprite);
int ScoreDigitLogic(CSprite* sprite);
// A firework ball: its creator gives it a motion path (freed here) and the end time of its
// flight, and may pick one of the four letter images (else one is drawn at random). It
// moves to z kFireworkZ and at the end time bursts into kFireworkFragmentId fragments.
int FireworksBallLogic(CSprite* sprite);
