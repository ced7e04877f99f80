/*
 * Creates screens by id, enters them and retires them, holding at most one current screen and one
 * suspended below it. Raw pointers name those two; a screen that leaves passes into m_Departed,
 * which owns it until the outermost ScreenCall ends. Screen code may call back into the manager,
 * so each transition sets the pointers before it hands control to a screen that might look at
 * them.
 */
#include "app/StateMgr.h"

#include "game/CityDialog.h"
#include "game/PlayScreen.h"
#include "pictures/CreateScreen.h"
#include "pictures/DownloadDialog.h"
#include "pictures/PictureDialog.h"
#include "screens/DialogScreen.h"
#include "screens/LoadingScreen.h"
#include "screens/LogoScreens.h"
#include "screens/MenuDialogs.h"
#include "screens/ModeDialogs.h"
#include "screens/NetDialogs.h"
#include "screens/ScoreNameDialog.h"
#include "screens/ScoresScreen.h"
#include "screens/TipsDialogs.h"
#include "screens/TitleScreen.h"

// Virtual calls from a destructor stay in this class, so a derived Term or DestroyState is not
// reached from here.
CStateMgr::~CStateMgr()
{
    Term();
    m_Departed.clear();
}

// Reset only forgets the pointers and deletes nothing, so live screens must be ended with Term
// before a second Init.
bool CStateMgr::Init(CreateCallback callback)
{
    Reset();
    // Must follow Reset, which clears the callback.
    m_Create = std::move(callback);
    return true;
}

void CStateMgr::Term()
{
    // The upper screen leaves before the one it covers; either may be null.
    DestroyState(m_pCurrent);
    DestroyState(m_pSuspended);
    Reset();
}

void CStateMgr::Reset()
{
    m_Create = nullptr;
    m_pCurrent = nullptr;
    m_pSuspended = nullptr;
    m_nPreviousId = GS_NONE;
}

CStateBase* CStateMgr::CreateState(int id) { return m_Create ? m_Create(id, 0, 0, 0) : nullptr; }

void CStateMgr::DestroyState(CStateBase* state)
{
    if (!state)
        return;
    // The pointers are cleared before Exit runs, so code in Exit cannot reach this screen through
    // the manager and have it destroyed a second time.
    if (state == m_pCurrent)
        m_pCurrent = nullptr;
    if (state == m_pSuspended)
        m_pSuspended = nullptr;
    std::unique_ptr<CStateBase> owned(state);
    {
        // This inner scope decides the time of deletion: as the outermost call it deletes the
        // screen at the closing brace, while inside Change, Push or Pop the screen waits for their
        // ScreenCall to end.
        ScreenCall call(*this);
        owned->Exit();
        m_Departed.push_back(std::move(owned));
    }
}

bool CStateMgr::Change(int id, int p1, int p2, int flags)
{
    if (id == GS_NONE)
        return false;
    ScreenCall call(*this);
    // Created before the old screen is touched, so an id the factory rejects leaves the current
    // screen running.
    CStateBase* next = CreateState(id);
    if (!next)
        return false;
    int previous = GS_NONE;
    if (m_pCurrent) {
        previous = m_pCurrent->m_nId;
        // The old screen is still current here and learns which id will replace it.
        m_pCurrent->Deactivating(id);
        DestroyState(m_pCurrent);
    }
    m_nPreviousId = previous;
    if (!next->Enter(id, p1, p2, flags)) {
        // The old screen is gone already: no screen is current, the suspended one stays.
        m_pCurrent = next;
        // DestroyState clears m_pCurrent because it was just set to this screen, leaving no
        // current screen.
        DestroyState(next);
        return false;
    }
    m_pCurrent = next;
    next->Activated(previous);
    return true;
}

bool CStateMgr::Push(int id, int p1, int p2, int flags)
{
    // Only one dialog level exists: while a screen is suspended, a further Push is refused.
    if (id == GS_NONE || m_pSuspended)
        return false;
    ScreenCall call(*this);
    CStateBase* dialog = CreateState(id);
    if (!dialog)
        return false;
    if (m_pCurrent) {
        // Both pointers move before Suspend is called, so the screen already finds itself
        // suspended.
        m_pSuspended = m_pCurrent;
        m_pCurrent = nullptr;
        m_pSuspended->Suspend(id);
    }
    if (!dialog->Enter(id, p1, p2, flags)) {
        // The screen below becomes current again, as it was before the push.
        m_pCurrent = dialog;
        DestroyState(dialog);
        m_pCurrent = m_pSuspended;
        m_pSuspended = nullptr;
        return false;
    }
    m_pCurrent = dialog;
    dialog->Activated(GS_NONE);
    return true;
}

bool CStateMgr::Pop()
{
    if (!m_pSuspended)
        return false;
    ScreenCall call(*this);
    int popped = GS_NONE;
    // The current screen can be missing, for example after a Change from the dialog whose Enter
    // failed. The suspended screen still comes back, with GS_NONE as the popped id.
    if (m_pCurrent) {
        popped = m_pCurrent->m_nId;
        m_pCurrent->Deactivating(m_pSuspended->m_nId);
        DestroyState(m_pCurrent);
    }
    // The screen is current again before Resume, so its handler can already call Change or Push.
    m_pCurrent = m_pSuspended;
    m_pSuspended = nullptr;
    m_pCurrent->Resume(popped);
    m_pCurrent->Activated(popped);
    return true;
}

namespace {

// The screens built so far; the others are the plain screen base of their id.
CStateBase* NewOwnScreen(int id)
{
    switch (id) {
    case GS_LOGO:
        return new CLogoScreen;
    case GS_LOGO2:
        return new CLogo2Screen;
    case GS_TITLE:
        return new CTitleScreen;
    case GS_PLAY:
        return CreatePlayScreen();
    case GS_MESSAGEBOX:
        return new CDialogScreen;
    case GS_MENU:
        return new CMenuDialog;
    case GS_OPTIONS:
        return new COptionsDialog;
    case GS_SCORENAME:
        return new CScoreNameDialog;
    case GS_SCORES:
        return new CScoresScreen;
    case GS_EMAILCAPTURE:
        return new CEmailCaptureDialog;
    case GS_NETCHECK:
        return new CNetCheckDialog;
    case GS_NONET:
        return new CNoNetDialog;
    case GS_SELECT:
        return new CModeSelectDialog;
    case GS_LOADING:
        return new CLoadingScreen;
    case GS_NOCOMM:
        return new CNoCommDialog;
    case GS_LEVEL:
        return new CLevelDialog;
    case GS_GAMEPLAY:
        return new CTipsDialog;
    case GS_CITY:
        return new CCityDialog;
    case GS_LOAD:
        return new CLoadDialog;
    case GS_PICTURE:
        return new CPictureDialog;
    case GS_CREATE:
        return new CCreateScreen;
    case GS_DOWNLOAD:
        return new CDownloadDialog;
    default:
        return nullptr;
    }
}

}  // namespace

CStateBase* CGameStateMgr::CreateState(int id)
{
    if (m_Create)
        return m_Create(id, 0, 0, 0);
    // Unknown ids are sorted out first, so a null from NewOwnScreen below can only mean a known id
    // without a class of its own.
    if (!IsKnownGameState(id))
        return nullptr;
    if (CStateBase* screen = NewOwnScreen(id))
        return screen;
    return new CGameState;
}
