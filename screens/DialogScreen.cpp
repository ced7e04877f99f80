/*
 * Shows a message box over the suspended screen, following the shared g_MessageBoxRequest.
 * EnterDialog sets up the painter and starts DrawDialog, which composes box, texts and buttons and
 * shows them at once or through AnimateFade. OnCommand answers a button's command through
 * CloseDialog, which pops the state and posts the result to the main window; ExitDialog fades out
 * and resets the shared state. The work surfaces carry pictures between these steps: 0 the
 * composed box, 1 the previous box for a cross-fade, 2 the screen below.
 */
#include "screens/DialogScreen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "game/SoundCues.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/StateMgr.h"
#include "gui/GuiImageControls.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "rez/RezArchive.h"
#include "screens/MessageBox.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"

// Shifts the box from the page centre, in pixels. ExitDialog sets both offsets back to 0, so a
// shift does not carry over to the next dialog.
int g_nDialogOffsetX = 0;
int g_nDialogOffsetY = 0;
// Set by KeepPictureForCrossFade and cleared when a fade has run. While it is set, the closing box
// skips its fade-out and the next fade-in blends the old box away.
bool g_bDialogCrossFadeArmed = false;

namespace {

constexpr const char* kDefaultHeaderSet = "GAME_MESSAGEBOXHEADERS_DEFAULT";
constexpr int kYesRow = 3;
constexpr int kNoRow = 4;

CStateMgr* g_pDialogStates = nullptr;

CDisplayPages* Pages(const CGuiHost* host) { return host ? host->GetDisplayPages() : nullptr; }

CDirSurf* PageSurface(const CGuiHost* host, bool third)
{
    CDisplayPages* pages = Pages(host);
    CDisplayBuffer* page = pages ? (third ? pages->ThirdPage() : pages->BackPage()) : nullptr;
    return page ? page->Surface() : nullptr;
}

bool FadeWanted() { return g_MessageBoxRequest.bFade; }
// Fading needs the composed picture and the screen below; without them the box is shown at once.
bool FadeReady() { return FadeWanted() && g_pDialogWorkSurface[0] && g_pDialogWorkSurface[2]; }

// The level of a linear ramp from a at t0 to b at t1.
int Ramp(int a, int b, std::uint32_t t0, std::uint32_t t1, std::uint32_t now)
{
    // The signed difference keeps the order right when the millisecond counter wraps. The two
    // early returns also rule out a zero divisor below. From 255 to 0 over 200 ms, the level after
    // 50 ms is 255 - 63 = 192.
    if (static_cast<std::int32_t>(now - t0) <= 0)
        return a;
    if (static_cast<std::int32_t>(now - t1) >= 0)
        return b;
    return static_cast<int>(a + static_cast<std::int64_t>(b - a) * (now - t0) / (t1 - t0));
}

void DrawSpritesOnBackPage(const CGuiHost* host)
{
    CSpriteMgr* sprites = host ? host->GetSpriteMgr() : nullptr;
    CDirSurf* back = PageSurface(host, false);
    if (sprites && back)
        sprites->DrawAll(back);
}

int ButtonWidth(const CGuiHost* host, int row)
{
    const CImageSet* set = FindImageSet(host, g_DialogButtonTable[row].pszImageSet ? g_DialogButtonTable[row].pszImageSet : "");
    const CSpriteFrame* frame = set ? set->GetImage(1) : nullptr;
    return frame ? frame->m_nWidth : CDialogScreen::kMissingButtonWidth;
}

}  // namespace

void SetDialogStateMgr(CStateMgr* states) { g_pDialogStates = states; }
CStateMgr* DialogStateMgr() { return g_pDialogStates; }

CDialogScreen::~CDialogScreen()
{
    m_Controls.Clear();
    m_Painter.Term();
    // Another dialog may have made its own painter current meanwhile, so the pointer is cleared
    // only if it still refers to this one.
    if (g_pCurrentDialogPainter == &m_Painter)
        g_pCurrentDialogPainter = nullptr;
}

CGameState* CDialogScreen::ScreenBelow() const
{
    return g_pDialogStates ? dynamic_cast<CGameState*>(g_pDialogStates->Suspended()) : nullptr;
}

