/*
 * Uncovers a finished 800x600 back page on the screen as boxes, sweeping lines or scattered
 * blocks. The reveals only compute coordinates; PresentLine and PresentBlock turn them into
 * rectangles, which Present clips and hands to g_Presenter or, when that is empty, to the display
 * pages. Line and box reveals are steps run by RunPaced, while the dissolve has its own loop; both
 * block the caller in PaceUntil. Nothing here draws, so the back page must be complete before a
 * reveal starts.
 */
#include "game/Transitions.h"

#include <algorithm>
#include <utility>

#include "app/Framework.h"
#include "app/GameState.h"
#include "game/GameServices.h"
#include "game/RandomPicker.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DSndMgr/DSndMgr.h"
#include "libs/DSndMgr/SoundSet.h"
#include "platform/random.h"
#include "platform/timer.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kCentreX = kWidth / 2, kCentreY = kHeight / 2;

TransitionPresenter g_Presenter;

void PresentThroughPages(const RECT& rect)
{
    CFramework* root = g_ScreenServices.framework;
    CDisplayPages* pages = root ? root->GetDisplayPages() : nullptr;
    if (pages && pages->Primary() && pages->BackPage())
        pages->Primary()->PresentRect(pages->BackPage(), rect);
}

void RunSoundFades()
{
    if (CSoundSetMgr* sounds = GameSoundSet())
        if (CSoundMgr* system = sounds->GetSoundSystem())
            system->UpdateEffects();
}

// Takes its rectangle by value to clip it in place; one wholly off the page ends up empty and is
// dropped, which the split reveals rely on for their last line.
void Present(RECT rect)
{
    rect.left = std::max<LONG>(rect.left, 0);
    rect.top = std::max<LONG>(rect.top, 0);
    rect.right = std::min<LONG>(rect.right, kWidth);
    rect.bottom = std::min<LONG>(rect.bottom, kHeight);
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    if (g_Presenter)
        g_Presenter(rect);
    else
        PresentThroughPages(rect);
}

// Steps 1..count of a transition of ms, each ending on its own deadline start + i * ms / count.
template <typename Step>
void RunPaced(int ms, int count, Step step)
{
    if (ms <= 0)
        return;
    const std::uint32_t start = GetTickCount();
    for (int i = 1; i <= count; ++i) {
        step(i - 1);
        // Deadlines count from the start, not from the previous step: 1000 ms in 400 steps puts
        // them at 2, 5, 7 and 10 ms, so rounding does not add up and the steps after a slow one
        // skip their wait until they have caught up. The 64-bit product keeps ms * i from
        // overflowing.
        PaceUntil(start + static_cast<std::uint32_t>(static_cast<std::int64_t>(ms) * i / count));
    }
}

}  // namespace

void SetTransitionPresenter(TransitionPresenter presenter) { g_Presenter = std::move(presenter); }

// Line ends are inclusive while a RECT excludes its right and bottom edge, hence the + 1.
void PresentLine(int x1, int y1, int x2, int y2) { Present(RECT{x1, y1, x2 + 1, y2 + 1}); }
void PresentBlock(int x, int y, int w, int h) { Present(RECT{x, y, x + w, y + h}); }

void PaceUntil(std::uint32_t deadline)
{
    // The finer timer period lets Sleep(1) last about a millisecond and must be paired with
    // timeEndPeriod. Sleeping one short of the remainder leaves the end to short naps, so the
    // deadline is hardly overshot.
    timeBeginPeriod(1);
    for (std::uint32_t now = GetTickCount(); !TickReached(now, deadline); now = GetTickCount()) {
        const std::uint32_t left = deadline - now;
        Sleep(left > 2 ? left - 1 : 1);
    }
    timeEndPeriod(1);
    RunSoundFades();
}

void RevealBoxGrow(int ms)
{
    // 401 steps because the left edge, 400 - i, needs i = 400 to reach column 0. The top meets row
    // 0 at i = 300; after that the clamped rows are presented again, only longer.
    RunPaced(ms, 401, [](int i) {
        const int left = std::max(kCentreX - i, 0), right = std::min(kCentreX + i, kWidth - 1);
        const int top = std::max(kCentreY - i, 0), bottom = std::min(kCentreY + i, kHeight - 1);
        PresentLine(left, top, left, bottom);
        PresentLine(right, top, right, bottom);
        PresentLine(left, top, right, top);
        PresentLine(left, bottom, right, bottom);
    });
}

