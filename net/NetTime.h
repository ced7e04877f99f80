#pragma once
// The network code's clock: UTC from the system clock, as FILETIME units (100 ns since 1601)
// and as whole seconds since 1601. Tests move it by an offset to reach deadlines and the
// 24-hour limit of the daily board without waiting.
#include <cstdint>

// 0 when the system clock cannot be read.
std::uint64_t NowFileTime();
std::int64_t NowSeconds();

constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000;
constexpr std::uint64_t kFileTimeDay = 864000000000;  // 24 hours

namespace net {
void SetClockOffsetSeconds(std::int64_t seconds);
// Tests hold the clock at the moment of the call, so that it moves only by the offset.
void HoldClock();
void ReleaseClock();
}  // namespace net
