#include "game/Cities.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/GameState.h"
#include "app/StateMgr.h"
#include "game/SoundCues.h"
#include "game/TrackLayout.h"
#include "platform/bytes.h"
#include "platform/random.h"
#include "platform/trace.h"
#include "screens/DialogScreen.h"
#include "screens/MessageBox.h"

CCityChooser g_CityChooser;

namespace {

constexpr int kNoVisitsYet = 9999;
constexpr int kRandomDraws = 4;
constexpr int kPairRetries = 3;

// The position in the table equals nId and lookups index by id directly, so a new city must keep
// this order and kCityCount must grow with it.
constexpr std::array<CityRecord, kCityCount + 1> kCities{{
    {0, TERRAIN_NONE, "None"},
    {1, TERRAIN_GRASS, "Seattle"},
    {2, TERRAIN_GRASS, "San Francisco"},
    {3, TERRAIN_GRASS, "Richmond"},
    {4, TERRAIN_GRASS, "Raleigh"},
    {5, TERRAIN_GRASS, "Jefferson City"},
    {6, TERRAIN_DIRT, "Albuquerque"},
    {7, TERRAIN_DIRT, "Phoenix"},
    {8, TERRAIN_DIRT, "Dallas"},
    {9, TERRAIN_DIRT, "Carson City"},
    {10, TERRAIN_DIRT, "San Antonio"},
    {11, TERRAIN_WHEAT, "Indianapolis"},
    {12, TERRAIN_WHEAT, "Topeka"},
    {13, TERRAIN_WHEAT, "Oklahoma City"},
    {14, TERRAIN_WHEAT, "Lincoln"},
    {15, TERRAIN_WHEAT, "Des Moines"},
    {16, TERRAIN_SNOW, "Bismark"},
    {17, TERRAIN_SNOW, "Helena"},
    {18, TERRAIN_SNOW, "Minneapolis"},
    {19, TERRAIN_SNOW, "Denver"},
    {20, TERRAIN_SNOW, "Anchorage"},
    {21, TERRAIN_BLACKTOP, "New York"},
    {22, TERRAIN_BLACKTOP, "Chicago"},
    {23, TERRAIN_BLACKTOP, "Detroit"},
    {24, TERRAIN_BLACKTOP, "Los Angeles"},
    {25, TERRAIN_BLACKTOP, "Pittsburgh"},
    {26, TERRAIN_SAND, "San Diego"},
    {27, TERRAIN_SAND, "Myrtle Beach"},
    {28, TERRAIN_SAND, "Miami"},
    {29, TERRAIN_BLACKTOP, "Boston"},
    {30, TERRAIN_GRASS, "Washington D.C."},
}};

// Needs at least one candidate, since the remainder by an empty size would divide by zero. A
// single candidate uses up no random number.
int PickCandidate(const std::vector<int>& candidates)
{
    if (candidates.size() == 1)
        return candidates.front();
    return candidates[static_cast<std::size_t>(Rand()) % candidates.size()];
}

}  // namespace

const CityRecord& CityById(int id) { return kCities[static_cast<std::size_t>(std::clamp(id, 0, kCityCount))]; }

void CCityChooser::Clear()
{
    m_Current = CityRecord{};
    m_anVisits.fill(0);
}

bool CCityChooser::Init()
{
    Clear();
    // With id 0 current no city is barred by its id, but the group set here makes the first pass
    // of Choose skip the BLACKTOP cities.
    m_Current.nGroup = TERRAIN_BLACKTOP;
    Take(Choose());
    return true;
}

int CCityChooser::Take(int id)
{
    id = std::clamp(id, 1, kCityCount);
    m_Current = kCities[static_cast<std::size_t>(id)];
    ++m_anVisits[static_cast<std::size_t>(id)];
    return id;
}

int CCityChooser::Visits(int id) const
{
    return id >= 1 && id <= kCityCount ? m_anVisits[static_cast<std::size_t>(id)] : 0;
}

void CCityChooser::AddVisit(int id)
{
    if (id >= 1 && id <= kCityCount)
        ++m_anVisits[static_cast<std::size_t>(id)];
}

int CCityChooser::LowestVisitCount() const
{
    int lowest = kNoVisitsYet;
    for (int i = 1; i <= kCityCount; ++i)
        lowest = std::min(lowest, Visits(i));
    return lowest;
}

