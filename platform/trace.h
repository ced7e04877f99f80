#pragma once
// Debug trace: printf-style text to the debugger output. On Linux the "debugger" is standard
// error when BRAKKEL_TRACE is set in the environment; tests may capture the text instead.
#include <functional>
#include <string>

void OutputDebugString(const char* text);
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace platform {
// Replaces where OutputDebugString goes; an empty function restores the default.
void SetDebugOutputSink(std::function<void(const char*)> sink);
}  // namespace platform
