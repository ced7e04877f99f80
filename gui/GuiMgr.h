/*
 * Declares the list that owns or borrows controls, finds them by position or id, and passes mouse
 * events on to them. Init prepares the list, Add fills it, and Update and Draw are then called
 * repeatedly.
 */
#pragma once
// The control list of a screen or dialog: up to 64 controls in insertion order, mouse
// routing with focus (the pressed control) and hover, per-frame update and redraw.
#include "gui/GuiControl.h"

class CGuiMgr {
public:
    static constexpr int kMaxControls = 64;

    CGuiMgr() { Reset(); }
    ~CGuiMgr() { Clear(); }
    // Not copyable, as two lists would otherwise delete the same owned controls.
    CGuiMgr(const CGuiMgr&) = delete;
    CGuiMgr& operator=(const CGuiMgr&) = delete;

    bool Init(HWND owner, CGuiSoundBank* soundBank);
    void Clear();
    void Reset();
    bool Add(CGuiControl* control, bool owned);
    CGuiControl* GetFirst();
    CGuiControl* GetNext();
    int Update();
    int Draw(bool force);
    void SetFocus(CGuiControl* control);
    CGuiControl* HitTest(int x, int y) const;
    bool OnMouseMove(std::uint32_t flags, int x, int y);
    bool OnLButtonDown(std::uint32_t flags, int x, int y);
    bool OnRButtonDown(std::uint32_t flags, int x, int y);
    bool OnLButtonUp(std::uint32_t flags, int x, int y);
    CGuiControl* FindById(int id) const;
    bool EnableControl(int id);
    bool DisableControl(int id);

    CGuiControl* GetFocused() const { return m_pFocused; }
    CGuiControl* GetHovered() const { return m_pHovered; }
    int GetCount() const { return m_nCount; }

private:
    bool OnButtonDown(std::uint32_t flags, int x, int y, bool right);

    HWND m_hOwner;
    int m_nCount;
    CGuiControl* m_pControls[kMaxControls];
    CGuiControl* m_pFocused;
    CGuiControl* m_pHovered;
    // Index of the control that GetNext returns next.
    int m_nIterator;
    // Subtracted from incoming mouse positions before the hit test, so control rectangles are
    // relative to this point.
    int m_nOriginX, m_nOriginY;
    CGuiSoundBank* m_pSoundBank;
};
