#include "app/Framework.h"

#include "libs/DDrawMgr/ImageSurface.h"

CFramework::CFramework()
{
    g_nSpriteElapsed = 0;
    g_nSpriteTimeStamp = 0;
}

CFramework::~CFramework()
{
    Shutdown();
    m_WindowModeSwitch.Detach();
}

bool CFramework::IsValid() const
{
    // The pages hold their buffers even when creating them failed: the primary and the back
    // page must have their surfaces.
    const bool pagesValid = m_pDisplayPages && m_pDisplayPages->IsValid() && m_pDisplayPages->Primary()->IsValid() &&
                            m_pDisplayPages->BackPage()->IsValid();
    return pagesValid && m_pSpriteMgr && m_pEffectsList && m_pImageSetMgr && m_pLogicRegistry && m_pTileMap;
}

void CFramework::SetWindowedFlag(bool windowed)
{
    m_nFlags = windowed ? (m_nFlags | FWF_WINDOWED) : (m_nFlags & ~FWF_WINDOWED);
}

int CFramework::Init(HWND window, int width, int height, int depth, std::uint32_t flags)
{
    if (!window)
        return 0;
    Shutdown();
    m_nDepth = depth;
    m_nFlags = flags;
    m_hWnd = window;
    m_bBusy = 1;
    m_WindowModeSwitch.Attach(window, width, height);
    // Full screen needs no window styles here: the presenter covers the desktop when the
    // display takes the exclusive level.

    m_pDisplayPages = std::make_unique<CDisplayPages>(this, this);
    m_pSpriteMgr = std::make_unique<CSpriteMgr>(this);
    m_pEffectsList = std::make_unique<CEffectsList>(this);
    m_pImageSetMgr = std::make_unique<CImageSetMgr>(this);
    m_pLogicRegistry = std::make_unique<CLogicRegistry>(this);
    m_pPaletteMgr = std::make_unique<CPaletteMgr>(this, this);
    m_pTileMap = std::make_unique<CTileMap>(this);
    m_pSoundSetMgr = std::make_unique<CSoundSetMgr>(this);
    m_pAniMgr = std::make_unique<CAniMgr>(this);
    m_pDDrawMgr = std::make_unique<DirectDrawMgr>();
    m_pSoundMgr = std::make_unique<CSoundMgr>();
    m_pDDrawMgr->SetMirrorSwitch((flags & FWF_SYSMEMMIRRORS) ? 1 : 0);
    DirectDrawMgr::SetImageLoader(GetSurfaceImageLoader());
    m_pSpriteSounds = std::make_unique<CSoundSetSounds>(*m_pSoundSetMgr);

    m_pEffectsList->SetImageSets(m_pImageSetMgr.get());
    m_pTileMap->SetSprites(m_pSpriteMgr.get());
    m_pImageSetMgr->SetDisplay(m_pDDrawMgr.get());
    m_pImageSetMgr->SetLoadFlags(flags);
    m_pImageSetMgr->SetProgressCallback([this] {
        if (m_pProgressCallback)
            m_pProgressCallback(this);
    });

    CSpriteMgr::Services services;
    services.logics = m_pLogicRegistry.get();
    services.imageSets = m_pImageSetMgr.get();
    services.animations = m_pAniMgr.get();
    services.sounds = m_pSpriteSounds.get();
    services.worldView = m_pTileMap.get();
    services.aniEventsOnce = (flags & FWF_ANIEVENTSONCE) != 0;
    // The tile map goes first at shut-down; from then on there are no grids to empty.
    services.emptyMapGrids = [this] {
        if (CMapLayer* main = m_pTileMap ? m_pTileMap->MainLayer() : nullptr)
            main->DiscardSprites();
    };
    m_pSpriteMgr->SetServices(services);
    // A set that goes away must leave no sprite and no queued effect pointing at it.
    m_pImageSetMgr->SetRemovalHook([this](const CImageSet& set) {
        m_pSpriteMgr->ForgetImageSet(set);
        m_pEffectsList->ForgetImageSet(set);
    });
    m_pAniMgr->SetSounds(m_pSpriteSounds.get());

    if (!m_pSpriteMgr->Init())
        return Fail(kFrameworkErrorSpriteMgr);
    if (!m_pEffectsList->Init())
        return Fail(kFrameworkErrorEffectsList);
    if (!m_pImageSetMgr->Init())
        return Fail(kFrameworkErrorImageSetMgr);
    if (!m_pLogicRegistry->Init())
        return Fail(kFrameworkErrorLogicRegistry);
    if (!m_pPaletteMgr->Init())
        return Fail(kFrameworkErrorPaletteMgr);
    if (!m_pAniMgr->Init())
        return Fail(kFrameworkErrorAniMgr);
    if (!m_pTileMap->InitEmpty(width, height))
        return Fail(kFrameworkErrorTileMap);
    if (flags & FWF_TILEMAPFLAG)
        m_pTileMap->m_nFlags |= 0x4;
    if (!m_pDisplayPages->Create(width, height, IsWindowed() ? 0 : depth, flags))
        return Fail(kFrameworkErrorDisplayPages);

    if (!m_pSoundMgr->Init(window, (flags & FWF_SOUNDPRIORITY) ? 2 : 1)) {
        m_pSoundMgr.reset();
        if (flags & FWF_SOUNDREQUIRED)
            return Fail(kFrameworkErrorSoundMgr);
    }
    if (flags & FWF_NOSOUND)
        m_pSoundMgr.reset();
    if (!m_pSoundSetMgr->Bind(m_pSoundMgr.get(), 1))
        return Fail(kFrameworkErrorSoundSetBind);
    // Repeat intervals of sounds count in the sprites' time.
    SetSoundTimeStampSource(&g_nSpriteTimeStamp);
    m_bBusy = 0;
    return 1;
}

