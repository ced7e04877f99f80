/*
 * Keeps the state of a control and the hooks through which a control list drives it: a rectangle,
 * a flag word, an owner window, a sound bank and flash timers. The list routes mouse input to the
 * virtual handlers. The base versions of the button handlers refuse it by returning false, and the
 * button, check box and slider replace the left-button ones. A change of look is announced by
 * setting GUI_DIRTY, on which the list calls Draw. Buttons and check boxes turn their state into a
 * frame number in CurrentFrame, which the drawing layers then show.
 */
#pragma once
// Controls of a screen's control list: the logic of push buttons, check boxes and sliders.
// Image and dialog layers derive from these and only add drawing.
#include "platform/win32types.h"

#include <cstdint>

class CGuiSoundBank;

// Control flags.
constexpr std::uint32_t GUI_FOCUSED = 0x1;
// Set by the list when it takes ownership. CGuiMgr::Clear deletes only controls that carry this
// flag, so losing it leaks the control.
constexpr std::uint32_t GUI_OWNED = 0x2;
// Asks for one redraw: CGuiMgr::Draw skips controls without this flag and clears it after drawing.
constexpr std::uint32_t GUI_DIRTY = 0x4;
constexpr std::uint32_t GUI_DISABLED = 0x8;
constexpr std::uint32_t GUI_NO_UNCHECK = 0x10;
constexpr std::uint32_t GUI_FLASH_LIT = 0x40;
// Without this flag the list does not end a hover when the mouse moves off the control.
constexpr std::uint32_t GUI_HOVER_ENABLED = 0x80;
// Has to be set by the time the control's own OnMouseMove returns true, as the list tracks a
// control as hovered only then.
constexpr std::uint32_t GUI_HOVERED = 0x100;

// Frames of an image set used as a control face.
constexpr int GUI_FRAME_NORMAL = 1;
constexpr int GUI_FRAME_PRESSED = 2;
constexpr int GUI_FRAME_DISABLED = 3;
constexpr int GUI_FRAME_LIT = 4;

class CGuiControl {
public:
    // A virtual call in a constructor runs this class's Reset, not an override. The fields below
    // therefore get their values from Reset, while those of the derived classes start from their
    // own initialisers.
    CGuiControl() { Reset(); }
    virtual ~CGuiControl() = default;
    CGuiControl(const CGuiControl&) = delete;
    CGuiControl& operator=(const CGuiControl&) = delete;

    virtual bool Create(int id, int left, int top, int right, int bottom, int soundId, std::uint32_t flags);
    // Reset is virtual, so the derived fields are cleared as well. A layer that holds a sprite
    // must override this to give up the sprite before its id is cleared.
    virtual void Destroy() { Reset(); }
    virtual void Reset();
    // Mouse positions are relative to the control's top-left corner.
    virtual bool OnMouseMove(std::uint32_t flags, int x, int y);
    virtual bool OnLButtonDown(std::uint32_t, int, int) { return false; }
    virtual bool OnRButtonDown(std::uint32_t, int, int) { return false; }
    virtual bool OnLButtonUp(std::uint32_t, int, int) { return false; }
    virtual void OnFocus(bool) { m_nFlags |= GUI_DIRTY; }
    virtual bool Update();
    virtual bool Draw() { return true; }
    virtual void PlayClickSound();

    void PostCommand(UINT message, WPARAM wParam, LPARAM lParam) const;
    // Starts flashing the lit flag: `remaining` ms in all, toggling every `halfPeriod` ms.
    void StartFlash(std::uint32_t remaining, std::uint32_t halfPeriod);
    void StopFlash();
    bool IsFlashing() const { return m_nFlashRemaining > 0; }

    // Both edges count as inside: left 10 and right 19 cover ten pixels. A right edge below the
    // left one matches no point.
    bool Contains(int x, int y) const { return x >= m_nLeft && x <= m_nRight && y >= m_nTop && y <= m_nBottom; }
    // True if at least one bit of the argument is set, so a combined mask does not test for all of
    // its flags.
    bool HasFlag(std::uint32_t flag) const { return (m_nFlags & flag) != 0; }

