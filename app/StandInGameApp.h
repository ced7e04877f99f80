#pragma once
// The application object the program runs until the game's own exists: it runs the real
// frame step, advances the game clock and samples the mouse each frame, and clears the window
// to one colour.
#include <cstdint>

#include "app/AppBase.h"

class CLogFile;
class IDirectDraw2;
class IDirectDrawSurface3;

class CStandInGameApp : public CAppBase {
public:
    static constexpr int kTargetFps = 60;
    static constexpr std::uint16_t kBackground565 = 0x1989;  // dark slate blue

    // With a log path set, Init opens the log and Term closes it.
    explicit CStandInGameApp(CLogFile& log);
    bool Init(CWindowBase* window, const char* commandLine) override;
    void Term() override;  // once, however often it is reached
    int Update() override;

    void SetLogPath(const char* path);

    bool m_bCheatMode = false;  // the game's cheat mode: with it, the frame freeze stops frames
    int m_nTermCount = 0;       // how often Term did its work

private:
    CLogFile& m_log;
    IDirectDraw2* m_pDirectDraw = nullptr;
    IDirectDrawSurface3* m_pPrimary = nullptr;
    char m_logPath[256] = {};
    bool m_bTermPending = true;
};
