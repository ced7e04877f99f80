/*
 * Loads a sprite image into either a DirectDraw surface or a run-length frame and draws it for a
 * drawable. Each loading path ends in TakeSurface or in the run-length branch of CreateFromMemory,
 * which set size, hot spot and drawing offset together. Draw asks Place for a clipped target and
 * source, hands both to DrawRunLength or DrawSurface and leaves the result in the drawable's
 * m_Drawn. The display that made a surface also deletes it, so it must outlive the frame unless
 * Detach is called first. Restoring relies on m_pDisplay and m_bTransparent surviving Release.
 */
#include "libs/DDrawMgr/SpriteFrame.h"

#include <algorithm>
#include <cstring>

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageReaders.h"
#include "libs/DDrawMgr/ImageSurface.h"
#include "libs/DDrawMgr/RleFrame.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "rez/RezArchive.h"

DWORD g_nTransparentColor = 0;
int g_bImageSystemMemory = 0;
// DirectDraw checks the size field, so it is filled here once. DrawSurface works on a copy and
// sets the mirror bits there.
DDBLTFX g_MirrorBltFx{sizeof(DDBLTFX), 0, 0, {0, 0}};

namespace {

// Rectangles that do not meet give right < left or bottom < top instead of an empty marker:
// columns 0..9 and 20..29 give left 20, right 9. Place tests for exactly that.
RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Inclusive bounds to the exclusive right and bottom that surface blits take.
RECT Exclusive(const RECT& rc)
{
    // Columns 0..9 become 0..10, ten pixels wide by right - left.
    return RECT{rc.left, rc.top, rc.right + 1, rc.bottom + 1};
}

// One coordinate of a frame's top-left: the offsets count backwards when mirrored. Worked out
// wide and held far outside any page, so that a damaged file's drawing offset or an unset
// position cannot overflow here or when the frame's size is added.
LONG PlaceAlong(bool mirrored, std::int32_t position, std::int32_t offset, std::int32_t drawOffset, std::int32_t hot)
{
    constexpr std::int64_t kFar = std::int64_t{1} << 30;
    const std::int64_t shift = std::int64_t{offset} + drawOffset;
    // Position 100, offsets 5 and 3 and hot spot 16 give 100 + 8 - 16 = 92, or 100 - 8 - 16 = 76
    // mirrored. The hot spot is subtracted either way, because the mirrored image covers a box of
    // the same size.
    const std::int64_t at = (mirrored ? position - shift : position + shift) - hot;
    return static_cast<LONG>(std::clamp(at, -kFar, kFar));
}

bool IsJpegType(int imageType)
{
    return imageType == IMAGE_JPG || imageType == IMAGE_JP2;
}

// The colour key a frame of this type gets: JPEG images never carry one.
DWORD KeyFor(int imageType, bool transparent)
{
    // The global is read at load time, so it has to hold the key before a transparent frame is
    // loaded.
    return transparent && !IsJpegType(imageType) ? g_nTransparentColor : kNoColorKey;
}

// JPEG images live in system memory, as does everything asked for or under the global switch.
DWORD CapsFor(int imageType, bool systemMemory)
{
    return (systemMemory || g_bImageSystemMemory || IsJpegType(imageType)) ? DDSCAPS_SYSTEMMEMORY : 0;
}

}  // namespace

bool NameAsksSystemMemory(const char* name)
{
    // The mark counts anywhere in the name, so both HERO_SM and HERO_SM01 match, while the mixed
    // case _Sm does not.
    return std::strstr(name, "_SM") || std::strstr(name, "_sm") || std::strstr(name, "-SM") || std::strstr(name, "-sm");
}

CSpriteFrame::CSpriteFrame(CFramework* owner, std::int32_t index) : CFrameworkObject(owner, index, 0) {}

CSpriteFrame::~CSpriteFrame()
{
    Release();
}

// Width 0 makes IsValid answer false. The display pointer and the transparency choice stay, since
// RestoreFromRez and Recreate load again with them right after this call.
void CSpriteFrame::Release()
{
    if (m_pSurface && m_pDisplay)
        m_pDisplay->DeleteSurface(m_pSurface);
    m_pSurface = nullptr;
    m_pRle.reset();
    m_nWidth = 0;
    m_nHeight = 0;
}

