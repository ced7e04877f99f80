/*
 * Sets up a level's trains on their tracks, draws the scenery around them and gathers answers
 * about the trains for the rest of the game. Setup clears the old state, builds trains at
 * staggered starts off the screen and then draws; Load does the same from a record that was read
 * and checked beforehand. Update drives the trains, while the time and fill questions go to the
 * cars now at the loading position. The global g_TrackLayout is shared state: the
 * horizontal-layout callback reads it, and the drawing code relies on the layout fields and train
 * directions being set first.
 */
#include "game/TrackLayout.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/SaveGames.h"
#include "game/GameServices.h"
#include "game/LevelParams.h"
#include "game/RandomPicker.h"
#include "game/SoundCues.h"
#include "game/TrainLogics.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/bytes.h"
#include "platform/random.h"
#include "platform/trace.h"
#include "sprites/EffectsList.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteContainer.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"

CTrackLayout g_TrackLayout;

namespace {

constexpr int kSlotSpacing = 2000;
constexpr int kVerticalStartY = -800;   // slot 1 starts at 1200, below the screen
constexpr int kHorizontalStartX = -400; // slot 1 starts at 1600 (east-bound: -800)
constexpr int kSingleVerticalTrackX = 400;
constexpr int kSingleHorizontalTrackY = 265;
constexpr int kScreenWidth = 800;

constexpr int kLightZ = 20;
constexpr int kTimerZ = 10;

// The two arrays run in parallel: a part's name and how many frames it has, numbered from 1.
// BORDERS has 3, for instance, so LoadTerrain loads its frames 1, 2 and 3.
const char* const kTerrainParts[] = {"TILES", "BORDERS", "TRACKSVERT", "TRACKSHORZ"};
constexpr int kTerrainFrames[] = {1, 3, 2, 2};

std::string TerrainSetName(int terrain, const char* part)
{
    return std::string("GAME_LAYOUTS_") + TerrainWord(terrain) + "_" + part;
}

bool IsQuorvikTimed() { return g_nPlayMode == PLAYMODE_QUORVIK && !g_LevelParams.m_nBonusRound; }

CSpriteFrame* FrameOf(const std::string& setName, int index)
{
    CImageSetMgr* sets = GameImageSets();
    CImageSet* set = sets ? sets->Find(setName) : nullptr;
    return set ? set->GetImage(index) : nullptr;
}

void Queue(const std::string& setName, int index, int x, int y)
{
    if (CEffectsList* effects = GameEffects())
        effects->AddImageByName(x, y, setName, index, 0);
}

// Handed to SetHorizontalLayoutSource as a callback. It reads the global layout when called, so
// the answer follows a later change of layout.
bool HorizontalLayout() { return g_TrackLayout.Orientation() == TRAIN_HORIZONTAL; }

int OrientationOfLayout(int type)
{
    return type >= 1 && type <= 3 ? TRAIN_VERTICAL : type >= 4 && type <= kMaxLayoutType ? TRAIN_HORIZONTAL : 0;
}

int TrackCount(int type) { return type == 3 ? 3 : type == 2 || type == 5 ? 2 : type == 1 || type == 4 ? 1 : 0; }

}  // namespace

const char* TerrainWord(int terrain)
{
    // Words stand in TerrainKind order starting at 1, hence the minus one: TERRAIN_SNOW is 3 and
    // picks index 2.
    static constexpr const char* kWords[] = {"GRASS", "DIRT", "SNOW", "WHEAT", "SAND", "BLACKTOP"};
    return terrain >= TERRAIN_GRASS && terrain <= TERRAIN_BLACKTOP ? kWords[terrain - 1] : nullptr;
}

CTrackLayout::CTrackLayout() : m_aTrains{{CTrain{0}, CTrain{1}, CTrain{2}}} {}

