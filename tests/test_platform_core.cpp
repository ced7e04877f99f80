/*
 * Checks the random generator, registered resources, the timer, trace output and the byte helpers,
 * one group of tests each. What they touch is largely process-wide state: a seed, a resource
 * table, a clock, a debug sink. Each test therefore sets the state it needs first, and the timer
 * and trace tests put the real clock and an empty sink back.
 */
#include <gtest/gtest.h>

#include "platform/random.h"
#include "platform/resources.h"
#include "platform/timer.h"
#include "platform/trace.h"

#include <string>

TEST(Random, MatchesTheClassicGeneratorSequence)
{
    // First values of the 214013/2531011 generator from seed 1.
    SRand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(Rand(), value);
    // Seeding again restarts the sequence, so the first value returns.
    SRand(1);
    EXPECT_EQ(Rand(), 41);
}

TEST(Resources, FoundByNameAndTypeIgnoringCase)
{
    static const char bytes[] = "abc";
    ASSERT_TRUE(platform::RegisterResource("Sample", "Kind", bytes, 3));
    auto found = platform::FindResource("SAMPLE", "kind");
    ASSERT_TRUE(found);
    EXPECT_EQ(found.size, 3u);
    EXPECT_FALSE(platform::FindResource("SAMPLE", "OTHER"));
    platform::UnregisterResource(nullptr, "KIND");  // names nothing, like a null lookup
    EXPECT_TRUE(platform::FindResource("Sample", "Kind"));
    platform::UnregisterResource("sample", "KIND");
    EXPECT_FALSE(platform::FindResource("Sample", "Kind"));
}

TEST(Timer, FakeClockMovesOnlyWhenSteppedOrSlept)
{
    platform::UseFakeClock(5000);
    EXPECT_EQ(timeGetTime(), 5000u);
    Sleep(17);
    EXPECT_EQ(timeGetTime(), 5017u);
    // The wait ends strictly after its argument, so the clock goes from 5017 to 5031, not 5030.
    platform::WaitPast(5030);
    EXPECT_EQ(timeGetTime(), 5031u);
    platform::UseRealClock();
    EXPECT_NE(timeGetTime(), 0u);
}

TEST(Trace, LongTextIsCutNotOverrun)
{
    std::string seen;
    platform::SetDebugOutputSink([&](const char* text) { seen = text; });
    std::string longText(2000, 'x');
    Trace("%s", longText.c_str());
    // The sink holds a reference to the local string, so it must go before the test returns.
    platform::SetDebugOutputSink({});
    EXPECT_EQ(seen.size(), 511u);
}

#include "platform/bytes.h"

TEST(Bytes, ChainStopsAtTheEndAndStaysNull)
{
    std::uint8_t buffer[6] = {};
    std::uint8_t* p = bytes::PutU32(buffer, buffer + 6, 0x11223344u);
    ASSERT_EQ(p, buffer + 4);
    // The low byte is stored first.
    EXPECT_EQ(buffer[0], 0x44);
    // Two bytes remain and four are needed, so the result is null; a null cursor stays null, which
    // lets a chain be checked once at its end.
    EXPECT_EQ(bytes::PutU32(p, buffer + 6, 1), nullptr);
    EXPECT_EQ(bytes::PutU8(nullptr, buffer + 6, 1), nullptr);

    std::int32_t value = 0;
    const std::uint8_t* q = bytes::GetI32(buffer, buffer + 6, value);
    EXPECT_EQ(value, 0x11223344);
    EXPECT_EQ(bytes::GetI32(q, buffer + 6, value), nullptr);
}
