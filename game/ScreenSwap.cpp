/*
 * Replaces the play screen by copying between the display pages and the dialog work surfaces. The
 * old screen must be saved with CopyPreparedScreen before the new one is drawn on the back page;
 * SwapNewScreen then stores the new one and puts the old one back on both pages. From there either
 * CrossFade blends the stored screen in, or WiperLogic uncovers it through CopyNewScreenRows as
 * its sprite moves down. Each step gives up quietly when a surface it needs is missing.
 */
#include "game/ScreenSwap.h"

#include <cstdint>

#include "app/AppGlobals.h"
#include "app/Framework.h"
#include "app/GameState.h"
#include "game/GameCommands.h"
#include "game/LogicFades.h"
#include "game/Transitions.h"
#include "gui/DialogPainter.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"

namespace {

constexpr int kHeight = 600;
constexpr int kLastRow = kHeight - 1;
enum : std::int32_t { kStateRunning = 15 };
constexpr int kWipePauseMs = 500;
constexpr int kWipeEndMs = 2000;
constexpr int kWipeDoneParam = 3;

// The wipe in progress (one wiper at a time).
int g_nLastRowCopied = -1;
std::int64_t g_nWipeStart = 0;
std::int64_t g_nWipeEnd = 0;

CDisplayPages* Pages()
{
    CFramework* root = g_ScreenServices.framework;
    return root ? root->GetDisplayPages() : nullptr;
}

CDirSurf* BackSurface()
{
    CDisplayPages* pages = Pages();
    return pages && pages->BackPage() ? pages->BackPage()->Surface() : nullptr;
}

CDirSurf* ThirdSurface()
{
    CDisplayPages* pages = Pages();
    return pages && pages->ThirdPage() ? pages->ThirdPage()->Surface() : nullptr;
}

// Keeps the target's system-memory mirror in step, as every copy here must.
void CopyBand(CDirSurf* target, CDirSurf* source, const RECT& band)
{
    if (target->DrawsOnMirror())
        target->BltFastMirror(band.left, band.top, source, &band, DDBLTFAST_WAIT);
    target->BltFast(band.left, band.top, source, &band, DDBLTFAST_WAIT);
}

}  // namespace

bool CopyPreparedScreen()
{
    CDirSurf* back = BackSurface();
    if (!back || !g_pDialogWorkSurface[2])
        return false;
    CopyWholeSurface(g_pDialogWorkSurface[2], back);
    return true;
}

bool SwapNewScreen()
{
    CDirSurf* back = BackSurface();
    CDirSurf* third = ThirdSurface();
    CDirSurf* newScreen = g_pDialogWorkSurface[0];
    CDirSurf* oldScreen = g_pDialogWorkSurface[2];
    if (!back || !third || !newScreen || !oldScreen)
        return false;
    // The new screen exists only on the back page at this point, so it must be stored before the
    // next copy overwrites it.
    CopyWholeSurface(newScreen, back);
    CopyWholeSurface(back, oldScreen);
    CopyWholeSurface(third, oldScreen);
    return true;
}

void CrossFade(int ms)
{
    CDirSurf* back = BackSurface();
    CDirSurf* third = ThirdSurface();
    CDirSurf* newScreen = g_pDialogWorkSurface[0];
    if (ms <= 0 || !back || !third || !newScreen)
        return;
    // The third page keeps an unblended old screen, from which the back page is restored after
    // each step.
    CopyWholeSurface(third, back);
    const RECT whole = back->FullRect();
    const std::uint32_t start = GetTickCount();
    for (std::uint32_t now = start; !TickReached(now, start + static_cast<std::uint32_t>(ms)); now = GetTickCount()) {
        // The level follows elapsed time, not a step count: with 1000 ms, 250 ms in gives 255 - 63
        // = 192. The product is made in 64 bits so that long fades cannot overflow.
        const int level = 255 - static_cast<int>(static_cast<std::int64_t>(now - start) * 255 / ms);
        back->AlphaBlend(&whole, newScreen, &whole, level);
        PresentBlock(0, 0, whole.right, whole.bottom);
        // Without this each blend would build on the previous one and the fade would run ahead of
        // its level.
        CopyWholeSurface(back, third);
        PaceUntil(now + 1);
    }
}

void CopyNewScreenRows(int first, int last)
{
    CDirSurf* newScreen = g_pDialogWorkSurface[0];
    CDirSurf* back = BackSurface();
    CDirSurf* third = ThirdSurface();
    if (first < 0 || first > last || last >= kHeight || !newScreen || !back || !third)
        return;
    // A RECT's bottom is exclusive, hence last + 1: rows 0 to 599 need a bottom of 600.
    const RECT band{0, first, newScreen->Width(), last + 1};
    CopyBand(back, newScreen, band);
    CopyBand(third, newScreen, band);
}

int WiperLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    const std::int64_t now = GameNow();
    if (logic.m_nEvent == kLogicEventNew) {
        sprite->SetImageSet("GAME_WIPERS");
        sprite->m_nX = 400;
        sprite->m_nY = -32;
        logic.m_nEvent = kStateRunning;
        // With -1 the first band begins at row 0.
        g_nLastRowCopied = -1;
        g_nWipeStart = now + kWipePauseMs;
        // Both times count from now, so the sweep itself takes 1500 ms after the 500 ms pause.
        g_nWipeEnd = now + kWipeEndMs;
    }
    if (logic.m_nEvent != kStateRunning || now < g_nWipeStart)
        return 0;
    const int y = Interpolate(now, g_nWipeStart, g_nWipeEnd, 0, kLastRow);
    sprite->m_nY = y;
    // A frame may move several rows, so every row since the last copy goes over in one band: from
    // 120 to 131 copies rows 121 to 131. Interpolate has to stop at row 599, since
    // CopyNewScreenRows refuses a band that reaches past it.
    if (y > g_nLastRowCopied) {
        CopyNewScreenRows(g_nLastRowCopied + 1, y);
        g_nLastRowCopied = y;
    }
    // Tested after the copy, so the last rows are in place before the command is posted and the
    // wiper goes away.
    if (y >= kLastRow) {
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_PHASEAFTERSIGN, kWipeDoneParam);
        sprite->SetFlag(kSpriteDelete);
    }
    return 0;
}
