/*
 * Checks how a level number and a mode become the layout, cars, trains, times and directions of a
 * level, and how these are stored. The tests build fresh parameters through Level and compare
 * their fields with fixed numbers; fields that vary with the random state are gathered over many
 * seeds and compared as sets. The last tests write the fields to a byte record, read them back,
 * and expect short or damaged records to be refused.
 */
#include <gtest/gtest.h>

#include "game/LevelParams.h"
#include "platform/random.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

CLevelParams Level(int level, int mode)
{
    CLevelParams params;
    params.Set(level, mode);
    return params;
}

// Values a generated field takes over many seeds.
template <typename Field>
std::set<int> ValuesOverSeeds(int level, int mode, Field field)
{
    // The results are compared as whole sets, so a test fails on an extra value and also on one
    // that never turns up in the 300 seeds.
    std::set<int> values;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SRand(seed * 7919u);
        values.insert(field(Level(level, mode)));
    }
    return values;
}

struct LevelCase {
    int mode, level;
    int layout, pattern, cars, highestKind, bonus, seconds, trains, carsPerTrain;
};

}  // namespace

TEST(LevelParams, TableAndGeneratedRowsAtTheirBoundaries)
{
    // Cars per train is the total divided by the trains and rounded down: Scenic level 13 has 8
    // cars for 3 trains and gives 2 each, Quorvik level 14 has 11 for 3 and gives 3.
    const LevelCase cases[] = {
        {1, 1, 1, 0, 1, 8, 0, 300, 1, 1},
        {1, 2, 4, 2, 2, 10, 0, 240, 1, 2},
        {1, 3, 2, 0, 2, 12, 0, 180, 2, 1},
        {1, 10, 5, 0, 6, 22, 0, 150, 2, 3},
        {1, 11, 3, 0, 9, 22, 0, 140, 3, 3},
        // (12 + 3) % 5 == 0 gives layout type 4, whose single train halves the 8 cars.
        {1, 12, 4, 0, 4, 22, 0, 140, 1, 4},
        {1, 13, 3, 0, 8, 22, 0, 130, 3, 2},
        {1, 15, 2, 0, 10, 22, 0, 120, 2, 5},
        {2, 1, 2, 0, 2, 14, 0, 300, 2, 1},
        {2, 3, 1, 0, 1, 18, 1, 180, 1, 1},
        {2, 6, 4, 5, 1, 22, 1, 170, 1, 1},
        {2, 11, 2, 0, 8, 22, 0, 140, 2, 4},
        {2, 13, 5, 0, 10, 22, 0, 130, 2, 5},
        {2, 14, 3, 0, 11, 22, 0, 130, 3, 3},
    };
    for (const LevelCase& c : cases) {
        const CLevelParams p = Level(c.level, c.mode);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
        EXPECT_EQ(p.m_nLevel, c.level);
        EXPECT_EQ(p.m_nLevelNumber, c.level);
        EXPECT_EQ(p.m_nMode, c.mode);
        EXPECT_EQ(p.m_nLayoutType, c.layout);
        EXPECT_EQ(p.m_nDirectionPattern, c.pattern);
        EXPECT_EQ(p.m_nTotalCars, c.cars);
        EXPECT_EQ(p.m_nHighestKind, c.highestKind);
        EXPECT_EQ(p.m_nBonusRound, c.bonus);
        EXPECT_EQ(p.m_nSeconds, c.seconds);
        EXPECT_EQ(p.m_nTrains, c.trains);
        EXPECT_EQ(p.m_nCarsPerTrain, c.carsPerTrain);
    }
}

TEST(LevelParams, SecondsOfEveryLevelComeFromTheFormula)
{
    // From level 3 on the time falls by 10 s every two levels: 180 for 3 and 4, 170 for 5 and 6,
    // down to 100 at 19.
    const int expected[] = {300, 240, 180, 180, 170, 170, 160, 160, 150, 150, 140, 140};
    for (int mode : {1, 2}) {
        for (int level = 1; level <= 12; ++level)
            EXPECT_EQ(Level(level, mode).m_nSeconds, expected[level - 1]) << mode << "/" << level;
        EXPECT_EQ(Level(19, mode).m_nSeconds, 100);
        // By the two-level step level 20 would still have 100 s, but it already gets 90, and level
        // 999 shows that the time falls no further.
        EXPECT_EQ(Level(20, mode).m_nSeconds, 90);
        EXPECT_EQ(Level(999, mode).m_nSeconds, 90);
    }
}

