/*
 * Checks that CRandomPicker deals the whole numbers of an inclusive range like a shuffled deck,
 * each once before any comes back. Init sets the range and Next deals from it, either refilling
 * when the deck runs out or answering the caller's fallback. The order comes from the generator
 * seeded by SRand, so equal seeds give equal deals.
 */
#include <gtest/gtest.h>

#include "game/RandomPicker.h"
#include "platform/random.h"

#include <set>
#include <vector>

namespace {

std::vector<int> Deal(CRandomPicker& picker, int n, bool refill = true)
{
    // The fallback of -1 lies outside the ranges dealt here, so a deal that runs dry shows up as a
    // wrong value.
    std::vector<int> values;
    for (int i = 0; i < n; ++i)
        values.push_back(picker.Next(-1, refill));
    return values;
}

}  // namespace

TEST(RandomPicker, DealsEveryValueOnceBeforeAnyRepeats)
{
    for (std::uint32_t seed : {1u, 2u, 99u, 12345u}) {
        SRand(seed);
        CRandomPicker picker;
        ASSERT_TRUE(picker.Init(3, 7));
        for (int round = 0; round < 4; ++round) {
            const std::vector<int> dealt = Deal(picker, 5);
            EXPECT_EQ(std::set<int>(dealt.begin(), dealt.end()), (std::set<int>{3, 4, 5, 6, 7}))
                << "seed " << seed << " round " << round;
        }
    }
}

TEST(RandomPicker, RangeLimitIs4096Values)
{
    CRandomPicker picker;
    ASSERT_TRUE(picker.Init(10, 20));
    // 0 to 4096 is 4097 values, one over the limit. The next range is about four billion wide,
    // which overflows a signed 32-bit count and must still be refused.
    EXPECT_FALSE(picker.Init(0, 4096));
    EXPECT_FALSE(picker.Init(-2000000000, 2000000000));
    EXPECT_FALSE(picker.Init(5, 3));  // reversed beyond empty
    // A refused Init keeps the earlier range of 10 to 20.
    EXPECT_EQ(picker.Minimum(), 10);
    EXPECT_EQ(picker.Maximum(), 20);
    EXPECT_EQ(picker.Count(), 11);

    ASSERT_TRUE(picker.Init(0, 4095));
    const std::vector<int> dealt = Deal(picker, 4096);
    EXPECT_EQ(std::set<int>(dealt.begin(), dealt.end()).size(), 4096u);
}

TEST(RandomPicker, ExhaustedWithoutRefillAnswersFallback)
{
    CRandomPicker picker;
    ASSERT_TRUE(picker.Init(1, 3));
    Deal(picker, 3, false);
    EXPECT_EQ(picker.Next(9, false), 9);
    EXPECT_EQ(picker.Next(9, false), 9);
    // Nothing was dealt by the refused calls: a refill round still holds all three.
    const std::vector<int> next = Deal(picker, 3);
    EXPECT_EQ(std::set<int>(next.begin(), next.end()), (std::set<int>{1, 2, 3}));
}

TEST(RandomPicker, SingleValueRangeAlwaysAnswersIt)
{
    CRandomPicker picker;
    ASSERT_TRUE(picker.Init(42, 42));
    for (int value : Deal(picker, 10))
        EXPECT_EQ(value, 42);
}

TEST(RandomPicker, EmptyRangeDealsOnlyTheFallback)
{
    CRandomPicker unset;
    EXPECT_EQ(unset.Next(7, true), 7);

    CRandomPicker picker;
    ASSERT_TRUE(picker.Init(5, 4));
    EXPECT_EQ(picker.Count(), 0);
    EXPECT_EQ(picker.Next(7, true), 7);
    EXPECT_EQ(picker.Next(8, false), 8);
    // Random on the empty range 5 to 4 takes either bound instead of the fallback.
    for (int i = 0; i < 20; ++i) {
        const int value = picker.Random();
        EXPECT_TRUE(value == 4 || value == 5) << value;
    }
}

TEST(RandomPicker, SeededDealsReplayExactly)
{
    // Recorded from seed 2026: the first round deals 0..30 once each, the next begins.
    const std::vector<int> recorded = {29, 15, 19, 13, 16, 12, 22, 17, 24, 23, 1, 11, 18, 14, 4, 21, 20, 25, 26, 27,
                                       2, 6, 28, 9, 30, 0, 5, 7, 8, 10, 3, 5, 16, 1, 20, 28, 15, 6, 19, 14};
    // The recorded order holds only while a deal draws the same random numbers in the same
    // sequence; the once-each tests would not notice such a change.
    SRand(2026);
    CRandomPicker picker;
    picker.Init(0, 30);
    EXPECT_EQ(Deal(picker, static_cast<int>(recorded.size())), recorded);
}
