#pragma once
// The game's application object: builds the program in order at start-up, runs each frame,
// passes window input and commands to the current screen, paints the window, switches between
// a window and full screen, restores the display after lost surfaces, keeps the save games and
// tears everything down in order.
#include <cstdint>
#include <memory>
#include <string>

#include "app/AppBase.h"
#include "app/Settings.h"
#include "platform/win32types.h"
#include "rez/Decoders.h"

class CFramework;
class CGameStateMgr;
class CGrmScript;
class CLogFile;
class CRezArchive;

class CGameApp : public CAppBase {
public:
    static constexpr int kTargetFps = 60;

    CGameApp(CLogFile& log, CFramework& root, CRezArchive& archive, CGrmScript& script, CGameStateMgr& states);
    ~CGameApp() override;

    bool Init(CWindowBase* window, const char* commandLine) override;
    void Term() override;  // once, however often it is reached
    void Reset() override;
    int Update() override;
    bool OnCommand(int notifyCode, int id, LPARAM lParam) override;
    bool OnPaint() override;
    bool OnMouseMove(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonDown(WPARAM keyFlags, int x, int y) override;
    bool OnRButtonDown(WPARAM keyFlags, int x, int y) override;
    bool OnLButtonUp(WPARAM keyFlags, int x, int y) override;
    bool OnRButtonUp(WPARAM keyFlags, int x, int y) override;
    bool OnKeyDown(WPARAM key, LPARAM lParam) override;
    bool OnChar(WPARAM character, LPARAM lParam) override;

    bool ToggleScreen();
    void SetVolumes(int effects, int music);
    // The lost-surface handler of the display.
    int RestoreSurfaces();

    // Save games of the current play mode (g_nPlayMode); the argument is not used.
    bool SaveGame(int mode);
    bool LoadGame(int mode);
    bool AnySaveGameExists() const;
    bool SaveGameExists(int mode) const;
    int CountSaveGames() const;
    bool DeleteSaveGame(int mode) const;
    std::string SaveFilePath(int mode) const;

    // Why Init failed, for the player; empty when it did not fail or did not run.
    const std::string& StartFailure() const { return m_sStartFailure; }
    // The player ended the start (the window question answered No).
    bool StartDeclined() const { return m_bStartDeclined; }

    // The --log switch: logging on whatever the settings file says.
    void SetLogPath(const char* path);
    const char* SettingsPath() const { return m_szSettingsPath; }
    const char* PictureDatabasePath() const { return m_szPictureDbPath; }

    // The settings file, from start-up to shut-down: also the number of runs, the default
    // high-score name, the last and highest level and the mute switch of this run.
    CGameSettings m_Settings;
    bool m_bFullScreen = true;      // the FullScreen setting, possibly changed by the window checks
    int m_nScreenWidth = 0;         // the desktop at start
    int m_nScreenHeight = 0;
    FILETIME m_ProgramStartTime{};
    FILETIME m_GameStartTime{};     // of the game started last
    char m_szGameGuid[64] = {};     // its identity
    int m_nTermCount = 0;           // how often Term did its work

private:
    bool StartFailed(const char* reason);
    void LoadSettings();
    // False when nothing or not everything was written (the log and the trace say so).
    bool SaveSettings();
    bool StartDisplay();
    // Reads the picture database, writing out the built-in copy where nothing can be read;
    // false when no place gives a readable file.
    bool OpenPictureDatabase();
    bool TryPictureDatabaseAt(const std::string& path);
    void LoadGlobalAssets();
    // The frames that commands changing the screen run first, so the click is seen.
    void RunTwoFrames();
    void NewGame();
    // A Yes/No message box with its header picture; the answer comes back as
    // CMD_MESSAGEBOXCLOSED with the box id, the pressed button in g_nLastDialogCommand.
    void ShowQuestion(int boxId, const char* header, int stringId, bool dim);
    void OnMessageBoxClosed(int boxId);
    // The current screen's handler, marked as screen code running; false without a screen.
    template <class Handler>
    bool ForwardToScreen(Handler handler);

    CLogFile& m_Log;
    CFramework& m_Root;
    CRezArchive& m_Archive;
    CGameStateMgr& m_States;
    COggDecoder m_OggDecoder;
    CGrmDecoder m_GrmDecoder;
    bool m_bTermPending = true;
    bool m_bLogging = false;
    bool m_bRestoring = false;  // re-entry guard of RestoreSurfaces
    bool m_bPicturesRead = false;  // the picture database was read, so its index is written back
    std::string m_sStartFailure;
    bool m_bStartDeclined = false;
    char m_szLogPath[256] = {};
    char m_szSettingsPath[256] = {};
    char m_szPictureDbPath[256] = {};
};

// The program's one application object while it exists.
extern CGameApp* g_pGameApp;
// The pressed button of the last closed dialog or box.
extern int g_nLastDialogCommand;

// The buttons of dialogs and boxes.
constexpr int CMD_OK = 42032;
constexpr int CMD_CANCEL = 42033;
constexpr int CMD_YES = 42036;
constexpr int CMD_NO = 42037;
constexpr int CMD_CLEARHIGHSCORES = 42162;
constexpr int CMD_REMOVECUSTOMPICTURES = 43084;

// Boxes the application owns (CMD_MESSAGEBOXCLOSED's lParam).
constexpr int BOX_QUITCONFIRM = 42046;
constexpr int BOX_OK = 42064;
constexpr int BOX_CLEARSCORES = 42165;
constexpr int BOX_REMOVEPICTURES = 43085;