void CFramework::Shutdown()
{
    // The hook reaches the sprite manager and effects list, which go before the image sets.
    if (m_pImageSetMgr)
        m_pImageSetMgr->SetRemovalHook(nullptr);
    DirectDrawMgr::SetRestoreHandler(nullptr);
    SetSoundTimeStampSource(nullptr);
    m_pTileMap.reset();
    m_pSoundSetMgr.reset();
    m_pSoundMgr.reset();
    m_pDisplayPages.reset();
    m_pSpriteMgr.reset();
    m_pEffectsList.reset();
    m_pImageSetMgr.reset();
    m_pLogicRegistry.reset();
    m_pPaletteMgr.reset();
    m_pAniMgr.reset();
    m_pSpriteSounds.reset();
    // Last: it releases every surface and palette and gives the desktop its mode back.
    m_pDDrawMgr.reset();
    m_WindowModeSwitch.Detach();
    m_pProgressCallback = nullptr;
}

void CFramework::SetRestoreCallback(RestoreHandler handler) { DirectDrawMgr::SetRestoreHandler(handler); }

int CFramework::SwitchToWindowed()
{
    if (IsWindowed())
        return 1;
    if (!m_pDisplayPages)
        return 0;
    // The window stays shown: the presenter changes its form in place.
    const std::int32_t busy = m_bBusy;
    m_bBusy = 1;
    const int switched = m_pDisplayPages->SwitchToWindowed(m_WindowModeSwitch);
    m_bBusy = busy;
    return switched;
}

int CFramework::SwitchToFullScreen()
{
    if (!IsWindowed())
        return 1;
    if (!m_pDisplayPages)
        return 0;
    const std::int32_t busy = m_bBusy;
    m_bBusy = 1;
    const int switched = m_pDisplayPages->SwitchToFullScreen(m_WindowModeSwitch, m_nDepth);
    m_bBusy = busy;
    return switched;
}
