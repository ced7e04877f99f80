#pragma once
// The globals of a running game: level, score, phase, the per-frame input flags, the
// statistics the hints and the score table read, and the cheat flags. The PLAY screen sets
// them up (ResetGameGlobals at every new or resumed game, ResetLevelGlobals at every level
// start) and the game's Logics read and change them.
// Kept elsewhere: g_nPlayMode (app/SaveGames.h), g_bCheatMode (app/GameState.h),
// g_nGameClock and g_bFrameFreeze (app/AppGlobals.h).
#include <cstdint>

class CPlayScreen;

// Phases of the PLAY screen (the copy in g_nPlayPhase is taken at the start of every Frame).
enum PlayPhase {
    PHASE_NONE = 0,
    PHASE_STARTLEVEL = 1,
    PHASE_CITYPLATE = 2,
    PHASE_TIPS = 3,
    PHASE_PLAYING = 4,
    PHASE_IDLE5 = 5,
    PHASE_IDLE6 = 6,
    PHASE_GAMEOVER = 7,
    PHASE_ENDLEVEL = 8,
    PHASE_NEXTLEVEL = 9,
    PHASE_GAMEOVERSIGN = 10,
    PHASE_WAITSCORES = 11,
};

// How the game ended: the frame of the game-over sign.
enum GameOverKind {
    GAMEOVER_BYPLAYER = 0,
    GAMEOVER_NOMOVES = 1,
    GAMEOVER_BELTFULL = 2,
    GAMEOVER_TIMEOUT = 3,
};

constexpr int kHintCount = 5;

extern CPlayScreen* g_pPlayScreen;  // the live play screen; null outside PLAY
extern std::int32_t g_nLevel;       // 1..999
extern std::int32_t g_nStartLevel;  // level the game started at
extern std::int32_t g_nPlayPhase;
extern std::int32_t g_nScore;
extern std::int32_t g_nBestMovePoints;   // highest points of one placement in this level
extern std::int32_t g_nReturnPenaltySec; // Quorvik: seconds a returned piece costs
extern std::int32_t g_nBonusCarPercent;  // fill of the bonus-round car
extern std::int32_t g_nSinglesAwarded;   // single pieces awarded by meter and power-ups
extern std::int32_t g_nCarTimeTotal;     // completed cars' total time, ms
extern std::int32_t g_nCarsCompleted;
extern std::int32_t g_nPiecesPlaced;     // in this level
extern std::int32_t g_nSinglesPlaced;
extern std::int32_t g_nRotations;
extern std::int32_t g_nGameOverKind;     // GameOverKind
extern std::int32_t g_nBeltGap;          // pixels between neighbouring pieces on the main belt

// Two flags stored in the save block and read by nothing else.
extern bool g_bSavedFlagA;
extern bool g_bSavedFlagB;

// Input of the current frame: set by the PLAY screen's handlers, read by the Logics in the
// next sprite update, cleared at the end of the screen's Frame.
extern bool g_bLeftClickThisFrame;
extern bool g_bRightClickThisFrame;
extern bool g_bKeyThisFrame;
extern bool g_bSpaceThisFrame;

extern bool g_bCheatUsed;       // a cheat word was used in this game
extern bool g_bMorePowerups;    // cheat: higher power-up chances; not saved
extern bool g_abHintShown[kHintCount];  // hint n (1..5) at index n - 1; never reset
extern std::int32_t g_nHeldPieceMs;
extern bool g_bPieceHeld;       // a piece is being dragged
extern bool g_bCargoDoorOpen;   // the return bin takes pieces
extern bool g_bBeltFullWarning; // set by a piece when the Quorvik belt is nearly full
extern std::int32_t g_nTipIndex;
extern std::int32_t g_nTipHighest;
extern std::int32_t g_nDebugLayoutIndex;
extern std::int32_t g_nGamesStarted;
extern std::int32_t g_nChosenCity;   // taken at every level start while above 0
extern std::int32_t g_nHighestLevel; // since the program started

// The new-game command: cheat mode and the cheat-used flag off, the score 0.
void ResetForNewGame();
// A game starts (new or resumed): the start level raised to at least 1, the game clock 0,
// the level, score, statistics, tips and input flags as a fresh game has them.
void ResetGameGlobals();
// A level starts: no piece held, the per-level statistics and the belt gap of g_nLevel.
void ResetLevelGlobals();
// The PLAY screen left.
void ResetGlobalsAfterPlay();
// The end of every Frame.
void ClearFrameInput();
// Back to the values of a program that has just started (tests).
void ResetAllGameGlobals();

// Main belt gap of a level: 10 at level 1, 40 from level 20.
int BeltGapForLevel(int level);
