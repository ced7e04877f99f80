/*
 * Runs the gameplay tips dialog and the start level dialog. The tips share g_nTipIndex, which
 * outlives the dialog: ChooseTip turns it into a page, and closing or asking for the next tip
 * moves it on, so a later opening continues where the last one stopped. ChooseTip must run before
 * the controls are built, because it decides whether a next button exists. The level dialog turns
 * a button's command into g_nStartLevel and closes with the command that starts the game.
 */
#include "screens/TipsDialogs.h"

#include <algorithm>
#include <cstdio>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/SaveGames.h"
#include "app/StateMgr.h"
#include "game/GameGlobals.h"
#include "game/SoundCues.h"
#include "gui/GuiImageControls.h"
#include "platform/messages.h"
#include "screens/MessageBox.h"
#include "screens/ScreenUtil.h"

namespace {

constexpr int kTipForOtherMode = 5;
constexpr int kQuorvikOnlyTip = 2;
constexpr int kButtonStep = 131;

CFramework* Root() { return g_ScreenServices.framework; }

// Without a game app the tips count as on.
bool TipsOn() { return !(g_pGameApp && g_pGameApp->m_Settings.m_bNeverDoGameHints); }

// Keeps the highest index reached; it never lowers g_nTipHighest.
void NoteTipReached() { g_nTipHighest = std::max(g_nTipHighest, g_nTipIndex); }

}  // namespace

bool PushTipsDialog(bool dim) { return PushDialog(GS_GAMEPLAY, dim); }

// In Scenic mode tip 2 becomes 3; other indexes pass unchanged.
int TipShown(int tip, int playMode) { return tip == kQuorvikOnlyTip && playMode == PLAYMODE_SCENIC ? tip + 1 : tip; }

TipPage TipPageOf(int tip, int playMode)
{
    if (tip != kTipForOtherMode)
        return {"GAME_TIPS", tip};
    // This page recommends the mode not being played.
    if (playMode == PLAYMODE_QUORVIK)
        return {"GAME_TIPS_SCENIC", 1};
    return {"GAME_TIPS_QUORVIK", 1};
}

// Centres the row for buttons 131 px apart. With the centre at 400, three buttons stand at 269,
// 400 and 531, two at 335 and 466, and a single one at 400.
TipButtons TipButtonsFor(int centreX, bool showNext, bool tipsOn)
{
    int first = centreX;
    if (showNext)
        first = tipsOn ? centreX - 65 - 66 : centreX - 65;
    else if (tipsOn)
        first = centreX - 65;
    return {first, showNext, tipsOn};
}

// ---------------------------------------------------------------------------------------------
// GAMEPLAY

void CTipsDialog::ChooseTip()
{
    // The adjusted index is stored back, so after a skipped tip 2 the count goes on from 3 to 4
    // and tip 3 is not shown twice.
    g_nTipIndex = TipShown(g_nTipIndex, g_nPlayMode);
    m_bShowNext = g_nTipIndex < GetTipCount();
    NoteTipReached();
    const TipPage page = TipPageOf(g_nTipIndex, g_nPlayMode);
    UseBoxFrame(page.pszSet, page.nFrame);
}

bool CTipsDialog::Enter(int id, int p1, int p2, int flags)
{
    // The page sits above the centre, clear of the belt.
    g_nDialogOffsetY = -50;
    // The box frame has to be chosen before EnterDialog opens the dialog with it.
    ChooseTip();
    m_nEnterCommand = CMD_OK;
    m_nEscCommand = CMD_CANCEL;
    if (!EnterDialog(id, p1, p2, flags))
        return false;
    PlayGameplayTipCue();
    return true;
}

bool CTipsDialog::DrawTip(bool) { return DrawBox(true); }

bool CTipsDialog::DrawDialog(bool redraw) { return DrawTip(redraw) && DrawControls(redraw); }

int CTipsDialog::BuildControls()
{
    m_Controls.Clear();
    m_Controls.Init(g_hMainWnd, nullptr);
    m_bControlsBuilt = true;
    const TipButtons layout = TipButtonsFor(m_nBoxLeft + m_nHalfBoxWidth, m_bShowNext, TipsOn());
    const int y = m_nBoxTop + m_nBoxHeight - 32;
    CGuiHost* host = Root();
    int x = layout.nFirstX, built = 0;
    // The manager takes over a button only when Add succeeds; otherwise it is deleted here. x
    // moves on even after a failure, so the remaining buttons keep their places.
    const auto add = [&](const char* face, int controlId, int command) {
        auto* button = new CDialogButton;
        if (button->CreateFromName(controlId, x, y, command, host, face, 0, GUI_HOVER_ENABLED) && m_Controls.Add(button, true))
            ++built;
        else
            delete button;
        x += kButtonStep;
    };
    add("GAME_BUTTONS_TIPSRESUME", 1001, CMD_OK);
    if (layout.bNext)
        add("GAME_BUTTONS_TIPSNEXT", 1008, CMD_TIPSNEXT);
    if (layout.bDisable)
        add("GAME_BUTTONS_TIPSDISABLE", 1007, CMD_TIPSDISABLE);
    return built;
}

