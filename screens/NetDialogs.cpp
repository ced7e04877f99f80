/*
 * Runs the dialogs around going online: a timed connection check, a yes/no question, a notice with
 * one button and the entry of an e-mail address, along with the check box and text field helpers
 * they use. Each reports its outcome by a command to the main window once it closes. Key presses
 * in the button dialogs are posted as the buttons' own commands, so keys and clicks meet in
 * OnCommand. The check boxes write to the settings the moment they change, whichever button closes
 * the dialog later.
 */
#include "screens/NetDialogs.h"

#include <cstdio>

#include "app/AppGlobals.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/GameUtil.h"
#include "app/Settings.h"
#include "app/StateMgr.h"
#include "gui/GuiImageControls.h"
#include "gui/TextRenderer.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "net/HighScoreMgr.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "screens/MessageBox.h"
#include "screens/ScreenUtil.h"
#include "sprites/ImageSetMgr.h"

// Set only when a valid address is submitted; what is being typed stays in the dialog's
// m_sAddress.
std::string g_sStoredEmailAddress;
bool g_bEmailCursorShown = false;
std::uint32_t g_nEmailBlinkTime = 0;

namespace {

constexpr int kStandardRowOffset = CDialogScreen::kRowOffsetFromBottom;
// Row numbers of g_DialogButtonTable; they must follow any change of its order.
constexpr int kOkRow = 1, kYesRow = 3, kNoRow = 4, kNoThanksRow = 5, kSubmitRow = 6;
constexpr const char* kCursor = "_";

}  // namespace

// Without the application object, reads and writes go to one static set of defaults, so callers
// always get a usable reference.
CGameSettings& OnlineSettings()
{
    static CGameSettings defaults;
    return g_pGameApp ? g_pGameApp->m_Settings : defaults;
}

bool AddBoxCheckBox(CDialogScreen& dialog, int centreX, int centreY, int widenRight, bool checked)
{
    auto* box = new CDialogCheckBox;
    if (!dialog.AddControl(box, box->CreateFromName(2, centreX, centreY, CMD_CHECKBOXOFF, CMD_CHECKBOXON, g_ScreenServices.framework,
                                                    "GAME_CHECKBOXES", 0, GUI_HOVER_ENABLED)))
        return false;
    // Widened only after creation has set the bounds: the control's rectangle then extends to the
    // right of the box, by 290 pixels in CNoNetDialog.
    box->m_nRight += widenRight;
    box->m_nChecked = checked ? 1 : 0;
    return true;
}

void DrawTextField(CDirSurf* surface, const RECT& field, const RECT& textArea, const char* text, int height, COLORREF fill)
{
    if (!surface)
        return;
    // The fill comes before GetDC, because a DirectDraw surface cannot be blitted to while its DC
    // is held.
    surface->FillRect(&field, platform::ColorTo565(fill));
    HDC dc = surface->GetDC();
    if (!dc)
        return;
    {
        // The inner block destroys the renderer before ReleaseDC, so it does not outlive the DC it
        // draws with.
        CTextRenderer renderer;
        renderer.Init(dc, surface->Width(), surface->Height());
        renderer.SetFontFace("Arial");
        renderer.SetFontSize(height);
        renderer.SetTextColor(255, 255, 255);
        renderer.SetBkColor(GetRValue(fill), GetGValue(fill), GetBValue(fill));
        renderer.SetBkMode(OPAQUE);
        renderer.SetFormat(DT_VCENTER | DT_SINGLELINE | DT_LEFT);
        renderer.SetRect(textArea.left, textArea.top, textArea.right, textArea.bottom);
        renderer.DrawText(text);
    }
    surface->ReleaseDC(dc);
}

// Returns true only when the text has changed, which tells the caller to redraw. Backspace on an
// empty text changes nothing, and a cursor on show takes up one place of the limit.
bool TypeIntoField(std::string& text, bool cursorShown, std::size_t limit, int character)
{
    if (character == VK_BACK) {
        if (text.empty())
            return false;
        text.pop_back();
        return true;
    }
    // Only printable ASCII is taken. Enter and Esc also arrive as characters, 13 and 27, and are
    // refused here.
    if (character < 32 || character > 126 || text.size() + (cursorShown ? 1 : 0) >= limit)
        return false;
    text += static_cast<char>(character);
    return true;
}

bool PushNetCheckDialog(bool dim) { return PushDialog(GS_NETCHECK, dim); }
bool PushNoNetDialog(bool dim) { return PushDialog(GS_NONET, dim); }
bool PushEmailCaptureDialog(bool dim) { return PushDialog(GS_EMAILCAPTURE, dim); }

std::string NetCheckUrl() { return std::string("http://") + LeaderBoardHost() + "/"; }

// ---------------------------------------------------------------------------------------------
// NETCHECK

