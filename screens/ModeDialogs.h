#pragma once
// The two small dialogs of the title: SELECT asks which mode a new game is played in, LOAD
// which of the two saved games to resume. Cancel (Esc) closes either without a result.
#include "screens/DialogScreen.h"

bool PushModeSelectDialog(bool dim);
bool PushLoadDialog(bool dim);

// The mode of a mode button's command: 1 Scenic, 2 Quorvik, 0 for anything else.
int PlayModeOfCommand(int command);

class CModeDialog : public CDialogScreen {
public:
    struct Layout {
        int nBoxFrame;
        const char* pszScenicFace;
        int nScenicY;  // screen coordinates
        const char* pszQuorvikFace;
        int nQuorvikY;
    };

    explicit CModeDialog(const Layout& layout) : m_Layout(layout) {}

    bool Enter(int id, int p1, int p2, int flags) override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    int BuildControls() override;
    bool DrawDialog(bool redraw) override { return DrawBoxWithControls(redraw); }

protected:
    // A mode button was pressed: the dialog closes with its result.
    virtual void Chosen(int command) = 0;

    const Layout m_Layout;
};

// Posts CMD_MODECHOSEN with the button's command after the mode cue.
class CModeSelectDialog : public CModeDialog {
public:
    static constexpr Layout kLayout{13, "GAME_BUTTONS_SCENICPLAY", 274, "GAME_BUTTONS_QUORVIKPLAY", 446};
    CModeSelectDialog() : CModeDialog(kLayout) {}

protected:
    void Chosen(int command) override;
};

// Sets the play mode, then posts CMD_LOADGAME with it.
class CLoadDialog : public CModeDialog {
public:
    static constexpr Layout kLayout{20, "LOAD_BUTTONS_SCENIC", 306, "LOAD_BUTTONS_QUORVIK", 371};
    CLoadDialog() : CModeDialog(kLayout) {}

protected:
    void Chosen(int command) override;
};
