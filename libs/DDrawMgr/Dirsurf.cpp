/*
 * Creates, wraps, restores, blits to and locks one DirectDraw surface, together with an optional
 * system-memory mirror of it. Creation and attachment both end by reading the real descriptor back
 * and deriving the layout fields from it, and later code relies on those fields. Software drawing
 * runs through LockForDrawing and UnlockAfterDrawing, which pick the mirror or the main surface
 * and flush the mirror afterwards. Restore remembers that a loss happened, and that memory is what
 * lets CreateMirror run from then on. Most DirectDraw results pass through Check, which separates
 * lost surfaces from errors worth reporting.
 */
#include "libs/DDrawMgr/Dirsurf.h"

#include "libs/DDrawMgr/DDError.h"
#include "libs/DDrawMgr/Dirpal.h"
#include "libs/DDrawMgr/ImageSurface.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kFile = "Dirsurf";
// DDLOCK_WAIT makes a lock wait while the blitter is still busy with the surface instead of
// failing at once.
constexpr DWORD kLockFlags = DDLOCK_WAIT | DDLOCK_NOSYSLOCK;

// The descriptor starts zeroed and dwFlags names the fields that count. With no DDSD_PIXELFORMAT
// flag, DirectDraw gives the surface the display's own format, so callers wanting another depth
// add the flag themselves.
DDSURFACEDESC BlankDesc(int width, int height, DWORD caps)
{
    DDSURFACEDESC desc{};
    desc.dwSize = kDdSurfaceDescSize;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = caps;
    return desc;
}

}  // namespace

// The qualified name matches what C++ does here anyway: once this destructor runs, an override in
// a derived class can no longer be reached.
CDirSurf::~CDirSurf() { CDirSurf::Release(); }

// Everything here is derived from m_Desc, so it must run after GetSurfaceDesc has filled it. For a
// 101-pixel, 24-bit surface with a pitch of 304, a row holds 303 bytes and m_nPitchPixels is 304 /
// 3 = 101.
void CDirSurf::ComputeLayout()
{
    m_nDepth = static_cast<int>(m_Desc.ddpfPixelFormat.dwRGBBitCount);
    // Any depth other than 16, 24 or 32 counts as one byte per pixel. That includes depth 0 after
    // a failed GetSurfaceDesc, so the pitch division below never divides by zero.
    m_nBytesPerPixel = m_nDepth == 16 ? 2 : m_nDepth == 24 ? 3 : m_nDepth == 32 ? 4 : 1;
    m_nRowBytes = static_cast<int>(m_Desc.dwWidth) * m_nBytesPerPixel;
    m_nPitchPixels = m_Desc.lPitch / m_nBytesPerPixel;
    m_rcFull = {0, 0, static_cast<LONG>(m_Desc.dwWidth), static_cast<LONG>(m_Desc.dwHeight)};
    // The size counts pixel bytes alone, without the padding that lPitch may add to each row.
    m_nImageSize = m_nRowBytes * static_cast<int>(m_Desc.dwHeight);
}

// A lost surface is an expected event and goes to the virtual OnSurfaceLost, while other failures
// are reported with the caller's line. The result comes back unchanged, so callers can still test
// it.
HRESULT CDirSurf::Check(HRESULT result, int line)
{
    if (result == DDERR_SURFACELOST)
        OnSurfaceLost();
    else if (FAILED(result))
        ReportDirectDrawError(kFile, line, result);
    return result;
}

// A depth of 0, or one equal to the display's, leaves the pixel format out of the request. A null
// manager gets past this test but makes CreateSurface answer 0.
int CDirSurf::Create(DirectDrawMgr* manager, int width, int height, int depth, DWORD caps)
{
    m_Desc = BlankDesc(width, height, caps);
    if (depth && manager && depth != manager->DisplayDepth()) {
        m_Desc.dwFlags |= DDSD_PIXELFORMAT;
        m_Desc.ddpfPixelFormat.dwSize = 32;
        m_Desc.ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(depth);
    }
    return CreateSurface(manager);
}

// With a null desc the request is whatever m_Desc already holds.
int CDirSurf::CreateFromDesc(DirectDrawMgr* manager, const DDSURFACEDESC* desc)
{
    if (desc)
        m_Desc = *desc;
    return CreateSurface(manager);
}

