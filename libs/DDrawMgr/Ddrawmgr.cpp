/*
 * Owns a DirectDraw device and everything made from it: surfaces, palettes, the clipper and the
 * list of display modes. Init creates the device and must succeed before the other calls are of
 * use; each create method then adds its object to a list, and Release deletes whatever the lists
 * still hold. Callers therefore get borrowed pointers that end with DeleteSurface, DeletePalette,
 * Release or a second Init. The pixel format, the current manager, the restore handler and the
 * image loader are shared by the whole process. Failures go to ReportDirectDrawError, and for the
 * main set-up steps the first error code is kept as well.
 */
#include "libs/DDrawMgr/ddrawmgr.h"

#include "libs/DDrawMgr/DDError.h"
#include "libs/DDrawMgr/Dirpal.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/Primsurf.h"

#include <algorithm>
#include <bit>
#include <tuple>

namespace {

constexpr const char* kFile = "Ddrawmgr";

// Describes the display's red, green and blue channels. There is one for the process, so reading
// the format through any manager replaces it for all.
DisplayPixelFormat g_format;
// Set at the end of a successful Init and cleared by Release, but only if it still points to the
// manager being released.
DirectDrawMgr* g_current = nullptr;
// Independent of g_current: Init and Release leave it alone, and only the setter and the
// destructor change it.
DirectDrawMgr* g_seenBySurfaces = nullptr;
RestoreHandler g_restoreHandler = nullptr;
CSurfaceImageLoader* g_imageLoader = nullptr;

// Shift is the position of the lowest set bit, and loss is how many bits an 8-bit channel value
// must drop to fit. The mask 0x07E0 has its lowest bit at 5 and six bits set, giving shift 5 and
// loss 2. An empty mask gives shift -1 and loss 8, since countr_zero would otherwise answer 32.
void ChannelFromMask(DWORD mask, int& shift, int& loss)
{
    shift = mask ? std::countr_zero(mask) : -1;
    loss = 8 - std::popcount(mask);
}

// The description is copied because DirectDraw lends it only for the length of the callback.
// DDENUMRET_OK asks for the next mode.
HRESULT CollectMode(DDSURFACEDESC* desc, void* context)
{
    static_cast<std::vector<DDSURFACEDESC>*>(context)->push_back(*desc);
    return DDENUMRET_OK;
}

}  // namespace

const DisplayPixelFormat& GetDisplayPixelFormat() { return g_format; }

void SetDisplayPixelFormatFromMasks(DWORD redMask, DWORD greenMask, DWORD blueMask)
{
    ChannelFromMask(redMask, g_format.redShift, g_format.redLoss);
    ChannelFromMask(greenMask, g_format.greenShift, g_format.greenLoss);
    ChannelFromMask(blueMask, g_format.blueShift, g_format.blueLoss);
    // Runs last, when all three channels already hold the new values.
    CDirSurf::BuildBlendTables();
}

DirectDrawMgr::DirectDrawMgr() = default;

DirectDrawMgr::~DirectDrawMgr()
{
    // Deletes all remaining objects and puts the desktop's display mode back. Release also clears
    // g_current, but not g_seenBySurfaces, which is why that one is handled here.
    Release(1);
    if (g_seenBySurfaces == this)
        g_seenBySurfaces = nullptr;
}

// Later errors are often consequences of the first, so only the first code is kept. Zero means
// that none has been recorded.
void DirectDrawMgr::RecordError(int code)
{
    if (!m_nFirstError)
        m_nFirstError = code;
}

