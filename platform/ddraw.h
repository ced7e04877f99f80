#pragma once
// DirectDraw stand-in: memory surfaces with the blit semantics the display library relies on
// (source colour key, mirroring, point-sampled stretch, colour fill, lock with pitch), a
// device with display modes and cooperative levels, clippers and palettes. The primary
// surface is what the player sees: writes to it reach the presenter (platform/present.h).
//
// Surfaces are not COM objects, but keep the DirectDraw calling shape: HRESULT results,
// AddRef/Release lifetimes, descriptions filled by the callee. There is one interface
// version per object; the original's QueryInterface steps have nothing to do here.
#include "platform/win32types.h"

#include <cstdint>
#include <vector>

constexpr HRESULT MakeDdHresult(int code) { return static_cast<HRESULT>(0x88760000u | static_cast<unsigned>(code)); }

constexpr HRESULT DD_OK = 0;

constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_INVALIDCAPS = MakeDdHresult(100);
constexpr HRESULT DDERR_INVALIDMODE = MakeDdHresult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDdHresult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDdHresult(145);
constexpr HRESULT DDERR_INVALIDRECT = MakeDdHresult(150);
constexpr HRESULT DDERR_LOCKEDSURFACES = MakeDdHresult(160);
constexpr HRESULT DDERR_NO3D = MakeDdHresult(170);
constexpr HRESULT DDERR_NOALPHAHW = MakeDdHresult(180);
constexpr HRESULT DDERR_NOCLIPPERATTACHED = MakeDdHresult(205);
constexpr HRESULT DDERR_NOCOLORCONVHW = MakeDdHresult(210);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MakeDdHresult(212);
constexpr HRESULT DDERR_NOCOLORKEY = MakeDdHresult(215);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDdHresult(225);
constexpr HRESULT DDERR_NOGDI = MakeDdHresult(240);
constexpr HRESULT DDERR_NOMIRRORHW = MakeDdHresult(250);
constexpr HRESULT DDERR_NOTFOUND = MakeDdHresult(255);
constexpr HRESULT DDERR_NOOVERLAYHW = MakeDdHresult(260);
constexpr HRESULT DDERR_NORASTEROPHW = MakeDdHresult(280);
constexpr HRESULT DDERR_NOROTATEHW = MakeDdHresult(290);
constexpr HRESULT DDERR_NOSTRETCHHW = MakeDdHresult(310);
constexpr HRESULT DDERR_NOT8BITCOLOR = MakeDdHresult(320);
constexpr HRESULT DDERR_NOTEXTUREHW = MakeDdHresult(330);
constexpr HRESULT DDERR_NOVSYNCHW = MakeDdHresult(335);
constexpr HRESULT DDERR_NOZBUFFERHW = MakeDdHresult(340);
constexpr HRESULT DDERR_OUTOFCAPS = MakeDdHresult(360);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDdHresult(380);
constexpr HRESULT DDERR_PALETTEBUSY = MakeDdHresult(387);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDdHresult(430);
constexpr HRESULT DDERR_SURFACEISOBSCURED = MakeDdHresult(440);
constexpr HRESULT DDERR_SURFACELOST = MakeDdHresult(450);
constexpr HRESULT DDERR_SURFACENOTATTACHED = MakeDdHresult(460);
constexpr HRESULT DDERR_TOOBIGSIZE = MakeDdHresult(480);
constexpr HRESULT DDERR_TOOBIGWIDTH = MakeDdHresult(490);
constexpr HRESULT DDERR_VERTICALBLANKINPROGRESS = MakeDdHresult(537);
constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDdHresult(540);
constexpr HRESULT DDERR_XALIGN = MakeDdHresult(560);
constexpr HRESULT DDERR_DIRECTDRAWALREADYCREATED = MakeDdHresult(562);
constexpr HRESULT DDERR_NODIRECTDRAWHW = MakeDdHresult(563);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDdHresult(564);
constexpr HRESULT DDERR_HWNDSUBCLASSED = MakeDdHresult(570);
constexpr HRESULT DDERR_HWNDALREADYSET = MakeDdHresult(571);
constexpr HRESULT DDERR_NOPALETTEHW = MakeDdHresult(573);
constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = MakeDdHresult(581);
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDdHresult(582);
constexpr HRESULT DDERR_NOTLOCKED = MakeDdHresult(584);
constexpr HRESULT DDERR_WRONGMODE = MakeDdHresult(587);
constexpr HRESULT DDERR_IMPLICITLYCREATED = MakeDdHresult(588);

