/*
 * Drives the sprites of the bonus round as small state machines, each keeping its state in its
 * Logic's m_nEvent. The conductor leads: it creates the sign, waits for it to rest, shows the
 * instructions, waits for the train, builds the timer, counts it up and starts the car's clock. It
 * reaches the other sprites by uids kept in its record, while the sign and its shadow are linked
 * to each other. A load replays the conductor's first step and then jumps to the countdown, so the
 * set-up code serves both ways in.
 */
#include "game/BonusRound.h"

#include <algorithm>

#include "app/AppGlobals.h"
#include "app/GameUtil.h"
#include "game/GameServices.h"
#include "game/LevelParams.h"
#include "game/LogicFades.h"
#include "game/LogicRecord.h"
#include "game/PieceBelt.h"
#include "game/SoundCues.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "platform/bytes.h"
#include "platform/trace.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteContainer.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"

namespace {

// The conductor's record: the timer's sprites, the signs and the count-up.
enum ConductorWord {
    // Uids are stored rather than pointers, so a sprite that has gone is looked up as null. The
    // record is words in the Logic, loaded and stored again on each run.
    kGoldMinutes, kGoldSeconds, kShadowMinutes, kShadowSeconds, kSignUid, kInstructionsUid, kGoldColonUid,
    kTotalSeconds, kCountStart, kCountEnd, kConductorWords
};
using ConductorRecord = std::array<std::int32_t, kConductorWords>;
// Data words of the conductor.
enum : int { kAppearPlayed = 0, kTurnedRed = 1 };
// Data words of the flying sign.
enum : int { kFromX = 0, kFromY = 1, kToX = 2, kToY = 3 };
// Slots of the sign's m_anTimes: when its flight begins and ends.
enum : int { kTimeStart = 0, kTimeEnd = 1 };
// Landed lasts one run of the sign's logic. Resting is what the conductor waits for and what stops
// the shadow from following.
enum : std::int32_t { kStateLanded = 5, kStateResting = 15 };

constexpr std::int32_t kRoundZ = 150;
constexpr std::uint8_t kShadowAlpha = 175;
constexpr int kColonFrame = 10;
constexpr int kRedSeconds = 30;
constexpr const char* kGold = "GAME_NUMBERS_BONUSTIMERGOLD";
constexpr const char* kAlpha = "GAME_NUMBERS_BONUSTIMERALPHA";
constexpr const char* kRed = "GAME_NUMBERS_BONUSTIMERRED";

bool Horizontal() { return g_TrackLayout.Orientation() == TRAIN_HORIZONTAL; }

// Null when the layout has no trains, so callers test it before asking for a state or car.
CTrain* FirstTrain() { return g_TrackLayout.TrainCount() > 0 ? g_TrackLayout.FindTrain(0) : nullptr; }

CTrainCar* BonusCar()
{
    CTrain* train = FirstTrain();
    return train ? train->CurrentCar() : nullptr;
}

// All the round's sprites share one id, so the state picks out the conductor: no other logic here
// enters BONUS_COUNTDOWN.
CSprite* CountingConductor() { return FindSpriteWithIdAndState(GameSprites(), kBonusRoundId, BONUS_COUNTDOWN); }

// A uid of 0 stands for a sprite that was not created and gives null, as does a missing sprite
// manager.
CSprite* Registered(std::int32_t uid)
{
    CSpriteMgr* sprites = GameSprites();
    return sprites && uid ? sprites->FindRegistered(uid) : nullptr;
}

// The cast gives null for a uid that belongs to a sprite of another class.
CSpriteNum* Number(std::int32_t uid) { return dynamic_cast<CSpriteNum*>(Registered(uid)); }

CSprite* CreateRoundSprite(int x, int y, std::int32_t z, const char* logicName, std::uint32_t flags)
{
    CSpriteMgr* sprites = GameSprites();
    return sprites ? sprites->CreateSprite(kBonusRoundId, x, y, z, logicName, flags) : nullptr;
}

// Returns the new number's uid, or 0 on failure; later updates then skip that number and the round
// goes on without it.
std::int32_t MakeTimerNumber(const char* digits, int x, int y, std::int32_t z, int width, int spacing, std::uint32_t flags, bool shadow)
{
    CSpriteMgr* sprites = GameSprites();
    CSpriteNum* number = sprites ? CSpriteNum::Create(*sprites, kBonusRoundId, 0, digits, x, y, z, width, spacing, flags) : nullptr;
    if (!number)
        return 0;
    if (shadow)
        number->SetAlpha(true, kShadowAlpha);
    number->Layout();
    return number->m_nUid;
}

std::int32_t MakeColon(const char* digits, int x, int y, std::int32_t z, bool shadow)
{
    CSprite* colon = CreateRoundSprite(x, y, z, "DoNothing", 0);
    if (!colon)
        return 0;
    colon->SetImageSetFrame(digits, kColonFrame);
    if (shadow) {
        colon->m_nAlpha = kShadowAlpha;
        colon->m_nRenderFlags |= kRenderTranslucent;
    }
    return colon->m_nUid;
}

// Minutes, colon and seconds stand in a row, each with a translucent copy 5 right, 5 down and one
// z lower. In a horizontal layout the gold ones are at x 55, 93 and 163. The colon's shadow has no
// word in the record because nothing changes it later.
void CreateBonusTimer(ConductorRecord& record)
{
    const int x0 = Horizontal() ? 55 : 610, y0 = Horizontal() ? 405 : 230;
    constexpr std::uint32_t secondsFormat = CSpriteNum::kCentred | CSpriteNum::kZeroPadded;
    record[kGoldMinutes] = MakeTimerNumber(kGold, x0, y0, kRoundZ, 1, 0, 0, false);
    record[kShadowMinutes] = MakeTimerNumber(kAlpha, x0 + 5, y0 + 5, kRoundZ - 1, 1, 0, 0, true);
    record[kGoldSeconds] = MakeTimerNumber(kGold, x0 + 108, y0, kRoundZ, 2, 6, secondsFormat, false);
    record[kShadowSeconds] = MakeTimerNumber(kAlpha, x0 + 113, y0 + 5, kRoundZ - 1, 2, 6, secondsFormat, true);
    record[kGoldColonUid] = MakeColon(kGold, x0 + 38, y0, kRoundZ, false);
    MakeColon(kAlpha, x0 + 43, y0 + 5, kRoundZ - 1, true);
}

// Reports whether the value differs from the one shown, which lets callers sound a cue once per
// change instead of on each run. A missing number counts as unchanged.
bool SetNumber(std::int32_t uid, int value)
{
    CSpriteNum* number = Number(uid);
    if (!number)
        return false;
    const bool changed = number->m_nValue != value;
    number->SetValue(value);
    number->Layout();
    return changed;
}

// The time on all four numbers; true when a shown value changed.
bool ShowTimer(const ConductorRecord& record, std::uint32_t ms, int& minutes, int& seconds)
{
    SplitMinutesSeconds(ms, &minutes, &seconds);
    bool changed = SetNumber(record[kGoldMinutes], minutes);
    // The call stands before the || so that the seconds are set even when the minutes have already
    // changed. At 1:00 to 0:59 both must be updated.
    changed = SetNumber(record[kGoldSeconds], seconds) || changed;
    SetNumber(record[kShadowMinutes], minutes);
    SetNumber(record[kShadowSeconds], seconds);
    return changed;
}

// Swaps the image set under the gold digits and lays them out again, keeping their values. Without
// the red set the digits stay gold. The shadows are left alone.
void TurnRed(const ConductorRecord& record)
{
    CImageSetMgr* sets = GameImageSets();
    CImageSet* red = sets ? sets->Find(kRed) : nullptr;
    for (ConductorWord word : {kGoldMinutes, kGoldSeconds})
        if (CSpriteNum* number = Number(record[word]); number && red) {
            number->m_pImageSet = red;
            number->Layout();
        }
    if (CSprite* colon = Registered(record[kGoldColonUid]))
        colon->SetImageSetFrame(kRed, kColonFrame);
}

// Shows the time of the current car; without a car the timer keeps its last value.
void RunCountdown(CLogic& logic, const ConductorRecord& record)
{
    const CTrainCar* car = BonusCar();
    if (!car)
        return;
    int minutes = 0, seconds = 0;
    const bool changed = ShowTimer(record, car->CarTime(), minutes, seconds);
    // With 0:31 left the timer is still gold, at 0:30 it turns red. The minutes must be tested
    // too, or 1:20 would count as the last seconds.
    const bool lastSeconds = minutes == 0 && seconds <= kRedSeconds;
    // The flag makes the change to red happen once. Restore clears it because the rebuilt timer is
    // gold again.
    if (lastSeconds && !logic.m_anData[kTurnedRed]) {
        TurnRed(record);
        logic.m_anData[kTurnedRed] = 1;
    }
    // Needs a changed value, so a second that spans many runs ticks once.
    if (lastSeconds && changed)
        PlayTicTocCue(BonusTickVolume(seconds));
}

// The sign at rest, the instructions and the timer, as the countdown needs them.
void Restore(CLogic& logic, ConductorRecord& record)
{
    // The first run does the sign's set-up, which needs its new state; the second takes the
    // restore event and jumps to the end of the flight. Setting the event before the first run
    // would skip the images and the target position.
    if (CSprite* sign = Registered(record[kSignUid])) {
        RunSpriteLogic(sign);
        sign->m_pLogic->m_nEvent = BONUS_RESTORE;
        RunSpriteLogic(sign);
    }
    if (CSprite* instructions = CreateRoundSprite(0, 0, kRoundZ, "BonusInstructionsLogic", 0)) {
        record[kInstructionsUid] = instructions->m_nUid;
        RunSpriteLogic(instructions);
        instructions->m_pLogic->m_nEvent = BONUS_RESTORE;
        RunSpriteLogic(instructions);
    }
    // The countdown reads the uids this puts in the record, so it comes before the change of step.
    CreateBonusTimer(record);
    logic.m_anData[kTurnedRed] = 0;
    logic.m_nEvent = BONUS_COUNTDOWN;
}

}  // namespace