// With the pointer cleared here, the Release in the destructor has no surface left to delete a
// second time.
void CSpriteFrame::Detach()
{
    m_pSurface = nullptr;
    m_pRle.reset();
    m_nWidth = 0;
    m_nHeight = 0;
}

int CSpriteFrame::TakeSurface(DirectDrawMgr& display, CDirSurf* surface, bool transparent, std::int32_t offsetX,
                              std::int32_t offsetY)
{
    // The callers have already released the old image, so a failed surface leaves the frame empty.
    if (!surface)
        return 0;
    m_pDisplay = &display;
    m_pSurface = surface;
    SetSize(surface->Width(), surface->Height());
    // The key flag follows the surface and not the transparent argument: a JPEG frame made as
    // transparent has no key and must be blitted without one.
    m_nBltFastFlags = DDBLTFAST_WAIT | (surface->HasColorKey() ? DDBLTFAST_SRCCOLORKEY : 0);
    m_nDrawOffsetX = offsetX;
    m_nDrawOffsetY = offsetY;
    m_bTransparent = transparent;
    return 1;
}

int CSpriteFrame::CreateBlank(DirectDrawMgr& display, int width, int height, bool transparent, bool systemMemory)
{
    Release();
    // Type 0 is no image format, so the JPEG rules stay out and the arguments and the global
    // switch decide.
    CDirSurf* surface = display.CreateSurface(width, height, 0, CapsFor(0, systemMemory), KeyFor(0, transparent));
    return TakeSurface(display, surface, transparent, 0, 0);
}

int CSpriteFrame::CreateFromMemory(DirectDrawMgr& display, const BYTE* data, int imageType, DWORD size, bool transparent, bool systemMemory)
{
    Release();
    if (!data || imageType < IMAGE_BMP || imageType > IMAGE_CUSTOM)
        return 0;
    PidHeader pid;  // a short header reads as none
    if (imageType == IMAGE_PID || imageType == IMAGE_RID)
        ReadPidHeader(data, size, pid);
    // Only a PID takes the run-length path; a RID goes on to a surface but still passes on its
    // header's offsets.
    if (imageType == IMAGE_PID && (pid.flags & PID_RUN_LENGTH)) {
        // Kept local until Load succeeds, so a bad stream leaves the frame empty.
        auto rle = std::make_unique<CRleFrame>();
        if (!rle->Load(data, size, display.DisplayDepth()))
            return 0;
        if (pid.flags & PID_EFFECT_MODE2)
            rle->SetEffect(kRleBlendTable, nullptr);
        // No surface is made here, but Recreate needs the display to load the frame again.
        m_pDisplay = &display;
        SetSize(rle->m_nWidth, rle->m_nHeight);
        m_nBltFastFlags = DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY;
        m_pRle = std::move(rle);
        m_nDrawOffsetX = pid.offsetX;
        m_nDrawOffsetY = pid.offsetY;
        m_bTransparent = transparent;
        return 1;
    }
    CDirSurf* surface = display.CreateImageSurfaceFromMemory(data, imageType, size, CapsFor(imageType, systemMemory),
                                                             KeyFor(imageType, transparent));
    return TakeSurface(display, surface, transparent, pid.offsetX, pid.offsetY);
}

int CSpriteFrame::CreateFromRez(DirectDrawMgr& display, CRezEntry* entry, bool transparent)
{
    if (!entry)
        return 0;
    const int imageType = ImageTypeFromRezType(entry->GetType());
    if (imageType == 0)
        return 0;
    const BYTE* data = entry->GetData();
    if (!data)
        return 0;
    // The answer is held in a local so that the entry's bytes are freed after success and failure
    // alike.
    const int result = CreateFromMemory(display, data, imageType, entry->GetSize(), transparent, NameAsksSystemMemory(entry->GetName()));
    entry->FreeData();
    return result;
}

int CSpriteFrame::CreateFromFile(DirectDrawMgr& display, const char* fileName, bool transparent)
{
    Release();
    // The same rules as for archive images: a JPEG file is no more keyed than a JPEG entry.
    const int imageType = ImageTypeFromFileName(fileName);
    CDirSurf* surface = display.CreateImageSurfaceFromFile(fileName, CapsFor(imageType, false), KeyFor(imageType, transparent));
    // No image header is read on this path, so the drawing offset is 0, 0.
    return TakeSurface(display, surface, transparent, 0, 0);
}

