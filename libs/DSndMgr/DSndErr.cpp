/*
 * Turns a failed DirectSound result into readable text and sends it to the outputs that are
 * switched on. The beep and the message box go through g_shell, which the application fills
 * beforehand; debug text goes straight to the platform. The code is looked up in kCodes, and the
 * box's result travels back to the caller.
 */
#include "libs/DSndMgr/DSndErr.h"

#include "platform/dsound.h"
#include "platform/trace.h"

#include <cstdio>

int g_bDSoundErrorBeep = 0;
int g_bDSoundErrorDebugText = 0;
int g_bDSoundErrorMessageBox = 0;
int g_bDSoundErrorKeepGoing = 0;

namespace {

DirectSoundReportShell g_shell;

struct CodeRow {
    HRESULT result;
    const char* name;
    const char* text;
};

constexpr CodeRow kCodes[] = {
    {DS_OK, "DS_OK", "No error"},
    {DSERR_UNSUPPORTED, "DSERR_UNSUPPORTED", "No message"},
    {DSERR_GENERIC, "DSERR_GENERIC", "No message"},
    {DSERR_NOAGGREGATION, "DSERR_NOAGGREGATION", "No message"},
    {DSERR_OUTOFMEMORY, "DSERR_OUTOFMEMORY", "No message"},
    {DSERR_INVALIDPARAM, "DSERR_INVALIDPARAM", "No message"},
    {DSERR_ALLOCATED, "DSERR_ALLOCATED", "No message"},
    {DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL", "No message"},
    {DSERR_INVALIDCALL, "DSERR_INVALIDCALL", "No message"},
    {DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED", "No message"},
    {DSERR_BADFORMAT, "DSERR_BADFORMAT", "No message"},
    {DSERR_NODRIVER, "DSERR_NODRIVER", "No message"},
    {DSERR_BUFFERLOST, "DSERR_BUFFERLOST", "No message"},
    {DSERR_OTHERAPPHASPRIO, "DSERR_OTHERAPPHASPRIO", "No message"},
};

}  // namespace

// The structure is copied, so the caller's may be temporary, but the functions it points to must
// stay callable.
void SetDirectSoundReportShell(const DirectSoundReportShell& shell) { g_shell = shell; }

int ReportDirectSoundError(const char* file, int line, HRESULT result)
{
    if (g_bDSoundErrorBeep && g_shell.beep)
        g_shell.beep();
    // The beep alone needs no text, so the work ends here unless another switch is on.
    if (!g_bDSoundErrorDebugText && !g_bDSoundErrorMessageBox && !g_bDSoundErrorKeepGoing)
        return 0;
    char name[64];
    char text[256];
    // These texts stay when the table has no row for the result.
    std::snprintf(name, sizeof name, "%s", "Unknown Error Code");
    std::snprintf(text, sizeof text, "%s", "Unknown Error Message");
    for (const CodeRow& row : kCodes) {
        if (row.result == result) {
            std::snprintf(name, sizeof name, "%s", row.name);
            std::snprintf(text, sizeof text, "%s", row.text);
            break;
        }
    }
    // The low 16 bits of an HRESULT are its code: 0x80070057 gives 0x57, printed as 87.
    const int number = static_cast<int>(static_cast<DWORD>(result) & 0xFFFF);
    // Without a file name or a positive line number the report leaves the place out.
    const bool located = file && line > 0;
    char report[512];
    if (g_bDSoundErrorDebugText) {
        if (located)
            std::snprintf(report, sizeof report, "%s, line %i: %s (%i) - %s\n", file, line, name, number, text);
        else
            std::snprintf(report, sizeof report, "%s (%i) - %s\n", name, number, text);
        OutputDebugString(report);
    }
    // The buffer is written again because the box spreads over several lines what the debug output
    // puts on one. An overlong file name is cut at the buffer's end.
    if (g_bDSoundErrorMessageBox && g_shell.messageBox) {
        if (located)
            std::snprintf(report, sizeof report, "%s, line %i\n\n%s (%i)\n\n%s", file, line, name, number, text);
        else
            std::snprintf(report, sizeof report, "%s (%i)\n\n%s", name, number, text);
        return g_shell.messageBox(report, "DirectSoundMgr");
    }
    return 0;
}
