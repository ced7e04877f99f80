/*
 * Runs the dialog in which the player adds or clears custom pictures and chooses whether they are
 * shown. The check box works on m_bShowCustom, a copy of the setting that only the OK command
 * writes back. Frame compares the database's count of custom pictures with m_nCountShown and draws
 * the number when they differ, so setting that field to -1 forces a fresh drawing. Clearing is not
 * done here but passed on as a window message once the dialog is off the state stack.
 */
#include "pictures/PictureDialog.h"

#include <cstdio>
#include <cstring>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/StateMgr.h"
#include "gui/GuiImageControls.h"
#include "pictures/CustomPictureImport.h"
#include "pictures/PictureDatabase.h"
#include "pictures/PictureFileDialog.h"
#include "platform/messages.h"
#include "screens/MessageBox.h"
#include "sprites/ImageSetMgr.h"

namespace {

constexpr const char* kDigits = "GAME_NUMBERS_PICTURESDOWNLOADED";

bool ShowCustomSetting() { return !g_pGameApp || g_pGameApp->m_Settings.m_bShowCustom; }

}  // namespace

bool CPictureDialog::Enter(int id, int p1, int p2, int flags)
{
    // Stays null until BuildControls has added the box, and for good if that fails, so users of
    // the pointer must test it.
    m_pCheckBox = nullptr;
    m_bShowCustom = ShowCustomSetting();
    m_nCountShown = -1;
    UseBoxFrame(kMessageBoxSet, kBoxFrame);
    m_nEnterCommand = CMD_OK;
    m_nEscCommand = CMD_CANCEL;
    return EnterDialog(id, p1, p2, flags);
}

int CPictureDialog::BuildControls()
{
    g_MessageBoxRequest.nButtonKind[0] = FindDialogButtonRow(CMD_OK);
    g_MessageBoxRequest.nButtonKind[1] = FindDialogButtonRow(CMD_CANCEL);
    int built = CDialogScreen::BuildControls();
    CGuiHost* host = g_ScreenServices.framework;
    // Returns whether the control was taken and counts it in `built`; the check box is widened and
    // remembered only then.
    const auto add = [this, &built](CGuiControl* control, bool created) {
        const bool added = AddControl(control, created);
        built += added;
        return added;
    };
    const int centreX = m_nBoxLeft + m_nHalfBoxWidth + 1;
    auto* addButton = new CDialogButton;
    add(addButton, addButton->CreateFromName(99, centreX, m_nBoxTop + 141, CMD_PICTURE_ADD, host,
                                             "GAME_BUTTONS_ADDCUSTOMPICTURE", 0, GUI_HOVER_ENABLED));
    auto* clearButton = new CDialogButton;
    add(clearButton, clearButton->CreateFromName(99, centreX, m_nBoxTop + 186, CMD_PICTURE_CLEAR, host,
                                                 "GAME_BUTTONS_CLEARCUSTOMPICTURES", 0, GUI_HOVER_ENABLED));
    auto* checkBox = new CDialogCheckBox;
    if (add(checkBox, checkBox->CreateFromName(2, m_nBoxLeft + 114, m_nBoxTop + 225, CMD_PICTURE_HIDECUSTOM,
                                               CMD_PICTURE_SHOWCUSTOM, host, "GAME_CHECKBOXES", 0, GUI_HOVER_ENABLED))) {
        // The label beside the box is part of what a click reaches.
        checkBox->m_nRight += 100;
        m_pCheckBox = checkBox;
    }
    m_bControlsBuilt = true;
    SyncCheckBox();
    return built;
}

void CPictureDialog::SyncCheckBox()
{
    // Throws away the unconfirmed choice in favour of the stored setting, which is why
    // RedrawKeepingChoice saves it first.
    m_bShowCustom = ShowCustomSetting();
    if (m_pCheckBox)
        m_pCheckBox->SetCheck(m_bShowCustom ? 1 : 0);
}

