// A short soak inside the suite (tools/soak/run.sh runs the long one), and the invariants it
// checks each frame shown to catch what they are for.
#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "game/GameGlobals.h"
#include "support/program_harness.h"
#include "support/soak_player.h"

namespace {

TEST(Soak, RandomPlayersLeaveEveryInvariantWhole)
{
    for (int mode : {1, 2})
        for (std::uint32_t seed : {11u}) {
            SoakOptions options;
            options.seed = seed;
            options.frames = 200;
            options.playMode = mode;
            const SoakReport report = RunSoak(options);
            EXPECT_EQ(report.fault, "");
            EXPECT_EQ(report.frames, options.frames) << "seed " << seed << " mode " << mode;
        }
}

std::string Faults(SoakInvariants& invariants, ProgramHarness& harness)
{
    std::vector<std::string> faults;
    invariants.Check(harness.Program(), faults);
    std::string text;
    for (const std::string& f : faults)
        text += f + ";";
    return text;
}

TEST(SoakInvariants, CatchAFallingScoreAndAClockRunningBackwards)
{
    ProgramHarness harness;
    ASSERT_TRUE(harness.Start());
    harness.RunFrames(2);
    ASSERT_TRUE(harness.Program().states.Change(GS_PLAY));
    SoakInvariants invariants;
    g_nScore = 40;
    EXPECT_EQ(Faults(invariants, harness), "");
    g_nScore = 55;
    EXPECT_EQ(Faults(invariants, harness), "");
    g_nScore = 30;
    EXPECT_EQ(Faults(invariants, harness), "the score fell from 55 to 30;");

    ASSERT_TRUE(harness.Program().states.Change(GS_PLAY));  // a new game starts from its own score
    g_nScore = 0;
    EXPECT_EQ(Faults(invariants, harness), "");

    g_nGameClock = 1000;
    EXPECT_EQ(Faults(invariants, harness), "");
    g_nGameClock = 999;
    EXPECT_EQ(Faults(invariants, harness), "the game clock ran backwards, from 1000 to 999;");
}

}  // namespace
