#include "game/Train.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/AppGlobals.h"
#include "app/GameApp.h"
#include "app/SaveGames.h"
#include "game/GameGlobals.h"
#include "game/GameServices.h"
#include "game/LevelParams.h"
#include "game/SoundCues.h"
#include "pictures/PictureDatabase.h"
#include "platform/bytes.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "platform/trace.h"
#include "sprites/SpriteUtil.h"

namespace {

// Where movements end: arrival stops the engine here, departure runs far past the screen.
constexpr int kArrivalTargetNorth = -150;
constexpr int kArrivalTargetWest = 45;
constexpr int kArrivalTargetEast = 772;
constexpr int kDepartureTargetBack = -19999;  // north and west
constexpr int kDepartureTargetEast = 20000;
constexpr int kGoneBeyondStart = -400;        // the last part's coordinate once off screen
constexpr int kGoneBeyondEast = 1200;

constexpr std::uint32_t kPauseScenicMs = 1600;
constexpr std::uint32_t kPauseQuorvikMs = 800;
constexpr std::uint32_t kLoadingDoneMs = 1500;

constexpr int kArrivingSoundDistance = 1750;
constexpr int kWhistleDistance = 1000;
constexpr int kStoppingDistance = 25;

struct Profile {
    double acceleration, cruise, deceleration;
};
constexpr Profile kArrival{0.01, 0.25, 0.0001};
constexpr Profile kAdvance{0.0001, 0.19, 0.0001};
constexpr Profile kDeparture{0.0001, 0.24, 0.0001};

// A saved running profile is one StartProfile makes: from rest at its start to rest at the
// target, with the rates of one of the three profiles in one of the two senses. Any other
// could run the train anywhere, out of the int range too.
bool IsTrainProfile(const std::array<double, TrainRecord::kMotionValues>& m, std::int32_t target)
{
    // t0, p0, vs, a, vc, p1, ve, d as Setup takes them.
    if (m[2] != 0 || m[6] != 0 || m[5] != target || !(m[1] > -(1 << 24) && m[1] < (1 << 24)))
        return false;
    for (const Profile& profile : {kArrival, kAdvance, kDeparture})
        for (const double sign : {1.0, -1.0})
            if (m[3] == sign * profile.acceleration && m[4] == sign * profile.cruise && m[7] == -sign * profile.deceleration)
                return true;
    return false;
}

// Process-wide memories of the car builds: the colour of the last car, and the cars still to
// come before a bonus picture car may appear again.
int s_nLastCarColour = -1;
int s_nBonusCoolDown = 3;

bool IsBool(std::int32_t value) { return value == 0 || value == 1; }

}  // namespace

// Percent chance of a bonus picture car. It rises from 10 at level 1 to 50 at level 20 with
// integer division: level 10 gives 10 + 360 / 19 = 28. Layout 4 adds 25, so the highest sum is 75,
// equal to the flat value used when four or more custom pictures are unshown.
int BonusCarChance(int level, int layoutType, int unshownCustom)
{
    if (unshownCustom >= 4)
        return 75;
    int chance = level <= 1 ? 10 : level >= 20 ? 50 : 10 + (40 * level - 40) / 19;
    if (layoutType == 4)
        chance += 25;
    return chance;
}

// ---------------------------------------------------------------------------------------------
// Building

bool CTrain::Append(std::unique_ptr<CTrainPart> part)
{
    if (m_nPartCount >= kMaxTrainParts)
        return false;
    m_apParts[static_cast<std::size_t>(m_nPartCount++)] = std::move(part);
    return true;
}

bool CTrain::AddPart(int type, int frame)
{
    if (m_nPartCount >= kMaxTrainParts)
        return false;
    std::unique_ptr<CTrainPart> part = CreateTrainPart(type);
    // The part gets the current count as its index, so Append has to follow directly for index and
    // array position to agree; TrainRecord::Read refuses saved parts where they differ. A part
    // that fails is told to drop its sprites before it is deleted.
    if (!part->Create(this, m_nPartCount, frame, m_nDirection)) {
        part->DiscardSprites();
        return false;
    }
    return Append(std::move(part));
}

bool CTrain::AddCar(int frame, int kind, int number)
{
    if (m_nPartCount >= kMaxTrainParts)
        return false;
    auto car = std::make_unique<CTrainCar>();
    if (!car->Create(this, m_nPartCount, frame, m_nDirection, kind, number)) {
        car->DiscardSprites();
        return false;
    }
    return Append(std::move(car));
}

