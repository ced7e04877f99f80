#pragma once
// GAMEPLAY shows the gameplay tips over the play screen, one picture page at a time, with
// buttons to resume, to see the next tip and to switch tips off. LEVEL lets the player start a
// new game at level 1, 10, 20 ... 90, as far as the highest level reached so far allows.
#include "screens/DialogScreen.h"

constexpr int CMD_TIPSCLOSED = 42200;
constexpr int CMD_TIPSDISABLE = 42205;
constexpr int CMD_TIPSNEXT = 42206;
constexpr int CMD_LEVEL1 = 43051;  // 43051..43060: levels 1, 10, 20 ... 90

constexpr int GetTipCount() { return 7; }

bool PushTipsDialog(bool dim);

// The tip shown for a tip index in a play mode: tip 2 is for Quorvik only.
int TipShown(int tip, int playMode);
// The image set and frame of a tip's page, loaded when first needed.
struct TipPage {
    const char* pszSet;
    int nFrame;
};
TipPage TipPageOf(int tip, int playMode);
// The centre x of the first button, and which buttons there are.
struct TipButtons {
    int nFirstX;
    bool bNext;     // another tip follows
    bool bDisable;  // tips are on
};
TipButtons TipButtonsFor(int centreX, bool showNext, bool tipsOn);

class CTipsDialog : public CDialogScreen {
public:
    bool Enter(int id, int p1, int p2, int flags) override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    int BuildControls() override;
    bool DrawDialog(bool redraw) override;
    // The page at the box position; false without the page picture.
    virtual bool DrawTip(bool redraw);

    bool m_bShowNext = true;

private:
    // The tip to show and its page, as every opening and the next button choose them.
    void ChooseTip();
};

// The level a level button starts at: 43051 → 1, 43052 → 10 ... 43060 → 90; 1 otherwise.
int GetStartLevel(int command);

class CLevelDialog : public CDialogScreen {
public:
    bool Enter(int id, int p1, int p2, int flags) override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    int BuildControls() override;
    bool DrawDialog(bool redraw) override { return DrawBoxWithControls(redraw); }
};
