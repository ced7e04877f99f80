#pragma once
// One frame image of an image set: a surface (or, for a run-length PID, a run-length frame)
// with its size, hot spot and drawing offset. It loads itself from archive entries, image
// bytes, files or blank; restores or re-creates its surface after the display lost it; and
// draws a sprite following the sprite's render flags.
#include <cstdint>
#include <memory>

#include "libs/DDrawMgr/Drawable.h"
#include "libs/DDrawMgr/FrameworkObject.h"
#include "platform/ddraw.h"

class CDirSurf;
class CRezEntry;
class CRleFrame;
class DirectDrawMgr;

// The colour key in the display's pixel format; frames loaded as transparent take it.
extern DWORD g_nTransparentColor;
// Puts every image surface into system memory (nothing in this program sets it).
extern int g_bImageSystemMemory;
// The blit-effects record of mirrored drawing.
extern DDBLTFX g_MirrorBltFx;

// Where a frame lands for a drawable: both rectangles with inclusive bounds and the same
// size; for mirrored forms what the target loses on one side comes off the source's other.
struct FramePlacement {
    RECT target;
    RECT source;
};

class CSpriteFrame : public CFrameworkObject {
public:
    explicit CSpriteFrame(CFramework* owner = nullptr, std::int32_t index = -1);
    ~CSpriteFrame() override;

    bool IsValid() const override { return m_nWidth > 0; }
    void Release() override;
    int GetType() const override { return kTypeSpriteFrame; }

    // Each answers 1 or 0 and leaves the frame empty on failure. `display` makes and owns
    // the surface.
    int CreateBlank(DirectDrawMgr& display, int width, int height, bool transparent, bool systemMemory);
    int CreateFromMemory(DirectDrawMgr& display, const BYTE* data, int imageType, DWORD size, bool transparent, bool systemMemory);
    int CreateFromRez(DirectDrawMgr& display, CRezEntry* entry, bool transparent);
    int CreateFromFile(DirectDrawMgr& display, const char* fileName, bool transparent);
    // Forgets the surface without freeing it (the display manager already deleted it).
    void Detach();
    // After a lost display: restore the surface and reload its pixels. Both keep the
    // colour-key choice the frame was made with (a JPEG or "_nt" frame stays without key).
    int RestoreFromRez(CRezEntry* entry);
    int Recreate(CRezEntry* entry);
    int FlipRows();

    // Draws the frame for the drawable onto the page, following its render flags, and
    // records the drawn area. `elapsed` advances blinking.
    void Draw(CDrawable& drawable, CDirSurf* target, std::uint32_t elapsed);
    // The placement inside `pageBounds` (inclusive); false when nothing remains after clipping.
    bool Place(const CDrawable& drawable, const RECT& pageBounds, FramePlacement& placement) const;

    // Size of the image; the hot spot is its centre.
    void SetSize(std::int32_t width, std::int32_t height)
    {
        m_nWidth = width;
        m_nHeight = height;
        m_nHotX = width / 2;
        m_nHotY = height / 2;
    }
    CDirSurf* Surface() const { return m_pSurface; }
    CRleFrame* RunLength() const { return m_pRle.get(); }
    // Whether the frame was made as transparent (it may still carry no key: JPEG).
    bool IsTransparent() const { return m_bTransparent; }

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nHotX = 0;
    std::int32_t m_nHotY = 0;
    std::int32_t m_nDrawOffsetX = 0;
    std::int32_t m_nDrawOffsetY = 0;
    std::uint32_t m_nBltFastFlags = DDBLTFAST_WAIT;

private:
    // A surface made for the frame (none: 0), with the frame's settings.
    int TakeSurface(DirectDrawMgr& display, CDirSurf* surface, bool transparent, std::int32_t offsetX, std::int32_t offsetY);
    void DrawSurface(CDrawable& drawable, CDirSurf* target, const FramePlacement& placement);
    void DrawRunLength(const CDrawable& drawable, CDirSurf* target, const FramePlacement& placement);

    DirectDrawMgr* m_pDisplay = nullptr;
    CDirSurf* m_pSurface = nullptr;  // owned through m_pDisplay
    std::unique_ptr<CRleFrame> m_pRle;
    bool m_bTransparent = false;
};

// "_SM", "_sm", "-SM" or "-sm" in an entry name: load into system memory.
bool NameAsksSystemMemory(const char* name);