void RevealBoxShrink(int ms)
{
    // Nothing is left after 400 steps; the rest only wait, so this takes about twice ms.
    RunPaced(ms, 400, [](int i) {
        const int left = i, right = kWidth - 1 - i;
        const int top = std::min(i, kCentreY), bottom = std::max(kHeight - 1 - i, kCentreY);
        if (left < kCentreX)
            PresentLine(left, top, left, bottom);
        if (right >= kCentreX)
            PresentLine(right, top, right, bottom);
        if (i < kCentreY) {
            PresentLine(left, top, right, top);
            PresentLine(left, bottom, right, bottom);
        }
    });
    RunPaced(ms, 400, [](int) {});
}

void RevealSplitVertical(int ms)
{
    // Checked here too, because the centre line is presented outside RunPaced.
    if (ms <= 0)
        return;
    PresentLine(kCentreX, 0, kCentreX, kHeight - 1);
    RunPaced(ms, kCentreX, [](int i) {
        PresentLine(kCentreX - 1 - i, 0, kCentreX - 1 - i, kHeight - 1);
        // At i = 399 this is column 800, off the page, and is clipped away; the left line reaches
        // column 0 in that step.
        PresentLine(kCentreX + 1 + i, 0, kCentreX + 1 + i, kHeight - 1);
    });
}

void RevealLinesVertical(int ms)
{
    RunPaced(ms, kCentreX, [](int i) {
        PresentLine(i, 0, i, kHeight - 1);
        PresentLine(kWidth - 1 - i, 0, kWidth - 1 - i, kHeight - 1);
    });
}

void RevealLinesHorizontal(int ms)
{
    RunPaced(ms, kCentreY, [](int i) {
        PresentLine(0, i, kWidth - 1, i);
        PresentLine(0, kHeight - 1 - i, kWidth - 1, kHeight - 1 - i);
    });
}

void RevealSplitHorizontal(int ms)
{
    if (ms <= 0)
        return;
    PresentLine(0, kCentreY, kWidth - 1, kCentreY);
    RunPaced(ms, kCentreY, [](int i) {
        PresentLine(0, kCentreY - 1 - i, kWidth - 1, kCentreY - 1 - i);
        PresentLine(0, kCentreY + 1 + i, kWidth - 1, kCentreY + 1 + i);
    });
}

void RevealDissolve(int blockWidth, int blockHeight, int ms)
{
    if (ms <= 0 || blockWidth <= 0 || blockHeight <= 0)
        return;
    const int columns = kWidth / blockWidth, rows = kHeight / blockHeight;
    const int count = columns * rows;
    if (count <= 0)
        return;
    CRandomPicker picker;
    picker.Init(0, count - 1);
    const std::uint32_t start = GetTickCount() + 100;
    const std::uint32_t end = start + static_cast<std::uint32_t>(ms);
    int presented = 0;
    while (presented < count) {
        const std::uint32_t now = GetTickCount();
        // k runs from 0 to count - 1 over ms; before start it is not computed, since now - start
        // would wrap. With 400 blocks and 1000 ms, 500 ms in gives k = 199, so 201 blocks are due.
        const int k = !TickReached(now, start) ? 0
                      : TickReached(now, end)  ? count - 1
                                               : static_cast<int>(static_cast<std::int64_t>(now - start) * (count - 1) / ms);
        // Two blocks ahead of k, each block once; one at a time so that the sound fades keep running.
        for (const int target = std::min(k + 2, count); presented < target; ++presented) {
            const int block = picker.Next(0, false);
            PresentBlock(blockWidth * (block % columns), blockHeight * (block / columns), blockWidth, blockHeight);
            RunSoundFades();
        }
        if (presented < count)
            PaceUntil(now + 1);
    }
}

void RevealRandom(int ms)
{
    switch (Rand() % 7) {
    case 0: RevealBoxGrow(ms); break;
    case 1: RevealBoxShrink(ms); break;
    case 2: RevealSplitVertical(ms); break;
    case 3: RevealLinesVertical(ms); break;
    case 4: RevealLinesHorizontal(ms); break;
    case 5: RevealSplitHorizontal(ms); break;
    default: RevealDissolve(40, 30, ms); break;
    }
}