void CDialogScreen::UseBoxFrame(const char* setName, int frame)
{
    std::snprintf(m_szBoxSetName, sizeof m_szBoxSetName, "%s", setName);
    m_nBoxFrame = frame;
    CGuiHost* host = g_ScreenServices.framework;
    CImageSetMgr* sets = host ? host->GetImageSetMgr() : nullptr;
    if (!sets || !g_ScreenServices.archive)
        return;
    // The folder name is the set name with IMAGES_ put after its first underscore: GAME_BOX is
    // loaded from GAME_IMAGES_BOX. A name without an underscore gets it at the end.
    std::string folder = setName;
    const std::size_t split = folder.find('_');
    folder.insert(split == std::string::npos ? folder.size() : split + 1, "IMAGES_");
    sets->LoadIndex(setName, frame, g_ScreenServices.archive, folder.c_str());
}

// Takes over the control in either case: it goes into m_Controls or is deleted, so the caller must
// not use the pointer after false.
bool CDialogScreen::AddControl(CGuiControl* control, bool created)
{
    if (created && m_Controls.Add(control, true))
        return true;
    delete control;
    return false;
}

CDialogButton* CDialogScreen::AddTableButton(int row, int x, int y)
{
    // Row 0 and rows outside the table yield no face. Creation is then skipped, and AddControl
    // deletes the button.
    const char* face = row > 0 && row < kDialogButtonRows ? g_DialogButtonTable[row].pszImageSet : nullptr;
    auto* button = new CDialogButton;
    const bool created =
        face && button->CreateFromName(1, x, y, GetDialogButtonCommand(row), g_ScreenServices.framework, face, 0, GUI_HOVER_ENABLED);
    return AddControl(button, created) ? button : nullptr;
}

void CDialogScreen::ButtonRowX(const int* rows, int count, int* x) const
{
    const CGuiHost* host = g_ScreenServices.framework;
    switch (count) {
    case 1:
        x[0] = m_nBoxLeft + m_nHalfBoxWidth;
        break;
    case 2: {
        // The gap runs from one x to the other and uses the first button's width. With the box's
        // middle at 300 and a width of 90 it is 120, giving 240 and 360.
        const int gap = ButtonWidth(host, rows[0]) + 30;
        x[0] = m_nBoxLeft + m_nHalfBoxWidth - gap / 2;
        x[1] = x[0] + gap;
        break;
    }
    case 3:
        x[0] = m_nBoxLeft + ButtonWidth(host, rows[0]) / 2 + 40;
        x[1] = m_nBoxLeft + m_nHalfBoxWidth;
        x[2] = m_nBoxLeft + m_nBoxWidth - ButtonWidth(host, rows[2]) / 2 - 40;
        break;
    // Writes four slots whatever the count, so x needs room for four. For a box at 100 that is 400
    // wide the result is 116, 238, 362 and 484; stepping inward from both ends leaves the
    // division's remainder in the middle gap.
    default: {
        x[0] = m_nBoxLeft + 16;
        x[3] = m_nBoxLeft + m_nBoxWidth - 16;
        const int step = (x[3] - x[0]) / 3;
        x[1] = x[0] + step;
        x[2] = x[3] - step;
        break;
    }
    }
}

int CDialogScreen::AddButtonRow(const int* rows, int count, int y)
{
    int x[4] = {};
    count = std::min(count, 4);
    ButtonRowX(rows, count, x);
    int made = 0;
    // A button that cannot be made leaves its place empty; the others keep their positions, and
    // the result counts those that were made.
    for (int i = 0; i < count; ++i)
        made += AddTableButton(rows[i], x[i], y) != nullptr;
    return made;
}

bool CDialogScreen::Enter(int id, int p1, int p2, int flags)
{
    UseBoxFrame(kMessageBoxSet, g_MessageBoxRequest.nBoxFrame);
    // These defaults must be set before EnterDialog, which builds the buttons and may replace
    // them. In a box with just an OK button, Esc keeps CMD_OK and so gives the same answer as
    // Enter.
    m_nEnterCommand = m_nEscCommand = CMD_OK;
    return EnterDialog(id, p1, p2, flags);
}

