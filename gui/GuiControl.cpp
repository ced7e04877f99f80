/*
 * Holds the state and input handling of the dialog controls: a common base, push buttons, check
 * boxes and sliders. Mouse and focus handlers change the state, mark the control GUI_DIRTY and
 * report to the owner window by posted WM_COMMAND messages, without waiting for its answer. A
 * flash runs on the tick clock: StartFlash sets it up, repeated Update calls toggle the lit phase,
 * and showing the pressed or checked frame ends it. Sliders keep a value and a thumb position in
 * step and can confine the cursor during a drag.
 */
#include "gui/GuiControl.h"

#include <algorithm>

#include "gui/GuiSoundBank.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "platform/timer.h"

bool CGuiControl::Create(int id, int left, int top, int right, int bottom, int soundId, std::uint32_t flags)
{
    m_nId = id;
    m_nLeft = left;
    m_nTop = top;
    m_nRight = right;
    m_nBottom = bottom;
    m_nCentreX = left + (right - left) / 2;
    m_nCentreY = top + (bottom - top) / 2;
    m_nSoundId = soundId;
    m_nFlags = flags | GUI_DIRTY;
    // Create drops the sound bank but leaves the owner window alone, so a bank has to be attached
    // after this call.
    m_pSoundBank = nullptr;
    m_nFlashRemaining = m_nFlashHalfPeriod = m_nFlashPhaseLeft = 0;
    m_nLastTick = GetTickCount();
    return true;
}

void CGuiControl::Reset()
{
    m_nId = -1;
    m_nLeft = m_nCentreX = m_nCentreY = -1;
    m_nTop = m_nRight = m_nBottom = 0;
    m_nFlags = 0;
    m_hOwner = nullptr;
    m_pSoundBank = nullptr;
    m_nSoundId = 0;
    m_nFlashRemaining = m_nFlashHalfPeriod = m_nFlashPhaseLeft = 0;
    m_nLastTick = 0;
}

bool CGuiControl::OnMouseMove(std::uint32_t, int, int)
{
    if (!HasFlag(GUI_HOVER_ENABLED))
        return false;
    m_nFlags |= GUI_HOVERED | GUI_DIRTY;
    return true;
}

bool CGuiControl::Update()
{
    if (m_nFlashRemaining == 0)
        return true;
    const std::uint32_t now = GetTickCount();
    // The unsigned difference survives a wrap of the tick counter. The cap makes a long stall
    // count as 100 ms, so the flash resumes instead of ending unseen.
    const std::uint32_t elapsed = std::min<std::uint32_t>(now - m_nLastTick, 100);
    m_nLastTick = now;
    if (elapsed >= m_nFlashRemaining) {
        StopFlash();
    } else {
        m_nFlashRemaining -= elapsed;
        // At most one toggle per call, and the next phase starts at full length. With a half
        // period of 250 and calls 16 ms apart, the 16th call finds 10 ms left and toggles.
        if (elapsed >= m_nFlashPhaseLeft) {
            m_nFlags ^= GUI_FLASH_LIT;
            m_nFlags |= GUI_DIRTY;
            m_nFlashPhaseLeft = m_nFlashHalfPeriod;
        } else {
            m_nFlashPhaseLeft -= elapsed;
        }
    }
    return true;
}

void CGuiControl::PlayClickSound()
{
    if (m_pSoundBank && m_nSoundId)
        m_pSoundBank->Play(m_nSoundId, 0);
}

void CGuiControl::PostCommand(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (m_hOwner)
        PostMessage(m_hOwner, message, wParam, lParam);
}

// Does not set GUI_FLASH_LIT, so an unlit control first lights up after one half period.
void CGuiControl::StartFlash(std::uint32_t remaining, std::uint32_t halfPeriod)
{
    m_nFlashRemaining = remaining;
    m_nFlashHalfPeriod = m_nFlashPhaseLeft = halfPeriod;
    m_nLastTick = GetTickCount();
}

void CGuiControl::StopFlash()
{
    m_nFlashRemaining = 0;
    m_nFlags &= ~GUI_FLASH_LIT;
    m_nFlags |= GUI_DIRTY;
}

// ---- buttons

bool CGuiButton::Create(int id, int left, int top, int right, int bottom, int command, int soundId, std::uint32_t flags)
{
    CGuiControl::Create(id, left, top, right, bottom, soundId, flags);
    m_nCommand = command;
    m_bPressed = false;
    return true;
}

