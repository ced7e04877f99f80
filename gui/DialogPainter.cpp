/*
 * Draws dialog pictures and texts onto a target surface, by default the display's third page, and
 * brings that page to the screen. Init must succeed first: it stores the blit options and, when
 * asked, makes the shared work surfaces on first use. Draw calls then set the dirty flag, which
 * Present clears once it has copied the third page to the back page and shown it. The work
 * surfaces belong to no single painter; free functions create, restore and free them as a set.
 */
#include "gui/DialogPainter.h"

#include "gui/GuiHost.h"
#include "gui/TextRenderer.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"

CDialogPainter* g_pCurrentDialogPainter = nullptr;
CDirSurf* g_pDialogWorkSurface[kDialogWorkSurfaces] = {};

namespace {

CDisplayPages* PagesOf(const CGuiHost* framework) { return framework ? framework->GetDisplayPages() : nullptr; }

CDirSurf* ThirdPageSurface(const CGuiHost* framework)
{
    CDisplayPages* pages = PagesOf(framework);
    return pages && pages->ThirdPage() ? pages->ThirdPage()->Surface() : nullptr;
}

// Equal depth is not enough: two surfaces of the same depth may still divide their bits
// differently among red, green and blue, so the masks are compared as well.
bool SamePixelFormat(const CDirSurf& a, const CDirSurf& b)
{
    const DDPIXELFORMAT& pa = a.Desc().ddpfPixelFormat;
    const DDPIXELFORMAT& pb = b.Desc().ddpfPixelFormat;
    return a.Depth() == b.Depth() && pa.dwRBitMask == pb.dwRBitMask && pa.dwGBitMask == pb.dwGBitMask &&
           pa.dwBBitMask == pb.dwBBitMask;
}

}  // namespace

bool CDialogPainter::Init(CGuiHost* framework, bool colourKeyed, bool useWorkSurfaces, bool copyScreen)
{
    if (!framework)
        return false;
    m_pFramework = framework;
    m_bColourKeyed = colourKeyed;
    m_bUseWorkSurfaces = useWorkSurfaces;
    m_bCopyScreen = copyScreen;
    m_bAlphaBlend = false;
    m_nAlphaLevel = 0;
    m_pSourceRect = m_pDestRect = nullptr;
    m_pTarget = nullptr;
    m_bFastBlit = true;
    CDisplayPages* pages = PagesOf(framework);
    if (!framework->IsReadyToDraw() || !pages || !pages->IsValid())
        return false;
    if (useWorkSurfaces) {
        // Slot 0 stands for all three, since CreateDialogWorkSurfaces leaves either the full set
        // or none.
        if (!g_pDialogWorkSurface[0]) {
            CreateDialogWorkSurfaces(framework);
            if (!g_pDialogWorkSurface[0])
                return false;
        }
        CDirSurf* third = ThirdPageSurface(framework);
        // Surfaces kept from an earlier dialog may no longer match the third page's pixel format;
        // they are then replaced before use.
        if (third && !SamePixelFormat(*g_pDialogWorkSurface[0], *third)) {
            FreeDialogWorkSurfaces(framework);
            CreateDialogWorkSurfaces(framework);
            if (!g_pDialogWorkSurface[0])
                return false;
        }
        CDirSurf* back = pages->BackPage() ? pages->BackPage()->Surface() : nullptr;
        if (copyScreen)
            CopyWholeSurface(g_pDialogWorkSurface[2], back);
    }
    m_bDirty = true;
    // Set last, so a new painter whose Init failed refuses to draw or present.
    m_bReady = true;
    return true;
}

void CDialogPainter::SetSourceRect(const RECT* rect)
{
    // Keeps a copy, so the caller's rectangle may be a temporary; the override holds for later
    // draws until null clears it.
    if (rect)
        m_rcSource = *rect;
    m_pSourceRect = rect ? &m_rcSource : nullptr;
}

void CDialogPainter::SetDestRect(const RECT* rect)
{
    if (rect)
        m_rcDest = *rect;
    m_pDestRect = rect ? &m_rcDest : nullptr;
}

CDirSurf* CDialogPainter::TargetSurface() const { return m_pTarget ? m_pTarget : ThirdPageSurface(m_pFramework); }

bool CDialogPainter::DrawFrame(int x, int y, const CImageSet* imageSet, int frame)
{
    if (!m_bReady || !imageSet)
        return false;
    CSpriteFrame* image = imageSet->GetImage(frame);
    if (!image || !image->Surface())
        return false;
    // x and y name the frame's centre: a surface 101 wide drawn at x = 400 starts at 350.
    CDirSurf* surface = image->Surface();
    return DrawSurface(x - surface->Width() / 2, y - surface->Height() / 2, surface);
}

