/*
 * Runs the program from start-up to exit: Init brings up the log, window, archive, settings,
 * picture database and display in that order, loads the shared images, sounds and animations and
 * enters the logo screen, and Term takes it all down again. In between, Update advances one frame,
 * and painting, mouse and key input goes to the current screen through ForwardToScreen. Commands
 * are offered to the screens first too, and OnCommand deals with what they leave. The same object
 * rebuilds images after a display switch or a lost surface, and keeps one save file per play mode.
 */
#include "app/GameApp.h"

#include <cstdio>
#include <unistd.h>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/Framework.h"
#include "app/GameUtil.h"
#include "app/SaveGames.h"
#include "app/StateMgr.h"
#include "app/WindowBase.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/GameLogics.h"
#include "game/Music.h"
#include "game/TrackLayout.h"
#include "gui/DialogPainter.h"
#include "gui/StringTable.h"
#include "libs/DDrawMgr/ImageSurface.h"
#include "net/HighScoreMgr.h"
#include "net/NetLog.h"
#include "net/TolServerPost.h"
#include "pictures/PictureDatabase.h"
#include "platform/datadir.h"
#include "platform/filetime.h"
#include "platform/ini.h"
#include "platform/logfile.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/timer.h"
#include "platform/trace.h"
#include "platform/window.h"
#include "rez/GameArchive.h"
#include "rez/GrmScript.h"
#include "screens/DialogScreen.h"
#include "screens/MenuDialogs.h"
#include "screens/MessageBox.h"

// Set by the constructor and cleared by the destructor. The restore callback is a plain function
// and can reach the application only through this pointer.
CGameApp* g_pGameApp = nullptr;
// OnMessageBoxClosed compares this with CMD_YES, so it must hold the player's answer before
// CMD_MESSAGEBOXCLOSED is handled.
int g_nLastDialogCommand = 0;

namespace {


// Starting flags for the two display modes. StartDisplay removes FWF_SYSMEMMIRRORS or adds
// FWF_PRELOADALL when the settings ask for it.
constexpr std::uint32_t kFlagsFullScreen = FWF_SYSMEMMIRRORS;                  // 0x400
constexpr std::uint32_t kFlagsWindowed = FWF_SYSMEMMIRRORS | FWF_WINDOWED;     // 0x600
// Start-up offers full screen instead of a window below this height, and ToggleScreen refuses to
// leave full screen. A desktop of exactly 768 lines passes both tests.
constexpr int kMinWindowedDesktopHeight = 768;

int RestoreSurfacesCallback() { return g_pGameApp ? g_pGameApp->RestoreSurfaces() : 0; }

// N is deduced from the destination array, so a path that is too long is cut to fit and still ends
// in a zero byte.
template <std::size_t N>
void CopyPath(char (&to)[N], const std::string& from)
{
    std::snprintf(to, N, "%s", from.c_str());
}

FILETIME NowAsFileTime()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return now;
}

}  // namespace

// No start-up work happens here. The framework is not copyable and must outlive this object,
// because the destructor runs Term, which shuts it down.
CGameApp::CGameApp(CLogFile& log, CFramework& root, CRezArchive& archive, CGrmScript& script, CGameStateMgr& states)
    : m_Log(log), m_Root(root), m_Archive(archive), m_States(states), m_GrmDecoder(script)
{
    g_pGameApp = this;
}

// After an earlier Term the call here returns at once. The global is cleared only if it still
// names this object, so a later instance keeps its own registration.
CGameApp::~CGameApp()
{
    Term();
    if (g_pGameApp == this)
        g_pGameApp = nullptr;
}

// Call this before Init: a path set here wins over the EnableLogging setting. Null counts as an
// empty path.
void CGameApp::SetLogPath(const char* path) { std::snprintf(m_szLogPath, sizeof m_szLogPath, "%s", path ? path : ""); }

std::string CGameApp::SaveFilePath(int mode) const { return platform::DataFilePath(SaveFileNameOf(mode)); }

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

bool CGameApp::StartFailed(const char* reason)
{
    // The text is kept for the caller to report, and the false result lets a failing step be
    // written as a single return statement.
    m_sStartFailure = reason;
    Trace("ERROR - %s\n", reason);
    return false;
}

