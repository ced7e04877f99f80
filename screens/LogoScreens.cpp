/*
 * Shows two logo pictures, each leading to the title screen. The first runs a timeline: every
 * frame counts g_nLogoDelay down, and once it has run out RunStep plays a sound, creates a sprite
 * or marks one for deletion, and sets the next step and wait. The sprites animate themselves
 * through callbacks registered by name on entry. The second picture waits for a deadline. Both end
 * by posting a state change to the main window, while a click, space or Escape goes through the
 * state manager directly.
 */
#include "screens/LogoScreens.h"

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/Framework.h"
#include "app/StateMgr.h"
#include "game/Transitions.h"
#include "gui/GuiImageControls.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "screens/DialogScreen.h"
#include "screens/ScreenUtil.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"

std::uint32_t g_nLogoDelay = 0;

namespace {

// Stored in m_nEvent once a sprite is set up; it has to differ from kLogicEventNew, or the set-up
// would run on every call.
constexpr std::int32_t kPhaseRunning = 15;
constexpr int kRevealMs = 500;
constexpr int kBallId = 101, kStarId = 102, kUrlId = 103;
constexpr const char* kBallLogic = "LogoBallLogic";
constexpr const char* kStarLogic = "LogoStarLogic";
constexpr const char* kUrlLogic = "LogoUrlLogic";

CFramework* Root() { return g_ScreenServices.framework; }

bool IsSkipKey(WPARAM key) { return key == VK_SPACE || key == VK_ESCAPE; }

void CreateLogoSprite(int id, const char* logic)
{
    if (CFramework* root = Root())
        root->m_pSpriteMgr->CreateSprite(id, 0, 0, 0, logic, 0);
}

void DeleteLogoSprite(int id)
{
    CFramework* root = Root();
    // The flag alone is set here, so the sprite still exists on return; an unknown id is ignored.
    if (CSprite* sprite = root ? root->m_pSpriteMgr->FindById(id) : nullptr)
        sprite->SetFlag(kSpriteDelete);
}

// The screen's picture into the background page, and from there onto the back page.
bool ShowBackground(CGameState& screen, const char* name)
{
    CFramework* root = Root();
    if (!FrameworkReadyToDraw(root))
        return false;
    screen.LoadBackground(name, 2, false);
    root->m_pDisplayPages->CopyThirdToBack();
    return true;
}

void ChangeScreen(int id)
{
    if (CStateMgr* states = DialogStateMgr())
        states->Change(id);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The logo's sprites

int LogoBallLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kLogicEventNew) {
        sprite->m_nX = 489;
        sprite->m_nY = 312;
        sprite->SetImageSetFrame("LOGO_BALL", 5);
        logic.m_nEvent = kPhaseRunning;
    } else if (logic.m_nEvent == kPhaseRunning) {
        // Another bounce than the one shown, most of the time.
        int frame = static_cast<int>(Rand() % 4 + 1);
        // Up to two more draws when the frame repeats: with evenly spread numbers a repeat
        // survives all three in about 1 of 64 calls. The starting frame 5 lies outside 1 to 4 and
        // does not come back.
        if (frame == sprite->m_nFrame)
            frame = static_cast<int>(Rand() % 4 + 1);
        if (frame == sprite->m_nFrame)
            frame = static_cast<int>(Rand() % 4 + 1);
        sprite->SelectFrame(frame);
    }
    logic.m_nDelay = 20;
    return 0;
}

int LogoStarLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    std::int32_t& steps = logic.m_anData[0];
    std::int32_t& cycle = logic.m_anData[1];
    if (logic.m_nEvent == kLogicEventNew) {
        sprite->m_nX = 284;
        sprite->m_nY = 214;
        sprite->SetImageSetFrame("LOGO_STAR", 5);
        logic.m_nEvent = kPhaseRunning;
        // The first delay is what m_anData[0] holds at creation, so it is read before the field
        // becomes the step counter.
        logic.m_nDelay = static_cast<std::uint32_t>(steps);
        steps = 0;
        cycle = 0;
    } else if (logic.m_nEvent == kPhaseRunning) {
        ++steps;
        // 0, 2, 1, 3 and round again; the twinkle slows down by a millisecond a step.
        static constexpr std::int32_t kNext[4] = {2, 3, 1, 0};
        // From 0 the first call shows frame 2 and waits 1, the second shows frame 1 and waits 2,
        // and the fourth is back at frame 0. An out-of-range value restarts at 0.
        cycle = cycle >= 0 && cycle < 4 ? kNext[cycle] : 0;
        sprite->SelectFrame(cycle);
        logic.m_nDelay = static_cast<std::uint32_t>(steps);
    }
    return 0;
}

int LogoUrlLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kLogicEventNew) {
        sprite->m_nX = 400;
        sprite->m_nY = 432;
        sprite->SetImageSetFrame("LOGO_URL", 1);
        logic.m_nEvent = kPhaseRunning;
    } else if (logic.m_nEvent == kPhaseRunning) {
        const CImageSet* set = sprite->m_pImageSet;
        // The animation stops at the highest frame; a gap in the numbering sends it back to the
        // lowest.
        if (set && sprite->m_nFrame < set->m_nHighest) {
            const std::int32_t next = sprite->m_nFrame + 1;
            sprite->SelectFrame(set->GetImage(next) ? next : set->m_nLowest);
        }
    }
    logic.m_nDelay = 50;
    return 0;
}

