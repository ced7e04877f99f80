#pragma once
// The root of the display, sprite and sound framework: owns one of every manager, creates and
// initialises them in a fixed order for a window, size, depth and flags word, keeps the first
// failure as a number, and switches the display between a window and full screen. Every
// drawing path asks IsValid first.
#include <cstdint>
#include <memory>

#include "gui/GuiHost.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Palettes.h"
#include "libs/DSndMgr/DSndMgr.h"
#include "libs/DSndMgr/SoundSet.h"
#include "sprites/Ani.h"
#include "sprites/EffectsList.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SoundSetSounds.h"
#include "sprites/Sprite.h"
#include "sprites/TileMap.h"

// The flags word of Init.
constexpr std::uint32_t FWF_NOTHIRDPAGE = 0x1;
constexpr std::uint32_t FWF_TWOBACKBUFFERS = 0x2;
constexpr std::uint32_t FWF_NOSOUND = 0x4;         // drop the sound manager after its Init
constexpr std::uint32_t FWF_SOUNDREQUIRED = 0x8;   // a failed sound Init fails the root (1009)
constexpr std::uint32_t FWF_EMULATIONONLY = 0x10;
constexpr std::uint32_t FWF_TILEMAPFLAG = 0x20;    // sets bit 0x4 of the tile map's flags
constexpr std::uint32_t FWF_ANIEVENTSONCE = 0x40;
constexpr std::uint32_t FWF_SOUNDPRIORITY = 0x80;  // cooperative level 2 instead of 1
constexpr std::uint32_t FWF_FIRSTFRAMEONLY = 0x100;
constexpr std::uint32_t FWF_WINDOWED = 0x200;
constexpr std::uint32_t FWF_SYSMEMMIRRORS = 0x400;
constexpr std::uint32_t FWF_PRELOADALL = 0x800;

// The first failed step of Init.
enum FrameworkError : int {
    kFrameworkErrorSpriteMgr = 1001,
    kFrameworkErrorEffectsList = 1002,
    kFrameworkErrorImageSetMgr = 1003,
    kFrameworkErrorLogicRegistry = 1004,
    kFrameworkErrorPaletteMgr = 1005,
    kFrameworkErrorAniMgr = 1006,
    kFrameworkErrorTileMap = 1007,
    kFrameworkErrorDisplayPages = 1008,
    kFrameworkErrorSoundMgr = 1009,
    kFrameworkErrorSoundSetBind = 1010,
};

class CFramework;
using FrameworkProgressCallback = void (*)(CFramework* root);

class CFramework : public CDisplayHost, public CGuiHost {
public:
    CFramework();
    virtual ~CFramework();
    CFramework(const CFramework&) = delete;
    CFramework& operator=(const CFramework&) = delete;

    // The pages exist and are valid, and so do the sprite manager, effects list, image-set
    // manager, Logic registry and tile map.
    virtual bool IsValid() const;
    // 1, or 0 with the failure's code kept (when none was kept yet) and the root left busy.
    virtual int Init(HWND window, int width, int height, int depth, std::uint32_t flags);
    virtual void Shutdown();

    void SetRestoreCallback(RestoreHandler handler);
    int SwitchToWindowed();
    int SwitchToFullScreen();
    bool IsWindowed() const { return (m_nFlags & FWF_WINDOWED) != 0; }

    // What the display asks of its owner.
    DWORD GetDisplayFlags() const override { return m_nFlags; }
    void SetWindowedFlag(bool windowed) override;
    HWND GetDisplayWindow() const override { return m_hWnd; }
    DirectDrawMgr* GetDirectDrawMgr() const override { return m_pDDrawMgr.get(); }
    CDisplayPages* GetDisplayPages() const override { return m_pDisplayPages.get(); }
    void RecordDisplayError(int code) override { RecordError(code); }

    // What the GUI's controls and dialogs ask of it.
    bool IsReadyToDraw() const override { return IsValid() && !m_bBusy; }
    CEffectsList* GetEffectsList() const override { return m_pEffectsList.get(); }
    CImageSetMgr* GetImageSetMgr() const override { return m_pImageSetMgr.get(); }
    CSpriteMgr* GetSpriteMgr() const override { return m_pSpriteMgr.get(); }
    CLogicRegistry* GetLogicRegistry() const override { return m_pLogicRegistry.get(); }
    CSoundSetMgr* GetSoundSetMgr() const override { return m_pSoundSetMgr.get(); }

    std::unique_ptr<CDisplayPages> m_pDisplayPages;
    std::unique_ptr<CSpriteMgr> m_pSpriteMgr;
    std::unique_ptr<CEffectsList> m_pEffectsList;
    std::unique_ptr<CImageSetMgr> m_pImageSetMgr;
    std::unique_ptr<CLogicRegistry> m_pLogicRegistry;
    std::unique_ptr<CPaletteMgr> m_pPaletteMgr;
    std::unique_ptr<DirectDrawMgr> m_pDDrawMgr;
    std::unique_ptr<CSoundMgr> m_pSoundMgr;  // none: the program runs silent
    std::unique_ptr<CTileMap> m_pTileMap;
    std::unique_ptr<CSoundSetMgr> m_pSoundSetMgr;
    std::unique_ptr<CAniMgr> m_pAniMgr;
    CWindowModeSwitch m_WindowModeSwitch;
    HWND m_hWnd = nullptr;
    std::uint32_t m_nFlags = 0;
    std::int32_t m_nErrorCode = 0;  // first failure since construction; never cleared
    std::int32_t m_nDepth = 0;
    std::int32_t m_bBusy = 0;       // Init or a switch runs (or Init failed): no drawing
    FrameworkProgressCallback m_pProgressCallback = nullptr;

private:
    void RecordError(int code)
    {
        if (!m_nErrorCode)
            m_nErrorCode = code;
    }
    int Fail(int code)
    {
        RecordError(code);
        return 0;
    }

    std::unique_ptr<CSoundSetSounds> m_pSpriteSounds;  // the sound-set manager as sprites see it
};
