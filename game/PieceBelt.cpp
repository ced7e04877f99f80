#include "game/PieceBelt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/AppGlobals.h"
#include "app/GameState.h"
#include "game/GameGlobals.h"
#include "game/GameServices.h"
#include "game/LevelParams.h"
#include "game/PieceLogic.h"
#include "game/TrackLayout.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/bytes.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"

CPieceBelt g_MainBelt;
CPieceBelt g_SinglesBelt;

namespace {

constexpr int kMainFrontX = 192;
constexpr int kSinglesFrontX = 22;
constexpr int kMissingHalfWidth = 50;
constexpr int kSinglesGap = 50;
constexpr int kBonusSpawnMs = 2200;
constexpr int kMinFpsForOnePixel = 53;
constexpr int kPieceZ = 199;

// Takes the horizontal hot spot of the frame as half the width. A sprite without a frame gets the
// value the caller chose.
int HalfWidth(const CSprite* sprite, int missing)
{
    return sprite && sprite->m_pFrameImage ? sprite->m_pFrameImage->m_nHotX : missing;
}

CSprite* FindPieceSprite(std::int32_t uid)
{
    CSpriteMgr* sprites = GameSprites();
    return sprites ? sprites->FindByUniqueId(uid) : nullptr;
}

// The sprite ahead of this one on its belt, or null at the front or off the belt.
CSprite* PieceAhead(const CSprite* sprite, const CPieceBelt& belt)
{
    const int index = belt.IndexOf(sprite->m_nUid);
    return index > 0 ? FindPieceSprite(belt.IdAt(index - 1)) : nullptr;
}

// Copies the bit pattern, so a float passes through a 32-bit word of the save record without
// rounding; BitsFloat is the way back.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

CPieceBelt& BeltOfKind(int kind) { return kind == BELT_SINGLES ? g_SinglesBelt : g_MainBelt; }

void CPieceBelt::Init(int kind)
{
    *this = CPieceBelt();
    m_nKind = static_cast<std::uint8_t>(kind);
    m_fSpeedA = m_fSpeedB = kFastSpeed;
    m_nHundred = 100;
}

void CPieceBelt::Clear() { *this = CPieceBelt(); }

bool CPieceBelt::Add(std::int32_t uid)
{
    if (m_nCount >= kMaxIds)
        return false;
    m_anIds[static_cast<std::size_t>(m_nCount++)] = uid;
    return true;
}

bool CPieceBelt::Remove(std::int32_t uid)
{
    const int index = IndexOf(uid);
    if (index < 0)
        return false;
    // Closes the gap and keeps the order, which the slot functions depend on: removing 8 from 7,
    // 8, 9 leaves 7, 9, and 9 now lines up behind 7.
    std::copy(m_anIds.begin() + index + 1, m_anIds.begin() + m_nCount, m_anIds.begin() + index);
    --m_nCount;
    return true;
}

int CPieceBelt::IndexOf(std::int32_t uid) const
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_anIds[static_cast<std::size_t>(i)] == uid)
            return i;
    return -1;
}

bool CPieceBelt::SpawnPiece()
{
    CSpriteMgr* sprites = GameSprites();
    // Checked before the sprite is created, so a full belt does not leave behind a sprite that
    // belongs to no belt.
    if (m_nCount >= Limit() || !sprites)
        return false;
    CSprite* sprite = sprites->CreateSprite(kPieceSpriteId, 0, 0, kPieceZ, "PieceLogic", 0);
    if (!sprite)
        return false;
    CPieceState* state = PieceStateOf(sprite);
    // The belt kind and the list entry are set before the logic runs for the first time, so it can
    // already find out which belt it is on and where.
    state->nBeltKind = m_nKind == BELT_SINGLES ? BELT_SINGLES : BELT_MAIN;
    state->nPowerup = 0;
    Add(sprite->m_nUid);
    // The piece is made now, so that a save before the sprite's next update finds it.
    RunSpriteLogic(sprite);
    return sprites->FindByUniqueId(sprite->m_nUid) != nullptr && PieceOf(sprite) != nullptr;
}