int CSpriteFrame::RestoreFromRez(CRezEntry* entry)
{
    // A run-length frame has no surface that could be lost, so it counts as restored.
    if (!m_pSurface || !m_pSurface->IsLost())
        return 1;
    if (!entry)
        return 0;
    // When the old surface cannot come back, the frame is built anew. Release keeps m_pDisplay, so
    // it can still be dereferenced on the next line.
    if (FAILED(m_pSurface->Restore())) {
        Release();
        return CreateFromRez(*m_pDisplay, entry, m_bTransparent);
    }
    const int imageType = ImageTypeFromRezType(entry->GetType());
    if (imageType == 0 || entry->GetSize() == 0)
        return 0;
    const BYTE* data = entry->GetData();
    if (!data)
        return 0;
    // Restore brings back the surface memory but not its contents, so the pixels are decoded
    // again, with the key worked out as at loading.
    const int result = m_pSurface->ReloadFromMemory(data, imageType, entry->GetSize(), KeyFor(imageType, m_bTransparent));
    entry->FreeData();
    return result;
}

// Unlike RestoreFromRez this does not ask whether anything was lost, and it reloads run-length
// frames too. A frame that never held an image has no display and answers 0.
int CSpriteFrame::Recreate(CRezEntry* entry)
{
    if (!entry || !m_pDisplay)
        return 0;
    Release();
    return CreateFromRez(*m_pDisplay, entry, m_bTransparent);
}

int CSpriteFrame::FlipRows()
{
    return m_pSurface ? m_pSurface->FlipRows() : 0;
}

bool CSpriteFrame::Place(const CDrawable& drawable, const RECT& pageBounds, FramePlacement& placement) const
{
    const bool mirrorX = (drawable.m_nRenderFlags & kRenderMirrorX) != 0;
    const bool mirrorY = (drawable.m_nRenderFlags & kRenderMirrorY) != 0;
    POINT at{PlaceAlong(mirrorX, drawable.m_nX, drawable.m_nOffsetX, m_nDrawOffsetX, m_nHotX),
             PlaceAlong(mirrorY, drawable.m_nY, drawable.m_nOffsetY, m_nDrawOffsetY, m_nHotY)};
    // Every clip is also held to the page: a clip rectangle reaching past it must not let a
    // blit leave the surface.
    RECT clip = pageBounds;
    const bool mapSpace = (static_cast<std::uint32_t>(drawable.m_nFlags) & kSpriteMapSpace) != 0;
    // In map space the view supplies the clip and the drawable's own clip rectangle is ignored.
    // Without a view the position is taken as page coordinates.
    if (mapSpace && drawable.m_pWorldView) {
        at = drawable.m_pWorldView->WorldToScreen(at);
        clip = Intersect(clip, drawable.m_pWorldView->ViewRect());
    } else if (!IsNoRect(drawable.m_rcClip)) {
        clip = Intersect(clip, drawable.m_rcClip);
    }
    const RECT whole{at.x, at.y, at.x + m_nWidth - 1, at.y + m_nHeight - 1};
    const RECT target = Intersect(whole, clip);
    // Inclusive bounds make left == right one pixel wide, so only a smaller right or bottom is
    // empty. A frame of width 0 ends here as well.
    if (target.right < target.left || target.bottom < target.top)
        return false;
    placement.target = target;
    // A 32-wide frame at -4 spans -4..27 and is cut to 0..27. Unmirrored, the source is 4..31;
    // mirrored, the hidden columns are the image's last ones, so it is 27 - 27 = 0 to 27 - 0 = 27.
    placement.source.left = mirrorX ? whole.right - target.right : target.left - whole.left;
    placement.source.right = mirrorX ? whole.right - target.left : target.right - whole.left;
    placement.source.top = mirrorY ? whole.bottom - target.bottom : target.top - whole.top;
    placement.source.bottom = mirrorY ? whole.bottom - target.top : target.bottom - whole.top;
    return true;
}