// m_Desc is the request on entry and the description of the real surface on success. m_pSurface is
// simply overwritten, which is why Recreate lets go of its old interfaces before it comes here.
int CDirSurf::CreateSurface(DirectDrawMgr* manager)
{
    // Recreate and Restore take no manager argument and ask SeenBySurfaces for one.
    DirectDrawMgr::SetSeenBySurfaces(manager);
    if (!manager || !manager->Device())
        return 0;
    IDirectDrawSurface3* surface = nullptr;
    HRESULT hr = manager->Device()->CreateSurface(&m_Desc, &surface, nullptr);
    if (FAILED(hr)) {
        ReportDirectDrawError(kFile, __LINE__, hr);
        return 0;
    }
    m_pSurface = surface;
    // GetSurfaceDesc needs dwSize set by the caller. If the call fails, the zeroed size remains
    // and IsValid answers 0, although this method still answers 1.
    m_Desc = {};
    m_Desc.dwSize = kDdSurfaceDescSize;
    if (FAILED(hr = m_pSurface->GetSurfaceDesc(&m_Desc)))
        ReportDirectDrawError(kFile, __LINE__, hr);
    ComputeLayout();
    // A new surface carries no colour key, so the record of the old one is dropped before
    // CreateMirror could copy it. After a Recreate the owner has to set the key again.
    m_bHasColorKey = 0;
    m_dwColorKey = 0;
    if (m_bWasLost)
        CreateMirror(manager);
    return 1;
}

// Safe to call repeatedly, because an existing mirror ends it at once. When creation fails,
// m_pMirror stays null and drawing carries on with the main surface.
void CDirSurf::CreateMirror(DirectDrawMgr* manager)
{
    const DWORD caps = m_Desc.ddsCaps.dwCaps;
    if (m_pMirror || !manager || !manager->MirrorSwitch() || !manager->Device() || !(caps & DDSCAPS_VIDEOMEMORY) ||
        (caps & DDSCAPS_PRIMARYSURFACE))
        return;
    // System memory is not lost when the display mode changes or another program takes the video
    // memory, which is why the second copy lives there.
    DDSURFACEDESC desc = BlankDesc(Width(), Height(), DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN);
    if (m_nDepth != manager->DisplayDepth() && manager->DisplayDepth()) {
        // The invariant asks for the display's format; a surface of another depth keeps its own
        // so that the mirror can stand in for it.
        desc.dwFlags |= DDSD_PIXELFORMAT;
        desc.ddpfPixelFormat.dwSize = 32;
        desc.ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(m_nDepth);
    }
    IDirectDrawSurface3* mirror = nullptr;
    HRESULT hr = manager->Device()->CreateSurface(&desc, &mirror, nullptr);
    if (FAILED(hr)) {
        ReportDirectDrawError(kFile, __LINE__, hr);
        return;
    }
    m_pMirror = mirror;
    if (m_bHasColorKey) {  // a mirror made after the key was set takes it too
        // Equal low and high values make the key a single colour rather than a range.
        const DDCOLORKEY key{m_dwColorKey, m_dwColorKey};
        Check(m_pMirror->SetColorKey(DDCKEY_SRCBLT, &key), __LINE__);
    }
    // The mirror keeps its own descriptor because its pitch can differ from the main surface's.
    m_MirrorDesc = {};
    m_MirrorDesc.dwSize = kDdSurfaceDescSize;
    if (FAILED(hr = m_pMirror->GetSurfaceDesc(&m_MirrorDesc)))
        ReportDirectDrawError(kFile, __LINE__, hr);
}

// Bit 0 of m_dwFlags marks the interface as borrowed, so Release and Recreate drop the pointer
// without releasing it. If the descriptor cannot be read the answer is still 1, but the size stays
// zero and IsValid reports 0.
int CDirSurf::Attach(DirectDrawMgr* manager, IDirectDrawSurface3* surface)
{
    if (!surface)
        return 0;
    m_pSurface = surface;
    m_dwFlags |= 1;
    m_Desc = {};
    m_Desc.dwSize = kDdSurfaceDescSize;
    HRESULT hr = m_pSurface->GetSurfaceDesc(&m_Desc);
    if (FAILED(hr))
        ReportDirectDrawError(kFile, __LINE__, hr);
    ComputeLayout();
    if (m_bWasLost)
        CreateMirror(manager);
    return 1;
}

// Clearing both pointers makes a second call harmless, such as the destructor's after an explicit
// Release. m_Desc is left alone, so Width and Height still answer the old size.
void CDirSurf::Release()
{
    // The mirror is always ours, even on a wrapped surface.
    if (m_pMirror)
        m_pMirror->Release();
    if (m_pSurface && !(m_dwFlags & 1))
        m_pSurface->Release();
    m_pMirror = nullptr;
    m_pSurface = nullptr;
}

int CDirSurf::IsValid() const { return m_pSurface && Width() > 0 && Height() > 0; }