int CPieceBelt::NextSpawnCountdown() const
{
    if (g_LevelParams.m_nBonusRound)
        return kBonusSpawnMs;
    if (m_nCount <= 1)
        return 2500;
    if (m_nCount >= 8)
        return 7500;
    // Grows with the number of pieces, in integer arithmetic: 2 pieces give 5000 / 7 + 2500 = 3214
    // and 7 give 30000 / 7 + 2500 = 6785. The fuller the belt, the longer the wait.
    return (5000 * m_nCount - 5000) / 7 + 2500;
}

void CPieceBelt::Update()
{
    // Cleared before the early return, so a stopped belt, or one outside the playing phase,
    // reports no movement instead of last frame's.
    m_nMove = 0;
    if (g_nPlayPhase != PHASE_PLAYING || m_bStopped)
        return;
    // Zero means the belt has not started yet, so the times are taken on the first frame that is
    // really played.
    if (m_nStartTime == 0) {
        m_nStartTime = static_cast<std::int32_t>(g_nGameClock);
        m_nStartTimeLater = m_nStartTime + 100;
    }
    const bool trainAtStation = g_TrackLayout.AnyTrainInState(TRAINSTATE_ATSTATION);
    m_fSpeed = (m_nKind == BELT_SINGLES || trainAtStation) ? kFastSpeed : kSlowSpeed;
    const float x = static_cast<float>(g_nFrameTime) * m_fSpeed + m_fFraction;
    // Rounds to whole pixels and carries the remainder, which may be negative: 1.4 moves 1 and
    // keeps 0.4, while 1.6 moves 2 and keeps -0.4. Without the carry, slow movement would be lost
    // or drift with the frame rate.
    m_nMove = static_cast<std::int32_t>(x + 0.5f);
    m_fFraction = x - static_cast<float>(m_nMove);
    // Without a frame rate service this is 0, which turns the one-pixel rule below off.
    const int fps = g_ScreenServices.fps ? *g_ScreenServices.fps : 0;
    // At fast speed and 53 frames a second or more, the rounded step is replaced by exactly one
    // pixel a frame, so steps do not alternate between sizes.
    if (m_fSpeed == kFastSpeed && fps >= kMinFpsForOnePixel)
        m_nMove = 1;
    // The singles belt moves like the main one but gets no pieces by countdown here.
    if (m_nKind == BELT_SINGLES)
        return;
    // At slow speed the countdown runs at a third of the rate: a frame of 30 ms takes off 10.
    const int elapsed = m_fSpeed == kFastSpeed ? static_cast<int>(g_nFrameTime) : static_cast<int>(g_nFrameTime) / 3;
    if (elapsed < m_nSpawnCountdown) {
        m_nSpawnCountdown -= elapsed;
        return;
    }
    SpawnPiece();
    // Counted after the spawn, so the new piece is included. The countdown also restarts when
    // SpawnPiece failed, for example on a full belt, and the next try comes a whole interval
    // later.
    m_nSpawnCountdown = NextSpawnCountdown();
}

// Sets off pieces one after another from the front, interval apart. At clock 1000 with startTime
// 1500 and interval 200, the delays are 500, 700, 900 and so on; a startTime already past counts
// as now.
void CPieceBelt::Bomb(std::int64_t startTime, int interval, int maximum)
{
    std::int64_t delay = std::max<std::int64_t>(0, startTime - static_cast<std::int64_t>(g_nGameClock));
    // Limits the places looked at, not the explosions: a piece that is not in the on-belt state
    // uses up one of them but adds no delay.
    const int count = std::min(m_nCount, maximum);
    for (int i = 0; i < count; ++i) {
        CSprite* sprite = FindPieceSprite(m_anIds[static_cast<std::size_t>(i)]);
        if (!sprite || sprite->m_pLogic->m_nEvent != PIECESTATE_ONBELT)
            continue;
        sprite->m_pLogic->m_nDelay = static_cast<std::uint32_t>(delay);
        sprite->m_pLogic->m_nEvent = PIECESTATE_EXPLODING;
        delay += interval;
    }
}

