#include "libs/DDrawMgr/SpriteFrame.h"

#include <algorithm>

namespace {

RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

CSpriteFrame::~CSpriteFrame()
{
    Release();
}

void CSpriteFrame::Release()
{
    m_nWidth = 0;
    m_nHeight = 0;
}

bool CSpriteFrame::Place(const CDrawable& drawable, const RECT& pageBounds, FramePlacement& placement) const
{
    const bool mirrorX = (drawable.m_nRenderFlags & kRenderMirrorX) != 0;
    const bool mirrorY = (drawable.m_nRenderFlags & kRenderMirrorY) != 0;
    POINT at{mirrorX ? drawable.m_nX - drawable.m_nOffsetX - m_nDrawOffsetX - m_nHotX
                     : drawable.m_nX + drawable.m_nOffsetX + m_nDrawOffsetX - m_nHotX,
             mirrorY ? drawable.m_nY - drawable.m_nOffsetY - m_nDrawOffsetY - m_nHotY
                     : drawable.m_nY + drawable.m_nOffsetY + m_nDrawOffsetY - m_nHotY};
    // Every clip is also held to the page: a clip rectangle reaching past it must not let a
    // blit leave the surface.
    RECT clip = pageBounds;
    const bool mapSpace = (static_cast<std::uint32_t>(drawable.m_nFlags) & kSpriteMapSpace) != 0;
    if (mapSpace && drawable.m_pWorldView) {
        at = drawable.m_pWorldView->WorldToScreen(at);
        clip = Intersect(clip, drawable.m_pWorldView->ViewRect());
    } else if (!IsNoRect(drawable.m_rcClip)) {
        clip = Intersect(clip, drawable.m_rcClip);
    }
    const RECT whole{at.x, at.y, at.x + m_nWidth - 1, at.y + m_nHeight - 1};
    const RECT target = Intersect(whole, clip);
    if (target.right < target.left || target.bottom < target.top)
        return false;
    placement.target = target;
    placement.source.left = mirrorX ? whole.right - target.right : target.left - whole.left;
    placement.source.right = mirrorX ? whole.right - target.left : target.right - whole.left;
    placement.source.top = mirrorY ? whole.bottom - target.bottom : target.top - whole.top;
    placement.source.bottom = mirrorY ? whole.bottom - target.top : target.bottom - whole.top;
    return true;
}

void CSpriteFrame::Draw(CDrawable& drawable, CDirSurf*, std::uint32_t elapsed)
{
    if (drawable.m_nRenderFlags & kRenderHidden) {
        drawable.m_Drawn.SetNone();
        return;
    }
    if ((drawable.m_nRenderFlags & kRenderBlink) && !drawable.AdvanceBlink(elapsed)) {
        drawable.m_Drawn.SetNone();
        return;
    }
}