    int m_nId;
    std::uint32_t m_nFlags;
    int m_nLeft, m_nTop, m_nRight, m_nBottom;
    int m_nCentreX, m_nCentreY;
    HWND m_hOwner;
    CGuiSoundBank* m_pSoundBank;
    int m_nSoundId;
    std::uint32_t m_nFlashRemaining;
    std::uint32_t m_nFlashHalfPeriod;
    std::uint32_t m_nFlashPhaseLeft;
    std::uint32_t m_nLastTick;
};

class CGuiButton : public CGuiControl {
public:
    using CGuiControl::Create;
    // Has one parameter more than the inherited Create and so overloads it. Without the using
    // declaration this name would hide the inherited one.
    bool Create(int id, int left, int top, int right, int bottom, int command, int soundId, std::uint32_t flags);
    void Reset() override;
    bool OnLButtonDown(std::uint32_t flags, int x, int y) override;
    bool OnLButtonUp(std::uint32_t flags, int x, int y) override;
    void OnFocus(bool focused) override;
    // The face to show now; pressing stops a flash.
    int CurrentFrame();

    int m_nCommand = 0;
    bool m_bPressed = false;
};

class CGuiCheckBox : public CGuiControl {
public:
    using CGuiControl::Create;
    bool Create(int id, int left, int top, int right, int bottom, int uncheckCommand, int checkCommand, int soundId,
                std::uint32_t flags);
    void Reset() override;
    bool SetCheck(int state);
    bool OnLButtonDown(std::uint32_t flags, int x, int y) override;
    bool OnLButtonUp(std::uint32_t flags, int x, int y) override;
    void OnFocus(bool focused) override;
    // The face to show now; `hoverFrame` is false for faces without a hover frame.
    int CurrentFrame(bool hoverFrame);

    int m_nUncheckCommand = 0;
    int m_nCheckCommand = 0;
    int m_nChecked = 0;
    int m_nCheckedAtPress = 0;
    bool m_bPressing = false;
};

class CGuiSlider : public CGuiControl {
public:
    using CGuiControl::Create;
    bool Create(int id, int left, int top, int right, int bottom, int pressCommand, int moveCommand, int releaseCommand,
                int x0, int y0, int x1, int y1, int minValue, int maxValue, int value, int thumbWidth, int thumbHeight,
                HWND clipWindow, int soundId, std::uint32_t flags);
    void Reset() override;
    void SetValue(int value);
    void SetThumbPos(int x, int y);
    bool OnLButtonDown(std::uint32_t flags, int x, int y) override;
    bool OnMouseMove(std::uint32_t flags, int x, int y) override;
    bool OnLButtonUp(std::uint32_t flags, int x, int y) override;
    void OnFocus(bool focused) override;
    virtual void ClipCursorToTrack();
    virtual void ReleaseCursorClip();

    // Only the x ends are compared, so a track whose two ends coincide also counts as vertical.
    bool IsVertical() const { return m_nX0 == m_nX1; }
    bool InThumb(int x, int y) const;

    int m_nPressCommand = -1, m_nMoveCommand = -1, m_nReleaseCommand = -1;
    int m_nX0 = 0, m_nY0 = 0, m_nX1 = 0, m_nY1 = 0;
    // The default range of 0 to 1 keeps the span from minimum to maximum non-zero before Create is
    // called.
    int m_nMin = 0, m_nMax = 1;
    int m_nThumbX = 0, m_nThumbY = 0;
    int m_nThumbWidth = 1, m_nThumbHeight = 1, m_nThumbHalfWidth = 0, m_nThumbHalfHeight = 0;
    int m_nDragging = 0;
    int m_nGrabX = 0, m_nGrabY = 0;
    HWND m_hClipWindow = nullptr;
    int m_nValue = 0;
};