// The tick grows louder as time runs out: 30 seconds or more give 110 - 102 = 8, 15 give 110 - 78
// = 32, and 0 or less give 110 - 55 = 55.
int BonusTickVolume(int seconds)
{
    const int v = seconds <= 0 ? 55 : seconds >= kRedSeconds ? 102 : seconds * 47 / 30 + 55;
    return 110 - v;
}

bool SpawnBonusConductor() { return CreateRoundSprite(0, 0, kRoundZ, "BonusConductorLogic", 0) != nullptr; }

void RemoveBonusConductor() { KillSpritesWithId(GameSprites(), kBonusRoundId, true); }

// A layout without a train does not block saving; a train that is there must be at the station.
bool IsBonusRoundSavable()
{
    if (!g_LevelParams.m_nBonusRound)
        return true;
    const CTrain* train = FirstTrain();
    return CountingConductor() && (!train || train->State() == TRAINSTATE_ATSTATION);
}

// Only the flag is written, since a load rebuilds the sprites from scratch. The train's state is
// not tested here; IsBonusRoundSavable does that.
std::uint8_t* SaveBonusRound(std::uint8_t* pos, const std::uint8_t* end)
{
    const bool counting = g_LevelParams.m_nBonusRound && CountingConductor();
    return bytes::PutI32(pos, end, counting ? 1 : 0);
}

