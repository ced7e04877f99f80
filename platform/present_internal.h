#pragma once
// Shared inside platform/ only: the DirectDraw stand-in hands the primary surface's pixels to
// the presenter.
#include "platform/win32types.h"

#include <cstdint>

namespace platform {
// A primary surface of this size now exists (opens the renderer on the main SDL window when
// one is registered).
void OpenPresenter(int width, int height);
// The primary surface is gone; the last frame stays readable.
void ClosePresenter();
// Shows one rectangle of the primary's 16-bit pixels (already clipped to the picture).
void PresentPixels(const std::uint8_t* pixels, int pitch, const RECT& rect);
// A present that the primary found to change nothing of the last frame: counted, nothing drawn.
void PresentUnchanged();
}  // namespace platform
