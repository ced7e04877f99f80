/*
 * Runs the main menu: it builds the buttons, composes them over the title picture and turns their
 * commands into dialogs, state changes or a game start. Enter builds the buttons before composing,
 * and Frame builds them again whenever the list is empty, so other methods may clear it when they
 * leave the screen. Most choices travel as window commands, posted when they can wait and sent
 * when they must take effect at once. The title music is timed by the game clock and shares
 * g_MusicStreams with the fade-out that starts on leaving.
 */
#include "screens/TitleScreen.h"

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/SaveGames.h"
#include "app/StateMgr.h"
#include "game/GameGlobals.h"
#include "game/Music.h"
#include "game/SoundCues.h"
#include "game/Transitions.h"
#include "gui/GuiImageControls.h"
#include "libs/DSndMgr/SoundSet.h"
#include "pictures/DownloadDialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "screens/DialogScreen.h"
#include "screens/MessageBox.h"
#include "screens/MenuDialogs.h"
#include "screens/ModeDialogs.h"
#include "screens/ScreenUtil.h"

namespace {

constexpr const char* kTitleMusic = "MUSIC_TITLE";
constexpr int kTitleMusicFadeOut = 1500;  // ms
constexpr int kRevealMs = 500;

CFramework* Root() { return g_ScreenServices.framework; }

// Looks the music up without loading it, so null means there is nothing to fade.
CSoundItem* LoadedTitleMusic()
{
    CFramework* root = Root();
    return root && root->m_pSoundSetMgr ? root->m_pSoundSetMgr->Find(kTitleMusic) : nullptr;
}

}  // namespace

// With a saved game five buttons have to fit the column, so they stand 42 px apart from y 410 to
// 578. Without one, four stand 45 px apart from 425 to 560.
std::vector<TitleButton> TitleButtonLayout(bool hasSavedGame)
{
    std::vector<TitleButton> buttons;
    int y = 470, step = 45;
    if (hasSavedGame) {
        buttons.push_back({"TITLE_BUTTONS_NEWGAME", 560, 410, CMD_NEWGAME});
        buttons.push_back({"TITLE_BUTTONS_RESUMESAVEDGAME", 560, 452, CMD_RESUMESAVEDGAME});
        y = 494;
        step = 42;
    } else {
        buttons.push_back({"TITLE_BUTTONS_PLAY", 560, 425, CMD_NEWGAME});
    }
    buttons.push_back({"TITLE_BUTTONS_HIGHSCORES", 560, y, CMD_SCORENAME});
    buttons.push_back({"TITLE_BUTTONS_OPTIONS", 560, y + step, CMD_OPTIONS});
    buttons.push_back({"TITLE_BUTTONS_EXIT", 560, y + 2 * step, CMD_EXIT});
    buttons.push_back({"TITLE_BUTTONS_CUSTOMPICTURES", 84, 561, CMD_CUSTOMPICTURES});
    return buttons;
}

// In run 1 the first click, with no game started yet, leads to the mode choice; once a game has
// been started the download is offered. In run 2 the offer comes on the first click already.
NewGameStep ChooseNewGameStep(bool neverDownload, bool offeredThisRun, int numRuns, int gamesStarted)
{
    if (neverDownload || offeredThisRun)
        return NewGameStep::ChooseMode;
    if (numRuns <= 1 && gamesStarted == 0)
        return NewGameStep::ChooseMode;
    return NewGameStep::OfferDownload;
}

bool CTitleScreen::Enter(int id, int p1, int p2, int flags)
{
    if (!CGameState::Enter(id, p1, p2, flags))
        return false;
    BuildButtons();
    LoadBackground("Title", 2, false);
    ComposePicture();
    // The reveal needs the finished picture, so it follows ComposePicture.
    if (FrameworkReadyToDraw(Root()))
        RevealRandom(kRevealMs);
    // Undoes the hiding done by HideCursorInFullScreen: the show counter is raised until it
    // reaches zero or more.
    while (ShowCursor(TRUE) < 0) {
    }
    FadeOutMusicTrack(1000);
    // The first start comes 500 ms of game clock later, while the previous track is still in its
    // 1000 ms fade.
    m_nNextMusicTime = g_nGameClock + kFirstMusicDelay;
    return true;
}

