#pragma once
// The game's palette, for what the program draws in code (our dialogs, the in-game picture
// chooser); the asset generator paints the art with the same colours.
#include "platform/text.h"

namespace platform::palette {

constexpr COLORREF kCream = RGB(0xFF, 0xF4, 0xDC);
constexpr COLORREF kSand = RGB(0xF2, 0xD7, 0xA0);
constexpr COLORREF kPaper = RGB(0xFB, 0xEB, 0xC8);
constexpr COLORREF kOrange = RGB(0xF2, 0x8C, 0x28);
constexpr COLORREF kBrick = RGB(0xC8, 0x43, 0x2B);
constexpr COLORREF kTeal = RGB(0x1F, 0x6F, 0x78);
constexpr COLORREF kNavy = RGB(0x23, 0x3D, 0x4D);
constexpr COLORREF kGold = RGB(0xF6, 0xC4, 0x45);
constexpr COLORREF kLeaf = RGB(0x5B, 0xA3, 0x5B);
constexpr COLORREF kSky = RGB(0x8E, 0xC5, 0xE8);
constexpr COLORREF kPlum = RGB(0x7A, 0x4E, 0x8C);
constexpr COLORREF kInk = RGB(0x3A, 0x2E, 0x28);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kSteel = RGB(0x8A, 0x93, 0x9B);

}  // namespace platform::palette