bool CDialogScreen::EnterDialog(int id, int p1, int p2, int flags)
{
    // Saved before anything is drawn and put back in ExitDialog, so time spent in the box does not
    // advance the game clock.
    m_nSavedGameClock = g_nGameClock;
    g_pCurrentDialogPainter = &m_Painter;
    CGuiHost* host = g_ScreenServices.framework;
    CDirSurf* third = PageSurface(host, true);
    if (!host || !host->IsReadyToDraw() || !Pages(host) || !third)
        return false;
    // The whole page stands in as the box area until DrawBox works out the real rectangle.
    m_rcBox = third->FullRect();
    if (!CGameState::Enter(id, p1, p2, flags))
        return false;
    m_bControlsBuilt = false;

    if (CGameState* below = ScreenBelow())
        below->Redraw(true);
    DrawSpritesOnBackPage(host);

    // The else branch serves two cases: no fade was asked for, or the setup for fading failed. In
    // the second the painter is set up again in the plain way, so the box can still appear.
    if (FadeWanted() && m_Painter.Init(host, true, true, true)) {
        if (g_pDialogWorkSurface[0])
            TargetClearedWorkSurface();
    } else {
        m_Painter.Init(host, true, false, false);
        m_Painter.SetTarget(nullptr);
    }
    DrawDialog(false);
    if (id != GS_GAMEPLAY)
        PlayDialogPopupCue();
    return true;
}

void CDialogScreen::TargetClearedWorkSurface()
{
    CDirSurf* work = g_pDialogWorkSurface[0];
    m_Painter.SetTarget(work);
    // Filling with the surface's own colour key removes the previous picture before the new box is
    // composed.
    if (work)
        work->Fill(work->GetColorKey());
}

void CDialogScreen::ExitDialog()
{
    // The fade-out comes first because it still needs the request, the painter and the work
    // surfaces, which the steps below release or reset.
    if (FadeReady())
        AnimateFade(false);
    // Taken into a local so that the restored clock does not depend on what Reset leaves in the
    // member.
    const std::uint32_t savedClock = m_nSavedGameClock;
    CGameState::Exit();
    m_Controls.Clear();
    m_Painter.Term();
    if (g_pCurrentDialogPainter == &m_Painter)
        g_pCurrentDialogPainter = nullptr;
    Reset();
    g_nGameClock = savedClock;
    g_MessageBoxRequest.Reset();
    g_nDialogOffsetX = g_nDialogOffsetY = 0;
}

bool CDialogScreen::Frame()
{
    m_Controls.Update();
    m_Controls.Draw(false);
    m_Painter.Present(true);
    return true;
}

bool CDialogScreen::OnCommand(int, int id, LPARAM)
{
    // Row 0 stands for a command that belongs to no dialog button; such a command is reported as
    // not handled.
    if (id == 0 || FindDialogButtonRow(id) == 0)
        return false;
    CloseDialog(id, CMD_MESSAGEBOXCLOSED, g_MessageBoxRequest.nBoxId);
    return true;
}

void CDialogScreen::CloseDialog(int pressedCommand, int resultCommand, LPARAM lParam)
{
    // For a message box the posted command says only that it closed; the button pressed is kept
    // here, and must be set before the message goes out.
    g_nLastDialogCommand = pressedCommand;
    Frame();
    if (CGameState* below = ScreenBelow())
        below->Redraw(true);
    const HWND mainWindow = g_hMainWnd;
    if (g_pDialogStates)
        g_pDialogStates->Pop();
    // This dialog has left: only the copies above are used from here on.
    PostMessage(mainWindow, WM_COMMAND, static_cast<WPARAM>(resultCommand), lParam);
}

bool CDialogScreen::OnPaint()
{
    m_Painter.Present(true);
    return true;
}