bool CTrain::Build(int trackId, int style, int direction, int x, int y, int partCount)
{
    // At least an engine, one car and a caboose. Boxes aren't in partCount: 5 on a horizontal
    // train means 3 cars plus 2 boxes, 7 parts in the end, and AddPart fails if that passes
    // kMaxTrainParts.
    if (partCount < 3 || partCount > kMaxTrainParts || direction < TRAIN_NORTH || direction > TRAIN_WEST)
        return false;
    m_nTrackId = trackId;
    m_nStyle = style;
    m_nDirection = direction;
    m_nOrientation = OrientationOf(direction);
    m_nX = x;
    m_nY = y;
    if (!AddPart(PART_ENGINE, style))
        return false;

    const bool vertical = m_nOrientation == TRAIN_VERTICAL;
    const int bonusKind = vertical ? CAR_VERTICAL_BONUS : CAR_HORIZONTAL_BONUS;
    const CarKindInfo* bonusSize = FindCarKind(bonusKind);
    const int cars = partCount - 2;
    for (int i = 0; i < cars; ++i) {
        int colour = Rand() % 5 + 1;
        // One redraw makes a repeated colour rarer without ruling it out: the chance falls from
        // about 1 in 5 to 1 in 25.
        if (colour == s_nLastCarColour)
            colour = Rand() % 5 + 1;
        s_nLastCarColour = colour;
        int kind = vertical ? CAR_VERTICAL : CAR_HORIZONTAL;

        if (s_nBonusCoolDown > 0)
            --s_nBonusCoolDown;
        const bool showCustom = !g_pGameApp || g_pGameApp->m_Settings.m_bShowCustom;
        const int unshown =
            showCustom ? g_PictureDatabase.CountUnshownCustom(bonusSize->nPictureWidth, bonusSize->nPictureHeight) : 0;
        // Shortens a long cool-down while custom pictures are waiting. The value is 3 here for the
        // car right after a bonus car that set 4; drawing 0 to 2 may let another bonus car follow
        // at once.
        if (unshown > 0 && s_nBonusCoolDown == 3)
            s_nBonusCoolDown = Rand() % 3;
        const int layoutType = g_LevelParams.m_nLayoutType;
        if (g_nPlayMode == PLAYMODE_SCENIC && s_nBonusCoolDown <= 0 && layoutType != 3 && layoutType != 5 &&
            Rand() % 100 < BonusCarChance(g_nLevel, layoutType, unshown)) {
            // With 2, the next car brings it to 1 and is ordinary, and the one after may be a
            // bonus car again; with 4, three ordinary cars come between unless the shortening
            // above applies.
            s_nBonusCoolDown = unshown >= 3 ? 2 : 4;
            kind = bonusKind;
            colour = 1;
        }
        if (g_LevelParams.m_nBonusRound) {
            kind = bonusKind;
            colour = 1;
        }
        // Numbers count down toward the caboose: three cars get 3, 2 and 1.
        if (!AddCar(colour, kind, cars - i))
            return false;
        // A box goes between two cars of a horizontal train and not after the last; advancing
        // relies on this pattern, moving two spacings and two parts at a time.
        if (!vertical && i < cars - 1 && !AddPart(PART_BOX, style))
            return false;
    }
    if (!AddPart(PART_CABOOSE, style))
        return false;
    SetState(TRAINSTATE_IDLE);
    return true;
}

void CTrain::DeleteParts()
{
    for (std::unique_ptr<CTrainPart>& part : m_apParts) {
        if (part)
            part->Release();
        part.reset();
    }
    m_nPartCount = 0;
}

void CTrain::Clear()
{
    DeleteParts();
    m_nTrackId = m_nStyle = m_nDirection = m_nOrientation = m_nX = m_nY = 0;
    m_nCurrentPart = m_nTarget = 0;
    m_nState = TRAINSTATE_IDLE;
    m_bWhistleDone = m_bStoppingDone = m_bArrivingDone = false;
    m_nWaitUntil = 0;
    m_Motion.Reset();
}

// ---------------------------------------------------------------------------------------------
// Parts