// The steps build on one another, so their order matters. A failing step returns at once without
// undoing the earlier ones. The reason is in m_sStartFailure, except when the player declines full
// screen, which sets m_bStartDeclined instead.
bool CGameApp::Init(CWindowBase* window, const char* commandLine)
{
    m_bLogging = false;
    m_sStartFailure.clear();
    m_bStartDeclined = false;
    CopyPath(m_szSettingsPath, platform::DataFilePath(kSettingsFileName));
    CopyPath(m_szPictureDbPath, platform::DataFilePath("Brakkel.dat"));

    // LoadSettings runs much later, so this one key is read straight from the settings file. Its
    // default of 0 means that a missing file or key gives no log.
    if (!m_szLogPath[0] && GetPrivateProfileIntA("Internal", "EnableLogging", 0, m_szSettingsPath) != 0)
        CopyPath(m_szLogPath, platform::DataFilePath(platform::ProgramBaseName() + ".log"));
    if (m_szLogPath[0] && m_Log.Open(m_szLogPath, false)) {
        m_bLogging = true;
        m_Log.Log("Application %s started.\n", platform::ProgramPath().c_str());
    }

    if (!CAppBase::Init(window, commandLine))
        return StartFailed("the application could not start");
    // The picture database and display steps below post WM_CLOSE to this handle when they give up,
    // so it must be set before them.
    g_hMainWnd = window->m_hWnd;
    m_ProgramStartTime = NowAsFileTime();
    m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    m_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    SetNetLog(m_bLogging ? &m_Log : nullptr);
    // Without the queue the start still goes on; only a trace line tells of it.
    if (!g_ServerPost.Init(m_bLogging ? &m_Log : nullptr))
        Trace("Unable to start the server-post queue\n");
    SetTargetFps(kTargetFps);
    SRand(GetTickCount());

    if (!OpenGameArchive(m_Archive))
        return StartFailed("the game's archive could not be opened");
    // The screens get the framework, the archive and the frame rate through these pointers. They
    // are set before m_States.Init and cleared in Term once the screens are gone.
    g_ScreenServices = {&m_Root, &m_Archive, &m_nFps};
    LoadSettings();
    // The board tables come after the settings, which name the service's host.
    InitBoardTables();
    if (!OpenPictureDatabase()) {
        MessageBox(nullptr, "ERROR - Unable to access the picture database file!", kGameName, MB_ICONWARNING);
        PostMessage(g_hMainWnd, WM_CLOSE, 0, 0);
        return StartFailed("the picture database could not be opened");
    }

    // StartDisplay has already stored a reason or marked the start as declined, so none is added
    // here.
    if (!StartDisplay())
        return false;
    m_Root.SetRestoreCallback(&RestoreSurfacesCallback);
    // Magenta is the transparent colour. It is set before any image set is loaded, and
    // ToggleScreen sets it again before it recreates them.
    m_Root.m_pImageSetMgr->SetColorKey(255, 0, 255);
    g_nEffectsVolume = m_Settings.m_nEffectsVolume;
    m_Root.m_pSoundSetMgr->RegisterDecoder(&m_OggDecoder);
    // The decoder is a member of this object, which is why Term unregisters it.
    RegisterCustomImageType(&m_GrmDecoder);
    RegisterGameLogics(m_Root.m_pLogicRegistry.get());

    if (!m_States.Init(nullptr))
        return StartFailed("the screens could not start");
    SetDialogStateMgr(&m_States);
    // The loading screen comes up before the shared assets are read. Its result is ignored, while
    // a logo screen that cannot start ends Init.
    m_States.Change(GS_LOADING);
    LoadGlobalAssets();
    CreateDialogWorkSurfaces(&m_Root);
    // The sound can be found only after LoadGlobalAssets has run; if it is absent, the start goes
    // on without this setting.
    if (CSoundItem* beltStop = m_Root.m_pSoundSetMgr->Find("GAME_PIECEBELTSTOP"))
        beltStop->m_nMinRepeatInterval = 333;
    g_MusicStreams.Clear();
    if (!m_States.Change(GS_LOGO))
        return StartFailed("the first screen could not start");
    g_bAppInitialised = true;
    return true;
}

// Leaves m_szPictureDbPath naming the file that was really opened, either the first choice or the
// one in the player's data folder.
bool CGameApp::OpenPictureDatabase()
{
    g_PictureDatabase.Init();
    if (TryPictureDatabaseAt(m_szPictureDbPath))
        return true;
    // A folder where the file cannot be kept: the player's own data folder for the rest of the run.
    const std::string fallback = platform::UserDataFolder() + "Brakkel.dat";
    // When both paths are the same, the attempt above has already failed and is not repeated.
    if (fallback == m_szPictureDbPath || !TryPictureDatabaseAt(fallback))
        return false;
    // Term writes the index back to this path, so it has to follow the file in use.
    CopyPath(m_szPictureDbPath, fallback);
    return true;
}

