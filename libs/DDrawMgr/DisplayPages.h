#pragma once
// The display: the visible surface and two drawing pages. Every frame is drawn onto the back
// page; the third page holds the saved background that is copied onto the back page before each
// frame. Presenting flips the chain in full screen and blits into the client area in a window.
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/FrameworkObject.h"
#include "libs/DDrawMgr/ddrawmgr.h"

// Bits of the framework root's flags word that the display reads.
constexpr DWORD kDisplayNoThirdPage = 0x1;
constexpr DWORD kDisplayTwoBackBuffers = 0x2;
constexpr DWORD kDisplayEmulationOnly = 0x10;
constexpr DWORD kDisplayWindowed = 0x200;
constexpr DWORD kDisplayMirrors = 0x400;

// Page creation flag: the page lives in system memory.
constexpr int kPageSystemMemory = 0x10000;

// Failure codes that go into the root's first-error field.
enum DisplayPagesError {
    kPagesErrorPrimary = 2001,
    kPagesErrorBackPage = 2002,
    kPagesErrorThirdPage = 2003,
    kPrimaryErrorInit = 3001,
    kPrimaryErrorSurface = 3002,
    kPageErrorBackSize = 4001,
    kPageErrorThirdSize = 4002,
    kPageErrorBackSurface = 4003,
    kPageErrorThirdSurface = 4004,
    kPrimaryErrorManagerBase = 32000,  // + the manager's 1001..1005: 33001..33005
};

// What the display needs of the framework root that owns it (the root implements this).
class CDisplayPages;
class CDisplayHost {
public:
    virtual DWORD GetDisplayFlags() const = 0;
    virtual void SetWindowedFlag(bool windowed) = 0;
    virtual HWND GetDisplayWindow() const = 0;
    virtual DirectDrawMgr* GetDirectDrawMgr() const = 0;
    virtual CDisplayPages* GetDisplayPages() const = 0;
    // Keeps the code only when none is recorded yet.
    virtual void RecordDisplayError(int code) = 0;

protected:
    ~CDisplayHost() = default;
};

class CDisplayBuffer;

// Base of the page holders: a framework object whose id is the page index, then the page's size
// and surface. The host is the owner as the display sees it (the root, or a stand-in in tests).
class CDisplayBufferBase : public CFrameworkObject {
public:
    enum Index { kPrimary = 0, kBackPage = 1, kThirdPage = 2, kWrapped = 99 };

    CDisplayBufferBase(CFramework* owner, CDisplayHost* host, int index, int flags)
        : CFrameworkObject(owner, index, flags), m_pHost(host)
    {
    }

    bool IsValid() const override { return m_nWidth > 0 && m_pHost && m_nId != -1; }
    void Release() override { m_nWidth = 0; }
    int GetType() const override { return kTypeDisplayBufferBase; }
    virtual int SetSize(int width, int height, int depth);
    virtual int SetSizeAndDepth(int width, int height, int depth);

    // The sprites report every rectangle they redraw; the whole page is presented anyway.
    void AddDirtyRect(const void*, POINT, SIZE) {}

    CDirSurf* Surface() const { return m_pSurface; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Depth() const { return m_nDepth; }
    const RECT& PageRect() const { return m_rcPage; }

protected:
    DirectDrawMgr* Manager() const { return m_pHost ? m_pHost->GetDirectDrawMgr() : nullptr; }
    bool Windowed() const { return m_pHost && (m_pHost->GetDisplayFlags() & kDisplayWindowed); }
    void Record(int code) const
    {
        if (m_pHost)
            m_pHost->RecordDisplayError(code);
    }

    CDisplayHost* m_pHost;
    int m_nWidth = 0, m_nHeight = 0, m_nDepth = 0;
    RECT m_rcPage{};
    CDirSurf* m_pSurface = nullptr;
};

class CPrimaryBuffer : public CDisplayBufferBase {
public:
    using CDisplayBufferBase::CDisplayBufferBase;
    bool IsValid() const override { return CDisplayBufferBase::IsValid() && m_pSurface; }
    int GetType() const override { return kTypePrimaryBuffer; }
    int SetSize(int width, int height, int depth) override { return Create(width, height, depth); }
    int SetSizeAndDepth(int width, int height, int depth) override { return Resize(width, height, depth); }