CTrainPart* CTrain::GetPart(int index) const
{
    if (index < 0 || index >= m_nPartCount)
        return nullptr;
    return m_apParts[static_cast<std::size_t>(index)].get();
}

CTrainCar* CTrain::CurrentCar() const
{
    CTrainPart* part = GetPart(m_nCurrentPart);
    return part && part->GetType() == PART_CAR ? static_cast<CTrainCar*>(part) : nullptr;
}

bool CTrain::PlacePiece(std::unique_ptr<CPiece>& piece, int x, int y, bool check)
{
    CTrainCar* car = CurrentCar();
    return car && car->PlacePiece(piece, x, y, check);
}

bool CTrain::CanPlacePiece(const CPiece* piece, int x, int y) const
{
    const CTrainCar* car = CurrentCar();
    return car && car->CanPlacePiece(piece, x, y);
}

bool CTrain::CompleteCurrentCar()
{
    CTrainCar* car = CurrentCar();
    return car && car->FillAll();
}

bool CTrain::FillCurrentCar()
{
    CTrainCar* car = CurrentCar();
    return car && car->FillRandom();
}

int CTrain::CheckRows(bool redraw)
{
    CTrainCar* car = CurrentCar();
    return car ? car->CheckRows(redraw) : 0;
}

bool CTrain::IsNextPartCar() const
{
    const CTrainPart* part = GetPart(m_nCurrentPart + 1);
    return part && part->GetType() == PART_CAR;
}

bool CTrain::IsPartAfterNextCar() const
{
    const CTrainPart* part = GetPart(m_nCurrentPart + 2);
    return part && part->GetType() == PART_CAR;
}

void CTrain::RecreateParts()
{
    for (int i = 0; i < m_nPartCount; ++i)
        m_apParts[static_cast<std::size_t>(i)]->Recreate();
}

void CTrain::RestoreParts()
{
    for (int i = 0; i < m_nPartCount; ++i)
        m_apParts[static_cast<std::size_t>(i)]->Restore();
}

int CTrain::CountCars() const
{
    int cars = 0;
    for (int i = 0; i < m_nPartCount; ++i)
        cars += m_apParts[static_cast<std::size_t>(i)]->GetType() == PART_CAR;
    return cars;
}

std::uint32_t CTrain::MinCarTime() const
{
    std::uint32_t lowest = 999999;
    for (int i = 0; i < m_nPartCount; ++i)
        if (const CTrainPart* part = GetPart(i); part->GetType() == PART_CAR)
            lowest = std::min(lowest, static_cast<const CTrainCar*>(part)->CarTime());
    return lowest;
}

std::uint32_t CTrain::TotalCarTime() const
{
    std::uint32_t total = 0;
    for (int i = 0; i < m_nPartCount; ++i)
        if (const CTrainPart* part = GetPart(i); part->GetType() == PART_CAR)
            total += static_cast<const CTrainCar*>(part)->CarTime();
    return total;
}

// ---------------------------------------------------------------------------------------------
// States

bool CTrain::TargetReached() const
{
    // Moving() is the coordinate along the track. It grows for east-bound trains and falls for the
    // others, so the comparison turns round; overshooting counts as reached.
    const int position = Moving();
    return m_nDirection == TRAIN_EAST ? position >= m_nTarget : m_nTarget >= position;
}

void CTrain::StartProfile(double acceleration, double cruise, double deceleration)
{
    // Coordinates fall on north- and west-bound trains.
    const double sign = m_nDirection == TRAIN_EAST ? 1.0 : -1.0;
    // Starts from rest at the present position and clock and is to end at rest on m_nTarget, so
    // the target has to be set before the call. East-bound trains get a cruise of 0.25 and a
    // deceleration of -0.0001 for arrival, the others -0.25 and 0.0001.
    m_Motion.Setup(g_nGameClock, Moving(), 0, sign * acceleration, sign * cruise, m_nTarget, 0, -sign * deceleration);
}

// The position is worked out from the clock, not added up per frame, so the frame rate doesn't
// change where the train is.
void CTrain::Move() { Moving() = PathToInt(m_Motion.Value(g_nGameClock)); }

