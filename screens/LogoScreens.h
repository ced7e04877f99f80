#pragma once
// The two logo screens before the title. LOGO plays a timed sequence of sprites and sounds
// over its picture and then changes to the title; LOGO2 shows a second picture for a while.
// A click, Space or Esc skips either at once.
#include <cstdint>

#include "app/GameState.h"

class CLogicRegistry;
class CSprite;

// The logo's sprites: a bouncing ball, a twinkling star and the maker's line.
int LogoBallLogic(CSprite* sprite);
int LogoStarLogic(CSprite* sprite);
int LogoUrlLogic(CSprite* sprite);
// Registers the three under their names unless they are registered already.
void RegisterLogoLogics(CLogicRegistry& logics);

class CLogoScreen : public CGameState {
public:
    // The step whose action changes the screen; it repeats until the change happens.
    static constexpr int kLastStep = 9;

    bool Enter(int id, int p1, int p2, int flags) override;
    void Exit() override;
    void Reset() override;
    bool Frame() override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    bool OnLButtonDown(WPARAM keyFlags, int x, int y) override;
    bool Redraw(bool noPresent) override;
    bool RecreateImages() override;
    bool RestoreImages() override;

    // One frame of the timeline: waits out the delay by whole frames, then runs the step.
    void StepTimeline(std::uint32_t frameTime);

    int m_nStep = 1;
    int m_nNextState = GS_TITLE;

private:
    void RunStep();
    void Skip();
};

// The remaining delay of the logo's current step (ms).
extern std::uint32_t g_nLogoDelay;

class CLogo2Screen : public CGameState {
public:
    static constexpr std::uint32_t kShowTime = 2200;  // ms

    bool Enter(int id, int p1, int p2, int flags) override;
    bool Frame() override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    bool OnLButtonDown(WPARAM keyFlags, int x, int y) override;
    bool Redraw(bool noPresent) override;
    bool RecreateImages() override;
    bool RestoreImages() override;

    std::uint32_t m_nDeadline = 0;  // GetTickCount ms
};