// The manager is told that a loss happened but not which surface it was, since the call is static
// and passes nothing.
int CDirSurf::OnSurfaceLost()
{
    DirectDrawMgr::OnSurfacesLost();
    return 0;
}

bool CDirSurf::IsLost() const { return m_pSurface && m_pSurface->IsLost() == DDERR_SURFACELOST; }

// The size is saved first because m_Desc is rebuilt as the new request. That request names no
// pixel format, so the new surface takes the display's depth even if the old one had another.
// m_bWasLost survives, which lets CreateSurface make a fresh mirror.
int CDirSurf::Recreate()
{
    DirectDrawMgr* manager = DirectDrawMgr::SeenBySurfaces();
    if (!manager)
        return 0;
    const int width = Width(), height = Height();
    if (m_pSurface && !(m_dwFlags & 1))
        m_pSurface->Release();
    if (m_pMirror)
        m_pMirror->Release();
    m_pSurface = nullptr;
    m_pMirror = nullptr;
    // The replacement is created here and therefore owned, even if the surface it replaces was
    // borrowed.
    m_dwFlags &= ~1u;
    m_Desc = BlankDesc(width, height, DDSCAPS_OFFSCREENPLAIN);
    return CreateSurface(manager);
}

HRESULT CDirSurf::Restore()
{
    if (!m_pSurface)
        return DDERR_NOTFOUND;
    // The loss must be noted before Restore is called, because a successful restore makes IsLost
    // answer false.
    m_bWasLost = m_bWasLost || IsLost();
    const HRESULT hr = m_pSurface->Restore();
    // DDERR_WRONGMODE means the display mode has changed since the surface was made, so it cannot
    // be restored as it was. If Recreate fails too, the original error is returned below.
    if (hr == DDERR_WRONGMODE && Recreate())
        return DD_OK;
    if (SUCCEEDED(hr) && m_bWasLost)
        CreateMirror(DirectDrawMgr::SeenBySurfaces());
    return hr;
}

// A mirror target reads the source's mirror when there is one. A main target does so just when the
// source lies in video memory and this surface in system memory, which spares a slow read back
// from video memory. A null source stays null, as blits without a source need.
IDirectDrawSurface3* CDirSurf::SourceFor(CDirSurf* source, bool forMirror) const
{
    if (!source)
        return nullptr;
    if (forMirror)
        return source->m_pMirror ? source->m_pMirror : source->m_pSurface;
    if (source->m_pMirror && (source->m_Desc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) &&
        (m_Desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY))
        return source->m_pMirror;
    return source->m_pSurface;
}

HRESULT CDirSurf::Blt(const RECT* dest, CDirSurf* source, const RECT* sourceRect, DWORD flags, const DDBLTFX* fx)
{
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    return Check(m_pSurface->Blt(dest, SourceFor(source, false), sourceRect, flags, fx), __LINE__);
}

// A missing mirror is answered without Check, so a caller that tries this on an unmirrored surface
// causes no error report.
HRESULT CDirSurf::BltMirror(const RECT* dest, CDirSurf* source, const RECT* sourceRect, DWORD flags, const DDBLTFX* fx)
{
    if (!m_pMirror)
        return DDERR_INVALIDOBJECT;
    return Check(m_pMirror->Blt(dest, SourceFor(source, true), sourceRect, flags, fx), __LINE__);
}

HRESULT CDirSurf::BltFast(int x, int y, CDirSurf* source, const RECT* sourceRect, DWORD flags)
{
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    // The test comes before the casts because -1 would turn into 4294967295 as a DWORD.
    if (x < 0 || y < 0)
        return Check(DDERR_INVALIDRECT, __LINE__);
    return Check(m_pSurface->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), SourceFor(source, false), sourceRect, flags),
                 __LINE__);
}

HRESULT CDirSurf::BltFastMirror(int x, int y, CDirSurf* source, const RECT* sourceRect, DWORD flags)
{
    if (!m_pMirror)
        return DDERR_INVALIDOBJECT;
    if (x < 0 || y < 0)
        return Check(DDERR_INVALIDRECT, __LINE__);
    return Check(m_pMirror->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), SourceFor(source, true), sourceRect, flags),
                 __LINE__);
}

HRESULT CDirSurf::BltSurface(CDirSurf* source) { return Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr); }

HRESULT CDirSurf::BltSurfaceMirror(CDirSurf* source) { return BltMirror(nullptr, source, nullptr, DDBLT_WAIT, nullptr); }

// With a null target DirectDraw picks the next surface of the flip chain itself.
HRESULT CDirSurf::Flip(CDirSurf* target)
{
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    return Check(m_pSurface->Flip(target ? target->m_pSurface : nullptr, DDFLIP_WAIT), __LINE__);
}

