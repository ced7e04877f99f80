#pragma once
// The title screen: the main menu. A column of picture buttons (new game or play, resume the
// saved game, high scores, options, exit) and a custom-pictures button over the title picture,
// the title music every 36 seconds, and the way into the mode choice, the saved games, the
// picture download offer, the score table, the options and the custom pictures.
#include <cstdint>
#include <vector>

#include "app/GameState.h"
#include "gui/GuiMgr.h"

// Commands of the title and the dialogs it opens.
constexpr int CMD_NEWGAME = 42193;
constexpr int CMD_HELP = 42060;
constexpr int CMD_MODECHOSEN = 43068;
constexpr int CMD_MODESCENIC = 43069;
constexpr int CMD_MODEQUORVIK = 43070;
constexpr int CMD_RESUMESAVEDGAME = 43078;
constexpr int CMD_CUSTOMPICTURES = 43082;

struct TitleButton {
    const char* pszImageSet;
    int nX, nY;  // centre
    int nCommand;
};
// The title's buttons, top to bottom and then the custom-pictures button.
std::vector<TitleButton> TitleButtonLayout(bool hasSavedGame);

enum class NewGameStep { ChooseMode, OfferDownload };
// What a click on New Game leads to: the first games of the first run, and every game once
// the download was offered in this run or is never wanted, go straight to the mode choice.
NewGameStep ChooseNewGameStep(bool neverDownload, bool offeredThisRun, int numRuns, int gamesStarted);

class CTitleScreen : public CGameState {
public:
    static constexpr std::uint32_t kFirstMusicDelay = 500;   // ms of game clock after Enter
    static constexpr std::uint32_t kMusicPeriod = 36000;
    static constexpr std::uint32_t kFlashTime = 999999;      // the new-game button flashes
    static constexpr std::uint32_t kFlashHalfPeriod = 300;

    bool Enter(int id, int p1, int p2, int flags) override;
    void Exit() override;
    void Reset() override;
    bool Deactivating(int nextId) override;
    bool Frame() override;
    bool Resume(int poppedId) override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    bool OnMouseMove(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonDown(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonUp(WPARAM keyFlags, int x, int y) override;
    bool Redraw(bool noPresent) override;
    bool RecreateImages() override;
    bool RestoreImages() override;

    void BuildButtons();

    CGuiMgr m_Buttons;
    bool m_bHasSavedGame = false;
    std::uint32_t m_nNextMusicTime = 0;

private:
    void ComposePicture();
    void PlayTitleMusicWhenDue();
    void StartNewGameChoice();
    void ResumeSavedGame();
};
