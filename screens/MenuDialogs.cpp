/*
 * Runs the in-game menu and the options dialog on top of the shared dialog base. Each picks its
 * box frame and key commands in Enter, creates its controls in BuildControls and turns their
 * commands into a result in OnCommand, which goes out with the closing command. The options work
 * on member copies of the settings: check boxes reach the settings only through ApplySettings on
 * OK, while the volumes are heard at once, so Cancel has to put back the two values kept on entry.
 */
#include "screens/MenuDialogs.h"

#include <algorithm>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/StateMgr.h"
#include "game/GameGlobals.h"
#include "gui/GuiImageControls.h"
#include "libs/DSndMgr/SoundSet.h"
#include "platform/messages.h"
#include "screens/MessageBox.h"
#include "screens/ScreenUtil.h"

namespace {

CFramework* Root() { return g_ScreenServices.framework; }

// Plays a named sound at a given volume, so a slider can be heard at its new level. Does nothing
// without a framework or sound manager, in no-sound mode, or when the name is not found.
void PlayAtVolume(const char* name, int volume)
{
    CFramework* root = Root();
    CSoundSetMgr* sounds = root ? root->m_pSoundSetMgr.get() : nullptr;
    if (CSoundItem* sound = sounds && !sounds->IsNoSound() ? sounds->Find(name) : nullptr)
        sound->Play(volume, 0, 0, 0);
}

void SetMusicCategoryVolume(int volume)
{
    if (CFramework* root = Root(); root && root->m_pSoundSetMgr)
        root->m_pSoundSetMgr->SetVolume(2, volume);
}

// Without a framework the display counts as full screen, which agrees with the initial value of
// m_bFullScreenAtEnter.
bool DisplayIsFullScreen()
{
    CFramework* root = Root();
    return !root || !root->IsWindowed();
}

}  // namespace

bool PushMenuDialog(bool dim) { return PushDialog(GS_MENU, dim); }
bool PushOptionsDialog(bool dim) { return PushDialog(GS_OPTIONS, dim); }

// ---------------------------------------------------------------------------------------------
// MENU

bool CMenuDialog::Enter(int id, int p1, int p2, int flags)
{
    UseBoxFrame(kMessageBoxSet, kBoxFrame);
    // Enter and Esc share one result: the game resumes.
    m_nEnterCommand = m_nEscCommand = CMD_MENURESUME;
    return EnterDialog(id, p1, p2, flags);
}

// Clearing the list first lets this run again without doubling the buttons. A button that cannot
// be created or added is deleted and skipped, so the rest of the menu still appears; the result
// counts those that made it.
int CMenuDialog::BuildControls()
{
    static constexpr struct {
        const char* face;
        int y, command, controlId;
    } kButtons[] = {
        {"GAME_BUTTONS_RESUMEGAME", 116, CMD_MENURESUME, 1}, {"GAME_BUTTONS_SAVEGAME", 156, CMD_MENUSAVE, 1},
        {"GAME_BUTTONS_OPTIONS", 196, CMD_MENUOPTIONS, 2},  {"GAME_BUTTONS_ENDGAME", 236, CMD_MENUENDGAME, 2},
        {"GAME_BUTTONS_EXITTOWINDOWS", 276, CMD_MENUEXIT, 2},
    };
    CGuiHost* host = Root();
    m_Controls.Clear();
    m_Controls.Init(g_hMainWnd, nullptr);
    // One x serves the whole column, two pixels right of the box's middle. The y values count from
    // the box top in steps of 40: with the top at 50 the buttons sit at 166, 206, 246, 286 and
    // 326.
    const int x = m_nBoxLeft + m_nHalfBoxWidth + 2;
    int built = 0;
    for (const auto& b : kButtons) {
        auto* button = new CDialogButton;
        if (!button->CreateFromName(b.controlId, x, m_nBoxTop + b.y, b.command, host, b.face, 0, GUI_HOVER_ENABLED) ||
            !m_Controls.Add(button, true)) {
            delete button;
            continue;
        }
        // Saving needs a game.
        if (b.command == CMD_MENUSAVE && !g_pPlayScreen)
            button->m_nFlags |= GUI_DISABLED;
        ++built;
    }
    m_bControlsBuilt = true;
    return built;
}

