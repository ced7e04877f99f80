#pragma once
// The one place where the display library reports a failed DirectDraw call. Every output has
// its own switch and all are off, so the report is silent unless a client turns one on.
#include "platform/ddraw.h"

#include <string>

using DirectDrawErrorCallback = void (*)(void* context, const char* file, int line, HRESULT result);

struct DirectDrawErrorSwitches {
    bool beep = false;
    DirectDrawErrorCallback callback = nullptr;
    void* callbackContext = nullptr;
    bool debugText = false;   // a line to the debug-text sink
    bool messageBox = false;  // a box with the report
    bool keepGoing = false;   // builds the report although the two outputs above are off
};

// The process-wide switches.
DirectDrawErrorSwitches& DirectDrawErrorReport();

// Where the beep, the debug text and the box go. The library has no window of its own: the
// application plugs its shell in; without one these outputs do nothing.
struct DirectDrawErrorShell {
    void (*beep)() = nullptr;
    void (*debugText)(const char* text) = nullptr;
    void (*messageBox)(const char* text, const char* caption) = nullptr;
};
void SetDirectDrawErrorShell(const DirectDrawErrorShell& shell);

// file: the caller's source file (path from libs/DDrawMgr on) or null; line 0 when unknown.
void ReportDirectDrawError(const char* file, int line, HRESULT result);

// The DirectDraw name and the text of a result ("Unknown Error Code" / "Unknown Error Message"
// for codes outside the table).
const char* DirectDrawErrorName(HRESULT result);
const char* DirectDrawErrorText(HRESULT result);
// The two report forms: one line for the debug text, several for the box.
std::string FormatDirectDrawErrorLine(const char* file, int line, HRESULT result);
std::string FormatDirectDrawErrorBox(const char* file, int line, HRESULT result);