// Returns 1 on success and 0 on failure. A failure after the device was created leaves the device
// in place, to be freed by the next Init or the destructor. The manager becomes the current one
// only when every required step has passed.
int DirectDrawMgr::Init(HWND window, std::uintptr_t driver, int width, int height, int depth, DWORD cooperativeFlags)
{
    if (m_pDevice)
        Release(0);  // a second Init starts from a new device; nothing of the old one survives
    m_hWnd = window;
    m_bWindowed = (cooperativeFlags & DDSCL_FULLSCREEN) == 0;
    HRESULT hr = DirectDrawCreate(driver, &m_pDevice, nullptr);
    if (FAILED(hr)) {
        m_pDevice = nullptr;
        ReportDirectDrawError(kFile, __LINE__, hr);
        RecordError(kDisplayErrorCreate);
        return 0;
    }
    if (FAILED(hr = m_pDevice->SetCooperativeLevel(window, cooperativeFlags))) {
        ReportDirectDrawError("ddrawmgr.h", __LINE__, hr);
        RecordError(kDisplayErrorCooperativeLevel);
        return 0;
    }
    m_DriverCaps = {};
    m_EmulationCaps = {};
    // DirectDraw expects the size field to be filled in before the call. A failing GetCaps is
    // reported but does not end Init.
    m_DriverCaps.dwSize = m_EmulationCaps.dwSize = 364;
    if (FAILED(hr = m_pDevice->GetCaps(&m_DriverCaps, &m_EmulationCaps)))
        ReportDirectDrawError(kFile, __LINE__, hr);
    // Keeps the flag bit itself, so test it for non-zero and not for 1.
    m_bBankSwitched = static_cast<int>(m_DriverCaps.dwCaps & DDCAPS_BANKSWITCHED);
    m_bConversionPaletteValid = 0;
    EnumDisplayModes();
    // A width or height below 1 means that the present mode is kept. The shared pixel format is
    // then not read here either.
    if (width >= 1 && height >= 1) {
        hr = m_pDevice->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), static_cast<DWORD>(depth), 0, 0);
        if (FAILED(hr)) {
            ReportDirectDrawError(kFile, __LINE__, hr);
            RecordError(kDisplayErrorDisplayMode);
            ReportDirectDrawError(kFile, __LINE__, hr);
            return 0;
        }
        if (!ReadPixelFormat()) {
            RecordError(kDisplayErrorPixelFormat);
            ReportDirectDrawError(kFile, __LINE__, E_FAIL);
            return 0;
        }
        m_nDisplayDepth = depth;
    }
    // Depth 0 asks for whatever the display is using, so the real bit count is fetched. This also
    // replaces the 0 stored just above when a size was given without a depth.
    if (depth == 0) {
        DDSURFACEDESC desc{};
        desc.dwSize = kDdSurfaceDescSize;
        if (SUCCEEDED(m_pDevice->GetDisplayMode(&desc)))
            m_nDisplayDepth = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount);
    }
    g_current = this;
    return 1;
}

// Can be called repeatedly, since every pointer and list is emptied on the way. A non-zero
// restoreMode also returns the display to its earlier mode, which must happen while the device
// still exists.
void DirectDrawMgr::Release(int restoreMode)
{
    if (restoreMode && m_pDevice)
        m_pDevice->RestoreDisplayMode();
    m_DisplayModes.clear();
    // Surfaces first: a back buffer wrapper must go before the primary that owns its memory.
    std::vector<CDirSurf*> surfaces;
    // The member list is empty while the destructors run, so a DeleteSurface call made from one of
    // them would find nothing and could not delete a surface twice.
    surfaces.swap(m_Surfaces);
    // Moves surfaces of kind 1 to the end and otherwise keeps the order of creation: kinds 1, 0, 0
    // become 0, 0, 1.
    std::stable_partition(surfaces.begin(), surfaces.end(), [](CDirSurf* s) { return s->GetKind() != 1; });
    for (CDirSurf* surface : surfaces)
        delete surface;
    for (CDirPal* palette : m_Palettes)
        delete palette;
    m_Palettes.clear();
    if (m_pClipper)
        m_pClipper->Release();
    m_pClipper = nullptr;
    if (g_current == this)
        g_current = nullptr;
    // The device goes last because the surfaces, palettes and clipper were all made from it.
    if (m_pDevice)
        m_pDevice->Release();
    m_pDevice = nullptr;
    m_bBankSwitched = 0;
}

// Changes the mode of an existing device without touching its surfaces or palettes. When E_FAIL
// comes back, the new mode is already active and only reading its pixel format has failed.
HRESULT DirectDrawMgr::SetDisplayMode(int width, int height, int depth, int refresh, DWORD flags)
{
    if (!m_pDevice)
        return DDERR_INVALIDOBJECT;
    HRESULT hr = m_pDevice->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), static_cast<DWORD>(depth),
                                           static_cast<DWORD>(refresh), flags);
    if (FAILED(hr)) {
        ReportDirectDrawError(kFile, __LINE__, hr);
        RecordError(kDisplayErrorDisplayMode);
        return hr;
    }
    if (!ReadPixelFormat()) {
        RecordError(kDisplayErrorPixelFormat);
        return E_FAIL;
    }
    return S_OK;
}

// Passes the colour masks of the present mode on to the shared pixel format. On failure that
// format keeps its former values. The size field has to be set before GetDisplayMode will fill in
// the description.
int DirectDrawMgr::ReadPixelFormat()
{
    if (!m_pDevice)
        return 0;
    DDSURFACEDESC desc{};
    desc.dwSize = kDdSurfaceDescSize;
    const HRESULT hr = m_pDevice->GetDisplayMode(&desc);
    if (FAILED(hr)) {
        ReportDirectDrawError(kFile, __LINE__, hr);
        return 0;
    }
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    SetDisplayPixelFormatFromMasks(pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask);
    return 1;
}

