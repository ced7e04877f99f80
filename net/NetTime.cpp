/*
 * Reads the system clock and adds an offset, held in an atomic so that one thread can change it
 * while others read.
 */
#include "net/NetTime.h"

#include <atomic>

#include "platform/filetime.h"

namespace {
std::atomic<std::int64_t> g_nClockOffsetSeconds{0};
}

std::uint64_t NowFileTime()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t value = platform::FileTimeToU64(now);
    // A failed reading stays 0 instead of becoming the bare offset.
    if (value == 0)
        return 0;
    // A negative offset wraps in the cast, and the unsigned addition then subtracts it.
    return value + static_cast<std::uint64_t>(g_nClockOffsetSeconds.load() * static_cast<std::int64_t>(kFileTimeUnitsPerSecond));
}

std::int64_t NowSeconds() { return static_cast<std::int64_t>(NowFileTime() / kFileTimeUnitsPerSecond); }

namespace net {
void SetClockOffsetSeconds(std::int64_t seconds) { g_nClockOffsetSeconds = seconds; }
}  // namespace net
