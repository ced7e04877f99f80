/*
 * Builds a working display, image, sprite and sound set in one object and hands it to GUI code
 * through the two host interfaces it implements. The constructor sets up the display, then the
 * pages, then links the image sets to the display and the effects to the image sets. The getters
 * return pointers to members, so whatever receives them must not outlive the world.
 */
#pragma once
// A headless framework as the GUI sees it: a 16-bit display with 800x600 pages in a window,
// the effects list, image sets with real surfaces, sprites with their Logics, and a silent
// sound-set manager.
#include <cstdint>
#include <string>

#include "gui/GuiHost.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "libs/DSndMgr/SoundSet.h"
#include "sprites/EffectsList.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/SpriteMgr.h"
#include "support/sprite_world.h"

namespace testing_support {

// The pages are given this object's own address as their host, so a world has to stay where it was
// constructed.
class GuiWorld : public CGuiHost, public CDisplayHost {
public:
    // Used both to create the pages and to answer GetDisplayFlags, so the two cannot disagree.
    static constexpr DWORD kFlags = kDisplayWindowed;

    GuiWorld()
    {
        display.SetMirrorSwitch(0);
        display.Init(nullptr, 0, 0, 0, 0, DDSCL_NORMAL);
        // Five bits of red, six of green and five of blue: pure red is 0xF800, and the magenta
        // colour key corresponds to 0xF81F.
        SetDisplayPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
        pages.Create(800, 600, 0, kFlags);
        sprites.imageSets.SetDisplay(&display);
        sprites.imageSets.SetColorKey(255, 0, 255);
        effects.SetImageSets(&sprites.imageSets);
        sounds.Bind(nullptr, 1);
    }
    // Users go before what they use: effects and sprites first, then the image sets, then the
    // pages, and the display last. The transparent colour is a global and is zeroed so that the
    // next world does not inherit it.
    ~GuiWorld()
    {
        effects.Clear();
        sprites.sprites.RemoveAll();
        sprites.imageSets.Clear();
        pages.Release();
        display.Release(1);
        g_nTransparentColor = 0;
    }

    // A set of solid frames of one size, frame i filled with colours[i - 1].
    CImageSet* MakeFaces(const std::string& name, int width, int height, std::initializer_list<std::uint16_t> colours)
    {
        // Frames are numbered from 1. A frame that cannot be made is skipped but still uses up its
        // number, so later colours keep their places.
        std::int32_t index = 1;
        for (std::uint16_t colour : colours) {
            CSpriteFrame* frame = sprites.imageSets.AddBlank(name, width, height, index++, true);
            if (frame && frame->Surface())
                frame->Surface()->Fill(colour);
        }
        return sprites.imageSets.Find(name);
    }

    CDirSurf* Third() const { return pages.ThirdPage()->Surface(); }
    CDirSurf* Back() const { return pages.BackPage()->Surface(); }

    // CGuiHost
    bool IsReadyToDraw() const override { return valid && pages.IsValid(); }
    // These getters are const in the interface yet give out changeable objects, hence the casts.
    // This is sound as long as the world itself is not declared const.
    DirectDrawMgr* GetDirectDrawMgr() const override { return const_cast<DirectDrawMgr*>(&display); }
    CDisplayPages* GetDisplayPages() const override { return const_cast<CDisplayPages*>(&pages); }
    CEffectsList* GetEffectsList() const override { return const_cast<CEffectsList*>(&effects); }
    CImageSetMgr* GetImageSetMgr() const override { return const_cast<CImageSetMgr*>(&sprites.imageSets); }
    CSpriteMgr* GetSpriteMgr() const override { return const_cast<CSpriteMgr*>(&sprites.sprites); }
    CLogicRegistry* GetLogicRegistry() const override { return const_cast<CLogicRegistry*>(&sprites.logics); }
    CSoundSetMgr* GetSoundSetMgr() const override { return const_cast<CSoundSetMgr*>(&sounds); }

    // CDisplayHost
    DWORD GetDisplayFlags() const override { return kFlags; }
    void SetWindowedFlag(bool) override {}
    // A placeholder that only has to differ from null; no window stands behind it.
    HWND GetDisplayWindow() const override { return reinterpret_cast<HWND>(1); }
    void RecordDisplayError(int) override {}

    // A test sets this to false to make the host report that it is not ready, with the pages left
    // intact.
    bool valid = true;
    DirectDrawMgr display;
    CDisplayPages pages{nullptr, this};
    SpriteWorld sprites;
    CEffectsList effects;
    CSoundSetMgr sounds;
};

}  // namespace testing_support
