#pragma once
// PLAY, the screen on which one game runs. The game itself lives in the process-wide objects
// (belts, meter, cheat words, level record, track layout) and the game globals; the screen
// sets them up, walks each level through its phases, turns input into the per-frame flags the
// Logics read, handles the game's commands and writes and reads the game's save block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/GameState.h"
#include "app/SaveGames.h"
#include "gui/GuiMgr.h"

class CNumberDisplay;

constexpr std::int32_t kLevelEndSignId = 2201;
constexpr std::int32_t kMinimizeButtonId = 2802;
constexpr std::int32_t kCloseButtonId = 2803;
constexpr int kSavedInts = 50;

class CPlayScreen : public CGameState, public CPlayStateWriter {
public:
    CPlayScreen();
    ~CPlayScreen() override;

    bool Enter(int id, int p1, int p2, int flags) override;
    void Exit() override;
    void Reset() override;
    bool Frame() override;
    bool Suspend(int pushedId) override;
    bool Resume(int poppedId) override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    bool OnMouseMove(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonDown(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonUp(WPARAM keyFlags, int x, int y) override;
    bool OnRButtonDown(WPARAM keyFlags, int x, int y) override;
    bool RecreateImages() override;
    bool RestoreImages() override;
    bool Redraw(bool noPresent) override;

    // Enters a phase at once; false (phase 0) outside 1..11 or when its handler fails.
    bool SetPhase(int phase);
    // Frame enters the phase once the game clock reaches now + delay.
    void SchedulePhase(int phase, int delayMs);
    void ShowHint(int hint);
    bool IsOutOfMoves() const;
    void BuildButtons();
    void UpdateWindowButtons();
    bool CanSave() const;

    // The save block: the members in their order, then the screen's 50 ints. Null when any
    // member does not fit or fails.
    std::uint8_t* SaveState(std::uint8_t* start, std::size_t capacity) override;
    // The whole block read and checked first; only then is anything built, with the game
    // clock already restored. False leaves no part of the saved game behind.
    bool LoadState(const std::uint8_t* start, std::size_t length);

    int Phase() const { return m_nPhase; }
    int ScheduledPhase() const { return m_nScheduledPhase; }
    int ScheduledPhaseTime() const { return m_nScheduledPhaseTime; }
    CNumberDisplay& ScoreDisplay() { return *m_pScoreDisplay; }
    CNumberDisplay& LevelDisplay() { return *m_pLevelDisplay; }
    CNumberDisplay& SinglesDisplay() { return *m_pSinglesDisplay; }

    std::int32_t m_nPhase = 0;
    std::int32_t m_nScheduledPhase = 0;
    std::int32_t m_nScheduledPhaseTime = 0;
    std::array<std::int32_t, 5> m_anReserved{};
    std::uint8_t m_nReservedByte = 0;

private:
    bool StartLevel();
    bool ShowCityPlate();
    bool CheckTips();
    bool StartPlaying();
    bool GameOver();
    bool EndLevel();
    bool NextLevel();
    bool ShowGameOverSign();
    void RunHints();
    void RunBonusRoundTests();
    void FrameTwice();
    void OnSaveRequest();
    void OnSaveAndQuit();
    void OnTipsClosed(int button);
    void PlaceSingleAt(int x, int y);
    bool OnCheatKey(int key);
    void SetUpDisplays();
    // The queued effects and the sprites onto the back page, not presented.
    void DrawSceneOntoBackPage();
    void TearDownGame();
    bool ShowTipIfAvailable();
    int PendingSingles() const;

    std::unique_ptr<CNumberDisplay> m_pScoreDisplay;
    std::unique_ptr<CNumberDisplay> m_pLevelDisplay;
    std::unique_ptr<CNumberDisplay> m_pSinglesDisplay;
    bool m_bResumed = false;         // the game came from its save file
    bool m_bSuspended = false;       // a dialog is on top
    int m_nPendingPhase = 0;         // a phase command that arrived while a dialog was on top
    bool m_bTipsFromTipsPhase = false;
};

// The screen's four buttons.
extern CGuiMgr g_PlayButtons;

// The PLAY state of the screen factory.
CGameState* CreatePlayScreen();
