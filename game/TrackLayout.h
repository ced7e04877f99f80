#pragma once
// The level's tracks and trains: builds up to three trains for the level's layout type, draws
// the terrain, borders, tracks, signs, lights, timers and covers of the play field, answers
// what the PLAY screen and the pieces ask about the trains, and saves and loads them.
#include <array>
#include <cstdint>
#include <vector>

#include "game/Train.h"

enum TerrainKind { TERRAIN_NONE = 0, TERRAIN_GRASS = 1, TERRAIN_DIRT = 2, TERRAIN_SNOW = 3, TERRAIN_WHEAT = 4, TERRAIN_SAND = 5, TERRAIN_BLACKTOP = 6 };

constexpr int kMaxTrains = 3;
constexpr int kMaxLayoutType = 5;
constexpr std::int32_t kTrackLightSpriteId = 1503;
constexpr std::int32_t kTrackTimerSpriteId = 2001;
constexpr std::int32_t kTrackTimerDigitSpriteId = 2002;
// The rails of the two tracks of layout type 5; the trains run on them and the scenery is
// drawn around them.
constexpr int kUpperHorizontalTrackY = 115;
constexpr int kLowerHorizontalTrackY = 343;

// The word of the terrain's image-set names ("GRASS" ...), or null outside 1..6.
const char* TerrainWord(int terrain);

// The layout's saved fields and its trains, read and checked before anything is built.
struct TrackLayoutRecord {
    std::int32_t nTrainCount = 0, nLayoutType = 0, nTerrain = 0, nOrientation = 0;
    std::vector<TrainRecord> trains;

    const std::uint8_t* Read(const std::uint8_t* pos, const std::uint8_t* end);
};

class CTrackLayout {
public:
    CTrackLayout();
    // Deletes the parts; the sprites are the sprite manager's, which is gone by then.
    ~CTrackLayout() = default;
    CTrackLayout(const CTrackLayout&) = delete;
    CTrackLayout& operator=(const CTrackLayout&) = delete;

    // Clears, builds the trains of the layout type and draws the scenery; true. A train whose
    // build fails stays incomplete (and is logged).
    bool Setup(int layoutType, int terrain);
    void Clear();
    void Update();
    int SetAllStates(int state);
    bool AnyTrainInState(int state) const;
    bool AllTrainsInState(int state) const;
    bool AllTrainsLeaving() const;
    CTrain* FindTrainAt(int x, int y);
    int CountCars() const;
    std::uint32_t MinCarTime() const;
    std::uint32_t TotalCarTime() const;
    bool AddCarTime(std::uint32_t ms);
    bool SubtractCarTime(std::uint32_t ms);
    int LowestFillPercent() const;
    int CountHoles() const;
    int CountEmptyCells() const;
    void RecreateAll();
    void RestoreAll();
    void DrawScenery();
    static void LoadTerrain(int terrain);
    static void UnloadTerrain(int terrain);

    std::uint8_t* Save(std::uint8_t* pos, const std::uint8_t* end) const;
    // Reads and checks the whole record first; a bad record changes nothing. A train that
    // cannot be built then leaves the layout cleared. Null on either failure.
    const std::uint8_t* Load(const std::uint8_t* pos, const std::uint8_t* end);

    CTrain& GetTrain(int slot) { return m_aTrains[static_cast<std::size_t>(slot)]; }
    // The train of a slot while the layout has it; null otherwise.
    CTrain* FindTrain(int slot);
    int TrainCount() const { return m_nTrainCount; }
    int LayoutType() const { return m_nLayoutType; }
    int Terrain() const { return m_nTerrain; }
    int Orientation() const { return m_nOrientation; }

private:
    template <class Visit>
    void ForEachCurrentCar(Visit visit) const;
    void DrawVerticalTracks(int tracks, bool lightsExist, bool timersExist);
    void DrawHorizontalTracks(int tracks, bool lightsExist, bool timersExist);
    void MakeLightAndTimer(int train, int lightX, int lightY, int timerX, int timerY, bool light, bool timer);

    std::array<CTrain, kMaxTrains> m_aTrains;
    std::int32_t m_nTrainCount = 0;
    std::int32_t m_nLayoutType = 0;
    std::int32_t m_nTerrain = 0;
    std::int32_t m_nOrientation = 0;
};

// The program's one track layout.
extern CTrackLayout g_TrackLayout;
