#pragma once
// The start-up options: the display and diagnostic keys of the settings file that the player
// may change, when Shift is held at launch, before the game window opens.
struct CStartupOptions {
    bool m_bFullScreen = true;          // [Display] FullScreen
    bool m_bDisableSysMemToVid = false; // [Display] DisableSysMemToVid
    bool m_bEnableLogging = false;      // [Internal] EnableLogging
    bool m_bPreLoadAllImages = false;   // [Internal] PreLoadAllImages
};

CStartupOptions LoadStartupOptions(const char* iniPath);
void SaveStartupOptions(const CStartupOptions& options, const char* iniPath);

// Loads the options from the settings file, runs the dialog "STARTUP_OPTIONS" and answers
// 1 when the player chose "&Play Game" (the options are saved first) or 2 for Cancel (the
// file is left alone).
int RunStartupOptions(const char* iniPath);
