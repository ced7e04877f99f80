/*
 * Works out what a level is made of from its number and mode. Set takes a row from a fixed table
 * for the early levels and generates one for later levels, then derives the trains, the cars per
 * train and the two directions, and fills in values the row leaves at 0. Save and Load carry the
 * finished fields, random choices included, so a loaded level is not rolled again. Load accepts a
 * record only if IsPlausible agrees.
 */
#include "game/LevelParams.h"

#include "platform/bytes.h"
#include "platform/random.h"
#include "platform/trace.h"

#include <algorithm>

CLevelParams g_LevelParams;

namespace {

// A table row: level number, layout type, direction pattern, total cars, highest kind,
// bonus round, seconds.
struct LevelRow {
    std::int32_t anValues[7];
};

// Indexed by the level number itself, so row 0 is a filler. A highest kind or a seconds value of 0
// means that Set puts in its default.
constexpr LevelRow kScenicTable[CLevelParams::kTableLevels + 1] = {
    {{0, 0, 0, 0, 0, 0, 0}},
    {{1, 1, 0, 1, 8, 0, 0}},
    {{2, 4, 2, 2, 10, 0, 0}},
    {{3, 2, 0, 2, 12, 0, 0}},
    {{4, 4, 3, 4, 14, 0, 0}},
    {{5, 2, 0, 4, 16, 0, 0}},
    {{6, 5, 5, 4, 18, 0, 0}},
    {{7, 2, 0, 6, 20, 0, 0}},
    {{8, 4, 6, 4, 21, 0, 0}},
    {{9, 3, 0, 6, 22, 0, 0}},
    {{10, 5, 0, 6, 0, 0, 0}},
    {{11, 3, 0, 9, 0, 0, 0}},
};

constexpr LevelRow kQuorvikTable[CLevelParams::kTableLevels + 1] = {
    {{0, 0, 0, 0, 0, 0, 0}},
    {{1, 2, 0, 2, 14, 0, 0}},
    {{2, 4, 2, 2, 16, 0, 0}},
    {{3, 1, 0, 1, 18, 1, 0}},
    {{4, 5, 3, 4, 20, 0, 0}},
    {{5, 3, 0, 6, 22, 0, 0}},
    {{6, 4, 5, 1, 0, 1, 0}},
    {{7, 3, 0, 6, 0, 0, 0}},
    {{8, 5, 6, 6, 0, 0, 0}},
    {{9, 1, 0, 1, 0, 1, 0}},
    {{10, 5, 0, 8, 0, 0, 0}},
    {{11, 2, 0, 8, 0, 0, 0}},
};

constexpr int kMaxKind = 22;

// Falls from 300 to 90 seconds in steps of ten. The division truncates toward zero: level 4 gives
// -9 / 17 = 0 and 180 seconds, level 5 gives -18 / 17 = -1 and 170, level 19 gives -8 and 100.
int LevelSeconds(int level)
{
    if (level == 1)
        return 300;
    if (level == 2)
        return 240;
    if (level <= 3)
        return 180;
    if (level >= 20)
        return 90;
    return 10 * ((3 - level) * 9 / 17 + 18);
}

// Lists the patterns that the two switches in Set handle; a new pattern has to be added in both
// places, or Load refuses it.
bool IsDirectionPattern(int pattern)
{
    return pattern == 0 || pattern == 2 || pattern == 3 || pattern == 5 || pattern == 6;
}

}  // namespace

// An unknown layout gives 0 trains, which Set turns into 0 cars per train and IsPlausible refuses.
int CLevelParams::TrainsForLayout(int layoutType)
{
    switch (layoutType) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 1;
    case 5: return 2;
    default: return 0;
    }
}

void CLevelParams::Clear() { *this = CLevelParams{}; }