bool CPictureDialog::Redraw(bool noPresent)
{
    SyncCheckBox();
    m_nCountShown = -1;
    return CDialogScreen::Redraw(noPresent);
}

// After the file chooser: the picture comes back, the unconfirmed choice of the box stays.
void CPictureDialog::RedrawKeepingChoice()
{
    const bool working = m_bShowCustom;
    Redraw(false);
    m_bShowCustom = working;
    if (m_pCheckBox)
        m_pCheckBox->SetCheck(working ? 1 : 0);
}

void CPictureDialog::DrawCount(int count)
{
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%i", count);
    // Returning early leaves m_nCountShown alone, so the next Frame tries again, as it does while
    // the digit images are missing.
    if (length < 0 || length > 8)
        return;
    CFramework* root = g_ScreenServices.framework;
    const CImageSet* digits = root && root->m_pImageSetMgr ? root->m_pImageSetMgr->Find(kDigits) : nullptr;
    if (!digits)
        return;
    m_Painter.DrawFrame(m_nBoxLeft + 329, m_nBoxTop + 103, digits, 21);
    // The frame number is the digit itself, 8 pixels apart: 120 draws frames 1, 2 and 0 at 302,
    // 310 and 318 from the box's left edge.
    for (int i = 0; i < length; ++i)
        m_Painter.DrawFrame(m_nBoxLeft + 302 + 8 * i, m_nBoxTop + 103, digits, text[i] - '0');
    m_nCountShown = count;
}

bool CPictureDialog::Frame()
{
    m_Controls.Update();
    m_Controls.Draw(false);
    const int count = g_PictureDatabase.CountCustom();
    if (count != m_nCountShown)
        DrawCount(count);
    return CDialogScreen::Frame();
}

bool CPictureDialog::OnCommand(int, int id, LPARAM)
{
    switch (id) {
    case CMD_OK:
        if (g_pGameApp)
            g_pGameApp->m_Settings.m_bShowCustom = m_bShowCustom;
        CloseDialog(CMD_OK, CMD_PICTURESCLOSED, CMD_OK);
        return true;
    case CMD_CANCEL:
        CloseDialog(CMD_CANCEL, CMD_OPTIONSCLOSED, CMD_CANCEL);
        return true;
    case CMD_PICTURE_CLEAR: {
        g_nLastDialogCommand = id;
        Frame();
        if (CGameState* below = ScreenBelow())
            below->Redraw(true);
        KeepPictureForCrossFade();
        // Copied before the Pop that takes this dialog off the stack; from there on no member is
        // touched. The posted message waits in the queue and carries CMD_PICTURE_CLEAR, which
        // tells its receiver that clearing was asked for.
        const HWND mainWindow = g_hMainWnd;
        if (CStateMgr* states = DialogStateMgr())
            states->Pop();
        PostMessage(mainWindow, WM_COMMAND, CMD_PICTURESCLOSED, CMD_PICTURE_CLEAR);
        return true;
    }
    case CMD_PICTURE_SHOWCUSTOM:
    case CMD_PICTURE_HIDECUSTOM:
        m_bShowCustom = id == CMD_PICTURE_SHOWCUSTOM;
        return true;
    case CMD_PICTURE_ADD:
        Frame();
        if (!CPictureFileDialog::Show()) {
            RedrawKeepingChoice();
            return true;
        }
        if (pictures::AddCustomPicture(pictures::g_szPictureFileName)) {
            PlayGuiSound(g_ScreenServices.framework, "GAME_SINGLEPIECEAWARDED");
            RedrawKeepingChoice();
        } else {
            // SendMessage returns only after the cancel has been handled, while the failure
            // message is queued, so the cancel is dealt with first.
            SendMessage(g_hMainWnd, WM_COMMAND, CMD_CANCEL, 0);
            PostMessage(g_hMainWnd, WM_COMMAND, CMD_ADDPICTUREFAILED, 0);
        }
        return true;
    default:
        return false;
    }
}