CTrain* CTrackLayout::FindTrain(int slot)
{
    return slot >= 0 && slot < kMaxTrains ? &m_aTrains[static_cast<std::size_t>(slot)] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Setup and clearing

bool CTrackLayout::Setup(int layoutType, int terrain)
{
    Clear();
    SetHorizontalLayoutSource(&HorizontalLayout);
    m_nLayoutType = layoutType;
    m_nTerrain = terrain;
    m_nOrientation = OrientationOfLayout(layoutType);
    m_nTrainCount = CLevelParams::TrainsForLayout(layoutType);
    // The two extra parts are the engine and the caboose; Build adds the boxes between horizontal
    // cars on top of this number.
    const int partCount = g_LevelParams.m_nCarsPerTrain + 2;

    // The trains arrive in a random order, 2000 pixels apart.
    std::array<int, kMaxTrains> slots{1, 1, 1};
    if (m_nTrainCount > 1) {
        CRandomPicker picker;
        picker.Init(1, m_nTrainCount);
        for (int i = 0; i < m_nTrainCount; ++i)
            slots[static_cast<std::size_t>(i)] = picker.Next(1, false);
    }
    for (int i = 0; i < m_nTrainCount; ++i) {
        const int slot = slots[static_cast<std::size_t>(i)];
        // Vertical trains run north, so higher slots start farther down and arrive later: slot 1
        // at 1200, slot 2 at 3200, slot 3 at 5200.
        int trackId = 4, direction = TRAIN_NORTH, x = 0, y = kVerticalStartY + slot * kSlotSpacing;
        switch (layoutType) {
        case 1:
            x = kSingleVerticalTrackX;
            break;
        // The x positions here and in layout 3 have to equal base + i * step in
        // DrawVerticalTracks, or trains would run beside their rails: 230 and 230 + 340 = 570
        // here, 153, 403 and 653 there.
        case 2:
            trackId = 4 + i;
            x = i == 0 ? 230 : 570;
            break;
        case 3:
            trackId = 1 + i;
            x = 153 + 250 * i;
            break;
        default:
            trackId = 4 + i;
            direction = i == 0 ? g_LevelParams.m_nFirstDirection : g_LevelParams.m_nSecondDirection;
            x = kHorizontalStartX + slot * kSlotSpacing;
            // East-bound trains start left of the screen, mirrored about its width: slot 2 gives x
            // = 3600, which becomes 800 - 3600 = -2800.
            if (direction == TRAIN_EAST)
                x = kScreenWidth - x;
            y = layoutType == 4 ? kSingleHorizontalTrackY : i == 0 ? kUpperHorizontalTrackY : kLowerHorizontalTrackY;
            break;
        }
        const int style = Rand() % 2 + 1;
        if (!m_aTrains[static_cast<std::size_t>(i)].Build(trackId, style, direction, x, y, partCount))
            Trace("WARNING - Train %d of layout %d could not be built (%d parts); the level goes on without it\n", i + 1,
                  layoutType, partCount);
    }
    // Drawn after the trains are built, since the horizontal scenery asks for their directions to
    // choose the side of the lights.
    DrawScenery();
    return true;
}

void CTrackLayout::Clear()
{
    if (CSpriteMgr* sprites = GameSprites()) {
        for (std::int32_t id : {kTrackLightSpriteId, kTrainPartSpriteId, kTrackTimerSpriteId, kTrackTimerDigitSpriteId})
            KillSpritesWithId(sprites, id, false);
        // The flagged sprites are deleted here rather than later: DrawScenery looks for existing
        // lights and timers by id, and leftovers would keep it from making new ones.
        sprites->DeleteFlagged();
    }
    for (CTrain& train : m_aTrains)
        train.Clear();
}

// ---------------------------------------------------------------------------------------------
// Questions about the trains

void CTrackLayout::Update()
{
    for (int i = 0; i < m_nTrainCount; ++i)
        m_aTrains[static_cast<std::size_t>(i)].Update();
}

int CTrackLayout::SetAllStates(int state)
{
    for (int i = 0; i < m_nTrainCount; ++i)
        m_aTrains[static_cast<std::size_t>(i)].SetState(state);
    return m_nTrainCount;
}

bool CTrackLayout::AnyTrainInState(int state) const
{
    // An empty layout gives false here but true from AllTrainsInState and AllTrainsLeaving, as the
    // standard algorithms define for an empty range.
    return std::any_of(m_aTrains.begin(), m_aTrains.begin() + m_nTrainCount,
                       [state](const CTrain& train) { return train.State() == state; });
}

bool CTrackLayout::AllTrainsInState(int state) const
{
    return std::all_of(m_aTrains.begin(), m_aTrains.begin() + m_nTrainCount,
                       [state](const CTrain& train) { return train.State() == state; });
}

bool CTrackLayout::AllTrainsLeaving() const
{
    return std::all_of(m_aTrains.begin(), m_aTrains.begin() + m_nTrainCount, [](const CTrain& train) {
        return train.State() == TRAINSTATE_DEPARTING || train.State() == TRAINSTATE_GONE;
    });
}

// Picks the train whose track lies nearest, measured across the running direction; the other
// coordinate is ignored, so a train still off screen can be returned. Equal distances keep the
// lower slot: in layout 2, x = 400 is 170 from both 230 and 570 and gives train 0.
CTrain* CTrackLayout::FindTrainAt(int x, int y)
{
    if (m_nTrainCount <= 0)
        return nullptr;
    int best = 0;
    int bestDistance = 9999;
    for (int i = 0; i < m_nTrainCount; ++i) {
        const CTrain& train = m_aTrains[static_cast<std::size_t>(i)];
        const int distance = m_nOrientation == TRAIN_VERTICAL ? std::abs(train.X() - x) : std::abs(train.Y() - y);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return &m_aTrains[static_cast<std::size_t>(best)];
}

// Visits the cars now at the loading position; trains whose current part is an engine, box or
// caboose are skipped. The method is const, yet it hands out modifiable cars, which AddCarTime and
// SubtractCarTime depend on.
template <class Visit>
void CTrackLayout::ForEachCurrentCar(Visit visit) const
{
    for (int i = 0; i < m_nTrainCount; ++i)
        if (CTrainCar* car = m_aTrains[static_cast<std::size_t>(i)].CurrentCar())
            visit(*car);
}

int CTrackLayout::CountCars() const
{
    int cars = 0;
    for (int i = 0; i < m_nTrainCount; ++i)
        cars += m_aTrains[static_cast<std::size_t>(i)].CountCars();
    return cars;
}

std::uint32_t CTrackLayout::MinCarTime() const
{
    // Also the result when no train has a car; CTrain::MinCarTime starts from the same value, so
    // trains without cars leave the minimum alone.
    std::uint32_t lowest = 999999;
    for (int i = 0; i < m_nTrainCount; ++i)
        lowest = std::min(lowest, m_aTrains[static_cast<std::size_t>(i)].MinCarTime());
    return lowest;
}

std::uint32_t CTrackLayout::TotalCarTime() const
{
    std::uint32_t total = 0;
    for (int i = 0; i < m_nTrainCount; ++i)
        total += m_aTrains[static_cast<std::size_t>(i)].TotalCarTime();
    return total;
}

bool CTrackLayout::AddCarTime(std::uint32_t ms)
{
    bool any = false;
    ForEachCurrentCar([&](CTrainCar& car) {
        if (car.TimerRunning()) {
            car.SetCarTime(car.CarTime() + ms);
            any = true;
        }
    });
    return any;
}

bool CTrackLayout::SubtractCarTime(std::uint32_t ms)
{
    bool any = false;
    ForEachCurrentCar([&](CTrainCar& car) {
        if (car.TimerRunning()) {
            // Car times are unsigned, so the amount is capped at what is left: 300 minus 500 takes
            // off 300 and ends at 0 instead of wrapping round.
            car.SetCarTime(car.CarTime() - std::min(car.CarTime(), ms));
            any = true;
        }
    });
    return any;
}

int CTrackLayout::LowestFillPercent() const
{
    // -1 marks that no car has been seen yet, so that a real 0 percent isn't mistaken for it; with
    // no current car the final max turns it into 0.
    int lowest = -1;
    ForEachCurrentCar([&](CTrainCar& car) {
        const int percent = car.GetFillPercent();
        lowest = lowest < 0 ? percent : std::min(lowest, percent);
    });
    return std::max(lowest, 0);
}

int CTrackLayout::CountHoles() const
{
    int holes = 0;
    ForEachCurrentCar([&](CTrainCar& car) { holes += car.CountHoles(); });
    return holes;
}

int CTrackLayout::CountEmptyCells() const
{
    int empty = 0;
    ForEachCurrentCar([&](CTrainCar& car) { empty += car.CountEmptyCells(); });
    return empty;
}

void CTrackLayout::RecreateAll()
{
    for (int i = 0; i < m_nTrainCount; ++i)
        m_aTrains[static_cast<std::size_t>(i)].RecreateParts();
}

void CTrackLayout::RestoreAll()
{
    for (int i = 0; i < m_nTrainCount; ++i)
        m_aTrains[static_cast<std::size_t>(i)].RestoreParts();
}

// ---------------------------------------------------------------------------------------------
// Scenery

void CTrackLayout::LoadTerrain(int terrain)
{
    CImageSetMgr* sets = GameImageSets();
    if (!sets || !TerrainWord(terrain))
        return;
    for (std::size_t p = 0; p < std::size(kTerrainParts); ++p) {
        const std::string name = TerrainSetName(terrain, kTerrainParts[p]);
        const std::string folder = "GAME_IMAGES_LAYOUTS_" + std::string(TerrainWord(terrain)) + "_" + kTerrainParts[p];
        sets->GetOrCreate(name);
        for (int frame = 1; frame <= kTerrainFrames[p]; ++frame)
            sets->LoadIndex(name, frame, GameArchive(), folder.c_str());
    }
}

void CTrackLayout::UnloadTerrain(int terrain)
{
    CImageSetMgr* sets = GameImageSets();
    if (!sets || !TerrainWord(terrain))
        return;
    for (const char* part : kTerrainParts) {
        CImageSet* set = sets->Find(TerrainSetName(terrain, part));
        if (!set)
            continue;
        // Nothing may keep drawing from the frames about to be freed.
        if (CEffectsList* effects = GameEffects())
            effects->ForgetImageSet(*set);
        if (CSpriteMgr* sprites = GameSprites())
            sprites->ForgetImageSet(*set);
        set->Clear();
    }
}

// light and timer say whether to create that sprite, not whether one exists; the callers pass the
// negated results of their lookups. The train's index is stored in the sprite's logic data, which
// ties the sprite to its train. Timers are further limited to timed Quorvik levels.
void CTrackLayout::MakeLightAndTimer(int train, int lightX, int lightY, int timerX, int timerY, bool light, bool timer)
{
    CSpriteMgr* sprites = GameSprites();
    if (!sprites)
        return;
    if (light)
        if (CSprite* sprite = sprites->CreateSprite(kTrackLightSpriteId, lightX, lightY, kLightZ, "TrainLightLogic", 0))
            sprite->m_pLogic->m_anData[kTrainLogicSlot] = train;
    if (timer && IsQuorvikTimed())
        if (CSprite* sprite = CreateContainer(*sprites, kTrackTimerSpriteId, timerX, timerY, kTimerZ, "TrainTimerLogic", 0))
            sprite->m_pLogic->m_anData[kTrainLogicSlot] = train;
}

void CTrackLayout::DrawVerticalTracks(int tracks, bool lightsExist, bool timersExist)
{
    // TerrainWord must not be null here; DrawScenery has returned already for a terrain without a
    // word.
    const std::string terrain = TerrainWord(m_nTerrain);
    if (m_nTrainCount < 3) {
        const std::string borders = "GAME_LAYOUTS_" + terrain + "_BORDERS";
        if (const CSpriteFrame* left = FrameOf(borders, 3))
            Queue(borders, 3, left->m_nHotX, 227);
        if (const CSpriteFrame* right = FrameOf(borders, 2))
            Queue(borders, 2, kScreenWidth - right->m_nHotX, 227);
    }
    const int base = tracks == 3 ? 153 : tracks == 2 ? 230 : 400;
    const int step = tracks == 3 ? 250 : tracks == 2 ? 340 : 0;
    const int lightY = g_nPlayMode == PLAYMODE_QUORVIK ? 22 : 30;
    for (int i = 0; i < tracks; ++i) {
        const int x = base + i * step;
        Queue("GAME_LAYOUTS_COMMON_TRACKS", 1, x, 231);
        Queue("GAME_LAYOUTS_" + terrain + "_TRACKSVERT", 1, x - 96, 231);
        Queue("GAME_LAYOUTS_" + terrain + "_TRACKSVERT", 2, x + 92, 231);
        const int lightX = tracks == 3 ? x - 117 : x - 135;
        Queue("GAME_LAYOUTS_COMMON_TRACKLIGHTS", 1, lightX, lightY);
        Queue("GAME_LAYOUTS_COMMON_TRACKSIGNS", i + 1, lightX, lightY + 23);
        if (IsQuorvikTimed())
            Queue("GAME_LAYOUTS_COMMON_TRACKTIMER", 1, lightX, lightY + 45);
        // The timer sprite sits 15 pixels left of the panel drawn at lightX: on a single track the
        // panel is at 400 - 135 = 265 and the sprite at 250, both at y 22 + 45 = 67.
        MakeLightAndTimer(i, lightX, lightY, tracks == 3 ? x - 132 : x - 150, lightY + 45, !lightsExist, !timersExist);
    }
}

void CTrackLayout::DrawHorizontalTracks(int tracks, bool lightsExist, bool timersExist)
{
    const std::string terrain = TerrainWord(m_nTerrain);
    if (m_nTrainCount == 1) {
        const std::string borders = "GAME_LAYOUTS_" + terrain + "_BORDERS";
        if (const CSpriteFrame* top = FrameOf(borders, 1))
            Queue(borders, 1, 400, top->m_nHotY);
    }
    for (int i = 0; i < tracks; ++i) {
        const int y = tracks == 1 ? kSingleHorizontalTrackY : i == 0 ? kUpperHorizontalTrackY : kLowerHorizontalTrackY;
        Queue("GAME_LAYOUTS_COMMON_TRACKS", 2, 400, y);
        Queue("GAME_LAYOUTS_" + terrain + "_TRACKSHORZ", 1, 400, y - 96);
        Queue("GAME_LAYOUTS_" + terrain + "_TRACKSHORZ", 2, 400, y + 92);
        const int lightY = y - 100;
        const bool eastBound = i < m_nTrainCount && m_aTrains[static_cast<std::size_t>(i)].Direction() == TRAIN_EAST;
        // The light stands near the side the train is heading for: 695 for east, the left side for
        // west. Timed levels use 105 instead of 50 on the left because the timer sprite goes 74 to
        // the left of the light: 105 - 74 = 31 is on screen, 50 - 74 = -24 would not be.
        const int lightX = eastBound ? 695 : IsQuorvikTimed() ? 105 : 50;
        Queue("GAME_LAYOUTS_COMMON_TRACKLIGHTS", 1, lightX, lightY);
        Queue("GAME_LAYOUTS_COMMON_TRACKSIGNS", i + 1, lightX + 62, lightY);
        if (IsQuorvikTimed())
            Queue("GAME_LAYOUTS_COMMON_TRACKTIMER", 1, lightX - 59, lightY);
        MakeLightAndTimer(i, lightX, lightY, lightX - 74, lightY, !lightsExist, !timersExist);
    }
}

void CTrackLayout::DrawScenery()
{
    if (m_nLayoutType == 0 || !TerrainWord(m_nTerrain))
        return;
    // Loading comes first because FrameOf and the border code look up frames that have to be in
    // memory already.
    LoadTerrain(m_nTerrain);
    if (CEffectsList* effects = GameEffects())
        if (CSpriteFrame* tile = FrameOf(TerrainSetName(m_nTerrain, "TILES"), 1))
            TileImageOverScreen(effects, tile);
    const int tracks = TrackCount(m_nLayoutType);
    if (tracks == 0)
        return;
    // Both lookups are made once, before the loop over the tracks: asked again for the second
    // track, they would find the light just made for the first, and the second would get none. On
    // a redraw the existing sprites are kept and the still images alone are queued again.
    const bool lightsExist = SpriteWithIdExists(GameSprites(), kTrackLightSpriteId);
    const bool timersExist = SpriteWithIdExists(GameSprites(), kTrackTimerSpriteId);
    if (m_nOrientation == TRAIN_VERTICAL)
        DrawVerticalTracks(tracks, lightsExist, timersExist);
    else
        DrawHorizontalTracks(tracks, lightsExist, timersExist);
    Queue("GAME_LAYOUTS_COMMON_COVERS", 1, 400, 527);
    if (g_nPlayMode == PLAYMODE_QUORVIK) {
        Queue("GAME_LAYOUTS_COMMON_COVERS", 2, 720, 501);
        Queue("GAME_LAYOUTS_COMMON_COVERS", 3, 92, 585);
    }
}

// ---------------------------------------------------------------------------------------------
// Save and load

std::uint8_t* CTrackLayout::Save(std::uint8_t* pos, const std::uint8_t* end) const
{
    // The order has to equal the field list in TrackLayoutRecord::Read. The trains follow without
    // a count of their own, since m_nTrainCount was written first.
    for (std::int32_t value : {m_nTrainCount, m_nLayoutType, m_nTerrain, m_nOrientation})
        pos = bytes::PutI32(pos, end, value);
    for (int i = 0; i < m_nTrainCount; ++i)
        pos = m_aTrains[static_cast<std::size_t>(i)].Save(pos, end);
    return pos;
}

const std::uint8_t* TrackLayoutRecord::Read(const std::uint8_t* pos, const std::uint8_t* end)
{
    for (std::int32_t* field : {&nTrainCount, &nLayoutType, &nTerrain, &nOrientation})
        pos = bytes::GetI32(pos, end, *field);
    if (!pos)
        return nullptr;
    // Count and orientation follow from the layout type, so saved values that disagree with it are
    // refused. This also ties down the count before the vector below is sized and before Load uses
    // it to index the trains. Terrain 0 is allowed although it has no word.
    if (nLayoutType < 0 || nLayoutType > kMaxLayoutType || nTrainCount != CLevelParams::TrainsForLayout(nLayoutType) ||
        (nTerrain != TERRAIN_NONE && !TerrainWord(nTerrain)) || nOrientation != OrientationOfLayout(nLayoutType)) {
        Trace("WARNING - Saved track layout refused (type %d, %d trains, terrain %d)\n", static_cast<int>(nLayoutType),
              static_cast<int>(nTrainCount), static_cast<int>(nTerrain));
        return nullptr;
    }
    trains.clear();
    trains.resize(static_cast<std::size_t>(nTrainCount));
    for (TrainRecord& train : trains) {
        pos = train.Read(pos, end);
        if (!pos)
            return nullptr;
        if (train.nOrientation != nOrientation) {
            Trace("WARNING - Saved train runs across its layout\n");
            return nullptr;
        }
    }
    return pos;
}

const std::uint8_t* CTrackLayout::Load(const std::uint8_t* pos, const std::uint8_t* end)
{
    TrackLayoutRecord record;
    pos = record.Read(pos, end);
    if (!pos)
        return nullptr;
    Clear();
    SetHorizontalLayoutSource(&HorizontalLayout);
    m_nTrainCount = record.nTrainCount;
    m_nLayoutType = record.nLayoutType;
    m_nTerrain = record.nTerrain;
    m_nOrientation = record.nOrientation;
    for (int i = 0; i < m_nTrainCount; ++i) {
        if (!m_aTrains[static_cast<std::size_t>(i)].Load(record.trains[static_cast<std::size_t>(i)])) {
            Trace("WARNING - Saved train %d could not be built\n", i + 1);
            // Clear empties the trains but leaves the count, so it is set to 0 by hand; otherwise
            // the loops over the trains would go on visiting empty ones.
            Clear();
            m_nTrainCount = 0;
            return nullptr;
        }
    }
    DrawScenery();
    return pos;
}