bool CNetCheckDialog::Enter(int id, int p1, int p2, int flags)
{
    // All four button kinds are set to none, so the dialog has no buttons and ends only through
    // Poll.
    for (int& kind : g_MessageBoxRequest.nButtonKind)
        kind = 0;
    UseBoxFrame(kMessageBoxSet, 9);
    if (!EnterDialog(id, p1, p2, flags))
        return false;
    m_nStartTime = timeGetTime();
    m_Check.Init(NetCheckUrl().c_str(), kCheckTimeOutSeconds);
    return true;
}

bool CNetCheckDialog::Frame()
{
    // Presenting comes first because Poll may pop this dialog.
    Present(true);
    Poll(false);
    return true;
}

// Ends the dialog once the check has a result, or at once when forced by Esc. The minimum time
// holds for both, so an Esc pressed too early has no effect and the box does not merely flash by.
void CNetCheckDialog::Poll(bool force)
{
    if (timeGetTime() - m_nStartTime < kMinimumShowMs)
        return;
    const std::int32_t state = m_Check.Poll();
    if (state == CTolCheckINetConn::STATE_CHECKING && !force)
        return;
    m_Check.Term();
    if (CGameState* below = ScreenBelow())
        below->Redraw(true);
    const HWND mainWindow = g_hMainWnd;
    // Anything but a connection counts as Cancel, including a check that was still running when
    // Esc forced the end.
    const LPARAM result = state == CTolCheckINetConn::STATE_CONNECTED ? CMD_OK : CMD_CANCEL;
    // Window and result are already in locals, so nothing of the dialog is needed after the pop.
    if (CStateMgr* states = DialogStateMgr())
        states->Pop();
    PostMessage(mainWindow, WM_COMMAND, CMD_NETCHECKDONE, result);
}

