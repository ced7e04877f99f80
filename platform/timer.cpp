#include "platform/timer.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <thread>

namespace {

std::atomic<bool> g_fake{false};
std::atomic<std::uint32_t> g_fakeNow{0};

constexpr std::uint64_t kNsPerMs = 1000000;
// The end of a wait is spun for, not slept to: a wake-up can come this much late.
constexpr std::uint64_t kSpinNs = 150000;

std::uint64_t MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

// The millisecond clock at a monotonic time. A fixed base keeps the first reading away from 0,
// which callers use as "none yet".
std::uint32_t MsAt(std::uint64_t ns)
{
    constexpr std::uint64_t kBase = 0x10000;
    return static_cast<std::uint32_t>(ns / kNsPerMs + kBase);
}

void SleepUntil(std::uint64_t ns)
{
    const timespec until{static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

}  // namespace

std::uint32_t timeGetTime() { return g_fake ? g_fakeNow.load() : MsAt(MonotonicNs()); }

std::uint32_t GetTickCount() { return timeGetTime(); }

void Sleep(std::uint32_t ms)
{
    if (g_fake) {
        g_fakeNow += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace platform {

void UseFakeClock(std::uint32_t start)
{
    g_fakeNow = start;
    g_fake = true;
}

void UseRealClock() { g_fake = false; }

bool IsFakeClock() { return g_fake; }

void AdvanceFakeClock(std::uint32_t ms) { g_fakeNow += ms; }

void WaitPast(std::uint32_t deadline)
{
    if (g_fake) {
        if (static_cast<std::int32_t>(deadline - g_fakeNow) >= 0)
            g_fakeNow = deadline + 1;
        return;
    }
    const std::uint64_t now = MonotonicNs();
    const auto remaining = static_cast<std::int32_t>(deadline - MsAt(now));
    if (remaining < 0)
        return;
    // The instant the millisecond clock first reads past the deadline, as an absolute time, so
    // that however late the sleep starts it ends at the same moment.
    const std::uint64_t end = (now / kNsPerMs + static_cast<std::uint64_t>(remaining) + 1) * kNsPerMs;
    if (end - now > kSpinNs)
        SleepUntil(end - kSpinNs);
    while (MonotonicNs() < end) {
    }
}

}  // namespace platform
