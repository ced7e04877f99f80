#pragma once
// Screen transitions: a freshly drawn back page reaches the visible screen piece by piece, by
// partial presents of rectangles. Each runs to its end inside one call on the window thread,
// paces its steps against absolute deadlines on the tick clock (so a transition of d ms takes
// d ms, whatever the drawing costs) and runs the sound fades as it goes.
#include <cstdint>
#include <functional>

#include "platform/win32types.h"

// Presents one rectangle of the back page; the default goes through the display pages.
using TransitionPresenter = std::function<void(const RECT&)>;
// Replaces the presenter (tests); an empty one puts the default back.
void SetTransitionPresenter(TransitionPresenter presenter);

// The back page's rectangle (x1, y1)-(x2 + 1, y2 + 1), clipped to the 800x600 page.
void PresentLine(int x1, int y1, int x2, int y2);
void PresentBlock(int x, int y, int w, int h);
// Waits until the deadline of the tick clock (wrap-safe), then runs the sound fades once.
void PaceUntil(std::uint32_t deadline);

void RevealBoxGrow(int ms);
void RevealBoxShrink(int ms);
void RevealSplitVertical(int ms);
void RevealLinesVertical(int ms);
void RevealLinesHorizontal(int ms);
void RevealSplitHorizontal(int ms);
void RevealDissolve(int blockWidth, int blockHeight, int ms);
// One of the seven, chosen by rand().
void RevealRandom(int ms);

// Whether tick a is at or after tick b, across a wrap of the 32-bit counter.
inline bool TickReached(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) >= 0; }