void CTitleScreen::BuildButtons()
{
    CGuiHost* host = Root();
    m_Buttons.Clear();
    m_Buttons.Init(g_hMainWnd, nullptr);
    // Remembered for the help text as well, which differs when a game can be resumed.
    m_bHasSavedGame = g_pGameApp && g_pGameApp->AnySaveGameExists();
    for (const TitleButton& face : TitleButtonLayout(m_bHasSavedGame)) {
        auto* button = new CGuiImageButton;
        // A button that cannot be created or added is deleted and left out; the rest of the menu
        // still appears.
        if (!button->CreateFromName(0, face.nX, face.nY, face.nCommand, host, face.pszImageSet, 0, GUI_HOVER_ENABLED) ||
            !m_Buttons.Add(button, true)) {
            delete button;
            continue;
        }
        // Matches both layouts, since the play button and the new game button carry the same
        // command.
        if (face.nCommand == CMD_NEWGAME)
            button->StartFlash(kFlashTime, kFlashHalfPeriod);
    }
}

// The background page onto the back page, every button queued and drawn into both pages,
// and the sprites on top.
void CTitleScreen::ComposePicture()
{
    CFramework* root = Root();
    if (!FrameworkReadyToDraw(root))
        return;
    CDisplayPages& pages = *root->m_pDisplayPages;
    // Starting from the clean background page removes what earlier frames left behind; the sprites
    // are drawn last to lie on top.
    pages.CopyThirdToBack();
    m_Buttons.Draw(true);
    CDirSurf* back = pages.BackPage()->Surface();
    root->m_pEffectsList->DrawAll(back, pages.ThirdPage()->Surface(), 0);
    root->m_pSpriteMgr->DrawAll(back);
}

void CTitleScreen::Exit()
{
    // The buttons and sprites point into the screen's image sets, which the base unloads.
    m_Buttons.Clear();
    if (CFramework* root = Root(); root && root->IsValid())
        root->m_pSpriteMgr->RemoveAll();
    CGameState::Exit();
    Reset();
}

void CTitleScreen::Reset()
{
    if (CFramework* root = Root(); root && root->IsValid())
        root->m_pSpriteMgr->RemoveAll();
    CGameState::Reset();
}

// Fades the title music out and hands it to g_MusicStreams. PlayTitleMusicWhenDue withdraws that
// entry with Forget if the title wants the music again.
bool CTitleScreen::Deactivating(int nextId)
{
    if (CSoundItem* music = LoadedTitleMusic()) {
        if (music->m_pSound)
            music->m_pSound->Fade(0, kTitleMusicFadeOut, 1);
        g_MusicStreams.Add(kTitleMusic);
    }
    // Only play and picture creation get a new track here; other states just let the title music
    // fade.
    if (nextId == GS_PLAY || nextId == GS_CREATE)
        PlayNextMusicTrack(3000);
    return true;
}

bool CTitleScreen::Frame()
{
    // The list is empty after Resume or a chosen mode has cleared it; if the title is still
    // running, the menu comes back here.
    if (m_Buttons.GetCount() == 0)
        BuildButtons();
    m_Buttons.Update();
    m_Buttons.Draw(false);
    CGameState::Frame();
    PlayTitleMusicWhenDue();
    return true;
}

void CTitleScreen::PlayTitleMusicWhenDue()
{
    // The signed difference survives a wrap of the clock: a due time of 0xFFFFFFF0 and a clock of
    // 0x10 give 32, which counts as due.
    if (static_cast<std::int32_t>(g_nGameClock - m_nNextMusicTime) < 0)
        return;
    // Set before loading, so that a failed load is tried again after 36 seconds and not on each
    // frame.
    m_nNextMusicTime = g_nGameClock + kMusicPeriod;
    CSoundItem* music = g_MusicStreams.GetOrLoad(kTitleMusic, kTitleMusic);
    if (!music)
        return;
    // Wanted again before a fade-out from an earlier visit unloaded it.
    g_MusicStreams.Forget(kTitleMusic);
    // With sound off the period still runs on, so music returns at the next due time after sound
    // is switched on.
    if (g_bSoundEnabled)
        music->Play(g_nMusicVolume, 0, 0, 0);
}

bool CTitleScreen::Resume(int poppedId)
{
    // Empties the picture's moving parts when another screen is about to follow.
    const auto clearScreen = [this] {
        if (CFramework* root = Root(); root && root->IsValid())
            root->m_pSpriteMgr->RemoveAll();
        m_Buttons.Clear();
    };
    if (poppedId == GS_SCORENAME) {
        clearScreen();
        // With a cross-fade armed, the score table is not requested from here.
        if (!g_bDialogCrossFadeArmed)
            PostMessage(g_hMainWnd, WM_COMMAND, CMD_SCORES, 0);
    } else if (poppedId == GS_DOWNLOAD) {
        clearScreen();
        // Returning from the download dialog repeats the new game command, which leads to the mode
        // choice once g_bDownloadOffered is set.
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_NEWGAME, 0);
    } else if (!g_bDialogCrossFadeArmed) {
        Redraw(false);
    }
    return true;
}