// First reads the file as it is. If that gives no pictures, the file is moved aside, the built-in
// database is written in its place, and the index is read again.
bool CGameApp::TryPictureDatabaseAt(const std::string& path)
{
    // An index with zero pictures counts as unreadable, just like an error.
    if (g_PictureDatabase.ReadIndex(path.c_str()) > 0) {
        m_bPicturesRead = true;
        return true;
    }
    // A file that gives no pictures may still hold the player's: it is kept, not overwritten.
    const std::string aside = MovePictureFileAside(path.c_str());
    if (!aside.empty()) {
        Trace("WARNING - The picture database %s could not be read; it was kept as %s\n", path.c_str(), aside.c_str());
        if (m_bLogging)
            m_Log.Log("The picture database %s could not be read; it was kept as %s and the built-in pictures "
                      "were written in its place.\n",
                      path.c_str(), aside.c_str());
    }
    // Written whole or not at all: a copy cut short would read as a database that lacks pictures.
    const platform::ResourceData copy = platform::FindResource("PICTURES", "PICDB");
    // Each step runs only if the one before it succeeded. A false result also keeps Term from
    // writing an index.
    m_bPicturesRead = copy && ReplaceFileAtomically(path, copy.data, copy.size) &&
                      g_PictureDatabase.ReadIndex(path.c_str()) > 0;
    return m_bPicturesRead;
}

// Works from m_bFullScreen, which LoadSettings has filled, and may change it to true when the
// desktop is too low for a window.
bool CGameApp::StartDisplay()
{
    // The desktop always has more than 256 colours here; only its height can rule a window out.
    if (!m_bFullScreen && m_nScreenHeight < kMinWindowedDesktopHeight) {
        const int answer = MessageBox(nullptr,
                                      "Your desktop resolution needs to be in 1024x768 or higher to run the game in windowed "
                                      "mode.  Would you like to continue running the game in full screen mode?",
                                      kGameName, MB_ICONQUESTION | MB_YESNO);
        if (answer != IDYES) {
            PostMessage(g_hMainWnd, WM_CLOSE, 0, 0);
            // Declining is a choice and not a failure, so no reason text is stored; Init simply
            // returns false.
            m_bStartDeclined = true;
            return false;
        }
        m_bFullScreen = true;
    }
    // For example, a windowed start with mirrors disabled and preloading on goes from 0x600 to
    // 0x200 and then to 0xA00.
    std::uint32_t flags = m_bFullScreen ? kFlagsFullScreen : kFlagsWindowed;
    if (m_Settings.m_bDisableSysMemToVid)
        flags &= ~FWF_SYSMEMMIRRORS;
    if (m_Settings.m_bPreLoadAllImages)
        flags |= FWF_PRELOADALL;
    if (m_Root.Init(g_hMainWnd, 800, 600, 16, flags))
        return true;
    // A display that cannot go full screen runs in a window.
    if (!(flags & FWF_WINDOWED) && m_Root.Init(g_hMainWnd, 800, 600, 16, flags | FWF_WINDOWED))
        return true;
    // Reached when a windowed start failed, or when full screen and the windowed retry both
    // failed.
    return StartFailed("the display could not start");
}

// Loaded names get the prefix GAME and an underscore, as in GAME_PIECEBELTSTOP, which Init looks
// up afterwards. A missing folder is only traced and does not stop the start.
void CGameApp::LoadGlobalAssets()
{
    if (CRezFolder* images = m_Archive.FindFolder("GAME_IMAGES"))
        Trace("Added %i global game image sets\n", m_Root.m_pImageSetMgr->LoadFolder(images, "GAME", "_"));
    else
        Trace("No GAME_IMAGES sub-dir found in the rez file\n");
    if (CRezFolder* sounds = m_Archive.FindFolder("GAME_SOUNDS"))
        Trace("Added %i global game sounds\n", m_Root.m_pSoundSetMgr->LoadFolder(sounds, "GAME", "_"));
    else
        Trace("No GAME_SOUNDS sub-dir found in the rez file\n");
    if (CRezFolder* anis = m_Archive.FindFolder("GAME_ANIS"))
        Trace("Added %i global game anis\n", m_Root.m_pAniMgr->LoadFolder(anis, "GAME", "_"));
    else
        Trace("No GAME_ANIS sub-dir found in the rez file\n");
}