    int Create(int width, int height, int depth);
    int Resize(int width, int height, int depth);
    // Full screen: flip. Window: the whole back page into the client area.
    HRESULT Present(CDisplayBuffer* backPage);
    HRESULT PresentByCopy(CDisplayBuffer* page);
    // One rectangle of the page onto the same place of the screen, clipped to both.
    HRESULT PresentRect(CDisplayBuffer* page, const RECT& rect);

    // The cooperative level a page size asks for.
    static DWORD CooperativeFlags(int width, bool windowed);

private:
    RECT ClientRect() const { return {0, 0, m_nWidth, m_nHeight}; }
};

class CDisplayBuffer : public CDisplayBufferBase {
public:
    CDisplayBuffer(CFramework* owner, CDisplayHost* host, int index, int flags, CPrimaryBuffer* primary)
        : CDisplayBufferBase(owner, host, index, flags), m_pPrimary(primary)
    {
    }
    ~CDisplayBuffer() override { CDisplayBuffer::Release(); }
    bool IsValid() const override { return CDisplayBufferBase::IsValid() && m_pSurface; }
    int GetType() const override { return kTypeDisplayBuffer; }
    void Release() override;
    int SetSizeAndDepth(int width, int height, int depth) override { return Recreate(width, height, depth); }

    int Recreate(int width, int height, int depth);
    int Wrap(CDirSurf* surface);
    int Create(int width, int height, int depth, int flags);
    // Image bytes of an archive entry (the caller reads and frees them) into the page.
    int LoadFromRez(const BYTE* data, DWORD size, int imageType);
    int LoadFromFile(const char* fileName);

private:
    CDirSurf* MakeSurface(int width, int height, int depth, bool systemMemory);

    CPrimaryBuffer* m_pPrimary;
    int m_bOwnsSurface = 0;
};

// Gives the game window its full-screen or windowed form. Full screen covers the desktop with the
// letterboxed picture; leaving it puts the window back where it was.
class CWindowModeSwitch {
public:
    int Attach(HWND window, int gameWidth, int gameHeight);
    int EnterFullScreen();
    int LeaveFullScreen();
    void SaveWindowRect();
    void Detach();
    int IsFullScreen() const { return m_bFullScreen; }
    int IsAttached() const { return m_bAttached; }

private:
    int m_bAttached = 0;
    HWND m_hWnd = nullptr;
    int m_bFullScreen = 0;
    int m_nScreenWidth = 0, m_nScreenHeight = 0;
    int m_nGameWidth = 0, m_nGameHeight = 0;
    RECT m_rcSavedWindow{};
};

// Owned by the root; the host is what the display asks of it (the root itself, or a stand-in).
class CDisplayPages : public CFrameworkObject {
public:
    CDisplayPages(CFramework* owner, CDisplayHost* host) : CFrameworkObject(owner, 0, 0), m_pHost(host) {}
    ~CDisplayPages() override { CDisplayPages::Release(); }

    bool IsValid() const override { return m_pPrimary && m_pBack && m_pThird; }
    void Release() override;
    int GetType() const override { return kTypeDisplayPages; }
    int Create(int width, int height, int depth, DWORD flags);
    int Recreate();

    int LoadPageFromRez(const BYTE* data, DWORD size, int imageType, int page);
    int RestoreLostSurfaces();
    int CaptureScreen(CDisplayBuffer* page);
    int CaptureScreenToThird();
    int CopyThirdToBack();
    int CopyBackToThird();
    void Clear(DWORD color);
    HRESULT Present();

    // The root's switches between window and full screen (the root keeps its busy flag around them).
    int SwitchToWindowed(CWindowModeSwitch& modeSwitch);
    int SwitchToFullScreen(CWindowModeSwitch& modeSwitch, int depth);

    CPrimaryBuffer* Primary() const { return m_pPrimary; }
    CDisplayBuffer* BackPage() const { return m_pBack; }
    CDisplayBuffer* ThirdPage() const { return m_pThird; }

private:
    static int CopyPage(CDisplayBuffer* from, CDisplayBuffer* to);

    CDisplayHost* m_pHost;
    CPrimaryBuffer* m_pPrimary = nullptr;
    CDisplayBuffer* m_pBack = nullptr;
    CDisplayBuffer* m_pThird = nullptr;
};