void CSpriteFrame::DrawSurface(CDrawable& drawable, CDirSurf* target, const FramePlacement& placement)
{
    const std::uint32_t flags = drawable.m_nRenderFlags;
    const RECT dest = Exclusive(placement.target);
    const RECT source = Exclusive(placement.source);
    const bool mirrorTwin = target->DrawsOnMirror();
    // The first matching flag wins: a mirrored sprite ignores its own blit settings and its
    // translucency, and an own blit ignores translucency.
    if (flags & (kRenderMirrorX | kRenderMirrorY)) {
        DDBLTFX fx = g_MirrorBltFx;
        fx.dwDDFX = ((flags & kRenderMirrorX) ? DDBLTFX_MIRRORLEFTRIGHT : 0) | ((flags & kRenderMirrorY) ? DDBLTFX_MIRRORUPDOWN : 0);
        const DWORD bltFlags = DDBLT_DDFX | DDBLT_KEYSRC;
        if (mirrorTwin)
            target->BltMirror(&dest, m_pSurface, &source, bltFlags, &fx);
        target->Blt(&dest, m_pSurface, &source, bltFlags, &fx);
    } else if (flags & kRenderOwnBlit) {
        const DWORD bltFlags = drawable.m_nBltFlags | DDBLT_WAIT;
        if (mirrorTwin)
            target->BltMirror(&dest, m_pSurface, &source, bltFlags, &drawable.m_BltFx);
        target->Blt(&dest, m_pSurface, &source, bltFlags, &drawable.m_BltFx);
    } else if (flags & kRenderTranslucent) {
        target->AlphaBlend(&dest, m_pSurface, &source, drawable.m_nAlpha);
    } else {
        // BltFast takes just a corner and the source size and does no clipping, so it depends on
        // Place having kept the target inside the page.
        if (mirrorTwin)
            target->BltFastMirror(dest.left, dest.top, m_pSurface, &source, m_nBltFastFlags);
        target->BltFast(dest.left, dest.top, m_pSurface, &source, m_nBltFastFlags);
    }
}

void CSpriteFrame::DrawRunLength(const CDrawable& drawable, CDirSurf* target, const FramePlacement& placement)
{
    CRleFrame& rle = *m_pRle;
    // The sprite's effect applies to this draw only: the frame is shared by every sprite
    // that shows it.
    const std::int32_t mode = rle.m_nMode, level = rle.m_nLevel;
    const CRleEffectTable* table = rle.m_pTable;
    if (drawable.m_nEffectEnabled) {
        rle.SetEffect(drawable.m_nEffectMode, drawable.m_pEffectTable);
        rle.SetLevel(drawable.m_nEffectLevel);
    }
    rle.Blit(placement.target, target, placement.source, (drawable.m_nRenderFlags & kRenderMirrorX) != 0,
             (drawable.m_nRenderFlags & kRenderMirrorY) != 0);
    rle.m_nMode = mode;
    rle.m_nLevel = level;
    rle.m_pTable = table;
}

void CSpriteFrame::Draw(CDrawable& drawable, CDirSurf* target, std::uint32_t elapsed)
{
    if (drawable.m_nRenderFlags & kRenderHidden) {
        drawable.m_Drawn.SetNone();
        return;
    }
    // A hidden sprite has returned already, so its blinking does not advance while it is hidden.
    if ((drawable.m_nRenderFlags & kRenderBlink) && !drawable.AdvanceBlink(elapsed)) {
        drawable.m_Drawn.SetNone();
        return;
    }
    FramePlacement placement{};
    // The order matters: the target is checked before its size is read, and Place runs last. Each
    // early exit clears the drawn area so that it does not describe an older draw.
    if (!target || (!m_pSurface && !m_pRle) || !Place(drawable, RECT{0, 0, target->Width() - 1, target->Height() - 1}, placement)) {
        drawable.m_Drawn.SetNone();
        return;
    }
    const bool bypass = (static_cast<std::uint32_t>(drawable.m_nFlags) & kSpriteMainSurfaceOnly) != 0;
    // The saved value lives in the target and has room for one level, so these sections must not
    // nest on the same surface.
    if (bypass) {
        target->m_bSavedBypass = target->m_bMirrorBypass;
        target->m_bMirrorBypass = 1;
    }
    if (m_pRle)
        DrawRunLength(drawable, target, placement);
    else
        DrawSurface(drawable, target, placement);
    if (bypass)
        target->m_bMirrorBypass = target->m_bSavedBypass;
    CDrawnArea& drawn = drawable.m_Drawn;
    drawn.nOriginX = placement.target.left;
    drawn.nOriginY = placement.target.top;
    drawn.rc = placement.target;
    // The area is the clipped one, not the whole image: target columns 0..27 give width 28.
    drawn.nWidth = placement.target.right - placement.target.left + 1;
    drawn.nHeight = placement.target.bottom - placement.target.top + 1;
    drawn.nState = 0;
}
