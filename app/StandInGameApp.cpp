/*
 * Keeps a window running with a single background colour: Init opens the log and creates the
 * display surface, Update steps the timing and fills that surface, and Term releases everything. A
 * missing surface is not fatal, because Update then skips only the painting.
 */
#include "app/StandInGameApp.h"

#include <cstdio>

#include "app/AppGlobals.h"
#include "app/WindowBase.h"
#include "platform/datadir.h"
#include "platform/ddraw.h"
#include "platform/logfile.h"
#include "platform/trace.h"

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
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    // Each step needs the one before, so the chain stops at the first failure. Init still
    // succeeds, and Term copes with either pointer being null.
    if (DirectDrawCreate(0, &m_pDirectDraw, nullptr) != DD_OK ||
        m_pDirectDraw->SetCooperativeLevel(g_hMainWnd, DDSCL_NORMAL) != DD_OK ||
        m_pDirectDraw->CreateSurface(&desc, &m_pPrimary, nullptr) != DD_OK)
        Trace("WARNING - no display surface, the window stays unpainted\n");
    g_bAppInitialised = true;
    return true;
}

void CStandInGameApp::Term()
{
    if (!m_bTermPending)
        return;
    // Cleared before the work starts, so a call that arrives during the teardown returns at once.
    m_bTermPending = false;
    ++m_nTermCount;
    // The surface goes before the DirectDraw object that created it.
    if (m_pPrimary)
        m_pPrimary->Release();
    if (m_pDirectDraw)
        m_pDirectDraw->Release();
    m_pPrimary = nullptr;
    m_pDirectDraw = nullptr;
    CAppBase::Term();
    m_log.Close();
}

int CStandInGameApp::Update()
{
    // Returning before FrameStep holds the clock and the mouse sample as well as the picture.
    if (g_bFrameFreeze && m_bCheatMode)
        return 1;
    FrameStep();
    AdvanceGameClock();
    SampleMousePosition();
    if (m_pPrimary) {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = kBackground565;
        // Null rectangles fill the whole surface; DDBLT_WAIT retries while the blitter is busy.
        m_pPrimary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }
    return 1;
}