void RegisterLogoLogics(CLogicRegistry& logics)
{
    const struct {
        LogicCallback callback;
        const char* name;
    } kLogics[] = {{LogoBallLogic, kBallLogic}, {LogoStarLogic, kStarLogic}, {LogoUrlLogic, kUrlLogic}};
    // Enter calls this on each visit; Find keeps a name from being registered twice.
    for (const auto& logic : kLogics)
        if (!logics.Find(logic.name))
            logics.Register(logic.callback, logic.name, 0);
}

// ---------------------------------------------------------------------------------------------
// LOGO

bool CLogoScreen::Enter(int id, int p1, int p2, int flags)
{
    if (!CGameState::Enter(id, p1, p2, flags))
        return false;
    if (CFramework* root = Root())
        RegisterLogoLogics(*root->m_pLogicRegistry);
    ShowBackground(*this, "Logo");
    m_nStep = 1;
    // Reset leaves this global alone, so the rest of a skipped run's wait has to be cleared here.
    g_nLogoDelay = 0;
    HideCursorInFullScreen();
    m_nNextState = GS_TITLE;
    return true;
}

void CLogoScreen::Exit()
{
    // The sprites show the screen's image sets, which the base unloads.
    if (CFramework* root = Root(); root && root->IsValid())
        root->m_pSpriteMgr->RemoveAll();
    CGameState::Exit();
    Reset();
}

void CLogoScreen::Reset()
{
    CGameState::Reset();
    m_nStep = 1;
    m_nNextState = GS_TITLE;
}

bool CLogoScreen::Frame()
{
    StepTimeline(g_nFrameTime);
    return CGameState::Frame();
}

void CLogoScreen::StepTimeline(std::uint32_t frameTime)
{
    // Time beyond the delay is dropped, not carried over: with 50 left and frames of 16 it goes
    // 50, 34, 18, 2, and the fourth frame runs the step.
    if (g_nLogoDelay > frameTime) {
        g_nLogoDelay -= frameTime;
        return;
    }
    g_nLogoDelay = 0;
    RunStep();
}

void CLogoScreen::RunStep()
{
    CGuiHost* host = Root();
    // Each step chooses its successor and the wait before it. The waits add up to 1500 + 1300 + 50
    // + 700 + 1500 + 4000 = 9050 before the last step.
    switch (m_nStep) {
    case 1:
        m_nStep = 2;
        g_nLogoDelay = 1500;
        break;
    case 2:
        PlayGuiSound(host, "LOGO_DRUMS");
        CreateLogoSprite(kBallId, kBallLogic);
        m_nStep = 3;
        g_nLogoDelay = 1300;
        break;
    case 3:
        DeleteLogoSprite(kBallId);
        m_nStep = 4;
        g_nLogoDelay = 50;
        break;
    case 4:
        CreateLogoSprite(kStarId, kStarLogic);
        PlayGuiSound(host, "LOGO_SYMBAL");
        m_nStep = 5;
        g_nLogoDelay = 700;
        break;
    case 5:
        CreateLogoSprite(kUrlId, kUrlLogic);
        m_nStep = 6;
        g_nLogoDelay = 1500;
        break;
    case 6:
        DeleteLogoSprite(kStarId);
        m_nStep = kLastStep;
        g_nLogoDelay = 4000;
        break;
    case kLastStep:
        // Posted, so the state does not change while this Frame is still running. Step and delay
        // stay as they are, and the command is posted again each frame until the screen changes.
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_CHANGESTATE, m_nNextState);
        break;
    default:
        break;
    }
}

void CLogoScreen::Skip() { ChangeScreen(m_nNextState); }

bool CLogoScreen::OnKeyDown(WPARAM key, LPARAM)
{
    if (!IsSkipKey(key))
        return false;
    Skip();
    return true;
}

bool CLogoScreen::OnLButtonDown(WPARAM, int, int)
{
    Skip();
    return true;
}

bool CLogoScreen::Redraw(bool) { return ShowBackground(*this, "Logo"); }

bool CLogoScreen::RecreateImages() { return CGameState::RecreateImages() && RenewBackground(*this); }
bool CLogoScreen::RestoreImages() { return CGameState::RestoreImages() && RenewBackground(*this); }

// ---------------------------------------------------------------------------------------------
// LOGO2

bool CLogo2Screen::Enter(int id, int p1, int p2, int flags)
{
    if (!CGameState::Enter(id, p1, p2, flags))
        return false;
    if (ShowBackground(*this, "Logo2"))
        RevealBoxGrow(kRevealMs);
    // Taken after the reveal returns, so time spent in it does not shorten the showing.
    m_nDeadline = GetTickCount() + kShowTime;
    return true;
}

bool CLogo2Screen::Frame()
{
    // The signed difference holds across the wrap of the tick counter: with a deadline of 0x10 and
    // a tick of 0xFFFFFFF0 it is -32, not yet due.
    if (static_cast<std::int32_t>(GetTickCount() - m_nDeadline) >= 0)
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_CHANGESTATE, GS_TITLE);
    return true;
}

bool CLogo2Screen::OnKeyDown(WPARAM key, LPARAM)
{
    if (!IsSkipKey(key))
        return false;
    ChangeScreen(GS_TITLE);
    return true;
}

bool CLogo2Screen::OnLButtonDown(WPARAM, int, int)
{
    ChangeScreen(GS_TITLE);
    return true;
}

bool CLogo2Screen::Redraw(bool noPresent)
{
    if (!ShowBackground(*this, "Logo2"))
        return false;
    if (!noPresent)
        Root()->m_pDisplayPages->Present();
    return true;
}

// The background is renewed only after the base has succeeded.
bool CLogo2Screen::RecreateImages() { return CGameState::RecreateImages() && RenewBackground(*this); }
bool CLogo2Screen::RestoreImages() { return CGameState::RestoreImages() && RenewBackground(*this); }
