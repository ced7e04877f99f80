#pragma once
// Millisecond clocks. The real clock is CLOCK_MONOTONIC as 32-bit milliseconds on a non-zero
// base (it wraps like the Win32 clock). Tests switch to a fake clock that moves only when
// stepped; Sleep then advances it instead of waiting.
#include <cstdint>

std::uint32_t timeGetTime();
std::uint32_t GetTickCount();
void Sleep(std::uint32_t ms);
// Timer resolution is always 1 ms here; kept so callers read like their design.
inline void timeBeginPeriod(std::uint32_t) {}
inline void timeEndPeriod(std::uint32_t) {}

namespace platform {

void UseFakeClock(std::uint32_t start);
void UseRealClock();
bool IsFakeClock();
void AdvanceFakeClock(std::uint32_t ms);

// Returns once timeGetTime() has passed `deadline` (wrap-safe, at most 2^31 ms ahead): sleeps to
// an absolute deadline and spins only the last fraction of a millisecond.
void WaitPast(std::uint32_t deadline);

}  // namespace platform