int MainBeltSlotX(const CSprite* sprite)
{
    if (!sprite)
        return kMainFrontX;
    const int own = HalfWidth(sprite, 0);
    // The queue grows to the right. With the piece ahead at x 250, half widths of 30 and 20 and a
    // gap of 10, the slot is 310. It follows the current position of the piece ahead, not that
    // one's own slot.
    if (const CSprite* ahead = PieceAhead(sprite, g_MainBelt))
        return ahead->m_nX + HalfWidth(ahead, kMissingHalfWidth) + own + g_nBeltGap;
    return sprite->m_pFrameImage ? kMainFrontX + own : kMainFrontX;
}

int SinglesBeltSlotX(const CSprite* sprite)
{
    if (!sprite)
        return kSinglesFrontX;
    // Here the queue grows to the left, so the widths and the gap are subtracted: behind a piece
    // at 22, with half widths of 12 each, the slot is 22 - 12 - 12 - 50 = -52.
    if (const CSprite* ahead = PieceAhead(sprite, g_SinglesBelt))
        return ahead->m_nX - HalfWidth(ahead, kMissingHalfWidth) - HalfWidth(sprite, 0) - kSinglesGap;
    return kSinglesFrontX;
}

std::uint8_t* CPieceBelt::Save(std::uint8_t* pos, const std::uint8_t* end) const
{
    for (std::int32_t value : {static_cast<std::int32_t>(m_nKind), m_nCount, m_nSpawnCountdown, static_cast<std::int32_t>(m_bStopped),
                               m_nMove, m_nStartTime, m_nStartTimeLater, m_nHundred})
        pos = bytes::PutI32(pos, end, value);
    for (float value : {m_fSpeedA, m_fSpeedB, m_fSpeed, m_fFraction})
        pos = bytes::PutU32(pos, end, FloatBits(value));
    for (int i = 0; i < m_nCount && pos; ++i) {
        CSprite* sprite = FindPieceSprite(m_anIds[static_cast<std::size_t>(i)]);
        CPieceState* state = sprite ? PieceStateOf(sprite) : nullptr;
        const CPiece* piece = state ? state->pPiece.get() : nullptr;
        // The header has already promised m_nCount pieces, so a missing one fails the whole save
        // instead of being left out.
        if (!piece)
            return nullptr;
        for (std::int32_t value : {piece->m_nKind, piece->m_nRotation, sprite->m_nX, sprite->m_nY, sprite->m_nZ, sprite->m_pLogic->m_nEvent,
                                   state->nHighlight, state->nBeltKind, state->nPowerup})
            pos = bytes::PutI32(pos, end, value);
    }
    return pos;
}

namespace {

struct BeltPieceRecord {
    std::int32_t nKind, nRotation, nX, nY, nZ, nState, nHighlight, nBeltKind, nPowerup;
};

struct BeltRecord {
    std::int32_t header[8] = {};
    std::uint32_t speeds[4] = {};
    int count = 0;
    std::array<BeltPieceRecord, CPieceBelt::kMaxIds> pieces{};
};

// The states a piece on a belt is saved in; the others are steps of one call (a restore
// or a refresh each frame would build its piece, shadow or icon again every frame).
bool IsSavedPieceState(std::int32_t state)
{
    switch (state) {
    case PIECESTATE_NEW:
    case PIECESTATE_ENTERING:
    case PIECESTATE_ONBELT:
    case PIECESTATE_PICKED:
    case PIECESTATE_HELD:
    case PIECESTATE_EXPLODING:
    case PIECESTATE_REMOVING:
        return true;
    default:
        return false;
    }
}

// The record read and checked, nothing built; null for a record no belt can have.
const std::uint8_t* ReadBeltRecord(const std::uint8_t* pos, const std::uint8_t* end, BeltRecord& record)
{
    for (std::int32_t& value : record.header)
        pos = bytes::GetI32(pos, end, value);
    for (std::uint32_t& value : record.speeds)
        pos = bytes::GetU32(pos, end, value);
    record.count = record.header[1];
    if (!pos || record.count < 0 || record.count > CPieceBelt::kMaxIds)
        return nullptr;
    // The next frame turns the carried fraction into whole pixels: it must be one.
    for (std::uint32_t value : record.speeds)
        if (!std::isfinite(BitsFloat(value)))
            return nullptr;
    if (std::fabs(BitsFloat(record.speeds[3])) > 1.0f)
        return nullptr;
    // Positions stay far inside the int range, so that no sprite arithmetic on them overflows.
    constexpr std::int32_t kFar = 1 << 24;
    for (int i = 0; i < record.count; ++i) {
        BeltPieceRecord& r = record.pieces[static_cast<std::size_t>(i)];
        for (std::int32_t* field : {&r.nKind, &r.nRotation, &r.nX, &r.nY, &r.nZ, &r.nState, &r.nHighlight, &r.nBeltKind, &r.nPowerup})
            pos = bytes::GetI32(pos, end, *field);
        if (!pos || !FindPieceKind(r.nKind) || r.nRotation < 0 || r.nRotation > 3 || r.nPowerup < 0 || r.nPowerup > 15 ||
            (r.nBeltKind != BELT_MAIN && r.nBeltKind != BELT_SINGLES) || !IsSavedPieceState(r.nState) ||
            r.nX <= -kFar || r.nX >= kFar || r.nY <= -kFar || r.nY >= kFar)
            return nullptr;
    }
    return pos;
}

}  // namespace

