/*
 * Keeps the program's objects in an inner scope, so they are destroyed before the window system
 * shuts down.
 */
#include <string>

#include "app/Program.h"
#include "platform/window.h"

int main(int argc, char** argv)
{
    const std::string commandLine = JoinArguments(argc, argv);
    int result = 0;
    {
        CProgramObjects program;
        result = RunProgram(program, GetModuleHandle(nullptr), commandLine.c_str());
    }
    platform::ShutdownWindowSystem();
    return result;
}