bool CDialogScreen::OnKeyDown(WPARAM key, LPARAM)
{
    const LPARAM boxId = g_MessageBoxRequest.nBoxId;
    // Y and N count only while the box has a Yes or a No button, and then send the same command as
    // Enter or Esc. The command is posted, not carried out here, so the dialog is not popped
    // inside its own key handler.
    const auto showsRow = [](int row) {
        for (int kind : g_MessageBoxRequest.nButtonKind)
            if (kind == row)
                return true;
        return false;
    };
    int command = 0;
    if (key == VK_RETURN || key == VK_SPACE || (key == 'Y' && showsRow(kYesRow)))
        command = m_nEnterCommand;
    else if (key == VK_ESCAPE || (key == 'N' && showsRow(kNoRow)))
        command = m_nEscCommand;
    if (command)
        PostMessage(g_hMainWnd, WM_COMMAND, static_cast<WPARAM>(command), boxId);
    return true;
}

bool CDialogScreen::OnMouseMove(WPARAM keyFlags, int x, int y)
{
    return m_Controls.OnMouseMove(static_cast<std::uint32_t>(keyFlags), x, y);
}

bool CDialogScreen::OnLButtonDown(WPARAM keyFlags, int x, int y)
{
    m_Controls.OnLButtonDown(static_cast<std::uint32_t>(keyFlags), x, y);
    // A click counts as handled even when it hits no control, whereas OnMouseMove passes on the
    // controls' own answer.
    return true;
}

bool CDialogScreen::OnLButtonUp(WPARAM keyFlags, int x, int y)
{
    m_Controls.OnLButtonUp(static_cast<std::uint32_t>(keyFlags), x, y);
    return true;
}

bool CDialogScreen::Redraw(bool)
{
    CGuiHost* host = g_ScreenServices.framework;
    if (!host || !host->IsReadyToDraw() || !Pages(host))
        return false;
    if (CGameState* below = ScreenBelow())
        below->Redraw(true);
    DrawSpritesOnBackPage(host);
    if (FadeReady()) {
        // The back page now holds the fresh screen and sprites, so it becomes the new backdrop for
        // AnimateFade. This must happen before DrawDialog, which composes the box on the cleared
        // surface 0.
        CopyWholeSurface(g_pDialogWorkSurface[2], PageSurface(host, false));
        TargetClearedWorkSurface();
    }
    DrawDialog(true);
    return true;
}

bool CDialogScreen::RecreateImages()
{
    // Makes the next DrawControls build the buttons anew.
    m_bControlsBuilt = false;
    return CGameState::RecreateImages();
}

bool CDialogScreen::DrawBox(bool redraw)
{
    CGuiHost* host = g_ScreenServices.framework;
    CDisplayPages* pages = Pages(host);
    if (!pages)
        return false;
    // On a redraw the screen below has just been drawn on the back page, so that page is the
    // background; on the first showing it is captured from the screen.
    if (redraw)
        pages->CopyBackToThird();
    else
        pages->CaptureScreenToThird();
    const CImageSet* set = FindImageSet(host, m_szBoxSetName);
    const CSpriteFrame* frame = set ? set->GetImage(m_nBoxFrame) : nullptr;
    CDirSurf* third = PageSurface(host, true);
    if (!frame || !frame->Surface() || !third)
        return false;
    CDirSurf* box = frame->Surface();
    m_nSurfaceWidth = third->Width();
    m_nSurfaceHeight = third->Height();
    m_nBoxWidth = box->Width();
    m_nBoxHeight = box->Height();
    m_nCentreX = m_nSurfaceWidth / 2;
    m_nCentreY = m_nSurfaceHeight / 2;
    m_nHalfBoxWidth = m_nBoxWidth / 2;
    m_nHalfBoxHeight = m_nBoxHeight / 2;
    // On a 640x480 page without offsets, a 300x200 box starts at 320 - 150 = 170 and 240 - 100 =
    // 140.
    m_nBoxLeft = m_nCentreX + g_nDialogOffsetX - m_nHalfBoxWidth;
    m_nBoxTop = m_nCentreY + g_nDialogOffsetY - m_nHalfBoxHeight;
    // With a fade, AnimateFade rebuilds the page from surface 2 and darkens it step by step, so it
    // is not dimmed here.
    if (g_MessageBoxRequest.bDim && !FadeReady())
        m_Painter.DimSurface(third, 25);
    m_Painter.DrawSurface(m_nBoxLeft, m_nBoxTop, box);
    const RECT& r = box->FullRect();
    // The box's rectangle in page coordinates. AnimateFade uses it as both source and destination,
    // because surface 0 holds the box at its final place.
    m_rcBox = {r.left + m_nBoxLeft, r.top + m_nBoxTop, r.right + m_nBoxLeft, r.bottom + m_nBoxTop};
    return true;
}