void CGuiButton::Reset()
{
    CGuiControl::Reset();
    m_nCommand = 0;
    m_bPressed = false;
}

bool CGuiButton::OnLButtonDown(std::uint32_t, int, int)
{
    m_bPressed = true;
    m_nFlags |= GUI_DIRTY;
    return true;
}

bool CGuiButton::OnLButtonUp(std::uint32_t, int, int)
{
    PlayClickSound();
    PostCommand(WM_COMMAND, static_cast<WPARAM>(m_nCommand), 0);
    m_bPressed = false;
    m_nFlags |= GUI_DIRTY;
    return true;
}

// Gaining focus shows the button pressed and losing it lifts the button again; neither posts the
// command.
void CGuiButton::OnFocus(bool focused)
{
    m_bPressed = focused;
    CGuiControl::OnFocus(focused);
}

// Disabled wins over pressed, and pressed over hovered or flash-lit. Not a plain getter: the
// pressed frame ends a running flash, which also sets GUI_DIRTY.
int CGuiButton::CurrentFrame()
{
    int frame = GUI_FRAME_NORMAL;
    if (m_bPressed) {
        frame = GUI_FRAME_PRESSED;
        if (IsFlashing())
            StopFlash();
    } else if (HasFlag(GUI_HOVERED) || (IsFlashing() && HasFlag(GUI_FLASH_LIT))) {
        frame = GUI_FRAME_LIT;
    }
    return HasFlag(GUI_DISABLED) ? GUI_FRAME_DISABLED : frame;
}

// ---- check boxes

bool CGuiCheckBox::Create(int id, int left, int top, int right, int bottom, int uncheckCommand, int checkCommand,
                          int soundId, std::uint32_t flags)
{
    CGuiControl::Create(id, left, top, right, bottom, soundId, flags);
    m_nUncheckCommand = uncheckCommand;
    m_nCheckCommand = checkCommand;
    m_nChecked = m_nCheckedAtPress = 0;
    m_bPressing = false;
    return true;
}

void CGuiCheckBox::Reset()
{
    CGuiControl::Reset();
    m_nUncheckCommand = m_nCheckCommand = 0;
    m_nChecked = m_nCheckedAtPress = 0;
    m_bPressing = false;
}

bool CGuiCheckBox::SetCheck(int state)
{
    if (state != 0 && state != 1)
        return false;
    if (state != m_nChecked)
        m_nFlags |= GUI_DIRTY;
    m_nChecked = state;
    return true;
}

bool CGuiCheckBox::OnLButtonDown(std::uint32_t, int, int)
{
    // The box looks checked as soon as it is pressed, so the earlier state is kept to decide the
    // release: 0 ends at 1 with the check command, 1 goes back to 0 with the uncheck command.
    m_nCheckedAtPress = m_nChecked;
    m_nChecked = 1;
    m_bPressing = true;
    m_nFlags |= GUI_DIRTY;
    return true;
}

bool CGuiCheckBox::OnLButtonUp(std::uint32_t, int, int)
{
    // With GUI_NO_UNCHECK a box that was already checked stays so, without sound or command.
    if (m_nCheckedAtPress == 0) {
        m_nChecked = 1;
        if (m_nCheckCommand != 0) {
            PlayClickSound();
            PostCommand(WM_COMMAND, static_cast<WPARAM>(m_nCheckCommand), 0);
        }
    } else if (!HasFlag(GUI_NO_UNCHECK)) {
        m_nChecked = 0;
        if (m_nUncheckCommand != 0) {
            PlayClickSound();
            PostCommand(WM_COMMAND, static_cast<WPARAM>(m_nUncheckCommand), 0);
        }
    }
    m_bPressing = false;
    m_nFlags |= GUI_DIRTY;
    return true;
}

void CGuiCheckBox::OnFocus(bool focused)
{
    // Losing focus in mid-press cancels it: the state from before the press returns and nothing is
    // posted. After a release m_bPressing is false, so the new state stays.
    if (!focused && m_bPressing) {
        m_nChecked = m_nCheckedAtPress;
        m_bPressing = false;
    }
    CGuiControl::OnFocus(focused);
}

int CGuiCheckBox::CurrentFrame(bool hoverFrame)
{
    int frame = GUI_FRAME_NORMAL;
    if (m_nChecked) {
        frame = GUI_FRAME_PRESSED;
        if (IsFlashing())
            StopFlash();
    } else if ((hoverFrame && HasFlag(GUI_HOVERED)) || (IsFlashing() && HasFlag(GUI_FLASH_LIT))) {
        frame = GUI_FRAME_LIT;
    }
    return HasFlag(GUI_DISABLED) ? GUI_FRAME_DISABLED : frame;
}

