/*
 * Formats each message into one line, cut at 1023 characters, and passes it to the log last set,
 * if there is one.
 */
#include "net/NetLog.h"

#include <cstdarg>
#include <cstdio>

#include "platform/logfile.h"

namespace {
CLogFile* g_pNetLog = nullptr;
}

void SetNetLog(CLogFile* log) { g_pNetLog = log; }

void NetLog(const char* format, ...)
{
    if (!g_pNetLog)
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Passing the text through "%s" keeps its percent signs from being formatted again.
    g_pNetLog->Log("%s", line);
}