TEST(LevelParams, DirectionsFollowThePattern)
{
    // Patterns 2, 3, 5 and 6 at Scenic levels 2, 4, 6 and 8.
    const int expected[][3] = {{2, 2, 2}, {4, 3, 3}, {6, 2, 3}, {8, 3, 2}};
    for (const auto& e : expected) {
        const CLevelParams p = Level(e[0], 1);
        EXPECT_EQ(p.m_nFirstDirection, e[1]) << e[0];
        EXPECT_EQ(p.m_nSecondDirection, e[2]) << e[0];
    }
    // Level 1 has pattern 0, which fixes neither direction: each is drawn as 2 or 3.
    EXPECT_EQ(ValuesOverSeeds(1, 1, [](const CLevelParams& p) { return p.m_nFirstDirection; }), (std::set<int>{2, 3}));
    EXPECT_EQ(ValuesOverSeeds(1, 1, [](const CLevelParams& p) { return p.m_nSecondDirection; }), (std::set<int>{2, 3}));
}

TEST(LevelParams, GeneratedCarsAreSometimesLowered)
{
    const auto cars = [](const CLevelParams& p) { return p.m_nTotalCars; };
    // The highest number in each set is the full car count; a draw takes off up to 2 in Scenic and
    // up to 3 in Quorvik. Level 999 gives the same set as level 20, so the count has stopped
    // growing.
    EXPECT_EQ(ValuesOverSeeds(19, 1, cars), (std::set<int>{12, 13, 14}));
    EXPECT_EQ(ValuesOverSeeds(20, 1, cars), (std::set<int>{13, 14, 15}));
    EXPECT_EQ(ValuesOverSeeds(999, 1, cars), (std::set<int>{13, 14, 15}));
    EXPECT_EQ(ValuesOverSeeds(16, 2, cars), (std::set<int>{10, 11, 12, 13}));
    EXPECT_EQ(ValuesOverSeeds(20, 2, cars), (std::set<int>{15, 16, 17, 18}));
    // Scenic layout types by level: 19 → 5, 20 → 2, 999 → 5; Quorvik 20 → 3.
    EXPECT_EQ(Level(19, 1).m_nLayoutType, 5);
    // Level 20 has the same remainder as level 15, (20 + 3) % 5 == 3, and so the same type 2; 999
    // and 19 share remainder 2 and type 5.
    EXPECT_EQ(Level(20, 1).m_nLayoutType, 2);
    EXPECT_EQ(Level(999, 1).m_nLayoutType, 5);
    EXPECT_EQ(Level(20, 2).m_nLayoutType, 3);
}

TEST(LevelParams, LevelAndModeAreClamped)
{
    // An unknown mode becomes 1, not the nearest one: 3 does not turn into 2. Level 0 is raised to
    // 1, whose highest kind is 8.
    const CLevelParams low = Level(0, 3);
    EXPECT_EQ(low.m_nLevel, 1);
    EXPECT_EQ(low.m_nMode, 1);
    EXPECT_EQ(low.m_nHighestKind, 8);
    EXPECT_EQ(Level(-50, 2).m_nLevel, 1);

    const CLevelParams high = Level(1000, 2);
    EXPECT_EQ(high.m_nLevel, 999);
    EXPECT_EQ(high.m_nMode, 2);
    EXPECT_EQ(high.m_nBonusRound, 1);
    EXPECT_EQ(high.m_nTotalCars, 1);
    EXPECT_EQ(ValuesOverSeeds(999, 2, [](const CLevelParams& p) { return p.m_nLayoutType; }), (std::set<int>{1, 4}));
}

TEST(LevelParams, QuorvikBonusRoundsAreEveryThirdLevelWithOneCar)
{
    for (int level = 1; level <= 999; ++level) {
        const CLevelParams p = Level(level, 2);
        SCOPED_TRACE(level);
        if (level % 3 == 0) {
            EXPECT_EQ(p.m_nBonusRound, 1);
            EXPECT_EQ(p.m_nTotalCars, 1);
            EXPECT_EQ(p.m_nTrains, 1);
            EXPECT_TRUE(p.m_nLayoutType == 1 || p.m_nLayoutType == 4);
        } else {
            EXPECT_EQ(p.m_nBonusRound, 0);
        }
        // The next level is held at 999, which divides by 3, so levels 998 and 999 both answer
        // true.
        EXPECT_EQ(p.IsNextLevelBonus(), std::min(level + 1, 999) % 3 == 0);
        EXPECT_EQ(Level(level, 1).m_nBonusRound, 0);
    }
    EXPECT_TRUE(Level(5, 2).IsNextLevelBonus());
    EXPECT_TRUE(Level(999, 2).IsNextLevelBonus());  // the level after 999 is 999 again
    EXPECT_FALSE(Level(5, 1).IsNextLevelBonus());
}

TEST(LevelParams, BonusTime)
{
    // The values fit 120 s up to level 3, then 10 s less at each even level, such as 120 - 10 *
    // (18 / 2 - 1) = 40 s at level 18, and a floor of 30 s from level 20.
    const int expected[][2] = {{1, 120000}, {2, 120000}, {3, 120000}, {4, 110000}, {5, 110000}, {6, 100000},
                               {18, 40000}, {19, 40000}, {20, 30000}, {999, 30000}};
    for (const auto& e : expected) {
        EXPECT_EQ(Level(e[0], 2).GetBonusTimeMs(), e[1]) << e[0];
        EXPECT_EQ(Level(e[0], 2).GetBonusSeconds(), e[1] / 1000) << e[0];
    }
}

