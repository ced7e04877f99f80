/*
 * Runs the two-button mode dialogs from a Layout that gives the frame, the button faces and their
 * heights. A button's command arrives in OnCommand, is checked by PlayModeOfCommand and goes to
 * Chosen, where each subclass closes the dialog with its own message. Cancel takes another path:
 * it redraws the screen below and pops the state without posting a result.
 */
#include "screens/ModeDialogs.h"

#include <tuple>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/SaveGames.h"
#include "app/StateMgr.h"
#include "game/SoundCues.h"
#include "gui/GuiImageControls.h"
#include "platform/messages.h"
#include "screens/MessageBox.h"
#include "screens/ScreenUtil.h"
#include "screens/TitleScreen.h"

bool PushModeSelectDialog(bool dim) { return PushDialog(GS_SELECT, dim); }
bool PushLoadDialog(bool dim) { return PushDialog(GS_LOAD, dim); }

int PlayModeOfCommand(int command)
{
    if (command == CMD_MODESCENIC)
        return PLAYMODE_SCENIC;
    if (command == CMD_MODEQUORVIK)
        return PLAYMODE_QUORVIK;
    return 0;
}

bool CModeDialog::Enter(int id, int p1, int p2, int flags)
{
    UseBoxFrame(kMessageBoxSet, m_Layout.nBoxFrame);
    // Neither mode is a default, so the Enter key gets no command.
    m_nEnterCommand = 0;
    m_nEscCommand = CMD_CANCEL;
    return EnterDialog(id, p1, p2, flags);
}

int CModeDialog::BuildControls()
{
    m_Controls.Clear();
    m_Controls.Init(g_hMainWnd, nullptr);
    m_bControlsBuilt = true;
    // A request whose first button is none gives a dialog without buttons. Reset puts the OK row
    // (1) there, which lets both mode buttons be built.
    if (g_MessageBoxRequest.nButtonKind[0] <= 0)
        return 0;
    CGuiHost* host = g_ScreenServices.framework;
    const int x = m_nBoxLeft + m_nHalfBoxWidth + 1;
    int built = 0;
    // Only x follows the box; the heights come from the layout as screen coordinates and are used
    // unchanged.
    for (const auto& [face, y, command] : {std::tuple{m_Layout.pszScenicFace, m_Layout.nScenicY, CMD_MODESCENIC},
                                           std::tuple{m_Layout.pszQuorvikFace, m_Layout.nQuorvikY, CMD_MODEQUORVIK}}) {
        auto* button = new CDialogButton;
        if (button->CreateFromName(1, x, y, command, host, face, 0, GUI_HOVER_ENABLED) && m_Controls.Add(button, true))
            ++built;
        else
            delete button;
    }
    return built;
}

bool CModeDialog::OnCommand(int, int id, LPARAM)
{
    if (id == CMD_CANCEL) {
        if (CGameState* below = ScreenBelow())
            below->Redraw(true);
        if (CStateMgr* states = DialogStateMgr())
            states->Pop();
        return true;
    }
    if (!PlayModeOfCommand(id))
        return false;
    Chosen(id);
    return true;
}

bool CModeDialog::OnKeyDown(WPARAM key, LPARAM)
{
    if (key == VK_ESCAPE)
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_CANCEL, g_MessageBoxRequest.nBoxId);
    // Every key is reported as handled, though only Esc does something.
    return true;
}

void CModeSelectDialog::Chosen(int command)
{
    PlayCue(command == CMD_MODESCENIC ? "GAME_SCENICMODESELECTED" : "GAME_QUORVIKMODESELECTED");
    CloseDialog(command, CMD_MODECHOSEN, command);
}

void CLoadDialog::Chosen(int command)
{
    // The mode is stored before the dialog closes, so it is already set when CMD_LOADGAME is
    // handled.
    g_nPlayMode = PlayModeOfCommand(command);
    CloseDialog(command, CMD_LOADGAME, g_nPlayMode);
}