// This polls without sleeping until the status is anything but DDERR_WASSTILLDRAWING. An error
// such as a lost surface therefore ends the loop and is returned without passing through Check.
HRESULT CDirSurf::WaitForFlip()
{
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    HRESULT hr;
    while ((hr = m_pSurface->GetFlipStatus(DDGFS_ISFLIPDONE)) == DDERR_WASSTILLDRAWING) {
    }
    return hr;
}

// The rectangle serves as both source and destination, so {10, 20, 50, 60} is copied to (10, 20)
// on the main surface. No colour key flag is given, so pixels of the key colour are copied like
// the rest.
HRESULT CDirSurf::FlushMirror(const RECT* rect)
{
    if (!m_pSurface || !m_pMirror)
        return DDERR_INVALIDOBJECT;
    const RECT r = rect ? *rect : m_rcFull;
    return Check(m_pSurface->BltFast(static_cast<DWORD>(r.left), static_cast<DWORD>(r.top), m_pMirror, &r, DDBLTFAST_WAIT),
                 __LINE__);
}

// The colour is a raw pixel value in the surface's format. A null rectangle is refused here, and a
// failure on the mirror does not change the answer, which reflects the main surface.
int CDirSurf::FillRect(const RECT* rect, DWORD color)
{
    if (!rect || !m_pSurface)
        return 0;
    DDBLTFX fx{};
    fx.dwSize = 100;
    fx.dwFillColor = color;
    if (DrawsOnMirror())
        Check(m_pMirror->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), __LINE__);
    return SUCCEEDED(Check(m_pSurface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), __LINE__));
}

int CDirSurf::Fill(DWORD color) { return FillRect(&m_rcFull, color); }

HRESULT CDirSurf::SetColorKey(DWORD color)
{
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    // The key is recorded as well as handed to DirectDraw, because CreateMirror and AlphaBlend
    // read these fields. After a removal GetColorKey answers kNoColorKey.
    m_dwColorKey = color;
    m_bHasColorKey = color != kNoColorKey;
    const DDCOLORKEY key{color, color};
    const DDCOLORKEY* given = m_bHasColorKey ? &key : nullptr;
    if (m_pMirror)
        Check(m_pMirror->SetColorKey(DDCKEY_SRCBLT, given), __LINE__);
    return Check(m_pSurface->SetColorKey(DDCKEY_SRCBLT, given), __LINE__);
}

int CDirSurf::SetPalette(CDirPal* palette)
{
    if (!m_pSurface || !palette)
        return 0;
    return SUCCEEDED(Check(m_pSurface->SetPalette(palette->Palette()), __LINE__));
}

// Each lock rewrites m_Desc, so the pitch and pixel pointer are to be read after it. A surface
// still lost on the second attempt yields null without an error report.
BYTE* CDirSurf::Lock(const RECT* rect)
{
    if (!m_pSurface)
        return nullptr;
    HRESULT hr = m_pSurface->Lock(rect, &m_Desc, kLockFlags, nullptr);
    if (hr == DDERR_SURFACELOST) {
        OnSurfaceLost();
        // Once more for the same rectangle: a caller of a rectangle lock indexes from its corner.
        hr = m_pSurface->Lock(rect, &m_Desc, kLockFlags, nullptr);
    }
    if (FAILED(hr)) {
        if (hr != DDERR_SURFACELOST)
            ReportDirectDrawError(kFile, __LINE__, hr);
        return nullptr;
    }
    return static_cast<BYTE*>(m_Desc.lpSurface);
}

BYTE* CDirSurf::LockMirror(const RECT* rect)
{
    if (!m_pMirror)
        return nullptr;
    HRESULT hr = m_pMirror->Lock(rect, &m_MirrorDesc, kLockFlags, nullptr);
    if (FAILED(hr)) {
        Check(hr, __LINE__);
        return nullptr;
    }
    return static_cast<BYTE*>(m_MirrorDesc.lpSurface);
}

void CDirSurf::Unlock()
{
    if (m_pSurface)
        m_pSurface->Unlock(nullptr);
}

void CDirSurf::UnlockMirror()
{
    if (m_pMirror)
        m_pMirror->Unlock(nullptr);
}

// onMirror records the choice made now, and the caller hands it back to UnlockAfterDrawing so that
// both ends act on the same surface. The pitch is taken after the lock has refreshed the
// descriptor. On null nothing is locked and there is nothing to unlock.
BYTE* CDirSurf::LockForDrawing(const RECT* rect, bool& onMirror)
{
    onMirror = DrawsOnMirror();
    BYTE* pixels = onMirror ? LockMirror(rect) : Lock(rect);
    m_nLockedPitch = onMirror ? m_MirrorDesc.lPitch : m_Desc.lPitch;
    return pixels;
}

