#include "net/NetTime.h"

#include <atomic>

#include "platform/filetime.h"

namespace {
std::atomic<std::int64_t> g_nClockOffsetSeconds{0};
std::atomic<std::uint64_t> g_nHeldFileTime{0};  // 0 = the system clock runs

std::uint64_t SystemFileTime()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return platform::FileTimeToU64(now);
}
}  // namespace

std::uint64_t NowFileTime()
{
    const std::uint64_t held = g_nHeldFileTime.load();
    const std::uint64_t value = held != 0 ? held : SystemFileTime();
    if (value == 0)
        return 0;
    return value + static_cast<std::uint64_t>(g_nClockOffsetSeconds.load() * static_cast<std::int64_t>(kFileTimeUnitsPerSecond));
}

std::int64_t NowSeconds() { return static_cast<std::int64_t>(NowFileTime() / kFileTimeUnitsPerSecond); }

namespace net {
void SetClockOffsetSeconds(std::int64_t seconds) { g_nClockOffsetSeconds = seconds; }
void HoldClock() { g_nHeldFileTime = SystemFileTime(); }
void ReleaseClock() { g_nHeldFileTime = 0; }
}  // namespace net