void CTrain::SetState(int state)
{
    // Resetting the flags lets the cues play once per movement. Entering a state also restarts its
    // motion or wait and plays its sounds, so a second call for the current state is not without
    // effect.
    m_bWhistleDone = m_bStoppingDone = m_bArrivingDone = false;
    m_nState = state;
    switch (state) {
    case TRAINSTATE_ARRIVING:
        m_nTarget = m_nDirection == TRAIN_NORTH ? kArrivalTargetNorth
                    : m_nDirection == TRAIN_WEST ? kArrivalTargetWest
                                                 : kArrivalTargetEast;
        StartProfile(kArrival.acceleration, kArrival.cruise, kArrival.deceleration);
        break;
    case TRAINSTATE_PAUSE:
        m_nWaitUntil = g_nGameClock + (g_nPlayMode == PLAYMODE_QUORVIK ? kPauseQuorvikMs : kPauseScenicMs);
        break;
    case TRAINSTATE_ADVANCING:
        PlayTrainStartingCue(m_nTrackId);
        m_nTarget = m_nDirection == TRAIN_NORTH ? m_nY - kTrainPartSpacing
                    : m_nDirection == TRAIN_EAST ? m_nX + 2 * kTrainPartSpacing
                                                 : m_nX - 2 * kTrainPartSpacing;
        StartProfile(kAdvance.acceleration, kAdvance.cruise, kAdvance.deceleration);
        break;
    case TRAINSTATE_LOADINGDONE:
        PlayTrainLoadingDoneWhistleCue(m_nTrackId);
        m_nWaitUntil = g_nGameClock + kLoadingDoneMs;
        break;
    case TRAINSTATE_DEPARTING:
        PlayTrainWhistleCue(m_nTrackId);
        PlayTrainDepartingCue(m_nTrackId);
        m_nTarget = m_nDirection == TRAIN_EAST ? kDepartureTargetEast : kDepartureTargetBack;
        StartProfile(kDeparture.acceleration, kDeparture.cruise, kDeparture.deceleration);
        break;
    default:
        break;
    }
}

void CTrain::UpdateArriving()
{
    // Tested on the position from the last update; the cue checks below thus still run in the
    // update that moves the train onto its target, and a large clock step can fire several cues at
    // once. Part 1 is the first car, behind the engine at 0.
    if (TargetReached()) {
        if (m_nPartCount > 1)
            m_nCurrentPart = 1;
        SetState(TRAINSTATE_ATSTATION);
        return;
    }
    Move();
    const int left = std::abs(m_nTarget - Moving());
    // Distances count down to the target. A north-bound train starting at 1200 has 1350 to go to
    // -150, so the arriving sound starts with the first move and the whistle follows at y 850.
    if (left <= kArrivingSoundDistance && !m_bArrivingDone) {
        m_bArrivingDone = true;
        StartTrainArrivingSound(m_nTrackId);
    }
    if (left <= kWhistleDistance && !m_bWhistleDone) {
        m_bWhistleDone = true;
        PlayTrainWhistleCue(m_nTrackId);
    }
    if (left <= kStoppingDistance && !m_bStoppingDone) {
        m_bStoppingDone = true;
        PlayTrainStoppingCue(m_nTrackId);
        StopTrainArrivingSound(m_nTrackId);
    }
}

void CTrain::UpdateAdvancing()
{
    if (TargetReached()) {
        int next = m_nCurrentPart + 1;
        // Skips the box: from car 1, next is 2, and since part 3 exists the train goes on to 3. If
        // the list ends earlier, the index isn't pushed past it.
        if (m_nOrientation == TRAIN_HORIZONTAL && GetPart(next + 1))
            ++next;
        if (GetPart(next))
            m_nCurrentPart = next;
        SetState(TRAINSTATE_ATSTATION);
        return;
    }
    Move();
    if (std::abs(m_nTarget - Moving()) <= kStoppingDistance && !m_bStoppingDone) {
        m_bStoppingDone = true;
        PlayTrainStoppingCue(m_nTrackId);
    }
}

bool CTrain::LastPartGone() const
{
    const CTrainPart* last = GetPart(m_nPartCount - 1);
    if (!last)
        return true;
    switch (m_nDirection) {
    case TRAIN_NORTH:
        return last->GetY() < kGoneBeyondStart;
    case TRAIN_WEST:
        return last->GetX() < kGoneBeyondStart;
    default:
        return last->GetX() > kGoneBeyondEast;
    }
}

