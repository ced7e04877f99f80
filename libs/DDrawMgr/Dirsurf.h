#pragma once
// One DirectDraw surface and, for a video-memory surface while the manager's mirror switch is
// on, a system-memory mirror of the same size. Software drawing works on the mirror and sends
// the changed rectangle to the main surface afterwards; hardware blits and fills go to both.
//
// Every surface here lies in memory already and is lost only when a test asks for it, so a
// second copy of each draw would buy nothing: the mirror is made once the surface has been
// lost (at its restore or re-creation, before its owner reloads it) and kept from then on.
//
// Mirror protocol for callers: draw with the mirror twin first when the target has a mirror and
// its bypass is off, then with the main-surface operation. Lock-based drawing locks the mirror
// under that condition (else the main surface) and flushes the changed rectangle afterwards.
#include "libs/DDrawMgr/ddrawmgr.h"
#include "platform/text.h"

#include <cstddef>

class CDirSurf {
public:
    CDirSurf() = default;
    virtual ~CDirSurf();
    CDirSurf(const CDirSurf&) = delete;
    CDirSurf& operator=(const CDirSurf&) = delete;

    // Wraps a surface made elsewhere (the flip chain's back buffer); its interface is borrowed.
    virtual int Attach(DirectDrawMgr* manager, IDirectDrawSurface3* surface);
    virtual int CreateFromDesc(DirectDrawMgr* manager, const DDSURFACEDESC* desc);
    // depth 0: the display's. caps: DDSCAPS flags.
    virtual int Create(DirectDrawMgr* manager, int width, int height, int depth, DWORD caps);
    virtual void Release();
    virtual int IsValid() const;
    virtual int GetKind() const { return 0; }  // 1 primary, 2 image surface
    virtual int OnSurfaceLost();
    virtual int CreateSurface(DirectDrawMgr* manager);
    // After a display-mode change: a new blank surface of the same size (the owner reloads it).
    virtual int Recreate();

    HRESULT Restore();

    // Hardware operations: each returns an HRESULT.
    HRESULT Blt(const RECT* dest, CDirSurf* source, const RECT* sourceRect, DWORD flags, const DDBLTFX* fx);
    HRESULT BltMirror(const RECT* dest, CDirSurf* source, const RECT* sourceRect, DWORD flags, const DDBLTFX* fx);
    HRESULT BltFast(int x, int y, CDirSurf* source, const RECT* sourceRect, DWORD flags);
    HRESULT BltFastMirror(int x, int y, CDirSurf* source, const RECT* sourceRect, DWORD flags);
    HRESULT BltSurface(CDirSurf* source);
    HRESULT BltSurfaceMirror(CDirSurf* source);
    HRESULT Flip(CDirSurf* target);
    HRESULT WaitForFlip();
    HRESULT FlushMirror(const RECT* rect);
    int Fill(DWORD color);                    // 1 when the main surface was filled
    int FillRect(const RECT* rect, DWORD color);
    HRESULT SetColorKey(DWORD color);         // kNoColorKey removes it
    DWORD GetColorKey() const { return m_dwColorKey; }
    int SetPalette(CDirPal* palette);

    // Memory access. Lock answers the pixel pointer of the rectangle (null: whole surface) or null.
    BYTE* Lock(const RECT* rect = nullptr);
    BYTE* LockMirror(const RECT* rect = nullptr);
    void Unlock();
    void UnlockMirror();
    // A text context over the pixels that software drawing works on (the mirror while drawn
    // on), for 16-bit surfaces; null when locking fails. ReleaseDC unlocks and sends a drawn
    // mirror to the surface. One context at a time.
    HDC GetDC();
    void ReleaseDC(HDC dc);
    // Copies the surface's row bytes per row from data of `size` bytes whose rows are the source
    // row stride apart (row bytes when 0); direction 2 writes bottom-up data. 1, or 0 when the
    // data is too short or the lock fails.
    int CopyRows(const BYTE* data, size_t size, int direction);
    int FlipRows();
    // New pixels into this surface through the image readers. Type codes 1 BMP, 2 PCX, 4 PID,
    // 5 JPG, 6 PNG, 7 JP2, 8 TGA, 9 the registered custom type.
    int ReloadFromMemory(const BYTE* data, int imageType, DWORD size, DWORD colorKey);
    int ReloadFromFile(const char* fileName, DWORD colorKey);

