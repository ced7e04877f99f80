/*
 * Hands GUI code the framework root's managers as plain pointers, each null while no root is
 * bound; the objects stay with the root.
 */
#include "screens/FrameworkGuiHost.h"

#include "app/Framework.h"
#include "app/GameState.h"

bool CFrameworkGuiHost::IsValid() const { return FrameworkReadyToDraw(m_pRoot); }
DirectDrawMgr* CFrameworkGuiHost::GetDirectDrawMgr() const { return m_pRoot ? m_pRoot->m_pDDrawMgr.get() : nullptr; }
CDisplayPages* CFrameworkGuiHost::GetDisplayPages() const { return m_pRoot ? m_pRoot->m_pDisplayPages.get() : nullptr; }
CEffectsList* CFrameworkGuiHost::GetEffectsList() const { return m_pRoot ? m_pRoot->m_pEffectsList.get() : nullptr; }
CImageSetMgr* CFrameworkGuiHost::GetImageSetMgr() const { return m_pRoot ? m_pRoot->m_pImageSetMgr.get() : nullptr; }
CSpriteMgr* CFrameworkGuiHost::GetSpriteMgr() const { return m_pRoot ? m_pRoot->m_pSpriteMgr.get() : nullptr; }
CLogicRegistry* CFrameworkGuiHost::GetLogicRegistry() const { return m_pRoot ? m_pRoot->m_pLogicRegistry.get() : nullptr; }
CSoundSetMgr* CFrameworkGuiHost::GetSoundSetMgr() const { return m_pRoot ? m_pRoot->m_pSoundSetMgr.get() : nullptr; }

CGuiHost* ScreenGuiHost()
{
    // One host serves every caller and is bound again on each call, so a pointer obtained earlier
    // follows the framework found by the latest call.
    static CFrameworkGuiHost host;
    host.Bind(g_ScreenServices.framework);
    return host.Root() ? &host : nullptr;
}
