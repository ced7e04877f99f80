#pragma once
// One text drawn into a rectangle of a device context: bold, antialiased, in a chosen face and
// height, with an optional black drop shadow and optional vertical centring. Made on the stack
// around a surface's context; set what differs from the defaults, draw, release the context.
#include <string>

#include "platform/text.h"

class CTextRenderer {
public:
    static constexpr std::size_t kMaxFaceLength = 255;
    static constexpr UINT kDefaultFormat = DT_CENTER | DT_WORDBREAK;

    CTextRenderer() = default;
    ~CTextRenderer()
    {
        if (m_bReady)
            Term();
    }
    CTextRenderer(const CTextRenderer&) = delete;
    CTextRenderer& operator=(const CTextRenderer&) = delete;

    bool Init(HDC dc, int width, int height);
    void Term() { m_bReady = false; }

    void SetFontFace(const char* name);
    void SetFontSize(int height) { m_nFontHeight = height; }
    void SetRect(int left, int top, int right, int bottom) { m_rcText = {left, top, right, bottom}; }
    void SetTextColor(BYTE r, BYTE g, BYTE b) { m_crText = RGB(r, g, b); }
    void SetBkColor(BYTE r, BYTE g, BYTE b) { m_crBack = RGB(r, g, b); }
    void SetBkMode(int mode) { m_nBkMode = mode; }
    void SetFormat(UINT format) { m_nFormat = format; }
    void SetShadow(int x, int y)
    {
        m_nShadowX = x;
        m_nShadowY = y;
    }
    void SetVCenter(bool on) { m_bVCenter = on; }

    // The shadow pass (black, moved by the offset) when there is one, then the text itself.
    bool DrawText(const char* text);

    bool IsReady() const { return m_bReady; }
    const std::string& FontFace() const { return m_sFace; }

private:
    void DrawTextPass(HDC dc, const char* text, int dx, int dy);

    bool m_bReady = false;
    HDC m_hDC = nullptr;
    int m_nWidth = 0, m_nHeight = 0;
    std::string m_sFace;
    int m_nFontHeight = 10;
    int m_nBkMode = TRANSPARENT;
    RECT m_rcText{};
    COLORREF m_crText = RGB(255, 255, 255);
    COLORREF m_crBack = RGB(0, 0, 0);
    int m_nShadowX = 0, m_nShadowY = 0;
    UINT m_nFormat = kDefaultFormat;
    bool m_bVCenter = true;
};
