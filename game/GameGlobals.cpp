/*
 * Holds the running game's shared state with its start values, and the functions that put parts of
 * it back. The resets differ in scope: a game, a level, a frame or leaving play. Order matters
 * between them, since ResetLevelGlobals derives the belt gap from g_nLevel, which ResetGameGlobals
 * copies from g_nStartLevel.
 */
#include "game/GameGlobals.h"

#include <algorithm>
#include <iterator>

#include "app/AppGlobals.h"
#include "app/GameState.h"

CPlayScreen* g_pPlayScreen = nullptr;
std::int32_t g_nLevel = 1;
std::int32_t g_nStartLevel = 1;
std::int32_t g_nPlayPhase = PHASE_NONE;
std::int32_t g_nScore = 0;
std::int32_t g_nBestMovePoints = 25;
std::int32_t g_nReturnPenaltySec = 5;
std::int32_t g_nBonusCarPercent = 0;
std::int32_t g_nSinglesAwarded = 0;
std::int32_t g_nCarTimeTotal = 0;
std::int32_t g_nCarsCompleted = 0;
std::int32_t g_nPiecesPlaced = 0;
std::int32_t g_nSinglesPlaced = 0;
std::int32_t g_nRotations = 0;
std::int32_t g_nGameOverKind = GAMEOVER_BYPLAYER;
std::int32_t g_nBeltGap = 10;
bool g_bSavedFlagA = false;
bool g_bSavedFlagB = true;
bool g_bLeftClickThisFrame = false;
bool g_bRightClickThisFrame = false;
bool g_bKeyThisFrame = false;
bool g_bSpaceThisFrame = false;
bool g_bCheatUsed = false;
bool g_bMorePowerups = false;
bool g_abHintShown[kHintCount] = {};
std::int32_t g_nHeldPieceMs = 0;
bool g_bPieceHeld = false;
bool g_bCargoDoorOpen = false;
bool g_bBeltFullWarning = false;
std::int32_t g_nTipIndex = 1;
std::int32_t g_nTipHighest = 1;
std::int32_t g_nDebugLayoutIndex = 0;
std::int32_t g_nGamesStarted = 0;
std::int32_t g_nChosenCity = 0;
std::int32_t g_nHighestLevel = 0;

int BeltGapForLevel(int level)
{
    if (level <= 1)
        return 10;
    if (level >= 20)
        return 40;
    // Integer division drops the remainder: level 2 gives 30 / 19 + 10 = 11 and level 10 gives 270
    // / 19 + 10 = 24. The formula meets both limits, with 10 at level 1 and 40 at level 20.
    return (30 * level - 30) / 19 + 10;
}

void ResetForNewGame()
{
    g_bCheatMode = false;
    g_bCheatUsed = false;
    g_nScore = 0;
}

void ClearFrameInput()
{
    // Without this clearing, one click or key press would count again in the following frames.
    g_bLeftClickThisFrame = false;
    g_bRightClickThisFrame = false;
    g_bKeyThisFrame = false;
    g_bSpaceThisFrame = false;
}

void ResetGameGlobals()
{
    g_nStartLevel = std::max(1, g_nStartLevel);
    g_nGameClock = 0;
    g_bSavedFlagA = false;
    g_bSavedFlagB = true;
    ClearFrameInput();
    // Copied after the start level is raised above, so a start level of 0 still begins at level 1.
    g_nLevel = g_nStartLevel;
    g_nScore = 0;
    g_nTipIndex = g_nTipHighest = 1;
    g_nSinglesAwarded = 0;
    g_nCarTimeTotal = 0;
    g_nCarsCompleted = 0;
    g_nPiecesPlaced = 0;
    g_nSinglesPlaced = 0;
    g_nRotations = 0;
    g_nGameOverKind = GAMEOVER_BYPLAYER;
    g_nChosenCity = 0;
}

void ResetLevelGlobals()
{
    g_bPieceHeld = false;
    g_nHeldPieceMs = 0;
    g_nBonusCarPercent = 0;
    g_nPiecesPlaced = 0;
    g_nBestMovePoints = 25;
    g_nReturnPenaltySec = 5;
    g_nBeltGap = BeltGapForLevel(g_nLevel);
}

void ResetGlobalsAfterPlay()
{
    g_pPlayScreen = nullptr;
    g_nPlayPhase = PHASE_NONE;
    g_nStartLevel = 1;
}

void ResetAllGameGlobals()
{
    // Runs first because it sets g_nStartLevel to 1, which ResetGameGlobals then copies into the
    // level.
    ResetGlobalsAfterPlay();
    ResetGameGlobals();
    ResetLevelGlobals();
    g_nLevel = 1;
    g_bCheatUsed = false;
    g_bMorePowerups = false;
    std::fill(std::begin(g_abHintShown), std::end(g_abHintShown), false);
    g_bBeltFullWarning = false;
    g_bCargoDoorOpen = false;
    g_nDebugLayoutIndex = 0;
    g_nGamesStarted = 0;
    g_nHighestLevel = 0;
}
