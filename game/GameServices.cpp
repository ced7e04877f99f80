/*
 * Hands out the managers and the archive by reading g_ScreenServices afresh on each call, so
 * nothing is cached here; the pointers are borrowed, and the archive is read without asking for a
 * framework.
 */
#include "game/GameServices.h"

#include "app/Framework.h"
#include "app/GameState.h"

CSpriteMgr* GameSprites() { return g_ScreenServices.framework ? g_ScreenServices.framework->m_pSpriteMgr.get() : nullptr; }
CImageSetMgr* GameImageSets() { return g_ScreenServices.framework ? g_ScreenServices.framework->m_pImageSetMgr.get() : nullptr; }
CSoundSetMgr* GameSoundSet() { return g_ScreenServices.framework ? g_ScreenServices.framework->m_pSoundSetMgr.get() : nullptr; }
CEffectsList* GameEffects() { return g_ScreenServices.framework ? g_ScreenServices.framework->m_pEffectsList.get() : nullptr; }
CRezArchive* GameArchive() { return g_ScreenServices.archive; }