    // Pixel conversion, run decoding, blending and darkening (software, on locked memory).
    // sourceDepth 0: the data are in the surface's own format. palette: 256 entries or null.
    int CopyConverted(const BYTE* data, size_t size, int sourceDepth, const PALETTEENTRY* palette, int direction);
    int DecodeRle(const BYTE* data, size_t size);        // 8-bit surface
    int DecodeRlePlanes(const BYTE* data, size_t size);  // 24-bit surface, three planes a row
    int AlphaBlend(const RECT* dest, CDirSurf* source, const RECT* sourceRect, int level);
    int Darken(int percent, const RECT* rect);

    // The blend tables: per channel 32 levels of 1024 entries; entry d*32+s of level L holds
    // floor(d*L/32) + floor(s*(32-L)/32) placed at the channel's position.
    enum BlendChannel { kBlendRed = 0, kBlendGreen = 1, kBlendBlue = 2 };
    static void BuildBlendTables();
    static const WORD* BlendTable(BlendChannel channel, int level);

    IDirectDrawSurface3* MainSurface() const { return m_pSurface; }
    IDirectDrawSurface3* MirrorSurface() const { return m_pMirror; }
    bool HasMirror() const { return m_pMirror != nullptr; }
    bool DrawsOnMirror() const { return m_pMirror && !m_bMirrorBypass; }
    int Width() const { return static_cast<int>(m_Desc.dwWidth); }
    int Height() const { return static_cast<int>(m_Desc.dwHeight); }
    int Depth() const { return m_nDepth; }
    int BytesPerPixel() const { return m_nBytesPerPixel; }
    int RowBytes() const { return m_nRowBytes; }
    int Pitch() const { return m_Desc.lPitch; }
    const RECT& FullRect() const { return m_rcFull; }
    const DDSURFACEDESC& Desc() const { return m_Desc; }
    int HasColorKey() const { return m_bHasColorKey; }
    bool IsLost() const;

    int m_bMirrorBypass = 0;   // operations skip the mirror and work on the main surface alone
    int m_bSavedBypass = 0;    // where a drawer keeps the previous bypass while it sets its own
    int m_nSourceStride = 0;   // byte distance of source rows for CopyRows and the converters
    DWORD m_dwFlags = 0;       // bit 0: the main interface is borrowed

protected:
    void ComputeLayout();
    void CreateMirror(DirectDrawMgr* manager);
    HRESULT Check(HRESULT result, int line);
    // Locks what software drawing works on: the mirror when drawn on, else the main surface.
    BYTE* LockForDrawing(const RECT* rect, bool& onMirror);
    void UnlockAfterDrawing(bool onMirror, const RECT* changed);
    IDirectDrawSurface3* SourceFor(CDirSurf* source, bool forMirror) const;
    // Rows of the locked drawing memory after LockForDrawing.
    int LockedPitch() const { return m_nLockedPitch; }

    IDirectDrawSurface3* m_pSurface = nullptr;
    IDirectDrawSurface3* m_pMirror = nullptr;
    DDSURFACEDESC m_Desc{};
    DDSURFACEDESC m_MirrorDesc{};
    RECT m_rcFull{};
    int m_nImageSize = 0;
    int m_nDepth = 0;
    int m_nRowBytes = 0;
    int m_nBytesPerPixel = 1;
    int m_nPitchPixels = 0;
    int m_bHasColorKey = 0;
    DWORD m_dwColorKey = 0;
    int m_nLockedPitch = 0;
    bool m_bDCOnMirror = false;
    bool m_bWasLost = false;  // lost once: from then on it has a mirror (when the switch is on)
};