bool CDialogPainter::DrawSurface(int x, int y, CDirSurf* source)
{
    if (!m_bReady || !source || !m_pFramework || !m_pFramework->IsReadyToDraw() || !PagesOf(m_pFramework))
        return false;
    CDirSurf* target = TargetSurface();
    if (!target)
        return false;
    const RECT sourceRect = m_pSourceRect ? *m_pSourceRect : source->FullRect();
    // Without an override the source part keeps its own offset: {10, 20, 50, 60} drawn at 100, 200
    // lands on {110, 220, 150, 260}. So a piece of a screen-sized picture is redrawn in place with
    // x and y of 0.
    const RECT destRect = m_pDestRect ? *m_pDestRect
                                      : RECT{sourceRect.left + x, sourceRect.top + y, sourceRect.right + x, sourceRect.bottom + y};
    if (m_bAlphaBlend) {
        target->AlphaBlend(&destRect, source, &sourceRect, m_nAlphaLevel);
    } else if (m_bFastBlit) {
        // BltFast takes only the destination's corner, so the size of the destination rectangle
        // has no effect here and nothing is scaled.
        const DWORD flags = DDBLTFAST_WAIT | (m_bColourKeyed ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY);
        if (target->DrawsOnMirror())
            target->BltFastMirror(destRect.left, destRect.top, source, &sourceRect, flags);
        target->BltFast(destRect.left, destRect.top, source, &sourceRect, flags);
    } else {
        const DWORD flags = DDBLT_WAIT | (m_bColourKeyed ? DDBLT_KEYSRC : 0);
        if (target->DrawsOnMirror())
            target->BltMirror(&destRect, source, &sourceRect, flags, nullptr);
        target->Blt(&destRect, source, &sourceRect, flags, nullptr);
    }
    m_bDirty = true;
    return true;
}

bool CDialogPainter::DrawText(CDirSurf* surface, const char* text, int left, int top, int right, int bottom, int height,
                              int shadowX, int shadowY, const char* face)
{
    if (!m_bReady || !surface)
        return false;
    HDC dc = surface->GetDC();
    if (!dc)
        return false;
    {
        // The inner block ends the renderer's life while the device context is still held, so its
        // destructor cannot act on one already released.
        CTextRenderer renderer;
        renderer.Init(dc, surface->Width(), surface->Height());
        renderer.SetFontFace(face && *face ? face : "Comic Sans MS");
        renderer.SetFontSize(height);
        renderer.SetRect(left, top, right, bottom);
        renderer.SetShadow(shadowX, shadowY);
        renderer.DrawText(text);
    }
    surface->ReleaseDC(dc);
    m_bDirty = true;
    return true;
}

bool CDialogPainter::Present(bool force)
{
    // A call that returns false leaves the dirty flag as it was, so a later call can still show
    // the picture.
    if (!m_bReady || (!m_bDirty && !force))
        return false;
    CDisplayPages* pages = PagesOf(m_pFramework);
    if (!m_pFramework->IsReadyToDraw() || !pages || !pages->IsValid())
        return false;
    pages->CopyThirdToBack();
    pages->Present();
    m_bDirty = false;
    return true;
}

bool CDialogPainter::DimSurface(CDirSurf* surface, int percent)
{
    return surface && surface->Darken(percent, nullptr) != 0;
}

void CopyWholeSurface(CDirSurf* target, CDirSurf* source)
{
    if (!target || !source)
        return;
    if (target->DrawsOnMirror())
        target->BltFastMirror(0, 0, source, nullptr, DDBLTFAST_WAIT);
    target->BltFast(0, 0, source, nullptr, DDBLTFAST_WAIT);
}

void CreateDialogWorkSurfaces(CGuiHost* framework)
{
    if (g_pDialogWorkSurface[0] || !framework)
        return;
    CDirSurf* third = ThirdPageSurface(framework);
    DirectDrawMgr* display = framework->GetDirectDrawMgr();
    if (!third || !display || third->Width() < 1 || third->Height() < 1)
        return;
    const int w = third->Width(), h = third->Height();
    g_pDialogWorkSurface[0] = display->CreateSurface(w, h, 0, 0, g_nTransparentColor);
    if (!g_pDialogWorkSurface[0])
        return;
    g_pDialogWorkSurface[1] = display->CreateSurface(w, h, 0, 0, g_nTransparentColor);
    // A partial set is freed at once, which keeps the rule that slot 0 alone tells whether all
    // three exist.
    if (!g_pDialogWorkSurface[1]) {
        FreeDialogWorkSurfaces(framework);
        return;
    }
    // The screen copy is opaque, so it gets no colour key, unlike the two picture surfaces.
    g_pDialogWorkSurface[2] = display->CreateSurface(w, h, 0, 0, kNoColorKey);
    if (!g_pDialogWorkSurface[2])
        FreeDialogWorkSurfaces(framework);
}

void FreeDialogWorkSurfaces(CGuiHost* framework)
{
    DirectDrawMgr* display = framework ? framework->GetDirectDrawMgr() : nullptr;
    for (CDirSurf*& surface : g_pDialogWorkSurface) {
        if (surface && display)
            display->DeleteSurface(surface);
        surface = nullptr;
    }
}

void RestoreDialogWorkSurfaces()
{
    for (CDirSurf* surface : g_pDialogWorkSurface)
        if (surface)
            surface->Restore();
}

void RecreateDialogWorkSurfaces(CGuiHost* framework)
{
    if (!g_pDialogWorkSurface[0])
        return;
    // The pointers are dropped without DeleteSurface, because the surfaces behind them are already
    // gone and must not be deleted twice.
    for (CDirSurf*& surface : g_pDialogWorkSurface)
        surface = nullptr;
    CreateDialogWorkSurfaces(framework);
}
