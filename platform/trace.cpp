/*
 * Sends formatted trace text to the sink if one is set, otherwise to standard error.
 */
#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex g_sinkLock;
std::function<void(const char*)> g_sink;
}  // namespace

void OutputDebugString(const char* text)
{
    // Held while the sink runs, so a sink must not trace or replace itself: the mutex is not
    // recursive.
    std::lock_guard<std::mutex> hold(g_sinkLock);
    if (g_sink) {
        g_sink(text);
        return;
    }
    // Read once, on the first call that finds no sink.
    static const bool toStderr = std::getenv("BRAKKEL_TRACE") != nullptr;
    if (toStderr)
        std::fputs(text, stderr);
}

void Trace(const char* format, ...)
{
    // Bounded: an over-long text is cut, never written past the buffer.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    OutputDebugString(buffer);
}

namespace platform {
void SetDebugOutputSink(std::function<void(const char*)> sink)
{
    std::lock_guard<std::mutex> hold(g_sinkLock);
    g_sink = std::move(sink);
}
}  // namespace platform