void CGameApp::LoadSettings()
{
    // Settings.Load calls back through these links for the parts that live in globals and not in
    // the settings object.
    CSettingsLinks links;
    links.pickFirstMusicTrack = [](int storedTrack) {
        // PickFirstMusicTrack takes no argument, so the stored track goes into the global first.
        g_nMusicTrack = storedTrack;
        PickFirstMusicTrack();
    };
    links.loadHomeScores = [this](const char* iniPath) {
        // The host has to be set before the home tables are loaded, and m_sScoresHost must already
        // be read when this link is called.
        SetLeaderBoardHost(m_Settings.m_sScoresHost.c_str());
        LoadHomeScoreTables(iniPath);
    };
    m_Settings.Load(m_szSettingsPath, links);
    // These are working copies: StartDisplay looks at m_bFullScreen, not at the settings object.
    m_bFullScreen = m_Settings.m_bFullScreen;
    g_nMusicVolume = m_Settings.m_nMusicVolume;
}

bool CGameApp::SaveSettings()
{
    // A start-up that failed before the settings were read writes nothing: the player's file,
    // home score tables and install identity stay as they are.
    if (!m_Settings.m_bLoaded)
        return false;
    // Values that can change during play are collected here from the framework and the globals.
    // That is why Term saves the settings before it shuts the framework down.
    CSettingsShutdownState state;
    state.bRootValid = m_Root.IsValid();
    state.bWindowed = m_Root.IsWindowed();
    state.bSoundEnabled = g_bSoundEnabled != 0;
    state.nEffectsVolume = g_nEffectsVolume;
    state.nMusicTrack = g_nMusicTrack;
    CSettingsLinks links;
    links.saveHomeScores = &SaveHomeScoreTables;
    if (m_Settings.Save(m_szSettingsPath, state, links))
        return true;
    m_Log.Log("The settings could not be saved to %s.\n", m_szSettingsPath);
    // The log is off unless it was asked for, so the message goes to the error stream as well.
    std::fprintf(stderr, "%s: the settings could not be saved to %s\n", kGameName, m_szSettingsPath);
    return false;
}

void CGameApp::Term()
{
    // Makes a second call harmless, such as the one from the destructor after an explicit Term.
    if (!m_bTermPending)
        return;
    m_bTermPending = false;
    ++m_nTermCount;
    SaveSettings();
    // The index is written only if one was read, so a start that failed before that point leaves
    // the file alone.
    if (m_bPicturesRead) {
        if (!g_PictureDatabase.WriteIndex(m_szPictureDbPath))
            Trace("ERROR - Can't write the picture database index to %s\n", m_szPictureDbPath);
        g_PictureDatabase.Term();
        m_bPicturesRead = false;
    }
    // Every screen, and whatever a screen owns, goes while the framework and the log live.
    m_States.Term();
    TermBoardTables();
    // Init gave the queue and the net log a pointer to the log when logging is on, so both are
    // detached before the log closes.
    g_ServerPost.Term();
    SetNetLog(nullptr);
    g_TrackLayout.Clear();
    SetDialogStateMgr(nullptr);
    // The work surfaces are released through the framework and must go before its Shutdown.
    FreeDialogWorkSurfaces(&m_Root);
    g_MusicStreams.Clear();
    m_Root.Shutdown();
    if (m_Archive.IsOpen())
        m_Archive.Close();
    UnregisterCustomImageType();
    g_ScreenServices = {};
    Reset();
    // The log closes last so that the steps above can still write to it.
    if (m_bLogging)
        m_Log.Close();
    m_bLogging = false;
}

void CGameApp::Reset()
{
    // Full screen is the default until LoadSettings puts the stored choice in its place.
    m_bFullScreen = true;
    m_nScreenWidth = m_nScreenHeight = 0;
    CAppBase::Reset();
}

// ---------------------------------------------------------------------------------------------
// Frames, painting and input