void DirectDrawMgr::EnumDisplayModes()
{
    m_DisplayModes.clear();
    if (!m_pDevice)
        return;
    std::vector<DDSURFACEDESC> modes;
    const HRESULT hr = m_pDevice->EnumDisplayModes(0, nullptr, &modes, CollectMode);
    if (FAILED(hr))
        ReportDirectDrawError(kFile, __LINE__, hr);
    // Sorts by width, then height, then bit depth: 640x480x8 comes before 640x480x16, and both
    // come before 800x600x8.
    std::stable_sort(modes.begin(), modes.end(), [](const DDSURFACEDESC& a, const DDSURFACEDESC& b) {
        return std::tie(a.dwWidth, a.dwHeight, a.ddpfPixelFormat.dwRGBBitCount) <
               std::tie(b.dwWidth, b.dwHeight, b.ddpfPixelFormat.dwRGBBitCount);
    });
    m_DisplayModes = std::move(modes);
}

// Takes ownership of a new wrapper and runs its creation step. Only a wrapper whose step succeeded
// enters the list; a failed one is deleted at once and the caller gets null.
template <class Surface, class Create>
Surface* DirectDrawMgr::Adopt(Surface* surface, Create create)
{
    if (!surface)
        return nullptr;
    if (!create(*surface)) {
        delete surface;
        return nullptr;
    }
    m_Surfaces.push_back(surface);
    return surface;
}

CDirSurf* DirectDrawMgr::CreateSurface(int width, int height, int depth, DWORD caps, DWORD colorKey)
{
    return Adopt(new CDirSurf, [&](CDirSurf& s) {
        if (!s.Create(this, width, height, depth, caps | DDSCAPS_OFFSCREENPLAIN))
            return false;
        // kNoColorKey marks the absence of a key, so every other value, 0 included, is set as one.
        if (colorKey != kNoColorKey)
            s.SetColorKey(colorKey);
        return true;
    });
}

CDirSurf* DirectDrawMgr::CreateSystemMemorySurface(int width, int height, int depth, DWORD caps, DWORD colorKey)
{
    return CreateSurface(width, height, depth, caps | DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN, colorKey);
}

CDirSurf* DirectDrawMgr::CreateImageSurfaceFromMemory(const BYTE* data, int imageType, DWORD size, DWORD caps, DWORD colorKey)
{
    if (!g_imageLoader || !data || size == 0)
        return nullptr;
    CDirSurf* surface = g_imageLoader->CreateFromMemory(*this, data, imageType, size, caps, colorKey);
    // The manager takes the surface over here, so a loader must return one that is not yet in the
    // list. A surface made with CreateSurface would be listed twice and deleted twice by Release.
    // The same holds for loading from a file.
    if (surface)
        m_Surfaces.push_back(surface);
    return surface;
}

CDirSurf* DirectDrawMgr::CreateImageSurfaceFromFile(const char* fileName, DWORD caps, DWORD colorKey)
{
    if (!g_imageLoader || !fileName)
        return nullptr;
    CDirSurf* surface = g_imageLoader->CreateFromFile(*this, fileName, caps, colorKey);
    if (surface)
        m_Surfaces.push_back(surface);
    return surface;
}

// Creates the primary and, in windowed mode, ties a clipper to the window so that drawing stays
// within its visible part. Any clipper from an earlier primary is dropped first.
CPrimarySurface* DirectDrawMgr::CreatePrimarySurface(DWORD caps, DWORD descFlags, DWORD backBufferCount)
{
    CPrimarySurface* primary = Adopt(new CPrimarySurface, [&](CPrimarySurface& s) {
        return s.Create(this, caps, descFlags, backBufferCount) != 0;
    });
    if (!primary)
        return nullptr;
    m_nDisplayDepth = primary->Depth();
    if (m_pClipper)
        m_pClipper->Release();
    m_pClipper = nullptr;
    if (m_bWindowed && m_pDevice) {
        // A primary without a clipper still works; the failure is not reported.
        if (SUCCEEDED(m_pDevice->CreateClipper(0, &m_pClipper, nullptr))) {
            // The clipper is kept only if it accepts the window and the surface accepts the
            // clipper. Otherwise it is released and the primary is returned without one.
            if (FAILED(m_pClipper->SetHWnd(0, m_hWnd)) || FAILED(primary->MainSurface()->SetClipper(m_pClipper))) {
                m_pClipper->Release();
                m_pClipper = nullptr;
            }
        } else {
            m_pClipper = nullptr;
        }
    }
    return primary;
}