// ---- sliders

bool CGuiSlider::Create(int id, int left, int top, int right, int bottom, int pressCommand, int moveCommand,
                        int releaseCommand, int x0, int y0, int x1, int y1, int minValue, int maxValue, int value,
                        int thumbWidth, int thumbHeight, HWND clipWindow, int soundId, std::uint32_t flags)
{
    // The track needs a length and the range at least two values, or positions and values could
    // not be mapped onto each other. A refusal leaves the control untouched.
    if ((x0 == x1 && y0 == y1) || minValue >= maxValue || thumbWidth < 1 || thumbHeight < 1)
        return false;
    CGuiControl::Create(id, left, top, right, bottom, soundId, flags);
    m_nPressCommand = pressCommand;
    m_nMoveCommand = moveCommand;
    m_nReleaseCommand = releaseCommand;
    m_nX0 = x0;
    m_nY0 = y0;
    m_nX1 = x1;
    m_nY1 = y1;
    m_nMin = minValue;
    m_nMax = maxValue;
    m_nThumbWidth = thumbWidth;
    m_nThumbHeight = thumbHeight;
    m_nThumbHalfWidth = thumbWidth / 2;
    m_nThumbHalfHeight = thumbHeight / 2;
    m_nDragging = 0;
    m_nGrabX = m_nGrabY = 0;
    m_hClipWindow = clipWindow;
    SetValue(value);
    return true;
}

void CGuiSlider::Reset()
{
    CGuiControl::Reset();
    m_nPressCommand = m_nMoveCommand = m_nReleaseCommand = -1;
    m_nX0 = m_nY0 = m_nX1 = m_nY1 = 0;
    m_nMin = 0;
    m_nMax = 1;
    m_nThumbX = m_nThumbY = 0;
    m_nThumbWidth = m_nThumbHeight = 1;
    m_nThumbHalfWidth = m_nThumbHalfHeight = 0;
    m_nDragging = 0;
    m_nGrabX = m_nGrabY = 0;
    m_hClipWindow = nullptr;
    m_nValue = 0;
}

namespace {

// Thumb position on one axis for a value; the value's span covers p0..p1 inclusive.
int ThumbFor(int p0, int p1, int value, int minValue, int maxValue)
{
    // Each value gets an equal band of pixels and the thumb stands at the band's start. On a track
    // 100..199 with values 0..9, value 3 gives 100 + 100 * 3 / 10 = 130 and value 9 gives 190; on
    // the reversed track 199..100 value 3 gives 169.
    const long long span = static_cast<long long>(maxValue) - minValue + 1;
    const long long offset = static_cast<long long>(value) - minValue;
    if (p0 == p1)
        return p0;
    if (p0 < p1)
        return static_cast<int>(p0 + (static_cast<long long>(p1) - p0 + 1) * offset / span);
    return static_cast<int>(p0 - (static_cast<long long>(p0) - p1 + 1) * offset / span);
}

}  // namespace

void CGuiSlider::SetValue(int value)
{
    m_nValue = std::clamp(value, m_nMin, m_nMax);
    m_nThumbX = ThumbFor(m_nX0, m_nX1, m_nValue, m_nMin, m_nMax);
    m_nThumbY = ThumbFor(m_nY0, m_nY1, m_nValue, m_nMin, m_nMax);
}

void CGuiSlider::SetThumbPos(int x, int y)
{
    // The reverse of ThumbFor, along one axis only. Positions past an end clamp to that end and
    // its value. In between, the thumb stays on the exact pixel, not at the band's start: on track
    // 100..199 with values 0..9, q = 139 gives 10 * 39 / 100 = 3 with the thumb at 139.
    const bool vertical = IsVertical();
    const int q = vertical ? y : x;
    const int p0 = vertical ? m_nY0 : m_nX0;
    const int p1 = vertical ? m_nY1 : m_nX1;
    const long long span = static_cast<long long>(m_nMax) - m_nMin + 1;
    int thumb;
    if (p0 < p1) {
        if (q <= p0) {
            thumb = p0;
            m_nValue = m_nMin;
        } else if (q >= p1) {
            thumb = p1;
            m_nValue = m_nMax;
        } else {
            thumb = q;
            m_nValue = static_cast<int>(m_nMin + span * (q - p0) / (static_cast<long long>(p1) - p0 + 1));
        }
    } else {
        if (q <= p1) {
            thumb = p1;
            m_nValue = m_nMax;
        } else if (q >= p0) {
            thumb = p0;
            m_nValue = m_nMin;
        } else {
            thumb = q;
            m_nValue = static_cast<int>(m_nMin + span * (p0 - q) / (static_cast<long long>(p0) - p1 + 1));
        }
    }
    (vertical ? m_nThumbY : m_nThumbX) = thumb;
}

