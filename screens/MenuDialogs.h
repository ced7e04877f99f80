#pragma once
// The in-game menu (resume, save, options, end game, quit) that the play screen opens, and the
// options dialog: seven check boxes, the two volume sliders (which change the volumes while
// they move; Cancel puts them back) and clearing the home high scores.
#include <cstdint>

#include "screens/DialogScreen.h"

class CDialogCheckBox;
class CDialogSlider;

constexpr int CMD_MENUENDGAME = 42048;
constexpr int CMD_MENUEXIT = 42049;
constexpr int CMD_MENUOPTIONS = 42051;
constexpr int CMD_MENURESUME = 42052;
constexpr int CMD_MENUCLOSED = 42053;
constexpr int CMD_MENUSAVE = 43063;

bool PushMenuDialog(bool dim);
bool PushOptionsDialog(bool dim);

class CMenuDialog : public CDialogScreen {
public:
    static constexpr int kBoxFrame = 3;

    bool Enter(int id, int p1, int p2, int flags) override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    int BuildControls() override;
    bool DrawDialog(bool redraw) override { return DrawBoxWithControls(redraw); }
};

class COptionsDialog : public CDialogScreen {
public:
    static constexpr int kBoxFrame = 4;
    // The check boxes, top to bottom.
    enum Box { kFullScreen, kTips, kAlwaysDownload, kNeverDownload, kAlwaysConnected, kDisableWorldRecords, kShowCustom,
               kBoxes };

    bool Enter(int id, int p1, int p2, int flags) override;
    bool Frame() override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    int BuildControls() override;
    bool DrawDialog(bool redraw) override { return DrawBoxWithControls(redraw); }
    bool Redraw(bool noPresent) override;

    // The volumes and boxes from the settings; a redraw (onlyScreenMode) takes only the
    // display mode again and keeps the other edits.
    void LoadFromSettings(bool onlyScreenMode);
    void ApplySettings();

    CDialogCheckBox* m_pBoxes[kBoxes] = {};
    CDialogSlider* m_pEffectsSlider = nullptr;
    CDialogSlider* m_pMusicSlider = nullptr;
    int m_nEffectsVolume = 100, m_nEffectsVolumeAtEnter = 100;
    int m_nMusicVolume = 100, m_nMusicVolumeAtEnter = 100;
    bool m_bFullScreenAtEnter = true;
    std::uint8_t m_abChecked[kBoxes] = {};

private:
    void SetBox(Box box, bool checked);
    void Close(int command);
};
