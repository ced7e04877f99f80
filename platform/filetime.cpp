/*
 * Reads the system's real-time clock as a FILETIME.
 */
#include "platform/filetime.h"

#include <ctime>

void GetSystemTimeAsFileTime(FILETIME* time)
{
    if (!time)
        return;
    // Seconds from 1601-01-01 to 1970-01-01.
    constexpr std::uint64_t kEpochDifference = 11644473600ull;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Both parts become 100 ns ticks, ten million to the second; 250 ns adds 2.
    std::uint64_t ticks = (static_cast<std::uint64_t>(ts.tv_sec) + kEpochDifference) * 10000000ull +
                          static_cast<std::uint64_t>(ts.tv_nsec) / 100u;
    *time = platform::U64ToFileTime(ticks);
}
