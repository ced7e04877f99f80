/*
 * Creates, resizes, presents and tears down the primary surface and two drawing pages through the
 * DirectDrawMgr that the host supplies. CDisplayPages builds the primary first, because a
 * full-screen back page comes out of its flip chain and windowed pages take over its depth. The
 * windowed bit in the host's flags is read afresh whenever it matters and chooses between flipping
 * and blitting, so the mode switches change it before they rebuild the pages. Failure is reported
 * as 0 or a failing HRESULT, and the Create methods also record an error code with the host.
 */
#include "libs/DDrawMgr/DisplayPages.h"

#include "libs/DDrawMgr/Primsurf.h"
#include "platform/present.h"
#include "platform/window.h"

#include <algorithm>

namespace {

bool ValidDepth(int depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 32; }

// A null surface answers false, so Recreate can ask this of a page that holds nothing.
bool InSystemMemory(const CDirSurf* surface)
{
    return surface && (surface->Desc().ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Page holders

int CDisplayBufferBase::SetSize(int width, int height, int depth)
{
    // A refused size leaves the previous size, depth and rectangle untouched.
    if (width <= 0 || height <= 0)
        return 0;
    m_nWidth = width;
    m_nHeight = height;
    m_nDepth = depth;
    m_rcPage = {0, 0, width, height};
    return 1;
}

int CDisplayBufferBase::SetSizeAndDepth(int width, int height, int depth)
{
    // The qualified call bypasses virtual dispatch, so only the size fields change even if a
    // derived class overrides SetSize.
    return ValidDepth(depth) ? CDisplayBufferBase::SetSize(width, height, depth) : 0;
}

DWORD CPrimaryBuffer::CooperativeFlags(int width, bool windowed)
{
    if (windowed)
        return DDSCL_NORMAL;
    // Mode X is allowed only for widths up to 320: 320 adds DDSCL_ALLOWMODEX, 640 does not.
    return DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | (width <= 320 ? DDSCL_ALLOWMODEX : 0);
}

int CPrimaryBuffer::Create(int width, int height, int depth)
{
    m_nWidth = width;
    m_nHeight = height;
    m_nDepth = depth;
    m_rcPage = {0, 0, width, height};
    DirectDrawMgr* manager = Manager();
    if (!manager) {
        Record(kPrimaryErrorInit);
        return 0;
    }
    const bool windowed = Windowed();
    const DWORD flags = m_pHost->GetDisplayFlags();
    const std::uintptr_t driver = (flags & kDisplayEmulationOnly) ? DDCREATE_EMULATIONONLY : 0;
    // In a window the manager gets zeros for width, height and depth; the requested size stays in
    // the members, where ClientRect uses it as the blit target.
    if (!manager->Init(m_pHost->GetDisplayWindow(), driver, windowed ? 0 : width, windowed ? 0 : height,
                       windowed ? 0 : depth, CooperativeFlags(width, windowed))) {
        const int first = manager->FirstError();
        // A manager error from 1001 to 1005 is moved up by 32000, so 1003 is recorded as 33003.
        // Anything outside that range becomes the general 3001.
        Record(first >= 1001 && first <= 1005 ? kPrimaryErrorManagerBase + first : kPrimaryErrorInit);
        return 0;
    }
    m_pSurface = windowed ? manager->CreatePrimarySurface(0, 0, 0)
                          : manager->CreateFlippingPrimary((flags & kDisplayTwoBackBuffers) ? 2 : 1);
    if (!m_pSurface || !m_pSurface->IsValid()) {
        Record(kPrimaryErrorSurface);
        return 0;
    }
    // The surface's real depth replaces the requested one. CDisplayPages::Create reads it back to
    // give windowed pages the same depth.
    m_nDepth = m_pSurface->Depth();
    return 1;
}

int CPrimaryBuffer::Resize(int width, int height, int depth)
{
    // A request for the current size and depth succeeds at once and keeps the surface with its
    // contents.
    if (width == m_nWidth && height == m_nHeight && depth == m_nDepth)
        return 1;
    DirectDrawMgr* manager = Manager();
    if (!manager || !ValidDepth(depth))
        return 0;
    if (m_pSurface)
        manager->DeleteSurface(m_pSurface);
    // Cleared before the mode change, so that an early return cannot leave a pointer to the
    // deleted surface.
    m_pSurface = nullptr;
    if (FAILED(manager->SetDisplayMode(width, height, depth, 0, 0)))
        return 0;
    m_pSurface = manager->CreateFlippingPrimary((m_pHost->GetDisplayFlags() & kDisplayTwoBackBuffers) ? 2 : 1);
    if (!m_pSurface)
        return 0;
    // The base version must be named here: this class overrides SetSize to call Create, which
    // would initialise the manager a second time. The new size is stored only after both the mode
    // and the surface exist.
    return CDisplayBufferBase::SetSize(width, height, depth);
}

HRESULT CPrimaryBuffer::Present(CDisplayBuffer* backPage)
{
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    // Flipping shows the next buffer of the chain, so backPage is not looked at in full screen and
    // may be null there. The windowed path below needs it as the blit source.
    if (!Windowed())
        return m_pSurface->Flip(nullptr);
    if (!backPage || !backPage->Surface())
        return DDERR_INVALIDOBJECT;
    const RECT client = ClientRect();
    return m_pSurface->Blt(&client, backPage->Surface(), nullptr, DDBLT_WAIT, nullptr);
}

HRESULT CPrimaryBuffer::PresentByCopy(CDisplayBuffer* page)
{
    if (!m_pSurface || !page || !page->Surface())
        return DDERR_INVALIDOBJECT;
    if (!Windowed()) {
        // A flip may still be pending; it has to finish before the blit writes to the primary.
        m_pSurface->WaitForFlip();
        return m_pSurface->Blt(nullptr, page->Surface(), nullptr, DDBLT_WAIT, nullptr);
    }
    const RECT client = ClientRect();
    return m_pSurface->Blt(&client, page->Surface(), nullptr, DDBLT_WAIT, nullptr);
}

// The same rectangle serves as source and destination, so nothing is scaled or moved. With page
// and screen at 640x480, {-10, 20, 700, 100} is presented as {0, 20, 640, 100}.
HRESULT CPrimaryBuffer::PresentRect(CDisplayBuffer* page, const RECT& rect)
{
    if (!page || !page->Surface() || !m_pSurface)
        return DD_OK;
    // Partial presents are clipped to the page and the screen, never refused for reaching past them.
    const RECT r{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
                 std::min<LONG>(rect.right, std::min(page->Width(), m_pSurface->Width())),
                 std::min<LONG>(rect.bottom, std::min(page->Height(), m_pSurface->Height()))};
    // A rectangle wholly outside ends up inverted and counts as nothing to do: on a page 640 wide,
    // left 650 stays while right is cut to 640.
    if (r.right <= r.left || r.bottom <= r.top)
        return DD_OK;
    return m_pSurface->Blt(&r, page->Surface(), &r, DDBLT_WAIT, nullptr);
}

// Only an owned surface goes back to the manager; a wrapped one is merely forgotten. The
// destructor comes through here too and asks the host for the manager, so the host must outlive
// its pages.
void CDisplayBuffer::Release()
{
    if (m_pSurface && m_bOwnsSurface)
        if (DirectDrawMgr* manager = Manager())
            manager->DeleteSurface(m_pSurface);
    m_pSurface = nullptr;
    m_bOwnsSurface = 0;
    // Sets the width to 0, which makes IsValid false; height and depth keep their old values.
    CDisplayBufferBase::Release();
}

CDirSurf* CDisplayBuffer::MakeSurface(int width, int height, int depth, bool systemMemory)
{
    DirectDrawMgr* manager = Manager();
    if (!manager)
        return nullptr;
    // The full-screen back page is the primary's own back buffer, not a new surface. The primary
    // must therefore exist first, and the size, depth and memory arguments have no effect on this
    // path.
    if (m_nId == kBackPage && !Windowed())
        return m_pPrimary ? manager->GetBackBuffer(m_pPrimary->Surface(), DDSCAPS_BACKBUFFER) : nullptr;
    return systemMemory ? manager->CreateSystemMemorySurface(width, height, depth, 0, kNoColorKey)
                        : manager->CreateSurface(width, height, depth, 0, kNoColorKey);
}

// Meant for a page that holds no surface yet, since m_pSurface is overwritten without being
// deleted. Recreate is the call for a page already in use.
int CDisplayBuffer::Create(int width, int height, int depth, int flags)
{
    if (width <= 0 || height <= 0) {
        Record(m_nId == kBackPage ? kPageErrorBackSize : kPageErrorThirdSize);
        return 0;
    }
    CDisplayBufferBase::SetSize(width, height, depth);
    m_pSurface = MakeSurface(width, height, depth, (flags & kPageSystemMemory) != 0);
    if (!m_pSurface) {
        Record(m_nId == kBackPage ? kPageErrorBackSurface : kPageErrorThirdSurface);
        return 0;
    }
    // Also set for a back buffer fetched from the flip chain, so Release passes that one to
    // DeleteSurface as well.
    m_bOwnsSurface = 1;
    return 1;
}

int CDisplayBuffer::Recreate(int width, int height, int depth)
{
    if (width == m_nWidth && height == m_nHeight && depth == m_nDepth && m_pSurface)
        return 1;
    // Must be read before the old surface is deleted below. It keeps a third page in system memory
    // across a resize; other pages get false.
    const bool systemMemory = m_nId == kThirdPage && InSystemMemory(m_pSurface);
    if (m_pSurface && m_bOwnsSurface)
        if (DirectDrawMgr* manager = Manager())
            manager->DeleteSurface(m_pSurface);
    m_pSurface = nullptr;
    m_bOwnsSurface = 0;
    // Checked after the old surface is gone, so a bad request such as depth 15 leaves the page
    // empty, not with its former picture.
    if (width <= 0 || height <= 0 || !ValidDepth(depth))
        return 0;
    CDisplayBufferBase::SetSize(width, height, depth);
    m_pSurface = MakeSurface(width, height, depth, systemMemory);
    // A page without a surface is a failure, whatever its size.
    m_bOwnsSurface = m_pSurface != nullptr;
    return m_pSurface ? 1 : 0;
}

// Shows a foreign surface as a page. The caller keeps ownership and must keep the surface alive
// while the page uses it. A null or empty surface is refused before Release, so the page then
// keeps what it had.
int CDisplayBuffer::Wrap(CDirSurf* surface)
{
    if (!surface || surface->Width() <= 0 || surface->Height() <= 0)
        return 0;
    Release();
    // The new id also stops MakeSurface from treating this page as the back page of the flip
    // chain.
    m_nId = kWrapped;
    m_pSurface = surface;
    m_bOwnsSurface = 0;
    return CDisplayBufferBase::SetSize(surface->Width(), surface->Height(), surface->Depth());
}

int CDisplayBuffer::LoadFromRez(const BYTE* data, DWORD size, int imageType)
{
    // The surface refuses the types without a reader.
    return m_pSurface ? m_pSurface->ReloadFromMemory(data, imageType, size, kNoColorKey) : 0;
}

int CDisplayBuffer::LoadFromFile(const char* fileName)
{
    return m_pSurface ? m_pSurface->ReloadFromFile(fileName, kNoColorKey) : 0;
}

// ---------------------------------------------------------------------------------------------
// The window-mode switch

int CWindowModeSwitch::Attach(HWND window, int gameWidth, int gameHeight)
{
    // Resetting first means that a null window leaves the switch detached, and Enter and Leave
    // then return 0.
    Detach();
    if (!window)
        return 0;
    m_hWnd = window;
    m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    m_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    m_nGameWidth = gameWidth;
    m_nGameHeight = gameHeight;
    m_rcSavedWindow = {0, 0, gameWidth, gameHeight};
    // Taken from the presenter, so the flag is right even when full screen was already on before
    // attaching.
    m_bFullScreen = platform::IsPresenterFullScreen();
    m_bAttached = 1;
    return 1;
}

int CWindowModeSwitch::EnterFullScreen()
{
    if (!m_bAttached)
        return 0;
    platform::SetPresenterFullScreen(true);
    m_bFullScreen = 1;
    return 1;
}

int CWindowModeSwitch::LeaveFullScreen()
{
    if (!m_bAttached)
        return 0;
    // The desktop window system puts the window back at its saved place.
    platform::SetPresenterFullScreen(false);
    m_bFullScreen = 0;
    return 1;
}

// The rectangle is built from the game size at the origin; the window itself is not asked.
void CWindowModeSwitch::SaveWindowRect() { m_rcSavedWindow = {0, 0, m_nGameWidth, m_nGameHeight}; }

// Assigning a fresh object returns every member to its default initialiser. Neither the window nor
// the presenter is touched.
void CWindowModeSwitch::Detach() { *this = CWindowModeSwitch(); }

// ---------------------------------------------------------------------------------------------
// The pages

int CDisplayPages::Create(int width, int height, int depth, DWORD flags)
{
    Release();
    // All three holders are allocated before any surface is made. After a failure they stay in
    // place until the next Release, which Create itself runs first.
    m_pPrimary = new CPrimaryBuffer(m_pFramework, m_pHost, CDisplayBufferBase::kPrimary, 0);
    m_pBack = new CDisplayBuffer(m_pFramework, m_pHost, CDisplayBufferBase::kBackPage, 0, m_pPrimary);
    m_pThird = new CDisplayBuffer(m_pFramework, m_pHost, CDisplayBufferBase::kThirdPage, 0, m_pPrimary);
    // The host keeps only the first code, so a more exact one recorded deeper down wins: if the
    // primary has no surface, 3002 stays and the 2001 given here is dropped.
    auto fail = [&](int code) {
        if (m_pHost)
            m_pHost->RecordDisplayError(code);
        return 0;
    };
    if (!m_pPrimary->Create(width, height, depth))
        return fail(kPagesErrorPrimary);
    // A windowed primary has the desktop's depth, so the pages follow it: a request for 16 on a
    // 32-bit desktop gives 32-bit pages.
    if (m_pHost && (m_pHost->GetDisplayFlags() & kDisplayWindowed))
        depth = m_pPrimary->Depth();
    if (!m_pBack->Create(width, height, depth, 0))
        return fail(kPagesErrorBackPage);
    // The third holder then exists without a surface, which is why the third-page copies test its
    // IsValid and not just the pointer.
    if (flags & kDisplayNoThirdPage)
        return 1;
    if (!m_pThird->Create(width, height, depth, 0))
        return fail(kPagesErrorThirdPage);
    return 1;
}

void CDisplayPages::Release()
{
    // The pages' surfaces go before the primary whose flip chain a back page may borrow.
    delete m_pThird;
    delete m_pBack;
    delete m_pPrimary;
    m_pThird = m_pBack = nullptr;
    m_pPrimary = nullptr;
}

int CDisplayPages::Recreate()
{
    DirectDrawMgr* manager = m_pHost ? m_pHost->GetDirectDrawMgr() : nullptr;
    if (!m_pPrimary || !manager)
        return 0;
    // Copied out first, because Release deletes the primary that holds them.
    const int width = m_pPrimary->Width(), height = m_pPrimary->Height(), depth = m_pPrimary->Depth();
    Release();
    // The manager is released only after the pages have handed their surfaces back to it. Create
    // then initialises it again through the primary.
    manager->Release(1);
    return Create(width, height, depth, 0);
}

int CDisplayPages::LoadPageFromRez(const BYTE* data, DWORD size, int imageType, int page)
{
    // Every index other than kThirdPage selects the back page, including 0 and 99.
    CDisplayBuffer* target = page == CDisplayBufferBase::kThirdPage ? m_pThird : m_pBack;
    return target ? target->LoadFromRez(data, size, imageType) : 0;
}

// Restore brings back the surface memory, not the picture, so the pages must be redrawn
// afterwards. The primary goes first because a full-screen back page belongs to its chain. With
// nothing lost the result is 1.
int CDisplayPages::RestoreLostSurfaces()
{
    if (m_pPrimary && m_pPrimary->Surface() && m_pPrimary->Surface()->IsLost()) {
        CDirSurf* primary = m_pPrimary->Surface();
        // The primary gets a second attempt before the whole call gives up.
        if (FAILED(primary->Restore()) && FAILED(primary->Restore()))
            return 0;
    }
    for (CDisplayBuffer* page : {m_pBack, m_pThird}) {
        if (!page || !page->Surface() || !page->Surface()->IsLost())
            continue;
        const HRESULT hr = page->Surface()->Restore();
        // DDERR_IMPLICITLYCREATED marks a surface that was created as part of a chain and cannot
        // be restored alone; it comes back with the primary, so this is no failure.
        if (FAILED(hr) && hr != DDERR_IMPLICITLYCREATED)
            return 0;
    }
    return 1;
}

int CDisplayPages::CaptureScreen(CDisplayBuffer* page)
{
    if (!page || !page->Surface() || !m_pPrimary || !m_pPrimary->Surface())
        return 0;
    // The primary is the client area itself, so window and full screen read the same rectangle.
    CDirSurf* target = page->Surface();
    CDirSurf* screen = m_pPrimary->Surface();
    // The mirror receives the same pixels as the page. Its result is ignored; only the main blit
    // decides the return value.
    if (target->DrawsOnMirror())
        target->BltMirror(nullptr, screen, nullptr, DDBLT_WAIT, nullptr);
    return SUCCEEDED(target->Blt(nullptr, screen, nullptr, DDBLT_WAIT, nullptr));
}

int CDisplayPages::CaptureScreenToThird()
{
    return m_pThird && m_pThird->IsValid() ? CaptureScreen(m_pThird) : 0;
}

int CDisplayPages::CopyPage(CDisplayBuffer* from, CDisplayBuffer* to)
{
    if (!from || !to || !from->Surface() || !to->Surface())
        return 0;
    if (to->Surface()->DrawsOnMirror())
        to->Surface()->BltFastMirror(0, 0, from->Surface(), nullptr, DDBLTFAST_WAIT);
    // BltFast takes a position and no target rectangle, so the copy is not scaled to fit; the
    // pages are expected to be the same size.
    return SUCCEEDED(to->Surface()->BltFast(0, 0, from->Surface(), nullptr, DDBLTFAST_WAIT));
}

int CDisplayPages::CopyThirdToBack() { return m_pThird && m_pThird->IsValid() ? CopyPage(m_pThird, m_pBack) : 0; }

int CDisplayPages::CopyBackToThird() { return m_pThird && m_pThird->IsValid() ? CopyPage(m_pBack, m_pThird) : 0; }

void CDisplayPages::Clear(DWORD color)
{
    if (!m_pBack || !m_pBack->Surface())
        return;
    // One round for each buffer of the chain: the primary plus one back buffer gives 2, plus two
    // gives 3. Filling only once would leave old pictures in the other buffers, to reappear on
    // later flips.
    const int presents = (m_pHost && (m_pHost->GetDisplayFlags() & kDisplayTwoBackBuffers)) ? 3 : 2;
    for (int i = 0; i < presents; ++i) {
        m_pBack->Surface()->Fill(color);
        Present();
    }
}

HRESULT CDisplayPages::Present() { return m_pPrimary ? m_pPrimary->Present(m_pBack) : DDERR_INVALIDOBJECT; }

int CDisplayPages::SwitchToWindowed(CWindowModeSwitch& modeSwitch)
{
    if (!m_pHost)
        return 0;
    // Set before Recreate, because the primary and the pages read this flag while they are being
    // built.
    m_pHost->SetWindowedFlag(true);
    if (!Recreate())
        return 0;
    // The window changes form only once the new surfaces exist. The black fill and Present then
    // give it a defined first picture.
    modeSwitch.LeaveFullScreen();
    if (m_pBack && m_pBack->Surface())
        m_pBack->Surface()->Fill(0);
    Present();
    return 1;
}

// The depth is passed in because the primary's own depth is the desktop's while in a window; width
// and height are carried over.
int CDisplayPages::SwitchToFullScreen(CWindowModeSwitch& modeSwitch, int depth)
{
    DirectDrawMgr* manager = m_pHost ? m_pHost->GetDirectDrawMgr() : nullptr;
    if (!manager || !m_pPrimary)
        return 0;
    modeSwitch.SaveWindowRect();
    m_pHost->SetWindowedFlag(false);
    // Must be read before Release deletes the primary.
    const int width = m_pPrimary->Width(), height = m_pPrimary->Height();
    Release();
    manager->Release(1);
    if (!Create(width, height, depth, 0))
        return 0;
    modeSwitch.EnterFullScreen();
    return 1;
}
