#pragma once
// One part of a train: engine, caboose, box or grid car. A part knows its train, its place in
// it and its frame, draws itself through a "TrainCarLogic" sprite (kept by unique id, so a
// purge of the train sprites can never leave it dangling) and saves four integers; a car adds
// its own record (TrainCar.h).
#include <cstdint>
#include <memory>

class CImageSet;
class CSprite;
class CSpriteFrame;
class CTrain;

enum TrainDirection { TRAIN_NORTH = 1, TRAIN_EAST = 2, TRAIN_WEST = 3 };
enum TrainOrientation { TRAIN_VERTICAL = 1, TRAIN_HORIZONTAL = 2 };
enum TrainPartType { PART_ENGINE = 1, PART_CABOOSE = 2, PART_CAR = 3, PART_BOX = 4 };

constexpr std::int32_t kTrainPartSpriteId = 1501;
constexpr int kTrainPartSpacing = 360;  // pixels between neighbouring parts along the track

inline int OrientationOf(int direction) { return direction == TRAIN_NORTH ? TRAIN_VERTICAL : TRAIN_HORIZONTAL; }

// A part's saved fields, read and checked before anything is built from them.
struct TrainPartRecord {
    static constexpr int kSize = 4 * 4;
    std::int32_t nIndex = 0;
    std::int32_t nFrame = 0;
    std::int32_t nDirection = 0;
    std::int32_t nOrientation = 0;

    const std::uint8_t* Read(const std::uint8_t* pos, const std::uint8_t* end);
};

class CTrainPart {
public:
    CTrainPart() = default;
    virtual ~CTrainPart() = default;
    CTrainPart(const CTrainPart&) = delete;
    CTrainPart& operator=(const CTrainPart&) = delete;

    // Stores the train link and the values, makes the sprite; false without a train or when
    // the sprite cannot be made.
    virtual bool Create(CTrain* train, int index, int frame, int direction);
    virtual void Release() { Reset(); }
    virtual void Reset();
    virtual int GetType() const = 0;
    virtual CImageSet* GetImageSet() const;
    virtual CSpriteFrame* GetImageFrame() const;
    // Gives the sprite the part's set, frame index and frame; false without the set.
    virtual bool SetSpriteFrame(CSprite* sprite) const;
    virtual void Update() {}
    virtual bool Recreate() { return true; }
    virtual bool Restore() { return true; }
    virtual std::uint8_t* Save(std::uint8_t* pos, const std::uint8_t* end) const;
    // Takes a checked record and makes the sprite as Create does.
    bool Load(CTrain* train, const TrainPartRecord& record);
    // Flags the part's sprites for removal: a part that could not be made leaves none behind.
    virtual void DiscardSprites();

    int GetX() const;
    int GetY() const;
    CTrain* Train() const { return m_pTrain; }
    // The part's sprite, looked up by its unique id; null once it is gone.
    CSprite* Sprite() const;

protected:
    bool CreateSprite();

    CTrain* m_pTrain = nullptr;
    std::int32_t m_nSpriteUid = 0;
    std::int32_t m_nIndex = 0;
    std::int32_t m_nFrame = 0;
    std::int32_t m_nDirection = 0;
    std::int32_t m_nOrientation = 0;
};

class CTrainEngine : public CTrainPart {
public:
    int GetType() const override { return PART_ENGINE; }
};

class CTrainCaboose : public CTrainPart {
public:
    int GetType() const override { return PART_CABOOSE; }
};

class CTrainBox : public CTrainPart {
public:
    int GetType() const override { return PART_BOX; }
};

// A new, empty part of type 1..4; null for any other type.
std::unique_ptr<CTrainPart> CreateTrainPart(int type);

// "GAME_TRAINS_<NORTH|EAST|WEST>_<ENGINE|CABOOSE|CARS|BOX>", or null for an unknown pair.
const char* TrainPartSetName(int type, int direction);
