/*
 * Gives a train part its place, its picture and its sprite. Create, or Load with a checked record,
 * stores the train, index, frame and direction and makes a sprite whose TrainCarLogic finds the
 * part again through the train's slot and the index. That Logic asks the part for its frame once
 * and for its position on every run; the position is worked out from the train's rather than
 * stored. The part keeps only the sprite's unique id, not a pointer.
 */
#include "game/TrainPart.h"

#include "game/GameServices.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "game/TrainLogics.h"
#include "platform/bytes.h"
#include "platform/trace.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"

const char* TrainPartSetName(int type, int direction)
{
    static constexpr const char* kNames[4][3] = {
        {"GAME_TRAINS_NORTH_ENGINE", "GAME_TRAINS_EAST_ENGINE", "GAME_TRAINS_WEST_ENGINE"},
        {"GAME_TRAINS_NORTH_CABOOSE", "GAME_TRAINS_EAST_CABOOSE", "GAME_TRAINS_WEST_CABOOSE"},
        {"GAME_TRAINS_NORTH_CARS", "GAME_TRAINS_EAST_CARS", "GAME_TRAINS_WEST_CARS"},
        {"GAME_TRAINS_NORTH_BOX", "GAME_TRAINS_EAST_BOX", "GAME_TRAINS_WEST_BOX"},
    };
    // Types and directions count from 1 in table order: type 2 with direction 2 gives
    // GAME_TRAINS_EAST_CABOOSE.
    if (type < PART_ENGINE || type > PART_BOX || direction < TRAIN_NORTH || direction > TRAIN_WEST)
        return nullptr;
    return kNames[type - 1][direction - 1];
}

const std::uint8_t* TrainPartRecord::Read(const std::uint8_t* pos, const std::uint8_t* end)
{
    for (std::int32_t* field : {&nIndex, &nFrame, &nDirection, &nOrientation})
        pos = bytes::GetI32(pos, end, *field);
    // Tested once after all four reads, so a failed GetI32 has to come through the remaining calls
    // as null.
    if (!pos)
        return nullptr;
    // Frames are styles 1..2 and car colours 1..5.
    if (nIndex < 0 || nIndex >= kMaxTrainParts || nFrame < 1 || nFrame > 5 || nDirection < TRAIN_NORTH ||
        nDirection > TRAIN_WEST || nOrientation != OrientationOf(nDirection)) {
        Trace("WARNING - Saved train part refused (index %d, frame %d, direction %d)\n", static_cast<int>(nIndex),
              static_cast<int>(nFrame), static_cast<int>(nDirection));
        return nullptr;
    }
    return pos;
}

// Index, frame and direction stay. The sprite id is dropped without marking the sprite for
// deletion, so DiscardSprites must come first when the sprite should go.
void CTrainPart::Reset()
{
    m_pTrain = nullptr;
    m_nSpriteUid = 0;
    m_nOrientation = 0;
}

bool CTrainPart::Create(CTrain* train, int index, int frame, int direction)
{
    if (!train)
        return false;
    // Reset is virtual: a derived part's own version runs here, so fields it clears must be set
    // after this call.
    Reset();
    m_pTrain = train;
    m_nIndex = index;
    m_nFrame = frame;
    m_nDirection = direction;
    m_nOrientation = OrientationOf(direction);
    return CreateSprite();
}

bool CTrainPart::Load(CTrain* train, const TrainPartRecord& record)
{
    // The saved orientation is not passed on, since Create derives it from the direction and Read
    // refuses a record where the two differ.
    return CTrainPart::Create(train, record.nIndex, record.nFrame, record.nDirection);
}

bool CTrainPart::CreateSprite()
{
    CSpriteMgr* sprites = GameSprites();
    if (!sprites)
        return false;
    CSprite* sprite = sprites->CreateSprite(kTrainPartSpriteId, 0, 0, m_nIndex + 50, "TrainCarLogic", 0);
    if (!sprite)
        return false;
    sprite->m_pLogic->m_anData[kTrainLogicSlot] = m_pTrain->Slot();
    sprite->m_pLogic->m_anData[kTrainLogicPart] = m_nIndex;
    m_nSpriteUid = sprite->m_nUid;
    return true;
}

CSprite* CTrainPart::Sprite() const
{
    CSpriteMgr* sprites = GameSprites();
    return sprites && m_nSpriteUid ? sprites->FindRegistered(m_nSpriteUid) : nullptr;
}

void CTrainPart::DiscardSprites()
{
    if (CSprite* sprite = Sprite())
        sprite->SetFlag(kSpriteDelete);
    m_nSpriteUid = 0;
}

CImageSet* CTrainPart::GetImageSet() const
{
    CImageSetMgr* sets = GameImageSets();
    const char* name = TrainPartSetName(GetType(), m_nDirection);
    return sets && name ? sets->Find(name) : nullptr;
}

CSpriteFrame* CTrainPart::GetImageFrame() const
{
    CImageSet* set = GetImageSet();
    return set ? set->GetImage(m_nFrame) : nullptr;
}

bool CTrainPart::SetSpriteFrame(CSprite* sprite) const
{
    const char* name = TrainPartSetName(GetType(), m_nDirection);
    return sprite && name && sprite->SetImageSetFrame(name, m_nFrame);
}

int CTrainPart::GetX() const
{
    const int x = m_pTrain ? m_pTrain->X() : 0;
    // The part with index 0 sits at the train's position and higher indexes trail behind it, to
    // the left of an east train and to the right of a west one.
    switch (m_nDirection) {
    case TRAIN_EAST:
        return x - kTrainPartSpacing * m_nIndex;
    case TRAIN_WEST:
        return x + kTrainPartSpacing * m_nIndex;
    default:
        return x;
    }
}

int CTrainPart::GetY() const
{
    const int y = m_pTrain ? m_pTrain->Y() : 0;
    return m_nDirection == TRAIN_NORTH ? y + kTrainPartSpacing * m_nIndex : y;
}

std::uint8_t* CTrainPart::Save(std::uint8_t* pos, const std::uint8_t* end) const
{
    // The order must match TrainPartRecord::Read.
    for (std::int32_t value : {m_nIndex, m_nFrame, m_nDirection, m_nOrientation})
        pos = bytes::PutI32(pos, end, value);
    return pos;
}

// The new part has no train or sprite until it is created or loaded; an unknown type gives an
// empty pointer.
std::unique_ptr<CTrainPart> CreateTrainPart(int type)
{
    switch (type) {
    case PART_ENGINE:
        return std::make_unique<CTrainEngine>();
    case PART_CABOOSE:
        return std::make_unique<CTrainCaboose>();
    case PART_CAR:
        return std::make_unique<CTrainCar>();
    case PART_BOX:
        return std::make_unique<CTrainBox>();
    default:
        return nullptr;
    }
}