bool CGuiSlider::InThumb(int x, int y) const
{
    return x >= m_nThumbX - m_nThumbHalfWidth && x <= m_nThumbX + m_nThumbHalfWidth &&
           y >= m_nThumbY - m_nThumbHalfHeight && y <= m_nThumbY + m_nThumbHalfHeight;
}

bool CGuiSlider::OnLButtonDown(std::uint32_t, int x, int y)
{
    // The list hands positions relative to the control; the track lives in client coordinates.
    const int cx = x + m_nLeft, cy = y + m_nTop;
    if (m_nPressCommand != -1)
        PostCommand(WM_COMMAND, static_cast<WPARAM>(m_nPressCommand), 0);
    m_nFlags |= GUI_DIRTY;
    m_nDragging = 1;
    // A press on the thumb leaves it in place; one beside it brings the thumb to the pointer. The
    // grab offset then keeps their distance: a thumb at 130 pressed at 134 gives 4, so a move to
    // 154 puts it at 150. ClipCursorToTrack uses the offset, so it comes last.
    if (!InThumb(cx, cy))
        SetThumbPos(cx, cy);
    m_nGrabX = cx - m_nThumbX;
    m_nGrabY = cy - m_nThumbY;
    ClipCursorToTrack();
    return true;
}

bool CGuiSlider::OnMouseMove(std::uint32_t, int x, int y)
{
    if (!m_nDragging)
        return false;
    const int oldX = m_nThumbX, oldY = m_nThumbY;
    SetThumbPos(x + m_nLeft - m_nGrabX, y + m_nTop - m_nGrabY);
    // The move command follows the thumb's pixel, not the value, so the value may be unchanged
    // when the command is posted.
    if (m_nThumbX != oldX || m_nThumbY != oldY) {
        m_nFlags |= GUI_DIRTY;
        if (m_nMoveCommand != -1)
            PostCommand(WM_COMMAND, static_cast<WPARAM>(m_nMoveCommand), 0);
    }
    return true;
}

bool CGuiSlider::OnLButtonUp(std::uint32_t, int, int)
{
    if (!m_nDragging)
        return false;
    if (m_nReleaseCommand != -1)
        PostCommand(WM_COMMAND, static_cast<WPARAM>(m_nReleaseCommand), 0);
    m_nFlags |= GUI_DIRTY;
    m_nDragging = 0;
    ReleaseCursorClip();
    return true;
}

void CGuiSlider::OnFocus(bool focused)
{
    // Ends the drag without the release command and keeps the value reached. The clip has to go
    // too, or the cursor would stay confined.
    if (!focused && m_nDragging) {
        ReleaseCursorClip();
        m_nDragging = 0;
    }
    CGuiControl::OnFocus(focused);
}

void CGuiSlider::ClipCursorToTrack()
{
    if (!m_hClipWindow)
        return;
    RECT clip{m_nLeft, m_nTop, m_nRight, m_nBottom};
    // Thumb plus grab offset is the point where the button went down. Across the track the cursor
    // is held to two pixels there; along it, it may use the control's whole length. A track that
    // is neither vertical nor level keeps the full control rectangle.
    if (IsVertical()) {
        clip.left = m_nThumbX + m_nGrabX - 1;
        clip.right = m_nThumbX + m_nGrabX + 1;
    } else if (m_nY0 == m_nY1) {
        clip.top = m_nThumbY + m_nGrabY - 1;
        clip.bottom = m_nThumbY + m_nGrabY + 1;
    }
    POINT topLeft{clip.left, clip.top}, bottomRight{clip.right, clip.bottom};
    ClientToScreen(m_hClipWindow, &topLeft);
    ClientToScreen(m_hClipWindow, &bottomRight);
    const RECT screen{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    ClipCursor(&screen);
}

void CGuiSlider::ReleaseCursorClip()
{
    // Same condition as for clipping, so a slider without a clip window does not lift a clip it
    // did not set.
    if (m_hClipWindow)
        ClipCursor(nullptr);
}
