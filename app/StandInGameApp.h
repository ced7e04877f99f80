#pragma once
// The application object the program runs until the game's own exists: it runs the real
// frame step, advances the game clock and samples the mouse each frame, and draws nothing.
#include <cstdint>

#include "app/AppBase.h"

class CLogFile;

class CStandInGameApp : public CAppBase {
public:
    static constexpr int kTargetFps = 60;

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
    char m_logPath[256] = {};
    bool m_bTermPending = true;
};
