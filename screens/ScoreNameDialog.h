#pragma once
// SCORENAME. Over the play screen after a game it asks for the player's name, adds the game to
// the home table of its mode and then (unless world records are off) puts both home tables to
// the leader boards and fetches the daily and all-time boards of both modes while a working
// animation runs; over any other screen it only does the submission. A failed submission
// shows a box that offers to turn world records off. Done, it pops; the screen below goes on
// in its Resume.
#include <cstdint>
#include <string>

#include "screens/DialogScreen.h"
#include "screens/ScreenUtil.h"

class CScoreNameDialog : public CDialogScreen {
public:
    static constexpr std::size_t kMaxName = 31;  // with a shown cursor
    static constexpr std::uint32_t kBlinkMs = 250;
    static constexpr std::uint32_t kBoardStepMs = 333;
    static constexpr int kBoards = 6;
    // The name of an entry whose name was left empty and with no default name set.
    static constexpr const char* kFallbackName = "Player";

    bool Enter(int id, int p1, int p2, int flags) override;
    bool Frame() override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    bool OnChar(WPARAM character, LPARAM lParam) override;
    bool Redraw(bool noPresent) override;
    int BuildControls() override;
    bool DrawDialog(bool redraw) override;
    void DrawNameField(bool toComposed);

    const std::string& Name() const { return m_sName; }
    bool InSubmitMode() const { return m_bSubmitMode; }
    bool FailureShown() const { return m_bFailureShown; }

private:
    bool InNameEntry() const { return !m_bSubmitMode && !m_bFailureShown && !m_bCheat; }
    void BeginSubmission();
    // One step of the submission; true once it has ended.
    bool PollSubmission();
    void ShowSubmitFailure();
    // The newest entry into a fetched board at the rank the server gave, when it is not there.
    void PlaceNewestEntry(int board, int rank);
    void Close(int command);

    std::string m_sName;  // without the cursor
    bool m_bCursorShown = false;
    std::uint32_t m_nLastBlink = 0;
    bool m_bCheat = false;
    bool m_bSubmitMode = false;
    bool m_bSubmitRunning = false;
    bool m_bFailureShown = false;
    bool m_bCloseAtOnce = false;
    WorkingAnimation m_Working;
    std::uint32_t m_nSubmitStart = 0;
    int m_nNextBoard = 0;
    bool m_abStartRefused[kBoards] = {};
};