void CDirSurf::UnlockAfterDrawing(bool onMirror, const RECT* changed)
{
    if (onMirror) {
        // The mirror has to be unlocked before the flush, since DirectDraw refuses to blit from a
        // locked surface.
        UnlockMirror();
        FlushMirror(changed);
    } else {
        Unlock();
    }
}

// The pixels stay locked for as long as the context lives, and m_bDCOnMirror carries the choice of
// surface over to ReleaseDC.
HDC CDirSurf::GetDC()
{
    if (m_nDepth != 16 || !IsValid())
        return nullptr;
    BYTE* pixels = LockForDrawing(nullptr, m_bDCOnMirror);
    if (!pixels)
        return nullptr;
    HDC dc = CreateMemoryDC(reinterpret_cast<std::uint16_t*>(pixels), m_nLockedPitch, Width(), Height());
    if (!dc)
        UnlockAfterDrawing(m_bDCOnMirror, nullptr);
    return dc;
}

void CDirSurf::ReleaseDC(HDC dc)
{
    if (!dc)
        return;
    // The context goes first because it draws straight into the locked pixels.
    DeleteMemoryDC(dc);
    UnlockAfterDrawing(m_bDCOnMirror, nullptr);
}

int CDirSurf::CopyRows(const BYTE* data, size_t size, int direction)
{
    if (!data || !IsValid())
        return 0;
    const size_t stride = m_nSourceStride ? static_cast<size_t>(m_nSourceStride) : static_cast<size_t>(m_nRowBytes);
    const size_t height = static_cast<size_t>(Height());
    // The last row needs no padding after it. Three rows of 200 bytes at a stride of 256 need 2 *
    // 256 + 200 = 712 bytes.
    if (stride < static_cast<size_t>(m_nRowBytes) || size < (height - 1) * stride + static_cast<size_t>(m_nRowBytes))
        return 0;
    bool onMirror = false;
    BYTE* pixels = LockForDrawing(nullptr, onMirror);
    if (!pixels)
        return 0;
    for (size_t row = 0; row < height; ++row) {
        // For a height of 4, direction 2 sends source row 0 to row 3 and source row 3 to row 0.
        const size_t target = direction == 2 ? height - 1 - row : row;
        std::memcpy(pixels + target * static_cast<size_t>(m_nLockedPitch), data + row * stride, static_cast<size_t>(m_nRowBytes));
    }
    UnlockAfterDrawing(onMirror, nullptr);
    return 1;
}

int CDirSurf::FlipRows()
{
    // A single row is already its own reversal, so it counts as success without a lock.
    if (!IsValid() || Height() < 2)
        return IsValid();
    bool onMirror = false;
    BYTE* pixels = LockForDrawing(nullptr, onMirror);
    if (!pixels)
        return 0;
    std::vector<BYTE> row(static_cast<size_t>(m_nRowBytes));
    const int height = Height();
    // Rows are swapped in pairs from the outside in. With a height of 5 the pairs are 0 with 4 and
    // 1 with 3, and the middle row stays put.
    for (int y = 0; y < height / 2; ++y) {
        BYTE* a = pixels + static_cast<ptrdiff_t>(y) * m_nLockedPitch;
        BYTE* b = pixels + static_cast<ptrdiff_t>(height - 1 - y) * m_nLockedPitch;
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
    UnlockAfterDrawing(onMirror, nullptr);
    return 1;
}

// Empty data, a type without a reader and an absent loader are all turned away before the surface
// is touched.
int CDirSurf::ReloadFromMemory(const BYTE* data, int imageType, DWORD size, DWORD colorKey)
{
    CSurfaceImageLoader* loader = DirectDrawMgr::ImageLoader();
    if (!data || size == 0 || !HasImageReader(imageType) || !loader)
        return 0;
    return loader->ReloadFromMemory(*this, data, imageType, size, colorKey) ? 1 : 0;
}

int CDirSurf::ReloadFromFile(const char* fileName, DWORD colorKey)
{
    CSurfaceImageLoader* loader = DirectDrawMgr::ImageLoader();
    if (!fileName || !loader)
        return 0;
    // A name the readers do not know loads nothing.
    if (ImageTypeFromFileName(fileName) == 0)
        return 0;
    return loader->ReloadFromFile(*this, fileName, colorKey) ? 1 : 0;
}
