#pragma once
// The first screen: the "Loading" picture with a red progress bar while the global images,
// sounds and animations load. No frame runs while they load, so the image-set manager's
// progress hook drives the screen, and the bar is drawn straight onto the visible picture.
#include <cstdint>

#include "app/GameState.h"

class CFramework;

// The percentage shown after that many progress calls: 101 calls give 24, 202 give 49 and
// 404 give 99 (the full bar waits for the end of loading).
int LoadingPercent(int calls);
// The right edge (exclusive) of the bar at a percentage, clamped to 0..100: 241 at 0, 400 at
// 50, 557 at 99 and 560 at 100.
int ProgressBarRight(int percent);

// Installed in the framework root while LOADING is the screen: one call per loaded folder.
void LoadingProgressHook(CFramework* root);

class CLoadingScreen : public CGameState {
public:
    static constexpr RECT kBar{240, 435, 560, 439};
    static constexpr std::uint32_t kDrawInterval = 50;  // ms between two drawings of the bar
    static constexpr int kMaxDroppedInput = 64;         // clicks, and keys, made while loading

    bool Enter(int id, int p1, int p2, int flags) override;
    void Exit() override;
    void Reset() override;
    bool Frame() override;
    // Nothing runs while loading.
    bool OnCommand(int, int, LPARAM) override { return true; }
    bool Redraw(bool noPresent) override;
    bool RecreateImages() override;
    bool RestoreImages() override;

    void OnProgress();
    void DrawProgressBar(int percent);

    int m_nCalls = 0;
    int m_nPercent = 0;
    std::uint32_t m_nLastDrawn = 0;
};