// Sets the flip and complex caps and the back buffer count itself, and attaches no clipper, in
// contrast to CreatePrimarySurface.
CPrimarySurface* DirectDrawMgr::CreateFlippingPrimary(int backBufferCount)
{
    CPrimarySurface* primary = Adopt(new CPrimarySurface, [&](CPrimarySurface& s) {
        return s.Create(this, DDSCAPS_FLIP | DDSCAPS_COMPLEX, DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                        static_cast<DWORD>(backBufferCount)) != 0;
    });
    if (primary)
        m_nDisplayDepth = primary->Depth();
    return primary;
}

CDirSurf* DirectDrawMgr::GetBackBuffer(CDirSurf* primary, DWORD caps)
{
    if (!primary || !primary->MainSurface())
        return nullptr;
    // The caps select which of the attached surfaces DirectDraw returns.
    DDSCAPS want{caps};
    IDirectDrawSurface3* back = nullptr;
    const HRESULT hr = primary->MainSurface()->GetAttachedSurface(&want, &back);
    if (FAILED(hr)) {
        ReportDirectDrawError(kFile, __LINE__, hr);
        return nullptr;
    }
    // Each call makes another wrapper, owned by this manager like any other surface. Release
    // deletes it before the primary.
    return Adopt(new CDirSurf, [&](CDirSurf& s) { return s.Attach(this, back) != 0; });
}

// The pointer is only compared until it is found in the list, so null or a surface of another
// manager is ignored. It leaves the list before the delete, which keeps Release from deleting it
// again.
void DirectDrawMgr::DeleteSurface(CDirSurf* surface)
{
    auto it = std::find(m_Surfaces.begin(), m_Surfaces.end(), surface);
    if (it == m_Surfaces.end())
        return;
    m_Surfaces.erase(it);
    delete surface;
}

// The palette counterpart of Adopt: the creation step has already run, and its result decides
// whether the object is listed or deleted.
CDirPal* DirectDrawMgr::AdoptPalette(CDirPal* palette, bool created)
{
    if (!created) {
        delete palette;
        return nullptr;
    }
    m_Palettes.push_back(palette);
    return palette;
}

// Without a device the creation step answers 0, so the caller gets null and the new object is
// freed. The three methods that follow behave the same way.
CDirPal* DirectDrawMgr::CreatePaletteFromFile(const char* fileName, DWORD flags)
{
    auto* palette = new CDirPal;
    return AdoptPalette(palette, palette->CreateFromFile(m_pDevice, fileName, flags));
}

CDirPal* DirectDrawMgr::CreatePaletteFromRgb(const BYTE* rgb, size_t size, DWORD flags)
{
    auto* palette = new CDirPal;
    return AdoptPalette(palette, palette->CreateFromRgb(m_pDevice, rgb, size, flags));
}

CDirPal* DirectDrawMgr::CreatePaletteFromEntries(const PALETTEENTRY* entries, DWORD flags)
{
    auto* palette = new CDirPal;
    return AdoptPalette(palette, palette->CreateFromEntries(m_pDevice, entries, flags));
}

CDirPal* DirectDrawMgr::CreatePaletteFromPcx(const BYTE* data, size_t size, DWORD flags)
{
    auto* palette = new CDirPal;
    return AdoptPalette(palette, palette->CreateFromPcx(m_pDevice, data, size, flags));
}

void DirectDrawMgr::DeletePalette(CDirPal* palette)
{
    auto it = std::find(m_Palettes.begin(), m_Palettes.end(), palette);
    if (it == m_Palettes.end())
        return;
    m_Palettes.erase(it);
    delete palette;
}

// The handler belongs to the process, not to one manager. Setting another replaces it, and null
// removes it.
void DirectDrawMgr::SetRestoreHandler(RestoreHandler handler) { g_restoreHandler = handler; }

int DirectDrawMgr::OnSurfacesLost()
{
    // Without a handler the warning goes to the library's debug sink, which keeps nothing.
    return g_restoreHandler ? g_restoreHandler() : 0;
}

// The loader is borrowed and never deleted here, so it has to outlive its use or be replaced with
// null first.
void DirectDrawMgr::SetImageLoader(CSurfaceImageLoader* loader) { g_imageLoader = loader; }
CSurfaceImageLoader* DirectDrawMgr::ImageLoader() { return g_imageLoader; }
DirectDrawMgr* DirectDrawMgr::Current() { return g_current; }
DirectDrawMgr* DirectDrawMgr::SeenBySurfaces() { return g_seenBySurfaces; }
void DirectDrawMgr::SetSeenBySurfaces(DirectDrawMgr* manager) { g_seenBySurfaces = manager; }