// The flag is checked against g_LevelParams, so the level's parameters must be in place before
// this is called.
const std::uint8_t* LoadBonusRound(const std::uint8_t* pos, const std::uint8_t* end)
{
    std::int32_t counting = 0;
    pos = bytes::GetI32(pos, end, counting);
    if (!pos || counting < 0 || counting > 1 || (counting == 1 && !g_LevelParams.m_nBonusRound)) {
        Trace("WARNING - Saved bonus round refused (%d)\n", static_cast<int>(counting));
        return nullptr;
    }
    if (counting == 1)
        if (CSprite* conductor = CreateRoundSprite(0, 0, kRoundZ, "BonusConductorLogic", 0)) {
            // Three runs, in this order: the first sets the conductor up and creates the sign, the
            // second builds the resting sign, instructions and timer, and the third shows the
            // car's remaining time at once.
            RunSpriteLogic(conductor);
            conductor->m_pLogic->m_nEvent = BONUS_RESTORE;
            RunSpriteLogic(conductor);
            RunSpriteLogic(conductor);
        }
    // The conductor's first run stops the belt, and a restored one never passes through
    // BONUS_INSTRUCTIONS, which would start it again.
    g_MainBelt.SetStopped(false);
    return pos;
}

// Each run performs at most one step, and a step that lacks what it needs leaves the state
// unchanged to try again on the next run.
int BonusConductorLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    std::int32_t& step = logic.m_nEvent;
    // This is a working copy: new uids and times last only if control reaches StoreLogicRecord at
    // the end, so steps must leave by break, not return.
    ConductorRecord record = LoadLogicRecord<kConductorWords>(logic);
    const std::int64_t now = GameNow();
    if (step == kLogicEventNew) {
        sprite->m_nRenderFlags |= kRenderHidden;
        sprite->SetFlag(kSpriteNoCollision);
        // The belt stands still while the sign flies in and runs again once the instructions are
        // up.
        g_MainBelt.SetStopped(true);
        step = BONUS_SIGN;
    }
    switch (step) {
    case BONUS_SIGN:
        // The step advances only when the sign exists, because the next one waits for that sign to
        // rest.
        if (CSprite* sign = CreateRoundSprite(0, 0, kRoundZ, "BonusSignLogic", 0)) {
            record[kSignUid] = sign->m_nUid;
            PlayBonusSignFlyInCue();
            step = BONUS_SIGNFLYING;
        }
        break;
    case BONUS_SIGNFLYING:
        if (const CSprite* sign = Registered(record[kSignUid]); sign && sign->m_pLogic->m_nEvent == kStateResting) {
            logic.m_nDelay = 1000;
            step = BONUS_INSTRUCTIONS;
        }
        break;
    case BONUS_INSTRUCTIONS:
        // Missing instructions do not hold the round up; their word in the record just stays as it
        // was.
        if (CSprite* instructions = CreateRoundSprite(0, 0, kRoundZ, "BonusInstructionsLogic", 0))
            record[kInstructionsUid] = instructions->m_nUid;
        PlayCityClickToContinueCue();
        g_MainBelt.SetStopped(false);
        step = BONUS_WAITTRAIN;
        break;
    case BONUS_WAITTRAIN:
        if (const CTrain* train = FirstTrain(); train && train->State() == TRAINSTATE_ATSTATION) {
            logic.m_nDelay = 500;
            step = BONUS_BUILDTIMER;
        }
        break;
    case BONUS_BUILDTIMER:
        CreateBonusTimer(record);
        record[kTotalSeconds] = g_LevelParams.GetBonusSeconds();
        // The count-up runs from 333 to 1833 after now, a span of 1500. The words are 32 bits
        // wide, so the clock's value must fit in them.
        record[kCountStart] = static_cast<std::int32_t>(now + 333);
        record[kCountEnd] = static_cast<std::int32_t>(now + 1833);
        logic.m_nDelay = 333;
        step = BONUS_COUNTUP;
        break;
    case BONUS_COUNTUP: {
        // The step runs many times, so the flag keeps the appearance cue to the first of them.
        if (!logic.m_anData[kAppearPlayed]) {
            logic.m_anData[kAppearPlayed] = 1;
            PlayBonusTimerAppearCue();
        }
        const int total = record[kTotalSeconds];
        // With a total of 90, the halfway point at 750 after the start gives 45, shown as 0:45.
        const int s = Interpolate(now, record[kCountStart], record[kCountEnd], 0, total);
        int minutes = 0, seconds = 0;
        if (ShowTimer(record, static_cast<std::uint32_t>(s) * 1000u, minutes, seconds))
            PlayBonusTimerCountUpCue();
        // Reaching the total ends the step, so a total of 0 ends it on its first run.
        if (s == total) {
            PlayBonusTimerCountUpStopCue();
            logic.m_nDelay = 950;
            step = BONUS_STARTCAR;
        }
        break;
    }
    case BONUS_STARTCAR:
        // The car's clock starts only now, after the count-up, so the staging costs the player no
        // time. Without a current car the step waits.
        if (CTrainCar* car = BonusCar()) {
            car->StartTimer();
            logic.m_anData[kTurnedRed] = 0;
            PlayBonusLevelStartCue();
            step = BONUS_COUNTDOWN;
        }
        break;
    case BONUS_COUNTDOWN:
        RunCountdown(logic, record);
        break;
    case BONUS_RESTORE:
        Restore(logic, record);
        break;
    default:
        break;
    }
    StoreLogicRecord(logic, record);
    return 0;
}