bool CDialogScreen::DrawControls(bool)
{
    if (!m_bControlsBuilt)
        BuildControls();
    m_Controls.Draw(true);
    if (FadeReady())
        AnimateFade(true);
    else
        m_Painter.Present(true);
    return true;
}

bool CDialogScreen::DrawBoxWithControls(bool redraw) { return DrawBox(redraw) && DrawControls(redraw); }

bool CDialogScreen::DrawDialog(bool redraw) { return DrawMessageBox(redraw); }

bool CDialogScreen::DrawMessageBox(bool redraw)
{
    if (!DrawBox(redraw))
        return false;
    CGuiHost* host = g_ScreenServices.framework;
    const MessageBoxRequest& request = g_MessageBoxRequest;
    // The text must go where the painter put the box: surface 0 when a fade will show it,
    // otherwise the third page.
    CDirSurf* target = FadeReady() ? g_pDialogWorkSurface[0] : PageSurface(host, true);

    const CImageSet* headerSet = nullptr;
    const char* headerText = request.szHeader;
    // An image header falls back from the requested set to the default set, and from there to
    // plain text. headerText stays null while a set is found, so just one kind of header is drawn.
    if (request.bHeaderIsImage) {
        headerSet = FindImageSet(host, request.szHeader);
        if (!headerSet)
            headerSet = FindImageSet(host, kDefaultHeaderSet);
        headerText = headerSet ? nullptr : "BRAKKEL";
    }
    if (headerText)
        m_Painter.DrawText(target, headerText, m_nBoxLeft + 50, m_nBoxTop + 7, m_nBoxLeft + m_nBoxWidth - 50, m_nBoxTop + 45,
                           request.nHeaderSize, 1, 1, "Arial");
    m_Painter.DrawText(target, request.szText, m_nBoxLeft + 16, m_nBoxTop + 50, m_nBoxLeft + m_nBoxWidth - 16,
                       m_nBoxTop + m_nBoxHeight - 40, request.nTextSize, 1, 1, "Arial");
    if (headerSet)
        m_Painter.DrawFrame(m_nCentreX, m_nCentreY - m_nHalfBoxHeight + 40, headerSet, request.nBoxFrame);
    return DrawControls(redraw);
}

int CDialogScreen::BuildControls()
{
    const MessageBoxRequest& request = g_MessageBoxRequest;
    if (request.nButtonKind[0] <= 0)
        return 0;
    m_Controls.Clear();
    m_Controls.Init(g_hMainWnd, nullptr);
    // Slot 0 is known to be in use; the rest are counted. The loop below takes the first count
    // slots, so used kinds must stand together at the front: {3, 4, 0, 0} gives two buttons.
    int count = 1;
    for (int i = 1; i < 4; ++i)
        count += request.nButtonKind[i] > 0;
    int x[4] = {};
    ButtonRowX(request.nButtonKind, count, x);
    for (int i = 0; i < count; ++i) {
        const int row = request.nButtonKind[i];
        if (!AddTableButton(row, x[i], m_nBoxTop + m_nBoxHeight - kRowOffsetFromBottom))
            continue;
        const int command = GetDialogButtonCommand(row);
        // Enter and Esc follow the buttons that were really made: a Yes/No box answers Enter with
        // CMD_YES and Esc with CMD_NO. If several match, the last one wins.
        if (command == CMD_OK || command == CMD_YES)
            m_nEnterCommand = command;
        if (command == CMD_CANCEL || command == CMD_NO)
            m_nEscCommand = command;
    }
    m_bControlsBuilt = true;
    return count;
}