void CLevelParams::GenerateScenicRow(int level)
{
    m_nLevelNumber = level;
    m_nDirectionPattern = 0;
    m_nHighestKind = 0;
    m_nBonusRound = 0;
    m_nSeconds = 0;
    // The layout repeats every five levels: levels 15 to 19 give 2, 1, 4, 3 and 5.
    if (level % 5 == 0)
        m_nLayoutType = 2;
    else if ((level + 1) % 5 == 0)
        m_nLayoutType = 5;
    else if ((level + 2) % 5 == 0)
        m_nLayoutType = 3;
    else if ((level + 3) % 5 == 0)
        m_nLayoutType = 4;
    else
        m_nLayoutType = 1;

    // Level 16 gives 7 * 4 / 8 + 8 = 11 cars, level 19 gives 14, and from level 20 it is 15. Above
    // 11 cars, a 33 in 100 chance takes one or two away.
    int cars = level <= 12 ? 8 : level < 20 ? 7 * (level - 12) / 8 + 8 : 15;
    if (cars > 11 && Rand() % 100 < 33)
        cars -= 1 + Rand() % 2;
    // Layouts 1 and 4 have a single train, so they get half the cars: 15 become 7.
    if (m_nLayoutType == 1 || m_nLayoutType == 4)
        cars /= 2;
    m_nTotalCars = cars;
}

void CLevelParams::GenerateQuorvikRow(int level)
{
    m_nLevelNumber = level;
    m_nDirectionPattern = 0;
    m_nHighestKind = 0;
    m_nBonusRound = 0;
    m_nSeconds = 0;
    m_nLayoutType = (level % 2 != 0) ? 5 : 3;

    // Level 12 gives 10 / 9 + 8 = 9 cars, level 19 gives 16, and from level 20 it is 18.
    int cars = level < 20 ? (10 * level - 110) / 9 + 8 : 18;
    if (cars > 11 && Rand() % 100 < 33)
        cars -= 1 + Rand() % 3;
    m_nTotalCars = cars;

    // A bonus round overrides the cars and layout chosen above. Its one car needs a one-train
    // layout, 4 or 1; over two trains it would divide to 0 cars each.
    if (level % 3 == 0) {
        m_nBonusRound = 1;
        m_nTotalCars = 1;
        m_nLayoutType = (Rand() % 100 < 50) ? 4 : 1;
    }
}

void CLevelParams::Set(int level, int mode)
{
    level = std::clamp(level, kMinLevel, kMaxLevel);
    if (mode != PLAYMODE_SCENIC && mode != PLAYMODE_QUORVIK)
        mode = PLAYMODE_SCENIC;
    m_nLevel = level;
    m_nMode = mode;

    if (level <= kTableLevels) {
        const LevelRow& row = (mode == PLAYMODE_SCENIC ? kScenicTable : kQuorvikTable)[level];
        m_nLevelNumber = row.anValues[0];
        m_nLayoutType = row.anValues[1];
        m_nDirectionPattern = row.anValues[2];
        m_nTotalCars = row.anValues[3];
        m_nHighestKind = row.anValues[4];
        m_nBonusRound = row.anValues[5];
        m_nSeconds = row.anValues[6];
    } else if (mode == PLAYMODE_SCENIC) {
        GenerateScenicRow(level);
    } else {
        GenerateQuorvikRow(level);
    }

    m_nTrains = TrainsForLayout(m_nLayoutType);
    // A layout without trains carries no cars rather than dividing by zero.
    m_nCarsPerTrain = m_nTrains > 0 ? m_nTotalCars / m_nTrains : 0;

    // Patterns 2 and 3 give both directions the same value, 5 gives 2 then 3, 6 gives 3 then 2,
    // and 0 draws each one separately.
    switch (m_nDirectionPattern) {
    case 0: m_nFirstDirection = 2 + Rand() % 2; break;
    case 2: case 5: m_nFirstDirection = 2; break;
    case 3: case 6: m_nFirstDirection = 3; break;
    default: break;
    }
    switch (m_nDirectionPattern) {
    case 0: m_nSecondDirection = 2 + Rand() % 2; break;
    case 2: case 6: m_nSecondDirection = 2; break;
    case 3: case 5: m_nSecondDirection = 3; break;
    default: break;
    }

    if (m_nHighestKind == 0)
        m_nHighestKind = kMaxKind;
    if (m_nSeconds == 0)
        m_nSeconds = LevelSeconds(level);
}