// Surface capabilities.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;

// Which description fields are valid.
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_HEIGHT = 0x2;
constexpr DWORD DDSD_WIDTH = 0x4;
constexpr DWORD DDSD_PITCH = 0x8;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
constexpr DWORD DDSD_CKSRCBLT = 0x10000;
constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
constexpr DWORD DDSD_LPSURFACE = 0x800;

constexpr DWORD DDPF_RGB = 0x40;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x20;

// Blt flags and effects.
constexpr DWORD DDBLT_COLORFILL = 0x400;
constexpr DWORD DDBLT_DDFX = 0x800;
constexpr DWORD DDBLT_KEYSRC = 0x8000;
constexpr DWORD DDBLT_KEYSRCOVERRIDE = 0x10000;
constexpr DWORD DDBLT_WAIT = 0x1000000;
constexpr DWORD DDBLT_ASYNC = 0x200;
constexpr DWORD DDBLT_DONOTWAIT = 0x8000000;
constexpr DWORD DDBLTFX_MIRRORLEFTRIGHT = 0x2;
constexpr DWORD DDBLTFX_MIRRORUPDOWN = 0x4;

constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x0;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x1;
constexpr DWORD DDBLTFAST_WAIT = 0x10;
constexpr DWORD DDBLTFAST_DONOTWAIT = 0x20;

constexpr DWORD DDCKEY_SRCBLT = 0x8;

constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDLOCK_NOSYSLOCK = 0x800;

constexpr DWORD DDFLIP_WAIT = 0x1;
constexpr DWORD DDGFS_ISFLIPDONE = 0x2;
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x1;
constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;
constexpr DWORD DDSCL_ALLOWMODEX = 0x40;

constexpr DWORD DDCAPS_BANKSWITCHED = 0x8000000;

constexpr DWORD DDPCAPS_8BIT = 0x4;
constexpr DWORD DDPCAPS_ALLOW256 = 0x40;

// The DirectDrawCreate driver argument that asks for software emulation only.
constexpr std::uintptr_t DDCREATE_EMULATIONONLY = 2;

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DWORD dwBackBufferCount;
    DWORD dwRefreshRate;
    void* lpSurface;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};
// The size the original passes in dwSize; our stand-in does not check it.
constexpr DWORD kDdSurfaceDescSize = 108;

struct DDBLTFX {
    DWORD dwSize;
    DWORD dwDDFX;
    DWORD dwFillColor;
    DDCOLORKEY ddckSrcColorkey;
};

struct DDCAPS {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCKeyCaps;
    DWORD dwFXCaps;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

class IDirectDrawClipper;
class IDirectDrawPalette;
class IDirectDraw2;

// One memory surface. "Video memory" surfaces (anything not asked for in system memory) can be
// lost through the test hook; the primary surface and its flip chain present what they hold.
class IDirectDrawSurface3 {
public:
    DWORD AddRef();
    DWORD Release();

    HRESULT Blt(const RECT* dest, IDirectDrawSurface3* source, const RECT* sourceRect, DWORD flags, const DDBLTFX* fx);
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface3* source, const RECT* sourceRect, DWORD flags);
    HRESULT Lock(const RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event);
    HRESULT Unlock(void* pointer);
    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc);
    HRESULT GetCaps(DDSCAPS* caps);
    HRESULT SetColorKey(DWORD flags, const DDCOLORKEY* key);
    HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key);
    HRESULT Flip(IDirectDrawSurface3* target, DWORD flags);
    HRESULT GetFlipStatus(DWORD flags);
    HRESULT GetAttachedSurface(const DDSCAPS* caps, IDirectDrawSurface3** surface);
    HRESULT IsLost();
    HRESULT Restore();
    HRESULT SetClipper(IDirectDrawClipper* clipper);
    HRESULT SetPalette(IDirectDrawPalette* palette);

    // Stand-in extras: direct pixel access for the presenter and tests.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bits; }
    int Pitch() const { return m_pitch; }
    BYTE* Pixels() { return m_pixels.data(); }

