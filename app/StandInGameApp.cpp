#include "app/StandInGameApp.h"

#include <cstdio>

#include "app/AppGlobals.h"
#include "app/WindowBase.h"
#include "platform/datadir.h"
#include "platform/logfile.h"

CStandInGameApp::CStandInGameApp(CLogFile& log) : m_log(log) {}

void CStandInGameApp::SetLogPath(const char* path) { std::snprintf(m_logPath, sizeof m_logPath, "%s", path ? path : ""); }

bool CStandInGameApp::Init(CWindowBase* window, const char* commandLine)
{
    if (m_logPath[0] && m_log.Open(m_logPath, false))
        m_log.Log("Application %s started.\n", platform::ProgramPath().c_str());
    if (!CAppBase::Init(window, commandLine))
        return false;
    g_hMainWnd = window->m_hWnd;
    SetTargetFps(kTargetFps);
    g_bAppInitialised = true;
    return true;
}

void CStandInGameApp::Term()
{
    if (!m_bTermPending)
        return;
    m_bTermPending = false;
    ++m_nTermCount;
    CAppBase::Term();
    m_log.Close();
}

int CStandInGameApp::Update()
{
    if (g_bFrameFreeze && m_bCheatMode)
        return 1;
    FrameStep();
    AdvanceGameClock();
    SampleMousePosition();
    return 1;
}
