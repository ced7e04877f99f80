#pragma once
// The one place where the sound library reports a failed DirectSound call. Every switch is off
// by default, and then a report does nothing.
#include "platform/win32types.h"

extern int g_bDSoundErrorBeep;        // beep first
extern int g_bDSoundErrorDebugText;   // one line to the debug output
extern int g_bDSoundErrorMessageBox;  // show the report in a message box
extern int g_bDSoundErrorKeepGoing;   // build the report text although nothing shows it

// Where the beep and the box go. The library has no window of its own: the application hands
// in the platform's beep and ownerless message box; without them those two outputs are skipped.
struct DirectSoundReportShell {
    void (*beep)() = nullptr;
    int (*messageBox)(const char* text, const char* caption) = nullptr;  // answers the box's result
};
void SetDirectSoundReportShell(const DirectSoundReportShell& shell);

// The source file name the library passes with its reports.
inline constexpr const char* kDSndMgrFile = "DSNDMGR";

// Answers the message box's result, 0 when none was shown.
int ReportDirectSoundError(const char* file, int line, HRESULT result);
