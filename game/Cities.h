#pragma once
// The thirty cities a level can be set in, each of one terrain group, and the chooser that
// keeps the current city and how often each city was visited in this game, so that the next
// city is one of the least visited.
#include <array>
#include <cstdint>

constexpr int kCityCount = 30;
constexpr int kCityNameSize = 64;

struct CityRecord {
    std::int32_t nId = 0;
    std::int32_t nGroup = 0;  // the TerrainKind of its levels
    char szName[kCityNameSize] = {};
};

// Record 0 is the "None" placeholder, 1..30 the cities.
const CityRecord& CityById(int id);

class CCityChooser {
public:
    static constexpr std::size_t kSavedSize = 72 + 4 * (kCityCount + 1);

    // A fresh game: nothing visited, and a first city outside the BLACKTOP group.
    bool Init();
    // Back to a program that has just started.
    void Clear();
    // Makes the city (clamped to 1..30) the current one and counts the visit; its id.
    int Take(int id);
    int Choose() const;
    void ChoosePair(int& first, int& second);
    int LowestVisitCount() const;
    void AddVisit(int id);

    const CityRecord& Current() const { return m_Current; }
    int Visits(int id) const;

    std::uint8_t* Save(std::uint8_t* pos, const std::uint8_t* end) const;
    // Reads and checks the whole record first; a bad record changes nothing (null then).
    const std::uint8_t* Load(const std::uint8_t* pos, const std::uint8_t* end);

private:
    CityRecord m_Current;
    std::array<std::int32_t, kCityCount + 1> m_anVisits{};
};

extern CCityChooser g_CityChooser;

// Pushes the CITY dialog with the dim value, unless a dialog is already open.
void PushCityDialog(bool dim);