void CTrain::UpdateDeparting()
{
    if (!TargetReached())
        Move();
    if (LastPartGone())
        SetState(TRAINSTATE_GONE);
}

void CTrain::Update()
{
    switch (m_nState) {
    case TRAINSTATE_ARRIVING:
        UpdateArriving();
        break;
    case TRAINSTATE_ATSTATION:
        // A car holds the train here until it is complete, when the main window is told by a
        // posted command. A part that isn't a car has nothing to fill and goes on at once.
        if (const CTrainCar* car = CurrentCar()) {
            if (car->IsComplete()) {
                PostMessage(g_hMainWnd, WM_COMMAND, kCmdCarComplete, 0);
                SetState(TRAINSTATE_LOADINGDONE);
            }
        } else {
            SetState(TRAINSTATE_LOADINGDONE);
        }
        break;
    case TRAINSTATE_PAUSE:
        // The signed difference keeps the test right when the 32-bit clock wraps: a wait until 16
        // seen from clock 4294967280 gives -32, so the train goes on waiting.
        if (static_cast<std::int32_t>(g_nGameClock - m_nWaitUntil) >= 0)
            SetState(IsNextPartCar() || (m_nOrientation == TRAIN_HORIZONTAL && IsPartAfterNextCar())
                         ? TRAINSTATE_ADVANCING
                         : TRAINSTATE_DEPARTING);
        break;
    case TRAINSTATE_ADVANCING:
        UpdateAdvancing();
        break;
    case TRAINSTATE_LOADINGDONE:
        if (static_cast<std::int32_t>(g_nGameClock - m_nWaitUntil) >= 0) {
            if (const CTrainCar* car = CurrentCar()) {
                // Besides the wait, the row-flash sprites have to be gone, so the train doesn't
                // move off under a running flash. A car that is no longer complete keeps the train
                // in this state.
                if (car->IsComplete() && !SpriteWithIdExists(GameSprites(), kRowFlashSpriteId))
                    SetState(TRAINSTATE_PAUSE);
            } else {
                SetState(TRAINSTATE_DEPARTING);
            }
        }
        break;
    case TRAINSTATE_DEPARTING:
        UpdateDeparting();
        break;
    default:
        break;
    }
    for (int i = 0; i < m_nPartCount; ++i)
        m_apParts[static_cast<std::size_t>(i)]->Update();
}

// ---------------------------------------------------------------------------------------------
// Save and load

std::uint8_t* CTrain::Save(std::uint8_t* pos, const std::uint8_t* end) const
{
    // TrainRecord::Read takes the values in this same order, so a field added here has to be added
    // there at the same place.
    for (std::int32_t value : {m_nTrackId, m_nStyle, m_nDirection, m_nOrientation, m_nX, m_nY, m_nPartCount,
                               m_nCurrentPart, m_nState, m_nTarget})
        pos = bytes::PutI32(pos, end, value);
    for (bool flag : {m_bWhistleDone, m_bStoppingDone, m_bArrivingDone})
        pos = bytes::PutI32(pos, end, flag ? 1 : 0);
    pos = bytes::PutU32(pos, end, m_nWaitUntil);
    pos = bytes::PutI32(pos, end, m_Motion.IsValid() ? 1 : 0);
    // Doubles are stored by their bit pattern as two 32-bit words, low word first, which brings
    // back the exact value.
    for (double value : m_Motion.State()) {
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        pos = bytes::PutU32(pos, end, static_cast<std::uint32_t>(bits));
        pos = bytes::PutU32(pos, end, static_cast<std::uint32_t>(bits >> 32));
    }
    for (int i = 0; i < m_nPartCount; ++i) {
        const CTrainPart* part = GetPart(i);
        pos = bytes::PutI32(pos, end, part->GetType());
        pos = part->Save(pos, end);
    }
    return pos;
}

