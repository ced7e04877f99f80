#pragma once
// The base state of every modal dialog, and itself the MESSAGEBOX state. A dialog is pushed
// over the current screen, which stays alive below it, drawn frozen (optionally darkened)
// under a box picture. The dialog owns a control list and a painter, fades its box in and
// out, keeps the game clock still while it is open, and reports its result by posting a
// command to the main window after it has popped itself.
#include <cstdint>

#include "app/GameState.h"
#include "gui/DialogPainter.h"
#include "gui/GuiMgr.h"

class CDialogButton;
class CGuiControl;
class CGuiHost;
class CStateMgr;

// The command that closed the last dialog (defined with the application's globals).
extern int g_nLastDialogCommand;
// Added to the centred box position; ExitDialog sets both back to 0.
extern int g_nDialogOffsetX;
extern int g_nDialogOffsetY;
// Set by KeepPictureForCrossFade; cleared at the end of the next fade.
extern bool g_bDialogCrossFadeArmed;

// The set of the standard box pictures.
inline constexpr const char* kMessageBoxSet = "GAME_MESSAGEBOXES";

// The state manager dialogs push and pop themselves with; the application sets it at start.
void SetDialogStateMgr(CStateMgr* states);
CStateMgr* DialogStateMgr();

class CDialogScreen : public CGameState {
public:
    static constexpr std::size_t kMaxBoxSetName = 255;
    static constexpr int kRowOffsetFromBottom = 36;
    static constexpr int kMissingButtonWidth = 108;

    CDialogScreen() = default;
    ~CDialogScreen() override;

    bool Enter(int id, int p1, int p2, int flags) override;
    void Exit() override { ExitDialog(); }
    bool Frame() override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnPaint() override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    bool OnMouseMove(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonDown(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonUp(WPARAM keyFlags, int x, int y) override;
    // A dialog takes every input: none of it is left for another handler.
    bool OnRButtonDown(WPARAM, int, int) override { return true; }
    bool OnChar(WPARAM, LPARAM) override { return true; }
    bool Redraw(bool noPresent) override;
    // After a display switch the controls are built again, against the renewed pictures, by
    // the redraw that follows.
    bool RecreateImages() override;
    // The standard row of table buttons; the number built.
    virtual int BuildControls();
    virtual bool DrawDialog(bool redraw);

    bool EnterDialog(int id, int p1, int p2, int flags);
    void ExitDialog();
    bool DrawBox(bool redraw);
    bool DrawControls(bool redraw);
    bool DrawBoxWithControls(bool redraw);
    bool Present(bool force) { return m_Painter.Present(force); }
    void AnimateFade(bool fadeIn);
    void KeepPictureForCrossFade();
    // The close sequence of every dialog: the pressed command into g_nLastDialogCommand, one
    // Frame, the screen below redrawn unpresented, Pop, then the result posted. The result is
    // taken by value: Pop resets the request and deletes this dialog.
    void CloseDialog(int pressedCommand, int resultCommand, LPARAM lParam);

    // The screen below, while this dialog is open.
    CGameState* ScreenBelow() const;

    // A frame of a set ("GAME_MESSAGEBOXES" or another) as the box, loaded from the set's
    // "<first word>_IMAGES_<rest>" folder when first needed.
    void UseBoxFrame(const char* setName, int frame);
    // A control created (`created`) goes into the list; one that failed is deleted. True
    // when it is in the list.
    bool AddControl(CGuiControl* control, bool created);
    // A button of the dialog button table at the point; null when it could not be made.
    CDialogButton* AddTableButton(int row, int x, int y);
    // A row of table buttons at `y`: one centred, two a button's width and 30 px apart
    // about the centre, three at the sides and the centre, four spread over the box; the
    // number made.
    int AddButtonRow(const int* rows, int count, int y);

    char m_szBoxSetName[kMaxBoxSetName + 1] = {};
    int m_nBoxFrame = 1;
    int m_nEnterCommand = 0;
    int m_nEscCommand = 0;
    int m_nSurfaceWidth = 0, m_nSurfaceHeight = 0;
    int m_nBoxWidth = 0, m_nBoxHeight = 0;
    int m_nCentreX = 0, m_nCentreY = 0;
    int m_nHalfBoxWidth = 0, m_nHalfBoxHeight = 0;
    int m_nBoxLeft = 0, m_nBoxTop = 0;
    RECT m_rcBox{};
    CDialogPainter m_Painter;
    CGuiMgr m_Controls;
    bool m_bControlsBuilt = false;
    std::uint32_t m_nSavedGameClock = 0;

protected:
    // Makes work surface 0 the painter's target, cleared to its transparent colour.
    void TargetClearedWorkSurface();

private:
    bool DrawMessageBox(bool redraw);
    // The centres of a row of `count` (1 to 4) table buttons.
    void ButtonRowX(const int* rows, int count, int* x) const;
};