bool CMenuDialog::OnCommand(int, int id, LPARAM)
{
    // The accepted commands are the run from 42048 to 42052, plus save, whose 43063 lies outside
    // it and is tested apart. CMD_MENUCLOSED (42053) is just past the run and is refused.
    if ((id < CMD_MENUENDGAME || id > CMD_MENURESUME) && id != CMD_MENUSAVE)
        return false;
    // What follows a choice (the options, a question) cross-fades from the menu.
    if (id != CMD_MENURESUME)
        KeepPictureForCrossFade();
    CloseDialog(id, CMD_MENUCLOSED, id);
    return true;
}

// ---------------------------------------------------------------------------------------------
// OPTIONS

namespace {

struct BoxRow {
    int y;  // box top +
    int uncheckCommand, checkCommand;
};
// The rows stand in the order of COptionsDialog::Box, because one index serves both; a new box
// needs its row at the same place. Row 1, for example, is kTips: 42208 checks it and 42207
// unchecks it.
constexpr BoxRow kBoxRows[COptionsDialog::kBoxes] = {
    {108, 42055, 42061}, {126, 42207, 42208}, {162, 42195, 42196}, {180, 42197, 42198},
    {216, 42056, 42062}, {234, 42164, 42163}, {270, 43112, 43113},
};

constexpr int CMD_EFFECTSPRESS = 42112, CMD_EFFECTSRELEASE = 42113, CMD_EFFECTSMOVE = 42114;
constexpr int CMD_MUSICPRESS = 42115, CMD_MUSICRELEASE = 42116, CMD_MUSICMOVE = 42117;
constexpr int kEffectsSliderY = 376, kMusicSliderY = 444;

}  // namespace

bool COptionsDialog::Enter(int id, int p1, int p2, int flags)
{
    UseBoxFrame(kMessageBoxSet, kBoxFrame);
    // The values are loaded before EnterDialog because BuildControls takes its check marks and
    // slider positions from these members.
    LoadFromSettings(false);
    m_nEnterCommand = CMD_OK;
    m_nEscCommand = CMD_CANCEL;
    return EnterDialog(id, p1, p2, flags);
}

// Volumes are clamped to the sliders' range of 0 to 100, and the entry copy gets the same clamped
// value: a stored 130 becomes 100 in both and does not count as a change on OK. Without the
// application object the music volume is 100 and the other boxes keep their state.
void COptionsDialog::LoadFromSettings(bool onlyScreenMode)
{
    m_bFullScreenAtEnter = DisplayIsFullScreen();
    m_abChecked[kFullScreen] = m_bFullScreenAtEnter;
    if (!onlyScreenMode) {
        const CGameSettings* settings = g_pGameApp ? &g_pGameApp->m_Settings : nullptr;
        m_nEffectsVolume = m_nEffectsVolumeAtEnter = std::clamp(g_nEffectsVolume, 0, 100);
        m_nMusicVolume = m_nMusicVolumeAtEnter = std::clamp(settings ? settings->m_nMusicVolume : 100, 0, 100);
        if (settings) {
            // The setting says never while the box says show, so the value is inverted here and
            // again in ApplySettings.
            m_abChecked[kTips] = !settings->m_bNeverDoGameHints;
            m_abChecked[kAlwaysDownload] = settings->m_bAlwaysDownload;
            m_abChecked[kNeverDownload] = settings->m_bNeverDownload;
            m_abChecked[kAlwaysConnected] = settings->m_bAlwaysConnected;
            m_abChecked[kDisableWorldRecords] = settings->m_bDisableWorldRecords;
            m_abChecked[kShowCustom] = settings->m_bShowCustom;
        }
    }
    // A box pointer is null before the first BuildControls and after a failed creation; the state
    // is still kept in m_abChecked.
    for (int box = 0; box < kBoxes; ++box)
        if (m_pBoxes[box])
            m_pBoxes[box]->SetCheck(m_abChecked[box]);
}

