#pragma once
// Screens. Every screen of the program (logo, title, play field, score table, every modal
// dialog) is a state object. The framework's state base answers every handler with its
// default; the screen base CGameState gives a screen its own archive folder (named like the
// screen), loads that folder's images, sounds and animations under the screen's name when it
// enters, unloads everything with that prefix when it exits, and renders a frame.
#include <cstdint>

#include "platform/win32types.h"

class CFramework;
class CRezArchive;
class CRezFolder;

enum GameStateId : std::int32_t {
    GS_NONE = -1,
    GS_LOGO = 1,
    GS_LOGO2 = 2,
    GS_TITLE = 3,
    GS_PLAY = 4,
    GS_MESSAGEBOX = 5,
    GS_MENU = 6,
    GS_OPTIONS = 7,
    GS_SCORENAME = 8,
    GS_SCORES = 9,
    GS_EMAILCAPTURE = 10,
    GS_NETCHECK = 12,
    GS_NONET = 13,
    GS_SELECT = 16,
    GS_LOADING = 18,
    GS_NOCOMM = 19,
    GS_LEVEL = 20,
    GS_GAMEPLAY = 21,
    GS_CITY = 22,
    GS_DOWNLOAD = 23,
    GS_LOAD = 24,
    GS_PICTURE = 25,
    GS_CREATE = 26,
};

// The screen's name, archive folder and asset prefix; "Unknown" for an id without a screen.
const char* GameStateName(int id);
bool IsKnownGameState(int id);

// State flags passed to Enter.
constexpr std::int32_t STATEF_NOLOAD = 0x1;    // Enter loads no assets
constexpr std::int32_t STATEF_NOUNLOAD = 0x2;  // Exit unloads none

class CStateBase {
public:
    CStateBase() = default;
    virtual ~CStateBase() = default;
    CStateBase(const CStateBase&) = delete;
    CStateBase& operator=(const CStateBase&) = delete;

    virtual bool Enter(int id, int p1, int p2, int flags);
    virtual void Exit() { Reset(); }
    virtual void Reset();
    virtual bool Activated(int previousId);
    virtual bool Deactivating(int nextId);
    virtual bool Frame();
    virtual bool Suspend(int pushedId);
    virtual bool Resume(int poppedId);
    virtual bool OnCommand(int notifyCode, int id, LPARAM lParam);
    // True when the screen painted itself.
    virtual bool OnPaint();
    virtual bool OnChar(WPARAM character, LPARAM lParam);
    virtual bool OnKeyDown(WPARAM key, LPARAM lParam);
    virtual bool OnMouseMove(WPARAM keyFlags, int x, int y);
    virtual bool OnLButtonDown(WPARAM keyFlags, int x, int y);
    virtual bool OnRButtonDown(WPARAM keyFlags, int x, int y);
    virtual bool OnLButtonUp(WPARAM keyFlags, int x, int y);
    virtual bool OnRButtonUp(WPARAM keyFlags, int x, int y);

    std::int32_t m_nId = GS_NONE;
    std::int32_t m_nParam1 = 0;
    std::int32_t m_nParam2 = 0;
    std::int32_t m_nFlags = 0;
};

// Where screens find the framework root and the program's archive.
struct CScreenServices {
    CFramework* framework = nullptr;
    CRezArchive* archive = nullptr;
    // The application's frames per second, shown by the debug overlay.
    const int* fps = nullptr;
};
extern CScreenServices g_ScreenServices;

// The game's cheat mode: the debug overlay (with Shift held) and the frame freeze.
extern bool g_bCheatMode;

class CGameState : public CStateBase {
public:
    static constexpr std::size_t kMaxBackgroundName = 127;

    CGameState() = default;
    ~CGameState() override { CGameState::Reset(); }

    bool Enter(int id, int p1, int p2, int flags) override;
    void Exit() override;
    void Reset() override;
    bool Frame() override;
    virtual bool RecreateImages();
    virtual bool RestoreImages();
    // Nothing drawn here; screens that own a picture redraw it. noPresent: a dialog above
    // redraws the screen below without showing it yet.
    virtual bool Redraw(bool noPresent);

    const char* GetName() const { return GameStateName(m_nId); }
    // A picture "SCREENS\<name>" of the screen's folder into page 1 (back) or 2 (third).
    bool LoadBackground(const char* name, int page, bool present);
    void Render();
    void DrawDebugOverlay(const char* suffix);
    int LoadImages();
    int LoadSounds();
    int LoadAnis();

    CRezFolder* m_pFolder = nullptr;
    char m_szBackground[kMaxBackgroundName + 1] = {};

private:
    CRezFolder* SubFolder(const char* name) const;
};

// The framework root is valid and neither starting nor switching the display.
bool FrameworkReadyToDraw(const CFramework* root);
// Restores the back page from the saved background for the next frame.
void RestoreBackPage(CFramework& root);
