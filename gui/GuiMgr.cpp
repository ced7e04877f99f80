/*
 * Routes mouse input, updates and redraws to a flat array of controls. A button press finds the
 * control under the mouse and gives it the focus, and the release reaches it only if the mouse is
 * still over it. Moves keep track of one hovered control. Handlers mark controls dirty, and Draw
 * repaints just those unless forced. Init has to come before Add, because Add hands the list's
 * owner window and sound bank on to the control.
 */
#include "gui/GuiMgr.h"

#include "platform/messages.h"
#include "platform/window.h"

namespace {
// The virtual keys of the buttons acting as primary and secondary (swapped by the system).
int g_nPrimaryButton = VK_LBUTTON;
int g_nSecondaryButton = VK_RBUTTON;
// Consecutive updates, over all lists, with a control focused and the primary button up.
int g_nReleasedUpdates = 0;
}  // namespace

bool CGuiMgr::Init(HWND owner, CGuiSoundBank* soundBank)
{
    // Comes first because Clear ends in Reset, which would null the owner and the sound bank
    // assigned below.
    Clear();
    m_hOwner = owner;
    m_pSoundBank = soundBank;
    // GetAsyncKeyState reports physical buttons, so Update needs to know which one acts as primary
    // after a swap.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    g_nPrimaryButton = swapped ? VK_RBUTTON : VK_LBUTTON;
    g_nSecondaryButton = swapped ? VK_LBUTTON : VK_RBUTTON;
    return true;
}

void CGuiMgr::Clear()
{
    // The flag is read from each control, owned or not, so a control that the list does not own
    // must still exist when this runs.
    for (int i = 0; i < m_nCount; ++i)
        if (m_pControls[i]->HasFlag(GUI_OWNED))
            delete m_pControls[i];
    Reset();
}

// Drops the pointers without deleting anything. The constructor calls it on uninitialised fields,
// so it must not read them.
void CGuiMgr::Reset()
{
    m_hOwner = nullptr;
    m_nCount = 0;
    for (CGuiControl*& slot : m_pControls)
        slot = nullptr;
    m_pFocused = m_pHovered = nullptr;
    m_nIterator = 0;
    m_nOriginX = m_nOriginY = 0;
    m_pSoundBank = nullptr;
}

bool CGuiMgr::Add(CGuiControl* control, bool owned)
{
    // On false the list has not taken ownership and the caller still holds the control. The 65th
    // control is refused this way.
    if (!control || m_nCount >= kMaxControls)
        return false;
    if (owned)
        control->m_nFlags |= GUI_OWNED;
    // An owner set beforehand is kept, whereas the sound bank below is replaced in any case.
    if (!control->m_hOwner)
        control->m_hOwner = m_hOwner;
    control->m_pSoundBank = m_pSoundBank;
    m_pControls[m_nCount++] = control;
    return true;
}

CGuiControl* CGuiMgr::GetFirst()
{
    m_nIterator = 0;
    return GetNext();
}

CGuiControl* CGuiMgr::GetNext()
{
    // There is one iterator per list, so a nested walk would disturb the outer one. At the end the
    // answer stays null until GetFirst starts again.
    return m_nIterator < m_nCount ? m_pControls[m_nIterator++] : nullptr;
}

int CGuiMgr::Update()
{
    int updated = 0;
    for (int i = 0; i < m_nCount; ++i)
        updated += m_pControls[i]->Update() ? 1 : 0;
    // A press released outside the window, or a focus kept after a click, lets go a few
    // frames after the button is up.
    if (m_pFocused && (GetAsyncKeyState(g_nPrimaryButton) & 0x8000) == 0) {
        // Updates with the button up count 1, 2, 3, and the fourth in a row drops the focus. The
        // wait leaves time for the button-up message to reach OnLButtonUp first.
        if (++g_nReleasedUpdates > 3)
            SetFocus(nullptr);
    } else {
        g_nReleasedUpdates = 0;
    }
    return updated;
}

int CGuiMgr::Draw(bool force)
{
    int drawn = 0;
    for (int i = 0; i < m_nCount; ++i) {
        CGuiControl* control = m_pControls[i];
        if (force)
            control->m_nFlags |= GUI_DIRTY;
        if (control->HasFlag(GUI_DIRTY)) {
            drawn += control->Draw() ? 1 : 0;
            // Cleared after Draw, so a flag that the control sets while drawing does not cause
            // another redraw.
            control->m_nFlags &= ~GUI_DIRTY;
        }
    }
    return drawn;
}