// Returns 0 in every state. A new sign is set up and makes its first flight step in the same run.
int BonusSignLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    std::int32_t& state = logic.m_nEvent;
    const std::int64_t now = GameNow();
    if (state == kLogicEventNew) {
        const bool horizontal = Horizontal();
        sprite->SetImageSetFrame(horizontal ? "GAME_SIGNS_BONUSROUND_HORZ" : "GAME_SIGNS_BONUSROUND_VERT", 1);
        sprite->SetAni("GAME_BONUSFLOAT", false);
        // The link goes both ways: the shadow reads the sign's position through it, and a restore
        // reaches the shadow from the sign. It is made before the shadow's first run because that
        // run already looks at the sign.
        if (CSprite* shadow = CreateRoundSprite(-999, -999, sprite->m_nZ - 1, "BonusSignShadowLogic", 0)) {
            shadow->SetLinked(sprite);
            sprite->SetLinked(shadow);
            RunSpriteLogic(shadow);
        }
        sprite->SetFlag(kSpriteNoCollision);
        // The horizontal sign flies from x -200 to 400 at y 35, the vertical one from y -150 to
        // 230 at x 130. The target is kept in the data words because a restore needs it too.
        const int from[2] = {horizontal ? -200 : 130, horizontal ? 35 : -150};
        const int to[2] = {horizontal ? 400 : 130, horizontal ? 35 : 230};
        logic.m_anData[kFromX] = from[0];
        logic.m_anData[kFromY] = from[1];
        logic.m_anData[kToX] = to[0];
        logic.m_anData[kToY] = to[1];
        logic.m_anTimes[kTimeStart] = static_cast<std::int32_t>(now);
        logic.m_anTimes[kTimeEnd] = static_cast<std::int32_t>(now + 1500);
        state = BONUS_SIGNFLYING;
    }
    switch (state) {
    case BONUS_SIGNFLYING: {
        const std::int64_t start = logic.m_anTimes[kTimeStart], end = logic.m_anTimes[kTimeEnd];
        sprite->m_nX = Interpolate(now, start, end, logic.m_anData[kFromX], logic.m_anData[kToX]);
        sprite->m_nY = Interpolate(now, start, end, logic.m_anData[kFromY], logic.m_anData[kToY]);
        // Tested after the move, so the sign is placed for the end time before its state changes.
        if (now >= end) {
            PlayBonusSignFlyStopCue();
            state = kStateLanded;
        }
        break;
    }
    // This extra run gives the shadow a chance to copy the final position. Going straight to
    // resting would leave a shadow that runs after the sign one step behind.
    case kStateLanded:
        state = kStateResting;
        break;
    case kStateResting:
        // The resting sign's animation stands still until the car's timer runs, and again whenever
        // it stops.
        if (const CTrainCar* car = BonusCar(); car && car->TimerRunning())
            sprite->m_AniPlayer.Step(g_nSpriteElapsed);
        break;
    case BONUS_RESTORE:
        sprite->m_nX = logic.m_anData[kToX];
        sprite->m_nY = logic.m_anData[kToY];
        // The shadow follows only a flying sign: it is put beside the jumped sign here.
        if (CSprite* shadow = sprite->GetLinked()) {
            shadow->m_nX = sprite->m_nX + 5;
            shadow->m_nY = sprite->m_nY + 5;
        }
        state = kStateResting;
        break;
    default:
        break;
    }
    return 0;
}

