/*
 * Repaints parts of screens and dialogs, opens dialogs and controls the cursor for the front end.
 * The helpers keep no state of their own: they work on the screen or dialog passed in and on the
 * shared g_ScreenServices and g_MessageBoxRequest. RecomposeForFadeOut builds on RepaintBoxArea
 * and has to run while the dialog still has its controls.
 */
#include "screens/ScreenUtil.h"

#include <algorithm>
#include <cstdio>

#include "app/Framework.h"
#include "app/GameState.h"
#include "app/StateMgr.h"
#include "gui/GuiImageControls.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "screens/DialogScreen.h"
#include "screens/MessageBox.h"

bool RenewBackground(CGameState& screen)
{
    if (!screen.m_szBackground[0])
        return true;
    // The name is copied so that LoadBackground is not handed a pointer into the screen's own
    // m_szBackground.
    char name[CGameState::kMaxBackgroundName + 1];
    std::snprintf(name, sizeof name, "%s", screen.m_szBackground);
    return screen.LoadBackground(name, 2, false);
}

void HideCursorInFullScreen()
{
    CFramework* root = g_ScreenServices.framework;
    // ShowCursor changes a counter and the cursor disappears only below zero, so one call may not
    // be enough.
    if (root && !root->IsWindowed())
        while (ShowCursor(FALSE) >= 0) {
        }
}

bool PushDialog(int id, bool dim)
{
    CStateMgr* states = DialogStateMgr();
    if (!states || states->Suspended())
        return false;
    g_MessageBoxRequest.bDim = dim;
    return states->Push(id);
}

void RepaintBoxArea(CDialogScreen& dialog, const RECT& area)
{
    const CImageSet* set = FindImageSet(g_ScreenServices.framework, dialog.m_szBoxSetName);
    const CSpriteFrame* frame = set ? set->GetImage(dialog.m_nBoxFrame) : nullptr;
    CDirSurf* box = frame ? frame->Surface() : nullptr;
    if (!box)
        return;
    // Screen coordinates become box coordinates, clipped to the picture: with the box at 200, an
    // area from 150 to 260 gives 0 to 60.
    RECT source{std::max<LONG>(area.left - dialog.m_nBoxLeft, 0), std::max<LONG>(area.top - dialog.m_nBoxTop, 0),
                std::min<LONG>(area.right - dialog.m_nBoxLeft, box->Width()),
                std::min<LONG>(area.bottom - dialog.m_nBoxTop, box->Height())};
    if (source.right <= source.left || source.bottom <= source.top)
        return;
    dialog.m_Painter.SetSourceRect(&source);
    dialog.m_Painter.DrawSurface(dialog.m_nBoxLeft, dialog.m_nBoxTop, box);
    dialog.m_Painter.SetSourceRect(nullptr);
}

void RecomposeForFadeOut(CDialogScreen& dialog)
{
    CDirSurf* composed = g_pDialogWorkSurface[0];
    if (!composed || !g_MessageBoxRequest.bFade)
        return;
    dialog.m_Painter.SetTarget(composed);
    RepaintBoxArea(dialog, dialog.m_rcBox);
    dialog.m_Controls.Draw(true);
}

void WorkingAnimation::Step(CDialogScreen& dialog, int x, int y)
{
    // The unsigned difference stays right when timeGetTime wraps.
    const std::uint32_t now = timeGetTime();
    if (now - nLastStep < kStepMs)
        return;
    nLastStep = now;
    // Frames run 1 to 5; the initial 5 makes the first step show frame 1.
    nFrame = nFrame % 5 + 1;
    dialog.m_Painter.DrawFrame(x, y, FindImageSet(g_ScreenServices.framework, "GAME_WORKING_ANIMATION"), nFrame);
}