TEST(LevelParams, UnknownLayoutTypeHasNoTrains)
{
    // Types outside 1 to 5 give 0 trains; a stored type 6 is likewise refused by Load.
    EXPECT_EQ(CLevelParams::TrainsForLayout(0), 0);
    EXPECT_EQ(CLevelParams::TrainsForLayout(6), 0);
    EXPECT_EQ(CLevelParams::TrainsForLayout(4), 1);
}

TEST(LevelParams, EveryLevelOfBothModesSavesAndLoads)
{
    SRand(5);
    for (int mode : {1, 2}) {
        for (int level = 1; level <= 999; ++level) {
            const CLevelParams saved = Level(level, mode);
            ASSERT_GE(saved.m_nCarsPerTrain, 1) << mode << "/" << level;
            ASSERT_LE(saved.m_nCarsPerTrain, CLevelParams::kMaxCarsPerTrain) << mode << "/" << level;
            std::uint8_t buffer[CLevelParams::kSaveSize];
            ASSERT_EQ(saved.Save(buffer, buffer + sizeof buffer), buffer + sizeof buffer);
            CLevelParams loaded;
            ASSERT_EQ(loaded.Load(buffer, buffer + sizeof buffer), buffer + sizeof buffer) << mode << "/" << level;
            // Cars and second direction depend on random draws at some levels, so they match
            // reliably only if Load takes them from the record and does not generate the level
            // anew.
            EXPECT_EQ(loaded.m_nTotalCars, saved.m_nTotalCars);
            EXPECT_EQ(loaded.m_nSecondDirection, saved.m_nSecondDirection);
        }
    }
}

TEST(LevelParams, SaveRecordIsLittleEndianFieldByField)
{
    const CLevelParams p = Level(8, 1);
    std::uint8_t buffer[CLevelParams::kSaveSize + 4] = {};
    ASSERT_EQ(p.Save(buffer, buffer + sizeof buffer), buffer + CLevelParams::kSaveSize);
    EXPECT_EQ(buffer[0], 8);                    // level
    EXPECT_EQ(buffer[12], 4);                   // layout type
    EXPECT_EQ(buffer[16], 6);                   // direction pattern
    EXPECT_EQ(buffer[24], 21);                  // highest kind
    EXPECT_EQ(buffer[32] | buffer[33] << 8, 160);  // seconds
    EXPECT_EQ(buffer[44], 3);                   // first direction

    EXPECT_EQ(p.Save(buffer, buffer + CLevelParams::kSaveSize - 1), nullptr);
    EXPECT_EQ(p.Save(nullptr, buffer + sizeof buffer), nullptr);
    CLevelParams loaded;
    EXPECT_EQ(loaded.Load(nullptr, buffer + sizeof buffer), nullptr);
}

TEST(LevelParams, DamagedRecordsAreRefused)
{
    const CLevelParams good = Level(11, 2);
    struct Damage {
        int offset;
        std::int32_t value;
    };
    // Each entry overwrites one four-byte field of an otherwise valid record, so a refusal can
    // only come from that change.
    const Damage damages[] = {
        {0, 0},      // level
        {0, 1000},   // level
        {4, 3},      // mode
        {12, 6},     // layout type without trains
        {16, 4},     // direction pattern
        {24, 2},     // highest kind below the smallest belt kind
        {28, 2},     // bonus flag
        {32, 0},     // seconds
        {36, 0},     // trains
        {40, 40},    // cars per train
        {44, 1},     // first direction
    };
    for (const Damage& d : damages) {
        std::uint8_t buffer[CLevelParams::kSaveSize];
        good.Save(buffer, buffer + sizeof buffer);
        // Writes the value lowest byte first, as Save does: 1000 becomes E8 03 00 00.
        for (int i = 0; i < 4; ++i)
            buffer[d.offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(d.value) >> (8 * i));
        CLevelParams target = Level(1, 1);
        EXPECT_EQ(target.Load(buffer, buffer + sizeof buffer), nullptr) << "offset " << d.offset;
        // A refused record must leave the target as it was, with level 1 and kind 8 instead of the
        // stored values. Load therefore must not leave fields half filled when a later one turns
        // out bad.
        EXPECT_EQ(target.m_nLevel, 1);
        EXPECT_EQ(target.m_nHighestKind, 8);
    }
    std::uint8_t buffer[CLevelParams::kSaveSize];
    good.Save(buffer, buffer + sizeof buffer);
    CLevelParams target;
    EXPECT_EQ(target.Load(buffer, buffer + sizeof buffer - 1), nullptr);
}
