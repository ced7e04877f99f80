#include "platform/timer.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace {

std::atomic<bool> g_fake{false};
std::atomic<std::uint32_t> g_fakeNow{0};

std::uint32_t RealMs()
{
    // A fixed base keeps the first reading away from 0, which callers use as "none yet".
    constexpr std::uint64_t kBase = 0x10000;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms + kBase);
}

}  // namespace

std::uint32_t timeGetTime() { return g_fake ? g_fakeNow.load() : RealMs(); }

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
    for (;;) {
        auto remaining = static_cast<std::int32_t>(deadline - timeGetTime());
        if (remaining < 0)
            return;
        if (g_fake) {
            g_fakeNow = deadline + 1;
            return;
        }
        if (remaining > 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(remaining - 2));
        else
            std::this_thread::yield();
    }
}

}  // namespace platform
