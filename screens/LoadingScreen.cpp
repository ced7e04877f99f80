#include "screens/LoadingScreen.h"

#include <algorithm>

#include "app/AppGlobals.h"
#include "app/Framework.h"
#include "app/StateMgr.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "screens/DialogScreen.h"
#include "screens/ScreenUtil.h"

namespace {

// The step of one progress call and of one percent of the bar, as single-precision values
// (each a little below 1/404 and 0.01), so that the bar never looks full before the end.
constexpr float kPercentPerCall = 1.0f / 404.0f;
constexpr float kBarPerPercent = 0.01f;

CFramework* Root() { return g_ScreenServices.framework; }

// Pure red in the display's pixel format.
DWORD BarColour(int depth)
{
    if (depth == 16)
        return GetDisplayPixelFormat().Pack(255, 0, 0);
    if (depth == 24 || depth == 32)
        return 0xFF0000;
    return 100;
}

// Drops up to `limit` queued messages of one kind for the main window.
void DropQueued(UINT message, int limit)
{
    MSG msg{};
    for (int i = 0; i < limit && PeekMessage(&msg, g_hMainWnd, message, message, PM_REMOVE); ++i) {
    }
}

}  // namespace

int LoadingPercent(int calls)
{
    return static_cast<int>(static_cast<double>(calls) * static_cast<double>(kPercentPerCall) * 100.0);
}

int ProgressBarRight(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == 100)
        return CLoadingScreen::kBar.right;
    return 241 + static_cast<int>(static_cast<double>(percent) * static_cast<double>(kBarPerPercent) * 320.0);
}

void LoadingProgressHook(CFramework*)
{
    CStateMgr* states = DialogStateMgr();
    if (auto* loading = states ? dynamic_cast<CLoadingScreen*>(states->Current()) : nullptr)
        loading->OnProgress();
}

bool CLoadingScreen::Enter(int id, int p1, int p2, int flags)
{
    if (!CGameState::Enter(id, p1, p2, flags))
        return false;
    LoadBackground("Loading", 2, false);
    if (CFramework* root = Root()) {
        if (root->m_pDisplayPages) {
            root->m_pDisplayPages->CopyThirdToBack();
            root->m_pDisplayPages->Present();
        }
        root->m_pProgressCallback = &LoadingProgressHook;
    }
    HideCursorInFullScreen();
    return true;
}

void CLoadingScreen::OnProgress()
{
    ++m_nCalls;
    m_nPercent = LoadingPercent(m_nCalls);
    // The window stays alive while the assets load: its events are taken into the queue
    // (and answered at the end of loading), none is handled now.
    MSG msg{};
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    Frame();
}

bool CLoadingScreen::Frame()
{
    const std::uint32_t now = timeGetTime();
    if (now - m_nLastDrawn >= kDrawInterval) {
        m_nLastDrawn = now;
        DrawProgressBar(m_nPercent);
    }
    return true;
}

void CLoadingScreen::DrawProgressBar(int percent)
{
    CFramework* root = Root();
    CDisplayPages* pages = root && root->IsValid() ? root->m_pDisplayPages.get() : nullptr;
    CPrimaryBuffer* primary = pages ? pages->Primary() : nullptr;
    CDirSurf* visible = primary ? primary->Surface() : nullptr;
    if (!visible)
        return;
    // The windowed primary is the client area itself: no window origin to add.
    RECT bar = kBar;
    bar.right = ProgressBarRight(percent);
    visible->FillRect(&bar, BarColour(primary->Depth()));
}

void CLoadingScreen::Exit()
{
    DrawProgressBar(100);
    Sleep(150);
    CFramework* root = Root();
    if (root && root->IsValid())
        root->m_pDisplayPages->Clear(0);
    Sleep(150);
    // Clicks and keys made while the bar ran are not meant for the screens that follow.
    DropQueued(WM_LBUTTONDOWN, kMaxDroppedInput);
    DropQueued(WM_KEYDOWN, kMaxDroppedInput);
    CGameState::Exit();
    if (root && root->IsValid())
        root->m_pProgressCallback = nullptr;
    Reset();
}

void CLoadingScreen::Reset()
{
    CGameState::Reset();
    m_nCalls = 0;
    m_nPercent = 0;
}

bool CLoadingScreen::Redraw(bool noPresent)
{
    CFramework* root = Root();
    if (!FrameworkReadyToDraw(root))
        return false;
    LoadBackground("Loading", 2, false);
    root->m_pDisplayPages->CopyThirdToBack();
    if (!noPresent)
        root->m_pDisplayPages->Present();
    DrawProgressBar(m_nPercent);
    return true;
}

bool CLoadingScreen::RecreateImages() { return CGameState::RecreateImages() && RenewBackground(*this); }
bool CLoadingScreen::RestoreImages() { return CGameState::RestoreImages() && RenewBackground(*this); }