const std::uint8_t* TrainRecord::Read(const std::uint8_t* pos, const std::uint8_t* end)
{
    for (std::int32_t* field : {&nTrackId, &nStyle, &nDirection, &nOrientation, &nX, &nY, &nPartCount, &nCurrentPart,
                                &nState, &nTarget})
        pos = bytes::GetI32(pos, end, *field);
    std::int32_t cues[3] = {};
    for (std::int32_t& cue : cues)
        pos = bytes::GetI32(pos, end, cue);
    pos = bytes::GetU32(pos, end, nWaitUntil);
    std::int32_t active = 0;
    pos = bytes::GetI32(pos, end, active);
    bool finite = true;
    for (double& value : adMotion) {
        std::uint32_t low = 0, high = 0;
        pos = bytes::GetU32(pos, end, low);
        pos = bytes::GetU32(pos, end, high);
        const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 32) | low;
        std::memcpy(&value, &bits, sizeof value);
        finite = finite && std::isfinite(value);
    }
    if (!pos)
        return nullptr;
    // Positions and targets stay far inside the int range so that no part position overflows
    // (compared without std::abs, which has no answer for the lowest int).
    constexpr int kFar = 1 << 24;
    const auto near = [](std::int32_t v) { return v > -kFar && v < kFar; };
    const bool sound = nTrackId >= 1 && nTrackId <= 5 && nStyle >= 1 && nStyle <= 2 && nDirection >= TRAIN_NORTH &&
                       nDirection <= TRAIN_WEST && nOrientation == OrientationOf(nDirection) && near(nX) &&
                       near(nY) && nPartCount >= 0 && nPartCount <= kMaxTrainParts && nCurrentPart >= 0 &&
                       nCurrentPart < std::max<std::int32_t>(nPartCount, 1) && nState >= TRAINSTATE_IDLE &&
                       nState <= TRAINSTATE_GONE && near(nTarget) && IsBool(cues[0] & 0xff) &&
                       IsBool(cues[1] & 0xff) && IsBool(cues[2] & 0xff) && IsBool(active) && finite &&
                       (active == 0 || IsTrainProfile(adMotion, nTarget));
    if (!sound) {
        Trace("WARNING - Saved train refused (direction %d, %d parts, state %d)\n", static_cast<int>(nDirection),
              static_cast<int>(nPartCount), static_cast<int>(nState));
        return nullptr;
    }
    for (int i = 0; i < 3; ++i)
        abCueDone[static_cast<std::size_t>(i)] = (cues[i] & 0xff) != 0;
    bMotionActive = active != 0;

    parts.clear();
    parts.resize(static_cast<std::size_t>(nPartCount));
    for (int i = 0; pos && i < nPartCount; ++i) {
        Part& entry = parts[static_cast<std::size_t>(i)];
        pos = bytes::GetI32(pos, end, entry.nType);
        pos = entry.part.Read(pos, end);
        if (!pos)
            break;
        if (entry.nType < PART_ENGINE || entry.nType > PART_BOX || entry.part.nIndex != i ||
            entry.part.nDirection != nDirection) {
            Trace("WARNING - Saved train part %d refused (type %d, index %d)\n", i, static_cast<int>(entry.nType),
                  static_cast<int>(entry.part.nIndex));
            return nullptr;
        }
        if (entry.nType == PART_CAR)
            pos = entry.car.emplace().Read(pos, end, entry.part);
    }
    return pos;
}

bool CTrain::Load(const TrainRecord& record)
{
    Clear();
    m_nTrackId = record.nTrackId;
    m_nStyle = record.nStyle;
    m_nDirection = record.nDirection;
    m_nOrientation = record.nOrientation;
    m_nX = record.nX;
    m_nY = record.nY;
    m_nCurrentPart = record.nCurrentPart;
    // The state is assigned directly: SetState would clear the cue flags, play sounds and start
    // the motion or wait afresh.
    m_nState = record.nState;
    m_nTarget = record.nTarget;
    m_bWhistleDone = record.abCueDone[0];
    m_bStoppingDone = record.abCueDone[1];
    m_bArrivingDone = record.abCueDone[2];
    m_nWaitUntil = record.nWaitUntil;
    if (record.bMotionActive) {
        const auto& m = record.adMotion;
        m_Motion.Setup(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]);
    }
    for (const TrainRecord::Part& entry : record.parts) {
        std::unique_ptr<CTrainPart> part = CreateTrainPart(entry.nType);
        const bool made = entry.car ? static_cast<CTrainCar*>(part.get())->Load(this, entry.part, *entry.car)
                                    : part->Load(this, entry.part);
        // Parts already appended stay in the train; CTrackLayout::Load clears the layout after a
        // failure. m_nPartCount isn't copied from the record because Append does the counting.
        if (!made) {
            part->DiscardSprites();
            return false;
        }
        Append(std::move(part));
    }
    return true;
}