// In milliseconds. The division truncates toward zero, so levels 2 and 3 keep the 120,000 of level
// 1, level 4 gives 110,000 and level 19 gives 40,000.
int CLevelParams::GetBonusTimeMs() const
{
    if (m_nLevel == 1)
        return 120000;
    if (m_nLevel >= 20)
        return 30000;
    return ((9 - 9 * m_nLevel) / 19 + 12) * 10000;
}

// Builds the next level in a throwaway object, which also draws random numbers. The answer does
// not depend on them, since bonus rounds follow from level and mode. At kMaxLevel, Set clamps, so
// the answer is for that same level.
bool CLevelParams::IsNextLevelBonus() const
{
    CLevelParams next;
    next.Set(m_nLevel + 1, m_nMode);
    return next.m_nBonusRound == 1;
}

std::uint8_t* CLevelParams::Save(std::uint8_t* pos, const std::uint8_t* end) const
{
    // Load reads the fields back by position, so the two lists must keep the same order.
    for (std::int32_t value : {m_nLevel, m_nMode, m_nLevelNumber, m_nLayoutType, m_nDirectionPattern,
                               m_nTotalCars, m_nHighestKind, m_nBonusRound, m_nSeconds, m_nTrains,
                               m_nCarsPerTrain, m_nFirstDirection, m_nSecondDirection})
        pos = bytes::PutI32(pos, end, value);
    return pos;
}

const std::uint8_t* CLevelParams::Load(const std::uint8_t* pos, const std::uint8_t* end)
{
    // Read into a separate object, so a short or refused record leaves the current level as it
    // was.
    CLevelParams loaded;
    for (std::int32_t* field : {&loaded.m_nLevel, &loaded.m_nMode, &loaded.m_nLevelNumber, &loaded.m_nLayoutType,
                                &loaded.m_nDirectionPattern, &loaded.m_nTotalCars, &loaded.m_nHighestKind,
                                &loaded.m_nBonusRound, &loaded.m_nSeconds, &loaded.m_nTrains,
                                &loaded.m_nCarsPerTrain, &loaded.m_nFirstDirection, &loaded.m_nSecondDirection})
        pos = bytes::GetI32(pos, end, *field);
    if (!pos)
        return nullptr;
    if (!loaded.IsPlausible()) {
        Trace("WARNING - Saved level record refused (level %d, mode %d, layout %d, cars %d)\n",
              static_cast<int>(loaded.m_nLevel), static_cast<int>(loaded.m_nMode),
              static_cast<int>(loaded.m_nLayoutType), static_cast<int>(loaded.m_nTotalCars));
        return nullptr;
    }
    *this = loaded;
    return pos;
}

// A record that Set can produce: the trains, cars and piece kinds it names can be built.
bool CLevelParams::IsPlausible() const
{
    const auto isDirection = [](int direction) { return direction == 2 || direction == 3; };
    // The test for m_nTrains > 0 stands before the division by it, and the && chain stops there
    // when it fails.
    return m_nLevel >= kMinLevel && m_nLevel <= kMaxLevel &&
           (m_nMode == PLAYMODE_SCENIC || m_nMode == PLAYMODE_QUORVIK) && m_nLevelNumber == m_nLevel &&
           m_nTrains > 0 && m_nTrains == TrainsForLayout(m_nLayoutType) && IsDirectionPattern(m_nDirectionPattern) &&
           m_nCarsPerTrain >= 1 && m_nCarsPerTrain <= kMaxCarsPerTrain && m_nCarsPerTrain == m_nTotalCars / m_nTrains &&
           m_nHighestKind >= 3 && m_nHighestKind <= kMaxKind && (m_nBonusRound == 0 || m_nBonusRound == 1) &&
           m_nSeconds > 0 && isDirection(m_nFirstDirection) && isDirection(m_nSecondDirection);
}