int CGameApp::Update()
{
    // Both flags are needed, so turning cheat mode off also ends a freeze. Music, clock and screen
    // all stand still meanwhile.
    if (g_bFrameFreeze && g_bCheatMode)
        return 1;
    FrameStep();
    g_MusicStreams.Update();
    // The clock and the mouse position are brought up to date before the screen's Frame, which
    // then works with this frame's values.
    AdvanceGameClock();
    SampleMousePosition();
    ForwardToScreen([](CStateBase& screen) { return screen.Frame(); });
    // The program can run silent, so the sound system is tested before it is used.
    if (m_Root.m_pSoundSetMgr && m_Root.m_pSoundSetMgr->GetSoundSystem())
        m_Root.m_pSoundSetMgr->GetSoundSystem()->UpdateEffects();
    return 1;
}

// Gives the current screen two full updates before a command replaces or covers it. During a
// freeze both calls return without doing anything.
void CGameApp::RunTwoFrames()
{
    Update();
    Update();
}

bool CGameApp::OnPaint()
{
    if (!m_pWindow)
        return false;
    // Paint messages count as handled without drawing while the framework is busy or not valid,
    // and in full screen.
    if (!FrameworkReadyToDraw(&m_Root) || !m_Root.IsWindowed())
        return true;
    if (ForwardToScreen([](CStateBase& screen) { return screen.OnPaint(); }))
        return true;
    // Used when the screen did not paint for itself: the sprites are drawn to the back page,
    // shown, and the back page is then restored.
    m_Root.m_pSpriteMgr->DrawAll(m_Root.m_pDisplayPages->BackPage()->Surface());
    m_Root.m_pDisplayPages->Present();
    RestoreBackPage(m_Root);
    return true;
}

// Returns false when there is no screen or the screen did not use the event, which lets the caller
// apply its own handling.
template <class Handler>
bool CGameApp::ForwardToScreen(Handler handler)
{
    // This object must exist before Current is read and stay alive until the handler has returned.
    CStateMgr::ScreenCall call(m_States);
    CStateBase* screen = m_States.Current();
    return screen && handler(*screen);
}

// Mouse and character input has no fallback here: the screen's answer is passed on unchanged.
bool CGameApp::OnMouseMove(WPARAM k, int x, int y)
{
    return ForwardToScreen([&](CStateBase& screen) { return screen.OnMouseMove(k, x, y); });
}
bool CGameApp::OnLButtonDown(WPARAM k, int x, int y)
{
    return ForwardToScreen([&](CStateBase& screen) { return screen.OnLButtonDown(k, x, y); });
}
bool CGameApp::OnRButtonDown(WPARAM k, int x, int y)
{
    return ForwardToScreen([&](CStateBase& screen) { return screen.OnRButtonDown(k, x, y); });
}
bool CGameApp::OnLButtonUp(WPARAM k, int x, int y)
{
    return ForwardToScreen([&](CStateBase& screen) { return screen.OnLButtonUp(k, x, y); });
}
bool CGameApp::OnRButtonUp(WPARAM k, int x, int y)
{
    return ForwardToScreen([&](CStateBase& screen) { return screen.OnRButtonUp(k, x, y); });
}
bool CGameApp::OnChar(WPARAM c, LPARAM l)
{
    return ForwardToScreen([&](CStateBase& screen) { return screen.OnChar(c, l); });
}

bool CGameApp::OnKeyDown(WPARAM key, LPARAM lParam)
{
    return ForwardToScreen([&](CStateBase& screen) {
        if (screen.OnKeyDown(key, lParam))
            return true;
        // The screen gets the key first. Input still arrives while Update is frozen, so the same
        // key can end the freeze.
        if (key == static_cast<WPARAM>(VK_PAUSE) && g_bCheatMode) {
            g_bFrameFreeze = !g_bFrameFreeze;
            return true;
        }
        return false;
    });
}

// ---------------------------------------------------------------------------------------------
// Display switches and lost surfaces