// Applies the same checks as Load but creates no sprites and changes no belt, so a record can be
// tested before anything is replaced.
const std::uint8_t* CPieceBelt::Check(const std::uint8_t* pos, const std::uint8_t* end)
{
    auto record = std::make_unique<BeltRecord>();
    return ReadBeltRecord(pos, end, *record);
}

const std::uint8_t* CPieceBelt::Load(const std::uint8_t* pos, const std::uint8_t* end)
{
    auto record = std::make_unique<BeltRecord>();
    pos = ReadBeltRecord(pos, end, *record);
    if (!pos)
        return nullptr;
    const std::int32_t* header = record->header;
    const std::uint32_t* speeds = record->speeds;
    const int count = record->count;
    const auto& records = record->pieces;
    CSpriteMgr* sprites = GameSprites();
    if (!sprites)
        return nullptr;
    CPieceBelt loaded;
    loaded.m_nKind = static_cast<std::uint8_t>(header[0] != 0);
    loaded.m_nSpawnCountdown = header[2];
    loaded.m_bStopped = header[3] != 0;
    loaded.m_nMove = header[4];
    loaded.m_nStartTime = header[5];
    loaded.m_nStartTimeLater = header[6];
    loaded.m_nHundred = header[7];
    loaded.m_fSpeedA = BitsFloat(speeds[0]);
    loaded.m_fSpeedB = BitsFloat(speeds[1]);
    loaded.m_fSpeed = BitsFloat(speeds[2]);
    loaded.m_fFraction = BitsFloat(speeds[3]);
    for (int i = 0; i < count; ++i) {
        const BeltPieceRecord& r = records[static_cast<std::size_t>(i)];
        CSprite* sprite = sprites->CreateSprite(kPieceSpriteId, r.nX, r.nY, r.nZ, "PieceLogic", 0);
        CPieceState* state = sprite ? PieceStateOf(sprite) : nullptr;
        if (state) {
            // The restore state takes its kind and rotation from these fields, so they must be
            // filled in before the logic is run.
            state->nHighlight = r.nHighlight;
            state->nBeltKind = r.nBeltKind;
            state->nPowerup = r.nPowerup;
            state->nPowerupUid = 0;
            state->nRestoreKind = r.nKind;
            state->nRestoreRotation = r.nRotation;
            RunSpriteLogicWithState(sprite, PIECESTATE_RESTORE);
        }
        // On failure the sprites made so far are flagged for deletion, together with the current
        // one if it exists, and this belt keeps its old contents.
        if (!state || !state->pPiece) {
            for (int made = 0; made < loaded.m_nCount; ++made)
                if (CSprite* built = sprites->FindByUniqueId(loaded.m_anIds[static_cast<std::size_t>(made)]))
                    built->SetFlag(kSpriteDelete);
            if (sprite)
                sprite->SetFlag(kSpriteDelete);
            return nullptr;
        }
        // The saved state is set last, because the logic had to run in PIECESTATE_RESTORE first to
        // build the piece.
        sprite->m_pLogic->m_nEvent = r.nState;
        // Adding in record order restores each piece's place in the queue. It cannot run out of
        // room, as the count was checked against kMaxIds.
        loaded.Add(sprite->m_nUid);
    }
    *this = loaded;
    return pos;
}