int COptionsDialog::BuildControls()
{
    // The base class builds its button row from the request, so OK and Cancel must be entered
    // before it is called.
    g_MessageBoxRequest.nButtonKind[0] = FindDialogButtonRow(CMD_OK);
    g_MessageBoxRequest.nButtonKind[1] = FindDialogButtonRow(CMD_CANCEL);
    int built = CDialogScreen::BuildControls();
    CGuiHost* host = Root();
    const auto add = [this, &built](CGuiControl* control, bool created) {
        const bool added = AddControl(control, created);
        built += added;
        return added;
    };
    for (int box = 0; box < kBoxes; ++box) {
        auto* checkBox = new CDialogCheckBox;
        const BoxRow& row = kBoxRows[box];
        m_pBoxes[box] = add(checkBox, checkBox->CreateFromName(2, m_nBoxLeft + 77, m_nBoxTop + row.y, row.uncheckCommand,
                                                               row.checkCommand, host, "GAME_CHECKBOXES", 0,
                                                               GUI_HOVER_ENABLED))
                            ? checkBox
                            : nullptr;
        if (m_pBoxes[box])
            m_pBoxes[box]->SetCheck(m_abChecked[box]);
    }
    auto* clear = new CDialogButton;
    add(clear, clear->CreateFromName(99, m_nBoxLeft + m_nHalfBoxWidth + 1, m_nBoxTop + 309, CMD_CLEARHIGHSCORES, host,
                                     "GAME_BUTTONS_CLEARHIGHSCORES", 0, GUI_HOVER_ENABLED));
    // Both ends of the track share trackY, so the knob moves level from 61 to 313 pixels right of
    // the box's edge: 252 pixels for the values 0 to 100, with the middle at 187.
    const auto slider = [&](int y, int press, int move, int release, int value) -> CDialogSlider* {
        auto* control = new CDialogSlider;
        const int trackY = m_nBoxTop + y;
        const bool created = control->CreateFromName(3, press, move, release, host, "GAME_SLIDERKNOB", m_nBoxLeft + 61, trackY,
                                                     m_nBoxLeft + 313, trackY, 0, 100, value, m_nBoxLeft + 187, trackY,
                                                     true, g_hMainWnd, 0, 0);
        return add(control, created) ? control : nullptr;
    };
    m_pEffectsSlider = slider(kEffectsSliderY, CMD_EFFECTSPRESS, CMD_EFFECTSMOVE, CMD_EFFECTSRELEASE, m_nEffectsVolume);
    m_pMusicSlider = slider(kMusicSliderY, CMD_MUSICPRESS, CMD_MUSICMOVE, CMD_MUSICRELEASE, m_nMusicVolume);
    m_bControlsBuilt = true;
    return built;
}

// Only a dirty slider has its area repainted. The rectangle reaches one past m_nRight and
// m_nBottom because a RECT excludes its right and bottom edges.
bool COptionsDialog::Frame()
{
    // A moving thumb is drawn over the clean track, not over its last place.
    for (CDialogSlider* slider : {m_pEffectsSlider, m_pMusicSlider})
        if (slider && slider->HasFlag(GUI_DIRTY))
            RepaintBoxArea(*this, {slider->m_nLeft, slider->m_nTop, slider->m_nRight + 1, slider->m_nBottom + 1});
    return CDialogScreen::Frame();
}

void COptionsDialog::SetBox(Box box, bool checked)
{
    m_abChecked[box] = checked;
    if (m_pBoxes[box])
        m_pBoxes[box]->SetCheck(checked);
}