bool CTipsDialog::OnCommand(int, int id, LPARAM)
{
    switch (id) {
    case CMD_TIPSDISABLE:
        if (g_pGameApp)
            g_pGameApp->m_Settings.m_bNeverDoGameHints = true;
        // Switching tips off also closes the dialog, like the resume button.
        [[fallthrough]];
    case CMD_OK:
    case CMD_CANCEL:
        // Moved on before closing, so that the next opening shows the following tip.
        ++g_nTipIndex;
        NoteTipReached();
        RecomposeForFadeOut(*this);
        CloseDialog(id, CMD_TIPSCLOSED, id);
        return true;
    case CMD_TIPSNEXT:
        ++g_nTipIndex;
        NoteTipReached();
        g_nLastDialogCommand = id;
        // One more frame runs with the old page and its buttons before ChooseTip replaces them.
        Frame();
        ChooseTip();
        // The buttons belong to the old page: going from tip 6 to 7 drops the next button and
        // shifts the others.
        m_bControlsBuilt = false;
        Redraw(false);
        return true;
    default:
        return false;
    }
}

bool CTipsDialog::OnKeyDown(WPARAM key, LPARAM)
{
    // The key takes the same way as the resume button, through a posted CMD_OK. Other keys are
    // swallowed.
    if (key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE)
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_OK, g_MessageBoxRequest.nBoxId);
    return true;
}

// ---------------------------------------------------------------------------------------------
// LEVEL

namespace {
// The order must match the commands counted up from CMD_LEVEL1: 43055 gives index 4 and so level
// 40.
constexpr int kStartLevels[] = {1, 10, 20, 30, 40, 50, 60, 70, 80, 90};
constexpr int kLevelButtons = static_cast<int>(std::size(kStartLevels));
}  // namespace

int GetStartLevel(int command)
{
    const int index = command - CMD_LEVEL1;
    return index >= 0 && index < kLevelButtons ? kStartLevels[index] : 1;
}

bool CLevelDialog::Enter(int id, int p1, int p2, int flags)
{
    UseBoxFrame("LEVEL_DIALOG", 1);
    g_MessageBoxRequest.bHeaderIsImage = false;
    // No Enter or Esc command is set here; OnKeyDown handles leaving the dialog itself.
    m_nEnterCommand = m_nEscCommand = 0;
    return EnterDialog(id, p1, p2, flags);
}

int CLevelDialog::BuildControls()
{
    m_Controls.Clear();
    m_Controls.Init(g_hMainWnd, nullptr);
    m_bControlsBuilt = true;
    const int highest = g_pGameApp ? g_pGameApp->m_Settings.m_nMaxLevel : 1;
    CGuiHost* host = Root();
    int built = 0;
    for (int i = 0; i < kLevelButtons; ++i) {
        char face[32];
        std::snprintf(face, sizeof face, "LEVEL_BUTTONS_%i", kStartLevels[i]);
        // Two rows of five, 60 px apart: level 70 has i = 7, so it stands in column 2 at x offset
        // 206 and y offset 246.
        const int x = m_nBoxLeft + 86 + 60 * (i % 5);
        const int y = m_nBoxTop + (i < 5 ? 186 : 246);
        auto* button = new CDialogButton;
        if (!button->CreateFromName(CMD_LEVEL1 + i, x, y, CMD_LEVEL1 + i, host, face, 0, GUI_HOVER_ENABLED) ||
            !m_Controls.Add(button, true)) {
            delete button;
            continue;
        }
        // Level 1 stays open whatever the record. With a highest level of 35, the buttons 10, 20
        // and 30 work and 40 to 90 are disabled.
        if (i > 0 && highest < kStartLevels[i])
            button->m_nFlags |= GUI_DISABLED;
        ++built;
    }
    return built;
}

bool CLevelDialog::OnCommand(int, int id, LPARAM)
{
    if (id < CMD_LEVEL1 || id >= CMD_LEVEL1 + kLevelButtons)
        return false;
    // The level is set before closing, so it is in place when CMD_STARTGAME is handled.
    g_nStartLevel = GetStartLevel(id);
    CloseDialog(id, CMD_STARTGAME, 0);
    return true;
}

bool CLevelDialog::OnKeyDown(WPARAM key, LPARAM)
{
    if (key != VK_ESCAPE && key != VK_BACK)
        return true;
    const HWND mainWindow = g_hMainWnd;
    // The dialog is taken off the stack first; the posted command then reaches the window after
    // this handler has returned.
    if (CStateMgr* states = DialogStateMgr())
        states->Pop();
    PostMessage(mainWindow, WM_COMMAND, CMD_BACKTOTITLE, 0);
    return true;
}
