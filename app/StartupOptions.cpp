/*
 * Lets the player edit four keys of the settings file in a modal dialog. The values are loaded
 * into a struct, copied into the controls and, only when the player chooses to play, read back and
 * saved. The dialog's end code tells the caller which way it was closed.
 */
#include "app/StartupOptions.h"

#include "app/GameUtil.h"
#include "app/Settings.h"
#include "platform/datadir.h"
#include "platform/ini.h"
#include "platform/startup_dialog.h"

// Three of these keys are also read by CGameSettings::Load with the same defaults; keep both
// places in step. EnableLogging is read only here.
CStartupOptions LoadStartupOptions(const char* iniPath)
{
    CStartupOptions options;
    options.m_bFullScreen = GetPrivateProfileIntA("Display", "FullScreen", 1, iniPath) != 0;
    options.m_bDisableSysMemToVid = GetPrivateProfileIntA("Display", "DisableSysMemToVid", 0, iniPath) != 0;
    options.m_bEnableLogging = GetPrivateProfileIntA("Internal", "EnableLogging", 0, iniPath) != 0;
    options.m_bPreLoadAllImages = GetPrivateProfileIntA("Internal", "PreLoadAllImages", 0, iniPath) != 0;
    return options;
}

// Writes straight to the file, so a CGameSettings::Load that follows sees the new display and
// preload choices.
void SaveStartupOptions(const CStartupOptions& options, const char* iniPath)
{
    WriteIniInt("Display", "FullScreen", options.m_bFullScreen ? 1 : 0, iniPath);
    WriteIniInt("Display", "DisableSysMemToVid", options.m_bDisableSysMemToVid ? 1 : 0, iniPath);
    WriteIniInt("Internal", "EnableLogging", options.m_bEnableLogging ? 1 : 0, iniPath);
    WriteIniInt("Internal", "PreLoadAllImages", options.m_bPreLoadAllImages ? 1 : 0, iniPath);
}

int RunStartupOptions(const char* iniPath)
{
    using namespace platform;
    CStartupOptions options = LoadStartupOptions(iniPath);
    // The handler captures options and iniPath by reference, which holds because RunModal is
    // called before this function returns.
    ModalDialog dialog(StartupOptionsTemplate(), [&](ModalDialog& d, int id) {
        if (id == IDC_PLAY_GAME) {
            // With neither button checked, the loaded value stays.
            if (d.IsChecked(IDC_FULLSCREEN))
                options.m_bFullScreen = true;
            else if (d.IsChecked(IDC_WINDOWED))
                options.m_bFullScreen = false;
            options.m_bDisableSysMemToVid = d.IsChecked(IDC_DISABLE_SYSMEM_COPY);
            options.m_bPreLoadAllImages = d.IsChecked(IDC_PRELOAD_ALL_IMAGES);
            options.m_bEnableLogging = d.IsChecked(IDC_ENABLE_LOGGING);
            SaveStartupOptions(options, iniPath);
            d.End(STARTUP_PLAY);
        } else if (id == IDC_CANCEL) {
            d.End(STARTUP_CANCEL);
        }
    });
    // The controls are filled before the dialog runs, so playing without a change saves the loaded
    // values again.
    dialog.SetChecked(options.m_bFullScreen ? IDC_FULLSCREEN : IDC_WINDOWED, true);
    dialog.SetChecked(IDC_DISABLE_SYSMEM_COPY, options.m_bDisableSysMemToVid);
    dialog.SetChecked(IDC_PRELOAD_ALL_IMAGES, options.m_bPreLoadAllImages);
    dialog.SetChecked(IDC_ENABLE_LOGGING, options.m_bEnableLogging);
    return dialog.RunModal();
}

// The temporary path string lives until the whole expression ends, so its pointer stays valid
// throughout the call.
int RunStartupOptions() { return RunStartupOptions(platform::DataFilePath(kSettingsFileName).c_str()); }
