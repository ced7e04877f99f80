#pragma once
// The framework root as the GUI library sees it.
#include "gui/GuiHost.h"

class CFramework;

class CFrameworkGuiHost : public CGuiHost {
public:
    explicit CFrameworkGuiHost(CFramework* root = nullptr) : m_pRoot(root) {}
    void Bind(CFramework* root) { m_pRoot = root; }
    CFramework* Root() const { return m_pRoot; }

    // Valid, and neither starting nor switching the display.
    bool IsValid() const override;
    DirectDrawMgr* GetDirectDrawMgr() const override;
    CDisplayPages* GetDisplayPages() const override;
    CEffectsList* GetEffectsList() const override;
    CImageSetMgr* GetImageSetMgr() const override;
    CSpriteMgr* GetSpriteMgr() const override;
    CLogicRegistry* GetLogicRegistry() const override;
    CSoundSetMgr* GetSoundSetMgr() const override;

private:
    CFramework* m_pRoot;
};

// The view of the screens' framework root (g_ScreenServices); null without a root.
CGuiHost* ScreenGuiHost();
