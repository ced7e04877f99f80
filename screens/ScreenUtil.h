#pragma once
// Small helpers the front-end screens share.
#include <cstdint>

#include "platform/win32types.h"

class CGameState;

// After lost surfaces or a display switch the saved background page is empty: the screen's
// last background is loaded into it again, so that frames running before the redraw show the
// picture. True also for a screen without a background.
bool RenewBackground(CGameState& screen);
// The cursor hidden while the display is full screen (the title shows it again).
void HideCursorInFullScreen();

class CDialogScreen;

// Refused (false) while a dialog is open; otherwise the request's dim flag and a push of the
// dialog's state.
bool PushDialog(int id, bool dim);
// The part of the dialog's box picture under a rectangle of the screen, painted again through
// the dialog's painter (a moved slider leaves nothing behind).
void RepaintBoxArea(CDialogScreen& dialog, const RECT& area);
// Before a fading dialog closes: its box and controls into the composed picture again, so
// that the picture fading out shows the controls as they were left.
void RecomposeForFadeOut(CDialogScreen& dialog);
// The five frames of "GAME_WORKING_ANIMATION" turning while a box waits on the network.
struct WorkingAnimation {
    static constexpr std::uint32_t kStepMs = 250;
    int nFrame = 5;
    std::uint32_t nLastStep = 0;
    // The next frame drawn centred at the point once a step's time has passed.
    void Step(CDialogScreen& dialog, int x, int y);
};