void CGuiMgr::SetFocus(CGuiControl* control)
{
    // A disabled control is refused and the old focus stays. Null passes, and is how the focus is
    // dropped.
    if (control == m_pFocused || (control && control->HasFlag(GUI_DISABLED)))
        return;
    if (m_pFocused) {
        // The control is told while it still carries GUI_FOCUSED and is still m_pFocused; both
        // change afterwards.
        m_pFocused->OnFocus(false);
        m_pFocused->m_nFlags &= ~GUI_FOCUSED;
    }
    m_pFocused = control;
    if (control) {
        control->OnFocus(true);
        control->m_nFlags |= GUI_FOCUSED;
    }
}

// Where rectangles overlap, the control added first wins. Disabled controls are found too, so
// callers test for that themselves.
CGuiControl* CGuiMgr::HitTest(int x, int y) const
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_pControls[i]->Contains(x, y))
            return m_pControls[i];
    return nullptr;
}

bool CGuiMgr::OnMouseMove(std::uint32_t flags, int x, int y)
{
    x -= m_nOriginX;
    y -= m_nOriginY;
    CGuiControl* under = HitTest(x, y);
    if (m_pHovered && m_pHovered->HasFlag(GUI_HOVER_ENABLED) && m_pHovered != under) {
        m_pHovered->m_nFlags &= ~GUI_HOVERED;
        m_pHovered->m_nFlags |= GUI_DIRTY;
        m_pHovered = nullptr;
    }
    if (!under)
        return false;
    // The hover is taken on only if the control accepted the move and carries GUI_HOVERED. The
    // return value below is true for any control under the mouse, even a disabled one.
    if (!under->HasFlag(GUI_DISABLED) && under->OnMouseMove(flags, x - under->m_nLeft, y - under->m_nTop) &&
        under->HasFlag(GUI_HOVERED))
        m_pHovered = under;
    return true;
}

bool CGuiMgr::OnButtonDown(std::uint32_t flags, int x, int y, bool right)
{
    x -= m_nOriginX;
    y -= m_nOriginY;
    // Dropping the focus first means that pressing the same control again still gives it a fresh
    // OnFocus(false) and OnFocus(true), as SetFocus ignores an unchanged control.
    SetFocus(nullptr);
    CGuiControl* under = HitTest(x, y);
    if (!under)
        return false;
    // The press counts as handled, but the control gets neither the focus nor the event.
    if (under->HasFlag(GUI_DISABLED))
        return true;
    SetFocus(under);
    return right ? under->OnRButtonDown(flags, x - under->m_nLeft, y - under->m_nTop)
                 : under->OnLButtonDown(flags, x - under->m_nLeft, y - under->m_nTop);
}

bool CGuiMgr::OnLButtonDown(std::uint32_t flags, int x, int y) { return OnButtonDown(flags, x, y, false); }

bool CGuiMgr::OnRButtonDown(std::uint32_t flags, int x, int y) { return OnButtonDown(flags, x, y, true); }

bool CGuiMgr::OnLButtonUp(std::uint32_t flags, int x, int y)
{
    if (!m_pFocused)
        return false;
    x -= m_nOriginX;
    y -= m_nOriginY;
    CGuiControl* under = HitTest(x, y);
    if (under != m_pFocused) {
        SetFocus(nullptr);  // the click is cancelled; the control restores itself
        return false;
    }
    if (under->HasFlag(GUI_DISABLED))
        return true;
    const bool handled = under->OnLButtonUp(flags, x - under->m_nLeft, y - under->m_nTop);
    // A release ends the hover even if the mouse stays put; the next move can start it again.
    if (m_pHovered == under) {
        if (under->HasFlag(GUI_HOVERED))
            under->m_nFlags |= GUI_DIRTY;
        under->m_nFlags &= ~GUI_HOVERED;
        m_pHovered = nullptr;
    }
    return handled;
}

CGuiControl* CGuiMgr::FindById(int id) const
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_pControls[i]->m_nId == id)
            return m_pControls[i];
    return nullptr;
}

bool CGuiMgr::EnableControl(int id)
{
    CGuiControl* control = FindById(id);
    if (!control)
        return false;
    // Marked dirty so that the face for the new state appears at the next Draw.
    control->m_nFlags = (control->m_nFlags & ~GUI_DISABLED) | GUI_DIRTY;
    return true;
}

bool CGuiMgr::DisableControl(int id)
{
    CGuiControl* control = FindById(id);
    if (!control)
        return false;
    control->m_nFlags |= GUI_DISABLED | GUI_DIRTY;
    return true;
}