bool CGameApp::ToggleScreen()
{
    CStateBase* current = m_States.Current();
    // The logo screens do not allow a switch, and without a current screen there is nothing to
    // redraw afterwards.
    if (!m_Root.IsValid() || !current || current->m_nId == GS_LOGO || current->m_nId == GS_LOGO2)
        return false;
    // The height was measured in Init before the display started, so it is the desktop's height
    // and not the 600 lines of the game's own mode.
    if (!m_Root.IsWindowed() && m_nScreenHeight < kMinWindowedDesktopHeight) {
        SendMessage(g_hMainWnd, WM_COMMAND, CMD_SHOWTEXTBOX, 41043);
        return false;
    }
    // IsReadyToDraw is false from here on, which holds drawing back while images are being
    // rebuilt. Each way out below must clear the flag again.
    m_Root.m_bBusy = 1;
    const int switched = m_Root.IsWindowed() ? m_Root.SwitchToFullScreen() : m_Root.SwitchToWindowed();
    if (!switched) {
        m_Root.m_bBusy = 0;
        return false;
    }
    m_Root.m_pImageSetMgr->SetColorKey(255, 0, 255);
    if (CRezFolder* images = m_Archive.FindFolder("GAME_IMAGES")) {
        const int recreated = m_Root.m_pImageSetMgr->RecreateFolder(images, "GAME", "_");
        // A negative result is a failure; other values are the number of image sets recreated.
        if (recreated < 0) {
            Trace("Unable to recreate global game image sets after screen change\n");
            m_Root.m_bBusy = 0;
            return false;
        }
        Trace("%i global game image sets recreated due to screen change\n", recreated);
    }
    RecreateDialogWorkSurfaces(&m_Root);
    CStateMgr::ScreenCall call(m_States);
    // A screen waiting below a dialog needs its images for the new display too, not just the one
    // in front.
    if (CGameState* suspended = m_States.SuspendedScreen())
        suspended->RecreateImages();
    if (CGameState* screen = m_States.CurrentScreen())
        screen->RecreateImages();
    // Cleared before Redraw, because drawing that asks IsReadyToDraw would be refused while busy.
    m_Root.m_bBusy = 0;
    if (CGameState* screen = m_States.CurrentScreen())
        screen->Redraw(false);
    return true;
}

int CGameApp::RestoreSurfaces()
{
    // A restore can be asked for again while one is still running; the inner request returns 0 and
    // leaves the work to the outer one.
    if (m_bRestoring)
        return 0;
    // Cleared on every way out, so that a later loss gets its own attempt.
    struct Guard {
        bool& restoring;
        explicit Guard(bool& flag) : restoring(flag) { restoring = true; }
        ~Guard() { restoring = false; }
    } guard(m_bRestoring);
    if (!m_Root.m_pImageSetMgr || !m_States.Current() || !m_Root.m_pDisplayPages)
        return 0;
    // The display surfaces must be back before images are restored. If they cannot be restored
    // yet, 0 is returned and nothing else is touched.
    if (!m_Root.m_pDisplayPages->RestoreLostSurfaces())
        return 0;
    if (CRezFolder* images = m_Archive.FindFolder("GAME_IMAGES"))
        Trace("Restored %i global game image sets\n", m_Root.m_pImageSetMgr->RestoreFolder(images, "GAME", "_"));
    RestoreDialogWorkSurfaces();
    CStateMgr::ScreenCall call(m_States);
    CGameState* suspended = m_States.SuspendedScreen();
    if (suspended && !suspended->RestoreImages())
        return 0;
    CGameState* screen = m_States.CurrentScreen();
    if (screen && !screen->RestoreImages())
        return 0;
    // Posted and not called directly, so the redraw runs from the message queue after this
    // function has returned.
    PostMessage(g_hMainWnd, WM_COMMAND, CMD_REDRAW, 0);
    return 1;
}

// Both values are clamped to 0 through 100, so 130 becomes 100 and -5 becomes 0. The music volume
// is also stored in the settings and applied at once; the effects volume stays in its global, from
// which SaveSettings collects it.
void CGameApp::SetVolumes(int effects, int music)
{
    effects = effects < 0 ? 0 : effects > 100 ? 100 : effects;
    music = music < 0 ? 0 : music > 100 ? 100 : music;
    g_nEffectsVolume = effects;
    m_Settings.m_nMusicVolume = music;
    g_nMusicVolume = music;
    if (m_Root.m_pSoundSetMgr)
        m_Root.m_pSoundSetMgr->SetVolume(2, music);
}

// ---------------------------------------------------------------------------------------------
// Commands

void CGameApp::ShowQuestion(int boxId, const char* header, int stringId, bool dim)
{
    // The answer is not returned here. It arrives later as CMD_MESSAGEBOXCLOSED with boxId as its
    // value, so each question needs its own id.
    ShowMessageBoxFromResource(boxId, header, stringId, CMD_YES, CMD_NO, 0, 0, true, 16, dim);
}