void CDialogScreen::AnimateFade(bool fadeIn)
{
    const MessageBoxRequest& request = g_MessageBoxRequest;
    CGuiHost* host = g_ScreenServices.framework;
    CDirSurf* third = PageSurface(host, true);
    if (!host || !Pages(host) || !third || !request.bFade || request.nFadeTime <= 0)
        return;
    // With a cross-fade pending the old box stays on screen, and the next dialog's fade-in
    // replaces it.
    if (!fadeIn && g_bDialogCrossFadeArmed)
        return;
    const bool crossFade = g_bDialogCrossFadeArmed;
    if (!FadeReady() || (crossFade && !g_pDialogWorkSurface[1]))
        return;
    const std::uint32_t t0 = timeGetTime();
    const std::uint32_t t1 = t0 + static_cast<std::uint32_t>(request.nFadeTime);
    // Levels measure transparency: 0 is opaque and 255 invisible. A fade-in thus runs from 255 to
    // 0, while the old box in a cross-fade gets 255 - box; at 192 for the new box, the old one is
    // at 63.
    const int boxFrom = fadeIn ? 255 : 0, boxTo = fadeIn ? 0 : 255;
    const int dimFrom = fadeIn ? 0 : request.nFadeAlpha, dimTo = fadeIn ? request.nFadeAlpha : 0;
    m_Painter.SetTarget(third);
    int lastDrawn = -1;
    for (;;) {
        const std::uint32_t now = timeGetTime();
        // The loop blocks until the time is over, then makes one last round with this false. That
        // round draws the box opaque after a fade-in and leaves it out after a fade-out.
        const bool inTime = static_cast<std::int32_t>(now - t1) <= 0;
        const int box = Ramp(boxFrom, boxTo, t0, t1, now);
        // An unchanged level would give the same picture, so wait instead. The start value -1
        // matches no level, which ensures a first drawing.
        if (box == lastDrawn && inTime) {
            Sleep(5);
            continue;
        }
        lastDrawn = box;
        // In a cross-fade the background is already dark from the previous box, so the dimming
        // holds its final level instead of starting over.
        const int dim = crossFade ? request.nFadeAlpha : Ramp(dimFrom, dimTo, t0, t1, now);
        if (request.bDim) {
            third->Fill(0);
            m_Painter.SetAlphaBlend(true, static_cast<std::uint8_t>(dim));
            m_Painter.DrawSurface(0, 0, g_pDialogWorkSurface[2]);
        } else {
            CopyWholeSurface(third, g_pDialogWorkSurface[2]);
        }
        if (crossFade && inTime) {
            m_Painter.SetAlphaBlend(true, static_cast<std::uint8_t>(255 - box));
            m_Painter.DrawSurface(0, 0, g_pDialogWorkSurface[1]);
        }
        if (fadeIn || inTime) {
            m_Painter.SetAlphaBlend(inTime, static_cast<std::uint8_t>(box));
            m_Painter.SetSourceRect(&m_rcBox);
            m_Painter.SetDestRect(&m_rcBox);
            m_Painter.DrawSurface(0, 0, g_pDialogWorkSurface[0]);
            // The backdrop and the old box are drawn as whole surfaces in the next round, so the
            // limit to the box area must be lifted again.
            m_Painter.SetSourceRect(nullptr);
            m_Painter.SetDestRect(nullptr);
        }
        m_Painter.SetAlphaBlend(false, 0);
        m_Painter.Present(true);
        if (!inTime)
            break;
    }
    g_bDialogCrossFadeArmed = false;
}

// Call this while surface 0 still holds the box, before ExitDialog. The conditions cover what
// AnimateFade needs, so the cross-fade is not armed when it could not run.
void CDialogScreen::KeepPictureForCrossFade()
{
    CGuiHost* host = g_ScreenServices.framework;
    if (!host || !Pages(host) || !PageSurface(host, true) || !g_MessageBoxRequest.bFade || g_MessageBoxRequest.nFadeTime <= 0 ||
        !g_pDialogWorkSurface[0] || !g_pDialogWorkSurface[1])
        return;
    g_pDialogWorkSurface[1]->Fill(g_pDialogWorkSurface[1]->GetColorKey());
    CopyWholeSurface(g_pDialogWorkSurface[1], g_pDialogWorkSurface[0]);
    g_bDialogCrossFadeArmed = true;
}
