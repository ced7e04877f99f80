/*
 * Draws a string into a rectangle of a borrowed device context. Init stores the context and resets
 * every setting to its default, so the setters have to be called after it. DrawText then runs
 * DrawTextPass once for the text, or twice when a shadow offset is set.
 */
#include "gui/TextRenderer.h"

#include <algorithm>

bool CTextRenderer::Init(HDC dc, int width, int height)
{
    if (!dc || width < 1 || height < 1)
        return false;
    m_hDC = dc;
    m_nWidth = width;
    m_nHeight = height;
    m_sFace = "Arial";
    m_nFontHeight = 10;
    m_nBkMode = TRANSPARENT;
    m_rcText = {0, 0, width - 1, height - 1};
    m_crText = RGB(255, 255, 255);
    m_crBack = RGB(0, 0, 0);
    m_nShadowX = m_nShadowY = 0;
    m_nFormat = kDefaultFormat;
    m_bVCenter = true;
    m_bReady = true;
    return true;
}

void CTextRenderer::SetFontFace(const char* name)
{
    m_sFace.assign(name ? name : "");
    if (m_sFace.size() > kMaxFaceLength)
        m_sFace.resize(kMaxFaceLength);
}

bool CTextRenderer::DrawText(const char* text)
{
    if (!m_bReady)
        return false;
    if (!text)
        return true;
    ::SetBkMode(m_hDC, m_nBkMode);
    ::SetBkColor(m_hDC, m_crBack);
    if (m_nShadowX != 0 || m_nShadowY != 0) {
        ::SetTextColor(m_hDC, RGB(0, 0, 0));
        // The shadow goes first so that the text covers it where they overlap.
        DrawTextPass(m_hDC, text, m_nShadowX, m_nShadowY);
    }
    ::SetTextColor(m_hDC, m_crText);
    DrawTextPass(m_hDC, text, 0, 0);
    return true;
}

void CTextRenderer::DrawTextPass(HDC dc, const char* text, int dx, int dy)
{
    RECT rect{std::max<LONG>(m_rcText.left + dx, 0), std::max<LONG>(m_rcText.top + dy, 0),
              std::min<LONG>(m_rcText.right + dx, m_nWidth - 1), std::min<LONG>(m_rcText.bottom + dy, m_nHeight - 1)};
    HFONT font = CreateFontA(m_nFontHeight, FW_BOLD, m_sFace.c_str());
    HFONT previous = SelectObject(dc, font);
    if (m_bVCenter) {
        RECT measured = rect;
        // DT_CALCRECT only measures and changes the rectangle it is given, hence the copy.
        const int textHeight = DrawTextA(dc, text, -1, &measured, m_nFormat | DT_CALCRECT);
        // With top 0, bottom 99 and a text height of 20, top becomes 39 and bottom 59.
        rect.top = rect.top + (rect.bottom - textHeight - rect.top) / 2;
        rect.bottom = rect.top + textHeight;
    }
    DrawTextA(dc, text, -1, &rect, m_nFormat);
    // The font must be out of the context before it can be deleted.
    SelectObject(dc, previous);
    DeleteObject(font);
}
