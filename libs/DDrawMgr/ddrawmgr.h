#pragma once
// The display library's one DirectDraw object: device, cooperative level, display mode, the
// display pixel format, and the factory and owner of every surface and palette.
#include "platform/ddraw.h"

#include <cstdint>
#include <vector>

class CDirSurf;
class CPrimarySurface;
class CDirPal;
class DirectDrawMgr;

// Per channel the shift and the loss that pack an 8-bit value into the display format:
// channel bits = (value >> loss) << shift. 5-5-5 reads 10/5/0 and 3/3/3, 5-6-5 11/5/0 and 3/2/3.
struct DisplayPixelFormat {
    int redShift = 11, greenShift = 5, blueShift = 0;
    int redLoss = 3, greenLoss = 2, blueLoss = 3;

    bool Is565() const { return redShift == 11 && greenShift == 5 && redLoss == 3 && greenLoss == 2 && blueLoss == 3; }
    bool Is555() const { return redShift == 10 && greenShift == 5 && redLoss == 3 && greenLoss == 3 && blueLoss == 3; }
    DWORD Pack(int red, int green, int blue) const
    {
        return (static_cast<DWORD>(red >> redLoss) << redShift) | (static_cast<DWORD>(green >> greenLoss) << greenShift) |
               (static_cast<DWORD>(blue >> blueLoss) << blueShift);
    }
};

// The process-wide display format; every conversion and blend reads it.
const DisplayPixelFormat& GetDisplayPixelFormat();
// Fills the format from the channel masks (all 32 bits scanned) and rebuilds the blend tables.
void SetDisplayPixelFormatFromMasks(DWORD redMask, DWORD greenMask, DWORD blueMask);

// First failures that Init and SetDisplayMode record.
enum DisplayErrorCode {
    kDisplayErrorCreate = 1001,
    kDisplayErrorCooperativeLevel = 1002,
    kDisplayErrorDisplayMode = 1004,
    kDisplayErrorPixelFormat = 1005,
    kDisplayErrorInterface = 1007,
};

constexpr DWORD kNoColorKey = 0xFFFFFFFFu;  // "-1": no colour key

using RestoreHandler = int (*)();

// The image readers plug in here (they live with the image code); without one every image load
// fails. Create forms return a new surface that the manager then owns, or null.
class CSurfaceImageLoader {
public:
    virtual ~CSurfaceImageLoader() = default;
    virtual CDirSurf* CreateFromMemory(DirectDrawMgr& manager, const BYTE* data, int imageType, DWORD size, DWORD caps,
                                       DWORD colorKey) = 0;
    virtual CDirSurf* CreateFromFile(DirectDrawMgr& manager, const char* fileName, DWORD caps, DWORD colorKey) = 0;
    // Decode into an existing surface, which must have the image's size.
    virtual bool ReloadFromMemory(CDirSurf& surface, const BYTE* data, int imageType, DWORD size, DWORD colorKey) = 0;
    virtual bool ReloadFromFile(CDirSurf& surface, const char* fileName, DWORD colorKey) = 0;
};

class DirectDrawMgr {
public:
    DirectDrawMgr();
    ~DirectDrawMgr();
    DirectDrawMgr(const DirectDrawMgr&) = delete;
    DirectDrawMgr& operator=(const DirectDrawMgr&) = delete;

    // driver: 0 or DDCREATE_EMULATIONONLY. Width or height below 1: no mode change; depth 0 keeps
    // the desktop depth. 1 or 0.
    int Init(HWND window, std::uintptr_t driver, int width, int height, int depth, DWORD cooperativeFlags);
    void Release(int restoreMode);
    HRESULT SetDisplayMode(int width, int height, int depth, int refresh, DWORD flags);
    int ReadPixelFormat();
    void EnumDisplayModes();

    CDirSurf* CreateSurface(int width, int height, int depth, DWORD caps, DWORD colorKey);
    CDirSurf* CreateSystemMemorySurface(int width, int height, int depth, DWORD caps, DWORD colorKey);
    CDirSurf* CreateImageSurfaceFromMemory(const BYTE* data, int imageType, DWORD size, DWORD caps, DWORD colorKey);
    CDirSurf* CreateImageSurfaceFromFile(const char* fileName, DWORD caps, DWORD colorKey);
    CPrimarySurface* CreatePrimarySurface(DWORD caps, DWORD descFlags, DWORD backBufferCount);
    CPrimarySurface* CreateFlippingPrimary(int backBufferCount);
    CDirSurf* GetBackBuffer(CDirSurf* primary, DWORD caps);
    void DeleteSurface(CDirSurf* surface);

    CDirPal* CreatePaletteFromFile(const char* fileName, DWORD flags);
    CDirPal* CreatePaletteFromRgb(const BYTE* rgb, size_t size, DWORD flags);
    CDirPal* CreatePaletteFromEntries(const PALETTEENTRY* entries, DWORD flags);
    CDirPal* CreatePaletteFromPcx(const BYTE* data, size_t size, DWORD flags);
    void DeletePalette(CDirPal* palette);

    static void SetRestoreHandler(RestoreHandler handler);
    static int OnSurfacesLost();
    static void SetImageLoader(CSurfaceImageLoader* loader);
    static CSurfaceImageLoader* ImageLoader();

    // The manager that finished Init last (none after its Release), and the manager that made a
    // surface last.
    static DirectDrawMgr* Current();
    static DirectDrawMgr* SeenBySurfaces();
    static void SetSeenBySurfaces(DirectDrawMgr* manager);

    IDirectDraw2* Device() const { return m_pDevice; }
    int DisplayDepth() const { return m_nDisplayDepth; }
    void SetDisplayDepth(int depth) { m_nDisplayDepth = depth; }
    int IsWindowed() const { return m_bWindowed; }
    HWND Window() const { return m_hWnd; }
    int FirstError() const { return m_nFirstError; }
    int MirrorSwitch() const { return m_bMirrorSwitch; }
    void SetMirrorSwitch(int on) { m_bMirrorSwitch = on; }
    int BankSwitched() const { return m_bBankSwitched; }
    const std::vector<DDSURFACEDESC>& DisplayModes() const { return m_DisplayModes; }
    const PALETTEENTRY* ConversionPalette() const { return m_ConversionPalette; }
    int ConversionPaletteValid() const { return m_bConversionPaletteValid; }
    size_t SurfaceCount() const { return m_Surfaces.size(); }
    size_t PaletteCount() const { return m_Palettes.size(); }

private:
    void RecordError(int code);
    template <class Surface, class Create>
    Surface* Adopt(Surface* surface, Create create);
    CDirPal* AdoptPalette(CDirPal* palette, bool created);

    IDirectDraw2* m_pDevice = nullptr;
    DDCAPS m_DriverCaps{};
    DDCAPS m_EmulationCaps{};
    std::vector<CDirSurf*> m_Surfaces;
    std::vector<CDirPal*> m_Palettes;
    std::vector<DDSURFACEDESC> m_DisplayModes;
    int m_bBankSwitched = 0;
    int m_nDisplayDepth = 0;
    PALETTEENTRY m_ConversionPalette[256]{};
    int m_bConversionPaletteValid = 0;
    int m_nFirstError = 0;
    int m_bWindowed = 0;
    HWND m_hWnd = nullptr;
    IDirectDrawClipper* m_pClipper = nullptr;
    int m_bMirrorSwitch = 0;
};