// The shadow's own state only marks its set-up as done; whether it moves depends on the sign's
// state.
int BonusSignShadowLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kLogicEventNew) {
        sprite->SetImageSetFrame(Horizontal() ? "GAME_SIGNS_BONUSROUND_HORZ_ALPHA" : "GAME_SIGNS_BONUSROUND_VERT_ALPHA", 1);
        sprite->m_nAlpha = kShadowAlpha;
        sprite->m_nRenderFlags |= kRenderTranslucent;
        sprite->SetFlag(kSpriteNoCollision);
        logic.m_nEvent = kStateResting;
    }
    if (const CSprite* sign = sprite->GetLinked(); sign && sign->m_pLogic->m_nEvent != kStateResting) {
        sprite->m_nX = sign->m_nX + 5;
        sprite->m_nY = sign->m_nY + 5;
    }
    return 0;
}

// Set-up happens on the first run and later runs return at once, so the restore event changes
// nothing visible here.
int BonusInstructionsLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent != kLogicEventNew)
        return 0;
    logic.m_nEvent = kStateResting;
    sprite->SetImageSetFrame("GAME_SIGNS_FILLCAR", 1);
    sprite->m_nX = Horizontal() ? 400 : 130;
    sprite->m_nY = Horizontal() ? 80 : 300;
    // The shadow takes its place and z from this sprite, so the position must be set first.
    CreateRoundSprite(sprite->m_nX + 2, sprite->m_nY + 2, sprite->m_nZ - 1, "BonusInstructionsShadowLogic", kSpriteRunAtCreation);
    sprite->SetFlag(kSpriteNoCollision);
    return 0;
}

// Uses frame 2 of the image set whose frame 1 is the sign itself, and stays where it was created.
int BonusInstructionsShadowLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent != kLogicEventNew)
        return 0;
    logic.m_nEvent = kStateResting;
    sprite->SetImageSetFrame("GAME_SIGNS_FILLCAR", 2);
    sprite->m_nAlpha = kShadowAlpha;
    sprite->m_nRenderFlags |= kRenderTranslucent;
    sprite->SetFlag(kSpriteNoCollision);
    return 0;
}