bool COptionsDialog::OnCommand(int, int id, LPARAM)
{
    for (int box = 0; box < kBoxes; ++box) {
        // For 42196 the loop stops at row 2 with check true: kAlwaysDownload is set and
        // kNeverDownload cleared. Unchecking one leaves the other alone, so both may be off.
        const bool check = id == kBoxRows[box].checkCommand;
        if (!check && id != kBoxRows[box].uncheckCommand)
            continue;
        m_abChecked[box] = check;
        // Always and never fetching pictures exclude each other.
        if (check && box == kAlwaysDownload)
            SetBox(kNeverDownload, false);
        if (check && box == kNeverDownload)
            SetBox(kAlwaysDownload, false);
        return true;
    }
    switch (id) {
    case CMD_EFFECTSPRESS:
    case CMD_EFFECTSMOVE:
        if (m_pEffectsSlider)
            m_nEffectsVolume = m_pEffectsSlider->m_nValue;
        g_nEffectsVolume = m_nEffectsVolume;
        if (id == CMD_EFFECTSMOVE)
            PlayAtVolume("GAME_TICK", m_nEffectsVolume);
        return true;
    // Releasing the knob plays a different sound once at the volume finally chosen.
    case CMD_EFFECTSRELEASE:
        PlayAtVolume("GAME_CHEAT", g_nEffectsVolume);
        return true;
    case CMD_MUSICPRESS:
    case CMD_MUSICMOVE:
        if (m_pMusicSlider)
            m_nMusicVolume = m_pMusicSlider->m_nValue;
        SetMusicCategoryVolume(m_nMusicVolume);
        if (id == CMD_MUSICMOVE)
            PlayAtVolume("GAME_TICK", m_nMusicVolume);
        return true;
    case CMD_MUSICRELEASE:
        return true;
    case CMD_OK:
        ApplySettings();
        Close(CMD_OK);
        return true;
    case CMD_CANCEL:
        // Only the volumes took effect during editing, so only they need restoring; the edited
        // boxes are simply not applied.
        g_nEffectsVolume = m_nEffectsVolumeAtEnter;
        SetMusicCategoryVolume(m_nMusicVolumeAtEnter);
        Close(CMD_CANCEL);
        return true;
    case CMD_CLEARHIGHSCORES:
        // The question that follows cross-fades from the options.
        KeepPictureForCrossFade();
        CloseDialog(id, CMD_OPTIONSCLOSED, id);
        return true;
    default:
        return false;
    }
}

void COptionsDialog::ApplySettings()
{
    if (g_pGameApp) {
        CGameSettings& settings = g_pGameApp->m_Settings;
        settings.m_bNeverDoGameHints = !m_abChecked[kTips];
        settings.m_bAlwaysDownload = m_abChecked[kAlwaysDownload];
        settings.m_bNeverDownload = m_abChecked[kNeverDownload];
        settings.m_bAlwaysConnected = m_abChecked[kAlwaysConnected];
        settings.m_bDisableWorldRecords = m_abChecked[kDisableWorldRecords];
        settings.m_bShowCustom = m_abChecked[kShowCustom];
        if (m_nEffectsVolume != m_nEffectsVolumeAtEnter || m_nMusicVolume != m_nMusicVolumeAtEnter)
            g_pGameApp->SetVolumes(m_nEffectsVolume, m_nMusicVolume);
    }
    // Toggling is relative, so it is requested only when the box differs from the mode found on
    // entry. The message is posted, not sent, and is therefore handled after this command has
    // finished.
    if (static_cast<bool>(m_abChecked[kFullScreen]) != m_bFullScreenAtEnter)
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_TOGGLESCREEN, 0);
}

void COptionsDialog::Close(int command)
{
    RecomposeForFadeOut(*this);
    CloseDialog(command, CMD_OPTIONSCLOSED, command);
}

bool COptionsDialog::Redraw(bool noPresent)
{
    // The display mode may have changed since entry, so its box and the value it is compared with
    // are read again before drawing.
    LoadFromSettings(true);
    return CDialogScreen::Redraw(noPresent);
}