void CGameApp::OnMessageBoxClosed(int boxId)
{
    // Any answer other than Yes leaves everything as it was.
    if (g_nLastDialogCommand != CMD_YES)
        return;
    switch (boxId) {
    case BOX_QUITCONFIRM:
        PostMessage(g_hMainWnd, WM_CLOSE, 0, 0);
        break;
    case BOX_CLEARSCORES:
        // The home boards are the two entries that start at kHomeBoards.
        g_aHighScoreBoards[kHomeBoards].Clear();
        g_aHighScoreBoards[kHomeBoards + 1].Clear();
        break;
    case BOX_REMOVEPICTURES:
        g_PictureDatabase.RemoveAllCustom();
        break;
    default:
        break;
    }
}

void CGameApp::NewGame()
{
    // The reset, start time, new identifier and picture flags all come before the screen change,
    // so the play screen starts with them in place.
    ResetForNewGame();
    m_GameStartTime = NowAsFileTime();
    MakeGuidString(m_szGameGuid);
    // Each custom picture is shown once a game.
    g_PictureDatabase.ResetCustomUse();
    g_PictureDatabase.FlagBuiltInShown();
    m_States.Change(GS_PLAY);
}

bool CGameApp::OnCommand(int notifyCode, int id, LPARAM lParam)
{
    // A phase change belongs to the play screen below a dialog: the dialog must not swallow it.
    if (id == CMD_GOTOPHASE && m_States.Suspended()) {
        // If the suspended screen does not take the command, it goes on to the current screen like
        // any other.
        CStateMgr::ScreenCall call(m_States);
        if (m_States.Suspended()->OnCommand(notifyCode, id, lParam))
            return true;
    }
    if (ForwardToScreen([&](CStateBase& screen) { return screen.OnCommand(notifyCode, id, lParam); }))
        return true;
    // The meaning depends on the command: a screen id for CMD_CHANGESTATE, a string id for
    // CMD_SHOWTEXTBOX, a box id for CMD_MESSAGEBOXCLOSED.
    const int value = static_cast<int>(lParam);
    switch (id) {
    case CMD_GOTOTITLE:
    case CMD_BACKTOTITLE:
        m_States.Change(GS_TITLE);
        return true;
    case CMD_EXIT:
        RunTwoFrames();
        ShowQuestion(BOX_QUITCONFIRM, "GAME_MESSAGEBOXHEADERS_QUITCONFIRMATION", 41041, true);
        return true;
    case CMD_STARTGAME:
        RunTwoFrames();
        NewGame();
        return true;
    case CMD_ABOUT: {
        char format[251] = {};
        // This text is used as a format with kGameVersion as its single argument, so an edited
        // text must keep to that.
        LoadGameString(41045, format, sizeof format);
        char text[512];
        std::snprintf(text, sizeof text, format, kGameVersion);
        ShowMessageBox(BOX_OK, "GAME_MESSAGEBOXHEADERS_DEFAULT", text, CMD_OK, 0, 0, 0, true, 16, true);
        return true;
    }
    case CMD_TOGGLESCREEN:
        if (!ToggleScreen())
            Trace("Toggle Screen failed!!!\n");
        return true;
    case CMD_OPTIONS:
        PushOptionsDialog(true);
        return true;
    case CMD_CHANGESTATE:
        m_States.Change(value);
        return true;
    case CMD_MESSAGEBOXCLOSED:
        OnMessageBoxClosed(value);
        return true;
    case CMD_OPTIONSCLOSED:
        // The value is the command the options dialog closed with. Clearing scores still needs a
        // Yes, which OnMessageBoxClosed acts on.
        if (value == CMD_CLEARHIGHSCORES) {
            m_Root.m_pImageSetMgr->LoadIndex("GAME_MESSAGEBOXHEADERS_HIGHSCORES", 1, &m_Archive,
                                             "GAME_IMAGES_MESSAGEBOXHEADERS_HIGHSCORES");
            ShowQuestion(BOX_CLEARSCORES, "GAME_MESSAGEBOXHEADERS_HIGHSCORES", 41060, false);
        }
        return true;
    case CMD_PREPAREGDI:  // a system dialog draws in its own window here: only the redraw is needed
    case CMD_REDRAW: {
        CStateMgr::ScreenCall call(m_States);
        if (CGameState* screen = m_States.CurrentScreen())
            screen->Redraw(false);
        return true;
    }
    case CMD_SHOWTEXTBOX:
        ShowMessageBoxFromResource(BOX_OK, "GAME_MESSAGEBOXHEADERS_DEFAULT", value, CMD_OK, 0, 0, 0, true, 16, true);
        return true;
    case CMD_SCORENAME:
        RunTwoFrames();
        m_States.Push(GS_SCORENAME);
        return true;
    case CMD_SCORES:
        RunTwoFrames();
        m_States.Change(GS_SCORES);
        return true;
    case CMD_LOADGAME:
        RunTwoFrames();
        if (!LoadGame(value))
            ShowOkMessageBox(3, false, BOX_OK);
        return true;
    case CMD_DOWNLOADPICTURES:
        RunTwoFrames();
        m_States.Push(GS_DOWNLOAD);
        return true;
    case CMD_PICTURESCLOSED:
        if (value == CMD_REMOVECUSTOMPICTURES)
            ShowQuestion(BOX_REMOVEPICTURES, "GAME_MESSAGEBOXHEADERS_PICTURES", 43062, false);
        return true;
    case CMD_LOADFAILED:
        ShowOkMessageBox(3, false, BOX_OK);
        return true;
    case CMD_ADDPICTUREFAILED:
        ShowOkMessageBox(43092, false, BOX_OK);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Save games

bool CGameApp::SaveGame(int)
{
    // Without a registered writer there is no play state to save.
    if (!g_pPlayStateWriter || !m_Root.IsValid())
        return false;
    // LoadGame decodes into this same buffer, so its old contents are lost with each save.
    std::vector<std::uint8_t>& plain = g_SaveStateBuffer;
    // Bytes that no block writes are noise, not a trace of an earlier game.
    for (std::uint8_t& b : plain)
        b = static_cast<std::uint8_t>(Rand() % 256);
    const std::uint8_t* end = g_pPlayStateWriter->SaveState(plain.data(), plain.size());
    // The writer returns the position just past its last byte, or null on failure. A position
    // outside the buffer is rejected before the length is worked out; data() + 1200 gives n =
    // 1200.
    if (!end || end < plain.data() || end > plain.data() + plain.size())
        return false;
    const std::size_t n = static_cast<std::size_t>(end - plain.data());
    // Every mode other than PLAYMODE_SCENIC is saved as PLAYMODE_QUORVIK, and LoadGame maps it in
    // the same way, so both pick the same file.
    const int mode = g_nPlayMode == PLAYMODE_SCENIC ? PLAYMODE_SCENIC : PLAYMODE_QUORVIK;
    std::vector<std::uint8_t> file;
    if (!BuildSaveFile(plain.data(), n, mode, file)) {
        Trace("ERROR - The game state of %u bytes does not fit a save file\n", static_cast<unsigned>(n));
        return false;
    }
    return ReplaceFileAtomically(SaveFilePath(mode), file.data(), file.size());
}

bool CGameApp::LoadGame(int)
{
    if (!m_Root.IsValid())
        return false;
    const int mode = g_nPlayMode == PLAYMODE_SCENIC ? PLAYMODE_SCENIC : PLAYMODE_QUORVIK;
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(SaveFilePath(mode), file, kSaveFileSize))
        return false;
    std::size_t decoded = 0;
    if (!ParseSaveFile(file, mode, g_SaveStateBuffer.data(), g_SaveStateBuffer.size(), &decoded))
        return false;
    // The mode and length change only after the file was parsed, so an unreadable save leaves the
    // current mode alone.
    g_nPlayMode = mode;
    g_nSaveStateLength = decoded;
    // Set before the change so that the play screen sees it on starting, and taken back if the
    // change fails, or a later new game could be treated as a resumed one.
    g_bResumeSavedGame = true;
    if (!m_States.Change(GS_PLAY)) {
        g_bResumeSavedGame = false;
        return false;
    }
    return true;
}

// Tests only that the mode is known and its file readable. The contents are not examined, so
// LoadGame can still fail.
bool CGameApp::SaveGameExists(int mode) const
{
    return (mode == PLAYMODE_SCENIC || mode == PLAYMODE_QUORVIK) && ::access(SaveFilePath(mode).c_str(), R_OK) == 0;
}

bool CGameApp::AnySaveGameExists() const { return CountSaveGames() > 0; }

int CGameApp::CountSaveGames() const
{
    return (SaveGameExists(PLAYMODE_SCENIC) ? 1 : 0) + (SaveGameExists(PLAYMODE_QUORVIK) ? 1 : 0);
}

// Also returns false when there was no file to delete.
bool CGameApp::DeleteSaveGame(int mode) const
{
    return (mode == PLAYMODE_SCENIC || mode == PLAYMODE_QUORVIK) && ::unlink(SaveFilePath(mode).c_str()) == 0;
}
