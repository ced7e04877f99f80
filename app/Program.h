#pragma once
// The program's process-wide objects and its entry.
#include <cstdint>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/StateMgr.h"
#include "platform/logfile.h"
#include "rez/GrmScript.h"
#include "rez/RezArchive.h"

// Constructed in this order at start and destroyed in reverse order at the end. The log comes
// first so that it outlives every object that may own a thread that logs. The destructor ends
// the main object first, so the application's Term runs while everything it tears down lives.
struct CProgramObjects {
    CProgramObjects();
    ~CProgramObjects();
    CProgramObjects(const CProgramObjects&) = delete;
    CProgramObjects& operator=(const CProgramObjects&) = delete;
    CLogFile log;
    CAppMain main{window, app};
    CGameWindow window;
    CGameApp app{log, framework, archive, script, states};
    CFramework framework;
    CRezArchive archive;
    CGrmScript script{&archive};
    CGameStateMgr states;
};

// Switches on the command line, for runs without a keyboard at hand.
struct ProgramOptions {
    bool help = false;            // --help: print the usage and end
    bool startupOptions = false;  // --options: as if Shift were held at start
    std::uint32_t frameLimit = 0; // --frames N: close after N frames
    bool log = false;             // --log: write the log file
    std::vector<std::string> complaints;  // unknown switches and bad counts, all ignored
};
// The complaints also go to the trace.
ProgramOptions ParseCommandLine(const char* commandLine);
extern const char* const kProgramUsage;
std::string JoinArguments(int argc, char** argv);

// The entry's steps up to the message loop: false when the program ends before it (options
// cancelled, or the window or application could not start). A start that failed, rather than
// one the player ended, puts its reason in `failure`.
bool StartProgram(CProgramObjects& program, HINSTANCE instance, const char* commandLine, std::string* failure = nullptr);
// The same with the command line already parsed (the window still gets the line itself).
bool StartProgram(CProgramObjects& program, HINSTANCE instance, const char* commandLine, const ProgramOptions& options,
                  std::string* failure = nullptr);
// Start, run the message loop, end; answers the program's exit value (1 after the loop).
int WinMain(CProgramObjects& program, HINSTANCE instance, const char* commandLine);
// The process's exit status, as Linux programs give it: the usage for --help and 0; a failed
// start says why on standard error and gives 1; a normal end, or one the player chose, 0.
int RunProgram(CProgramObjects& program, HINSTANCE instance, const char* commandLine);
