#pragma once
// The start-up options: the display and diagnostic keys of the settings file that the player
// may change before the game window opens, offered when Shift is held at start or the program
// is started with --options.
constexpr int STARTUP_PLAY = 1;    // "&Play Game"
constexpr int STARTUP_CANCEL = 2;  // the program ends

struct CStartupOptions {
    bool m_bFullScreen = true;          // [Display] FullScreen
    bool m_bDisableSysMemToVid = false; // [Display] DisableSysMemToVid
    bool m_bEnableLogging = false;      // [Internal] EnableLogging
    bool m_bPreLoadAllImages = false;   // [Internal] PreLoadAllImages
};

CStartupOptions LoadStartupOptions(const char* iniPath);
void SaveStartupOptions(const CStartupOptions& options, const char* iniPath);

// Loads the options from the settings file, runs the dialog "STARTUP_OPTIONS" and answers
// STARTUP_PLAY when the player chose "&Play Game" (the options are saved first) or
// STARTUP_CANCEL (the file is left alone).
int RunStartupOptions(const char* iniPath);
// The same on the settings file in the data folder.
int RunStartupOptions();
