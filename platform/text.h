#pragma once
// The part of GDI text drawing the game uses, on FreeType and fontconfig: fonts by face,
// height and weight (always antialiased), text metrics, and DrawText with the formats the
// game names. A device context draws straight into RGB565 pixels.
#include "platform/win32types.h"

#include <cstdint>

struct HDC__;
using HDC = HDC__*;
struct HFONT__;
using HFONT = HFONT__*;
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

namespace platform {
// The 5-6-5 pixel of a colour: each channel keeps its top bits.
constexpr std::uint16_t ColorTo565(COLORREF c)
{
    return static_cast<std::uint16_t>(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3));
}
// The font family itself is installed: fontconfig would not answer with another family.
bool FontFamilyInstalled(const char* family);
}  // namespace platform

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

struct TEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
};

// A context over RGB565 pixels the caller owns (pitch in bytes). Deleting it leaves them.
HDC CreateMemoryDC(std::uint16_t* pixels, int pitchBytes, int width, int height);
void DeleteMemoryDC(HDC dc);

// Height > 0 is the cell height (ascent + descent), < 0 the character height, as in GDI.
// Width, escapement, italics and the rest of GDI's arguments are not used by the game.
HFONT CreateFontA(int height, int weight, const char* face);
void DeleteObject(HFONT font);
HFONT SelectObject(HDC dc, HFONT font);  // answers the previous font (may be null)

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
BOOL GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size);

// Draws (or with DT_CALCRECT measures, updating rect) Latin-1 text; answers the text's
// height, 0 on failure. A length of -1 means up to the terminator.
int DrawTextA(HDC dc, const char* text, int length, RECT* rect, UINT format);
