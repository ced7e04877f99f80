#include "app/Program.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/AppGlobals.h"
#include "app/StartupOptions.h"
#include "platform/datadir.h"
#include "platform/timer.h"
#include "platform/trace.h"
#include "platform/window.h"

CProgramObjects::CProgramObjects() { ResetProgramGlobals(); }

// The framework, archive, script and states are declared after app, so they are destroyed before
// it. Term therefore has to run in this body, not be left to the application's own destructor.
// After a normal end it is reached again, which is harmless because it does its work once.
CProgramObjects::~CProgramObjects()
{
    main.Exit();
    // A program that ended before its window still ends its application while the objects
    // the application tears down are alive.
    app.Term();
}

const char* const kProgramUsage =
    "Usage: brakkel [--options] [--log] [--frames N] [--help]\n"
    "  --options    open the start-up options before the game starts\n"
    "  --log        append to the log file in the data folder\n"
    "  --frames N   close the normal way after N frames\n"
    "  --help       print this text and end\n"
    "Files live in $XDG_DATA_HOME/brakkel (~/.local/share/brakkel), or in $BRAKKEL_DATA_DIR.\n";

// Splits at white space without regard to quotes; null counts as an empty line. Bad input never
// stops the parse, it only adds a complaint.
ProgramOptions ParseCommandLine(const char* commandLine)
{
    ProgramOptions options;
    std::istringstream words(commandLine ? commandLine : "");
    std::string word;
    while (words >> word) {
        if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--options") {
            options.startupOptions = true;
        } else if (word == "--log") {
            options.log = true;
        } else if (word == "--frames") {
            std::string count;
            words >> count;
            char* end = nullptr;
            const unsigned long n = std::strtoul(count.c_str(), &end, 10);
            // An absent count leaves the string empty, "12x" stops at the x, and 0 is refused
            // because it would mean no limit was given. The upper bound matters where unsigned
            // long has 64 bits: a larger value would be cut by the cast.
            if (count.empty() || *end || n == 0 || n > 0xFFFFFFFFul)
                options.complaints.push_back("--frames needs a positive count, ignored");
            else
                options.frameLimit = static_cast<std::uint32_t>(n);
        } else {
            options.complaints.push_back("unknown switch " + word + " ignored (--help lists the switches)");
        }
    }
    for (const std::string& complaint : options.complaints)
        Trace("WARNING - %s\n", complaint.c_str());
    return options;
}

// Starts at 1 to leave out the program name. Nothing is quoted, so an argument containing a space
// is parsed as two words later.
std::string JoinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

bool StartProgram(CProgramObjects& program, HINSTANCE instance, const char* commandLine, std::string* failure)
{
    return StartProgram(program, instance, commandLine, ParseCommandLine(commandLine), failure);
}

bool StartProgram(CProgramObjects& program, HINSTANCE instance, const char* commandLine, const ProgramOptions& options,
                  std::string* failure)
{
    g_hInstance = instance;
    Sleep(100);
    if ((options.startupOptions || GetAsyncKeyState(VK_SHIFT) < 0) && RunStartupOptions() == STARTUP_CANCEL)
        return false;
    if (options.log)
        program.app.SetLogPath(platform::DataFilePath(platform::ProgramBaseName() + ".log").c_str());
    program.main.SetFrameLimit(options.frameLimit);
    // The client area is 800x600; the frame metrics say what lies around it.
    const int width = 800 + 2 * GetSystemMetrics(SM_CXFIXEDFRAME);
    const int height = 600 + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) + 2 * GetSystemMetrics(SM_CYFIXEDFRAME);
    if (!program.main.Create(instance, kProgramTitle, kProgramResourceName, commandLine, kProgramCreateFlags, width, height)) {
        if (failure && !program.app.StartDeclined()) {
            const std::string& reason = program.app.StartFailure();
            *failure = reason.empty() ? "the window could not be created" : reason;
        }
        return false;
    }
    g_hMainWnd = program.main.m_pWindow->m_hWnd;
    return true;
}

int WinMain(CProgramObjects& program, HINSTANCE instance, const char* commandLine)
{
    // Passes no failure string, so a failed start and a declined one both answer 0.
    if (!StartProgram(program, instance, commandLine))
        return 0;
    const int result = program.main.Run();
    program.main.Exit();
    return result;
}

int RunProgram(CProgramObjects& program, HINSTANCE instance, const char* commandLine)
{
    const ProgramOptions options = ParseCommandLine(commandLine);
    for (const std::string& complaint : options.complaints)
        std::fprintf(stderr, "%s: %s\n", kGameName, complaint.c_str());
    if (options.help) {
        std::fputs(kProgramUsage, stdout);
        return 0;
    }
    std::string failure;
    if (!StartProgram(program, instance, commandLine, options, &failure)) {
        if (failure.empty())
            return 0;
        std::fprintf(stderr, "%s: could not start: %s\n", kGameName, failure.c_str());
        return 1;
    }
    program.main.Run();
    program.main.Exit();
    return 0;
}