bool CNetCheckDialog::OnKeyDown(WPARAM key, LPARAM)
{
    if (key == VK_ESCAPE)
        Poll(true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// NONET

bool CNoNetDialog::Enter(int id, int p1, int p2, int flags)
{
    UseBoxFrame(kMessageBoxSet, 10);
    return EnterDialog(id, p1, p2, flags);
}

int CNoNetDialog::BuildControls()
{
    m_Controls.Clear();
    m_Controls.Init(g_hMainWnd, nullptr);
    const int rows[] = {kYesRow, kNoRow};
    AddButtonRow(rows, 2, m_nBoxTop + m_nBoxHeight - 77);
    AddBoxCheckBox(*this, m_nBoxLeft + 45, m_nBoxTop + 262, 290, OnlineSettings().m_bAlwaysConnected);
    m_bControlsBuilt = true;
    return 3;
}

bool CNoNetDialog::OnCommand(int, int id, LPARAM)
{
    switch (id) {
    case CMD_YES:
    case CMD_NO:
        CloseDialog(id, CMD_NONETCLOSED, id);
        return true;
    case CMD_CHECKBOXOFF:
    case CMD_CHECKBOXON:
        // Stored without closing the dialog; the choice stands whether Yes or No follows.
        OnlineSettings().m_bAlwaysConnected = id == CMD_CHECKBOXON;
        return true;
    default:
        return false;
    }
}

bool CNoNetDialog::OnKeyDown(WPARAM key, LPARAM)
{
    // Enter answers yes and Esc no.
    if (key == VK_RETURN || key == VK_ESCAPE)
        PostMessage(g_hMainWnd, WM_COMMAND, key == VK_RETURN ? CMD_YES : CMD_NO, g_MessageBoxRequest.nBoxId);
    return true;
}

// ---------------------------------------------------------------------------------------------
// NOCOMM

bool CNoCommDialog::Enter(int id, int p1, int p2, int flags)
{
    UseBoxFrame(kMessageBoxSet, 12);
    return EnterDialog(id, p1, p2, flags);
}

int CNoCommDialog::BuildControls()
{
    m_Controls.Clear();
    m_Controls.Init(g_hMainWnd, nullptr);
    const int rows[] = {kOkRow};
    AddButtonRow(rows, 1, m_nBoxTop + m_nBoxHeight - kStandardRowOffset);
    AddBoxCheckBox(*this, m_nBoxLeft + 81, m_nBoxTop + 232, 200, OnlineSettings().m_bDisableWorldRecords);
    m_bControlsBuilt = true;
    return 2;
}

bool CNoCommDialog::OnCommand(int, int id, LPARAM)
{
    switch (id) {
    case CMD_OK:
        CloseDialog(CMD_OK, CMD_NOCOMMCLOSED, CMD_OK);
        return true;
    case CMD_CHECKBOXOFF:
    case CMD_CHECKBOXON:
        OnlineSettings().m_bDisableWorldRecords = id == CMD_CHECKBOXON;
        return true;
    default:
        return false;
    }
}

bool CNoCommDialog::OnKeyDown(WPARAM key, LPARAM)
{
    // With a single button, Enter, Esc and Space all mean OK.
    if (key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE)
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_OK, g_MessageBoxRequest.nBoxId);
    return true;
}

// ---------------------------------------------------------------------------------------------
// EMAILCAPTURE

bool CEmailCaptureDialog::Enter(int id, int p1, int p2, int flags)
{
    UseBoxFrame(kMessageBoxSet, 7);
    // The dialog starts with an empty address and a visible cursor, set before EnterDialog so that
    // anything drawn from there on shows them.
    m_sAddress.clear();
    g_bEmailCursorShown = true;
    g_nEmailBlinkTime = g_nGameClock;
    if (!EnterDialog(id, p1, p2, flags))
        return false;
    m_nEnterCommand = CMD_OK;
    m_nEscCommand = CMD_CANCEL;
    return true;
}

int CEmailCaptureDialog::BuildControls()
{
    m_Controls.Clear();
    m_Controls.Init(g_hMainWnd, nullptr);
    const int rows[] = {kSubmitRow, kNoThanksRow};
    m_bControlsBuilt = true;
    return AddButtonRow(rows, 2, m_nBoxTop + m_nBoxHeight - kStandardRowOffset);
}

bool CEmailCaptureDialog::DrawDialog(bool redraw)
{
    if (!DrawBox(redraw))
        return false;
    // The field goes over the box picture, which would otherwise cover it, so it must be drawn
    // after DrawBox.
    DrawAddressField(false);
    return DrawControls(redraw);
}

// Draws the address, with the cursor while it is shown, on the painter's target or, when asked and
// present, on the first dialog work surface. The black field is 378 by 23 pixels; the text area
// inside it is inset by two pixels, but by one at the bottom.
void CEmailCaptureDialog::DrawAddressField(bool toComposed)
{
    CDirSurf* target = toComposed && g_pDialogWorkSurface[0] ? g_pDialogWorkSurface[0] : m_Painter.TargetSurface();
    const int l = m_nBoxLeft, t = m_nBoxTop;
    const std::string shown = m_sAddress + (g_bEmailCursorShown ? kCursor : "");
    DrawTextField(target, {l + 36, t + 140, l + 414, t + 163}, {l + 38, t + 142, l + 412, t + 162}, shown.c_str(), 20, RGB(0, 0, 0));
}

bool CEmailCaptureDialog::Frame()
{
    m_Controls.Update();
    m_Controls.Draw(false);
    // The field is redrawn only when the cursor flips, which happens after more than kBlinkMs on
    // the game clock.
    if (g_nGameClock - g_nEmailBlinkTime > kBlinkMs) {
        g_bEmailCursorShown = !g_bEmailCursorShown;
        g_nEmailBlinkTime = g_nGameClock;
        DrawAddressField(false);
    }
    Present(true);
    return true;
}

bool CEmailCaptureDialog::OnChar(WPARAM character, LPARAM)
{
    // A character that changes nothing is still handled, but brings neither a redraw nor a tick.
    if (!TypeIntoField(m_sAddress, g_bEmailCursorShown, kMaxAddress, static_cast<int>(character)))
        return true;
    DrawAddressField(false);
    PlayGuiSound(g_ScreenServices.framework, "GAME_TICK");
    return true;
}

bool CEmailCaptureDialog::OnKeyDown(WPARAM key, LPARAM)
{
    // Posting CMD_SUBMIT sends Enter through the same address check as the button.
    if (key == VK_RETURN || key == VK_ESCAPE)
        PostMessage(g_hMainWnd, WM_COMMAND, key == VK_RETURN ? CMD_SUBMIT : CMD_NOTHANKS, g_MessageBoxRequest.nBoxId);
    return true;
}

bool CEmailCaptureDialog::OnCommand(int, int id, LPARAM)
{
    if (id == CMD_SUBMIT) {
        // The cursor is hidden first, so it is missing from the final picture. Restarting the
        // blink time keeps it hidden for a full interval.
        g_bEmailCursorShown = false;
        g_nEmailBlinkTime = g_nGameClock;
        // An invalid address is wiped and the dialog stays open for another try; the cursor
        // returns with the next blink.
        if (!IsValidEmailAddress(m_sAddress.c_str())) {
            m_sAddress.clear();
            DrawAddressField(false);
            PlayGuiSound(g_ScreenServices.framework, "GAME_DIALOGPOPUP");
            return true;
        }
        g_sStoredEmailAddress = m_sAddress;
    } else if (id != CMD_NOTHANKS) {
        return false;
    }
    g_nLastDialogCommand = id;
    Frame();
    // Until now the address was drawn only on the painter's target. This puts it on the work
    // surface as well, before CloseDialog takes over.
    DrawAddressField(true);
    CloseDialog(id, CMD_EMAILCLOSED, id);
    return true;
}