private:
    friend class IDirectDraw2;
    friend void LoseSurfacesForTest(bool);
    IDirectDrawSurface3(int width, int height, int bits, DWORD caps);
    ~IDirectDrawSurface3();
    HRESULT Copy(const RECT& dest, IDirectDrawSurface3& source, const RECT& sourceRect, bool keyed, DWORD key, DWORD fx);
    HRESULT FillColor(const RECT& dest, DWORD color);
    // The opaque page copy onto the shown primary: only the rows that differ are copied and presented.
    HRESULT CopyOntoShown(const RECT& dest, const BYTE* source, int sourcePitch, const RECT& sourceRect);
    bool IsPresented() const;
    void Presented(const RECT& rect);
    bool IsVisible() const { return (m_caps & DDSCAPS_PRIMARYSURFACE) != 0; }

    DWORD m_refs = 1;
    int m_width, m_height, m_bits, m_pitch;
    DWORD m_caps;
    std::vector<BYTE> m_pixels;
    bool m_hasKey = false;
    DWORD m_key = 0;
    bool m_lost = false;
    bool m_wrongMode = false;
    IDirectDrawClipper* m_clipper = nullptr;
    IDirectDrawPalette* m_palette = nullptr;
    std::vector<IDirectDrawSurface3*> m_chain;  // back buffers, owned by a flipping primary
    IDirectDrawSurface3* m_front = nullptr;      // set on a back buffer: the primary it belongs to
    RECT m_locked{};                             // last locked rectangle (the primary presents it)
    bool m_shownAsIs = false;                    // the presented frame equals these pixels
};

class IDirectDrawClipper {
public:
    DWORD AddRef() { return ++m_refs; }
    DWORD Release();
    HRESULT SetHWnd(DWORD flags, HWND window);

private:
    friend class IDirectDraw2;
    IDirectDrawClipper() = default;
    DWORD m_refs = 1;
    HWND m_window = nullptr;
};

class IDirectDrawPalette {
public:
    DWORD AddRef() { return ++m_refs; }
    DWORD Release();
    HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries);
    HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries);

private:
    friend class IDirectDraw2;
    IDirectDrawPalette() = default;
    DWORD m_refs = 1;
    PALETTEENTRY m_entries[256] = {};
};

using LPDDENUMMODESCALLBACK = HRESULT (*)(DDSURFACEDESC* desc, void* context);
constexpr HRESULT DDENUMRET_OK = 1;
constexpr HRESULT DDENUMRET_CANCEL = 0;

// The device. The display is always 16 bits, RGB 5-6-5; full screen means the window covers
// the desktop with the picture scaled and letterboxed.
class IDirectDraw2 {
public:
    DWORD AddRef() { return ++m_refs; }
    DWORD Release();
    HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps);
    HRESULT EnumDisplayModes(DWORD flags, const DDSURFACEDESC* filter, void* context, LPDDENUMMODESCALLBACK callback);
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD flags);
    HRESULT RestoreDisplayMode();
    HRESULT GetDisplayMode(DDSURFACEDESC* desc);
    HRESULT CreateSurface(const DDSURFACEDESC* desc, IDirectDrawSurface3** surface, void* outer);
    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, void* outer);
    HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette, void* outer);
    HRESULT WaitForVerticalBlank(DWORD flags, void* event);

private:
    friend HRESULT DirectDrawCreate(std::uintptr_t, IDirectDraw2**, void*);
    IDirectDraw2() = default;
    DWORD m_refs = 1;
    DWORD m_cooperative = 0;
    int m_modeWidth = 0, m_modeHeight = 0;  // 0 while the desktop mode is kept
};

// driver: 0 for the default display driver or DDCREATE_EMULATIONONLY; both give the same device.
HRESULT DirectDrawCreate(std::uintptr_t driver, IDirectDraw2** device, void* outer);

// The pixel format of the display: 16 bits, 5-6-5.
void FillDisplayPixelFormat(DDPIXELFORMAT& format);

// Test hook: every video-memory surface (the primary and its flip chain included) becomes lost
// and its pixels are cleared; with wrongMode, Restore then answers DDERR_WRONGMODE as after a
// display-mode change.
void LoseSurfacesForTest(bool wrongMode = false);
// Number of surfaces alive (tests check that nothing leaks).
int LiveSurfaceCountForTest();