void CTitleScreen::StartNewGameChoice()
{
    const CGameSettings* settings = g_pGameApp ? &g_pGameApp->m_Settings : nullptr;
    // Without a game app the defaults describe a first run with downloads allowed.
    const NewGameStep step = ChooseNewGameStep(settings && settings->m_bNeverDownload, g_bDownloadOffered,
                                               settings ? settings->m_nNumRuns : 1, g_nGamesStarted);
    if (step == NewGameStep::OfferDownload)
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_DOWNLOADPICTURES, 0);
    else
        PushModeSelectDialog(true);
}

void CTitleScreen::ResumeSavedGame()
{
    // A missing game app counts as no saves, so the branches below can use g_pGameApp unchecked.
    const int saves = g_pGameApp ? g_pGameApp->CountSaveGames() : 0;
    if (saves == 0) {
        PlayBadClickCue();
    } else if (saves == 1) {
        // With exactly one save, it is Quorvik's if Scenic has none. The mode is set before the
        // load command, which also carries it.
        g_nPlayMode = g_pGameApp->SaveGameExists(PLAYMODE_SCENIC) ? PLAYMODE_SCENIC : PLAYMODE_QUORVIK;
        SendMessage(g_hMainWnd, WM_COMMAND, CMD_LOADGAME, g_nPlayMode);
    } else {
        PushLoadDialog(true);
    }
}

bool CTitleScreen::OnCommand(int, int id, LPARAM lParam)
{
    // Two frames run before a dialog or state takes over, so that the clicked button's last look
    // is drawn first.
    const auto twoFrames = [this] {
        Frame();
        Frame();
    };
    switch (id) {
    case CMD_OPTIONS:
        twoFrames();
        PushOptionsDialog(true);
        return true;
    case CMD_CANCEL:
        twoFrames();
        return true;
    case CMD_HELP:
        ShowMessageBoxFromResource(BOX_OK, "GAME_MESSAGEBOXHEADERS_DEFAULT", m_bHasSavedGame ? 43061 : 41059, CMD_OK, 0, 0, 0,
                                   true, 16, true);
        return true;
    case CMD_NEWGAME:
        twoFrames();
        StartNewGameChoice();
        return true;
    case CMD_MODECHOSEN:
        // Another value leaves the play mode as it was.
        if (lParam == CMD_MODESCENIC)
            g_nPlayMode = PLAYMODE_SCENIC;
        else if (lParam == CMD_MODEQUORVIK)
            g_nPlayMode = PLAYMODE_QUORVIK;
        // Cleared before the send, because SendMessage handles the whole game start before it
        // returns.
        m_Buttons.Clear();
        SendMessage(g_hMainWnd, WM_COMMAND, CMD_STARTGAME, 0);
        return true;
    case CMD_RESUMESAVEDGAME:
        twoFrames();
        ResumeSavedGame();
        return true;
    case CMD_CUSTOMPICTURES:
        twoFrames();
        SendMessage(g_hMainWnd, WM_COMMAND, CMD_CHANGESTATE, GS_CREATE);
        return true;
    default:
        return false;
    }
}

bool CTitleScreen::OnKeyDown(WPARAM key, LPARAM)
{
    // Posts the button's command, so keyboard and mouse share one path.
    if (key == VK_SPACE || key == VK_RETURN)
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_NEWGAME, 0);
    return false;
}

bool CTitleScreen::OnMouseMove(WPARAM keyFlags, int x, int y)
{
    m_Buttons.OnMouseMove(static_cast<std::uint32_t>(keyFlags), x, y);
    return true;
}

bool CTitleScreen::OnLButtonDown(WPARAM keyFlags, int x, int y)
{
    m_Buttons.OnLButtonDown(static_cast<std::uint32_t>(keyFlags), x, y);
    return true;
}

bool CTitleScreen::OnLButtonUp(WPARAM keyFlags, int x, int y)
{
    m_Buttons.OnLButtonUp(static_cast<std::uint32_t>(keyFlags), x, y);
    return true;
}

bool CTitleScreen::Redraw(bool)
{
    if (!FrameworkReadyToDraw(Root()))
        return false;
    // Loaded again first, because ComposePicture copies the background page.
    LoadBackground("Title", 2, false);
    ComposePicture();
    return true;
}

// The background is renewed only if the base class got its images back.
bool CTitleScreen::RecreateImages() { return CGameState::RecreateImages() && RenewBackground(*this); }
bool CTitleScreen::RestoreImages() { return CGameState::RestoreImages() && RenewBackground(*this); }