// Tries three lists in turn, each without the current city: the least visited of another terrain
// group, the least visited of any group, then those with up to one visit more. If the lowest count
// is 2, the last list takes cities with 2 or 3 visits.
int CCityChooser::Choose() const
{
    const int lowest = LowestVisitCount();
    const int current = m_Current.nId;
    auto gather = [&](int most, bool otherGroup) {
        std::vector<int> candidates;
        for (int i = 1; i <= kCityCount; ++i)
            if (i != current && Visits(i) <= most && (!otherGroup || kCities[static_cast<std::size_t>(i)].nGroup != m_Current.nGroup))
                candidates.push_back(i);
        return candidates;
    };
    for (const auto& candidates : {gather(lowest, true), gather(lowest, false), gather(lowest + 1, false)})
        if (!candidates.empty())
            return PickCandidate(candidates);
    // Reached when the current city alone is near the lowest count, for example with 0 visits
    // while the others have 2 or more. Up to four draws try to avoid it, and the last draw stands
    // even if it is the current city.
    int draw = 0;
    for (int i = 0; i < kRandomDraws; ++i) {
        draw = Rand() % kCityCount + 1;
        if (draw != current)
            break;
    }
    return draw;
}

void CCityChooser::ChoosePair(int& first, int& second)
{
    first = Choose();
    // The first city is counted for a moment so that the second pick sees it as visited once more.
    // With all counts at 0 it goes to 1 and drops out of the lists for count 0.
    ++m_anVisits[static_cast<std::size_t>(first)];
    second = Choose();
    // If the first city alone had the lowest count, the extra visit may only bring it level with
    // others, so it can come up again. After three retries the two may still be equal.
    for (int i = 0; i < kPairRetries && second == first; ++i)
        second = Choose();
    std::int32_t& extra = m_anVisits[static_cast<std::size_t>(first)];
    extra = std::max(0, extra - 1);
}

std::uint8_t* CCityChooser::Save(std::uint8_t* pos, const std::uint8_t* end) const
{
    // The current city takes 72 bytes and the 31 counts, slot 0 included, 124 more. Load reads the
    // same order, so both must change together with kSavedSize.
    pos = bytes::PutI32(pos, end, m_Current.nId);
    pos = bytes::PutI32(pos, end, m_Current.nGroup);
    pos = bytes::PutBytes(pos, end, m_Current.szName, sizeof m_Current.szName);
    for (std::int32_t visits : m_anVisits)
        pos = bytes::PutI32(pos, end, visits);
    return pos;
}

const std::uint8_t* CCityChooser::Load(const std::uint8_t* pos, const std::uint8_t* end)
{
    CityRecord current;
    std::array<std::int32_t, kCityCount + 1> visits{};
    pos = bytes::GetI32(pos, end, current.nId);
    pos = bytes::GetI32(pos, end, current.nGroup);
    pos = bytes::GetBytes(pos, end, current.szName, sizeof current.szName);
    for (std::int32_t& count : visits)
        pos = bytes::GetI32(pos, end, count);
    if (!pos)
        return nullptr;
    const bool named = std::memchr(current.szName, 0, sizeof current.szName) != nullptr;
    // A count only grows from 0, by one a level; one at the "no visits" mark or beyond would
    // break the least-visited choice, and one near the int limit overflow at the next visit.
    const bool counted = std::all_of(visits.begin(), visits.end(), [](std::int32_t v) { return v >= 0 && v < kNoVisitsYet; });
    if (current.nId < 0 || current.nId > kCityCount || current.nGroup < TERRAIN_NONE || current.nGroup > TERRAIN_BLACKTOP || !named ||
        !counted) {
        Trace("WARNING - Saved city refused (id %d, group %d)\n", static_cast<int>(current.nId), static_cast<int>(current.nGroup));
        return nullptr;
    }
    m_Current = current;
    m_anVisits = visits;
    return pos;
}

void PushCityDialog(bool dim)
{
    CStateMgr* states = DialogStateMgr();
    if (!states || states->Suspended())
        return;
    g_MessageBoxRequest.bDim = dim;
    if (states->Push(GS_CITY))
        PlayCue("GAME_CITYSELECTINTRO");
}
