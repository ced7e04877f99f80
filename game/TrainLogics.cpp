/*
 * Moves, fades and animates the sprites that belong to the trains. Each callback is a small state
 * machine on the Logic's m_nEvent: a run that finds kLogicEventNew sets the sprite up and picks
 * the next state, and later runs act on it. Those that depend on a train look it up again by slot
 * on every run, so they follow its changes and cope when it is gone. The fading callbacks share
 * time words that StartPeriod fills and that Ramp and PeriodOver compare with the game clock.
 */
#include "game/TrainLogics.h"

#include <cstdio>

#include "app/AppGlobals.h"
#include "app/GameUtil.h"
#include "game/GameGlobals.h"
#include "game/SoundCues.h"
#include "game/TrackLayout.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteContainer.h"
#include "sprites/SpriteMgr.h"

namespace {

// States of the Logics.
constexpr std::int32_t kStateRunning = 15;
constexpr std::int32_t kStateFadeIn = 20001;
constexpr std::int32_t kStateFadeOut = 20002;
constexpr std::int32_t kStateFadeOneWay = 20003;
constexpr std::int32_t kStateFadeBack = 20004;
constexpr std::int32_t kStateWaiting = 90002;

constexpr RECT kPlayFieldClip{0, 0, 799, 453};
constexpr std::uint32_t kRowFlashPeriodMs = 50;
constexpr int kRowFlashAlpha = 205;
constexpr int kRowFlashPhases = 3;  // returning phases before the flash goes
constexpr std::uint32_t kSignPeriodMs = 750;
constexpr std::uint32_t kSignPauseMs = 200;
constexpr int kTimerDigitOffsets[4] = {0, 9, 22, 31};  // a wider gap between minutes and seconds
constexpr int kTimerDigitZ = 10;

// Null when the slot yields no train, so callers test the result before they use it.
CTrain* TrainOf(const CSprite* sprite) { return g_TrackLayout.FindTrain(sprite->m_pLogic->m_anData[kTrainLogicSlot]); }

// 0 before the start, `top` from the end on, linear between, on the game clock.
int Ramp(const CLogic& logic, int top)
{
    const auto start = static_cast<std::int32_t>(logic.m_anTimes[kTimeStart]);
    const auto end = static_cast<std::int32_t>(logic.m_anTimes[kTimeEnd]);
    const auto now = static_cast<std::int32_t>(g_nGameClock);
    if (now <= start)
        return 0;
    // Past this test end is later than start, so the division below cannot be by zero.
    if (now >= end || end <= start)
        return top;
    // With start 1000, end 1050 and top 205, a clock of 1025 gives 25 * 205 / 50 = 102, the
    // fraction dropped. The product is formed in 64 bits so that a long period cannot overflow it.
    return static_cast<int>(static_cast<std::int64_t>(now - start) * top / (end - start));
}

// The offset moves both ends of the period: at clock 10000, an offset of 200 and a length of 750
// give 10200 to 10950.
void StartPeriod(CLogic& logic, std::uint32_t startOffset, std::uint32_t length)
{
    logic.m_anTimes[kTimeStart] = static_cast<std::int32_t>(g_nGameClock + startOffset);
    logic.m_anTimes[kTimeEnd] = static_cast<std::int32_t>(g_nGameClock + startOffset + length);
    logic.m_anTimes[kTimePeriod] = static_cast<std::int32_t>(length);
}

// Strictly later than the end, while Ramp returns its top from the end itself on. A callback that
// sets its alpha before asking therefore applies the final level of a phase before it switches.
bool PeriodOver(const CLogic& logic) { return static_cast<std::int32_t>(g_nGameClock) > logic.m_anTimes[kTimeEnd]; }

// Clamps first, because the cast alone would wrap 256 to 0.
std::uint8_t Alpha(int level) { return static_cast<std::uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level); }

const char* LightAnimationFor(int state)
{
    switch (state) {
    case TRAINSTATE_ARRIVING:
    case TRAINSTATE_DEPARTING:
        return "GAME_LIGHTSFLASH";
    case TRAINSTATE_ATSTATION:
        return "GAME_LIGHTSREDON";
    case TRAINSTATE_PAUSE:
    case TRAINSTATE_ADVANCING:
    case TRAINSTATE_LOADINGDONE:
        return "GAME_LIGHTSGREENON";
    default:
        return "GAME_LIGHTSOFF";
    }
}

// An arriving train still too far away for its light to start flashing.
bool StillFarAway(const CTrain& train)
{
    switch (train.Direction()) {
    case TRAIN_NORTH:
        return train.Y() > 1200;
    case TRAIN_EAST:
        return train.X() < -600;
    default:
        return train.X() > 1400;
    }
}

// Seven minutes and five seconds become "0705", and each character minus '0' is a frame number.
// The children must come in the left to right order of kTimerDigitOffsets, and minutes must stay
// below 100 or the text grows past four digits.
void ShowTimerDigits(CSpriteContainer& timer, int minutes, int seconds)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02i%02i", minutes, seconds);
    int i = 0;
    for (const std::unique_ptr<CSprite>& child : timer.Children())
        if (i < 4)
            child->SetImageSetFrame("GAME_NUMBERS_TIMER", digits[i++] - '0');
}

}  // namespace

int TrainCarLogic(CSprite* sprite)
{
    CTrain* train = TrainOf(sprite);
    const CTrainPart* part = train ? train->GetPart(sprite->m_pLogic->m_anData[kTrainLogicPart]) : nullptr;
    if (!part)
        return 0;
    // Done before the event test, so the sprite has its place on the first run and follows the
    // train on later ones.
    sprite->m_nX = part->GetX();
    sprite->m_nY = part->GetY();
    if (sprite->m_pLogic->m_nEvent == kLogicEventNew) {
        sprite->m_pLogic->m_nEvent = kStateFadeIn;
        part->SetSpriteFrame(sprite);
        sprite->m_rcClip = kPlayFieldClip;
        sprite->SetFlag(kSpriteNoCollision | kSpriteEventBeforeDelete);
        sprite->m_pLogic->m_nEvent = kStateFadeOut;
    }
    return 1;
}

// Alternates two phases of 50 ms: the alpha climbs from 0 to 205, then drops from 255 to 50. A
// phase starts from the clock at the moment the one before is found over, so a late run lengthens
// the flash rather than skipping a phase.
int TrainRowPackLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    switch (logic.m_nEvent) {
    case kLogicEventNew:
        sprite->SetFlag(kSpriteNoCollision);
        sprite->m_nRenderFlags |= kRenderTranslucent;
        sprite->SetImageSetFrame("GAME_ROWPACK", logic.m_anData[kRowPackKind]);
        logic.m_anData[kFlashCount] = 0;
        StartPeriod(logic, 0, kRowFlashPeriodMs);
        logic.m_nEvent = kStateFadeOneWay;
        break;
    case kStateFadeOneWay:
        sprite->m_nAlpha = Alpha(Ramp(logic, kRowFlashAlpha));
        if (PeriodOver(logic)) {
            StartPeriod(logic, 0, kRowFlashPeriodMs);
            logic.m_nEvent = kStateFadeBack;
            // Only rising phases are counted. Counts 1, 2 and 3 lead to a falling phase and the
            // fourth marks the sprite for deletion, so the flash has four rises and three falls,
            // at least 350 ms.
            if (++logic.m_anData[kFlashCount] > kRowFlashPhases)
                sprite->SetFlag(kSpriteDelete);
        }
        break;
    case kStateFadeBack:
        sprite->m_nAlpha = Alpha(255 - Ramp(logic, kRowFlashAlpha));
        if (PeriodOver(logic)) {
            StartPeriod(logic, 0, kRowFlashPeriodMs);
            logic.m_nEvent = kStateFadeOneWay;
        }
        break;
    default:
        break;
    }
    return 1;
}

int TrainTimerLogic(CSprite* sprite)
{
    auto* timer = dynamic_cast<CSpriteContainer*>(sprite);
    if (!timer)
        return 1;
    CLogic& logic = *sprite->m_pLogic;
    const CTrain* train = TrainOf(sprite);
    const CTrainCar* car = train ? train->CurrentCar() : nullptr;
    int minutes = 0, seconds = 0;
    SplitMinutesSeconds(car ? car->CarTime() : 0, &minutes, &seconds);
    if (minutes >= 100) {
        minutes = 99;
        seconds = 59;
    }
    if (logic.m_nEvent == kLogicEventNew) {
        logic.m_nEvent = kStateRunning;
        sprite->SetFlag(kSpriteNoCollision);
        for (int offset : kTimerDigitOffsets)
            timer->CreateChildByName(kTrackTimerDigitSpriteId, sprite->m_nX + offset, sprite->m_nY, kTimerDigitZ,
                                     "TrainTimerDigitLogic", 0);
        ShowTimerDigits(*timer, minutes, seconds);
        // No real time equals -1, so the test below passes on this same run, even at 00:00, and
        // the new digits get their Logics run.
        logic.m_anData[kTimerMinutes] = logic.m_anData[kTimerSeconds] = -1;
    }
    if (logic.m_nEvent == kStateRunning &&
        (minutes != logic.m_anData[kTimerMinutes] || seconds != logic.m_anData[kTimerSeconds])) {
        ShowTimerDigits(*timer, minutes, seconds);
        logic.m_anData[kTimerMinutes] = minutes;
        logic.m_anData[kTimerSeconds] = seconds;
        timer->RunChildLogics();
    }
    return 1;
}

int TrainTimerDigitLogic(CSprite* sprite)
{
    if (sprite->m_pLogic->m_nEvent == kLogicEventNew) {
        sprite->SetFlag(kSpriteNoCollision);
        sprite->m_pLogic->m_nEvent = kStateRunning;
    }
    return 1;
}

int TrainClickSignLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    const CTrain* train = TrainOf(sprite);
    const CTrainCar* car = train ? train->CurrentCar() : nullptr;
    // The position below needs a car, and the sign belongs only to a paused train. When the train
    // is gone or has left the pause, the sign is also hidden, so it does not show while its
    // deletion is pending; a paused train without a current car only gets the flag.
    if (!train || train->State() != TRAINSTATE_PAUSE || !car) {
        if (!train || train->State() != TRAINSTATE_PAUSE)
            sprite->m_nRenderFlags |= kRenderHidden;
        sprite->SetFlag(kSpriteDelete);
        return 1;
    }
    sprite->m_nX = car->GetX();
    sprite->m_nY = car->GetY() + (train->Orientation() == TRAIN_VERTICAL ? 165 : 80);
    switch (logic.m_nEvent) {
    case kLogicEventNew:
        sprite->SetFlag(kSpriteNoCollision);
        sprite->m_nRenderFlags |= kRenderTranslucent;
        sprite->SetImageSet("GAME_SIGNS_TRAINADVANCE");
        StartPeriod(logic, 0, kSignPeriodMs);
        logic.m_nEvent = kStateFadeOneWay;
        break;
    case kStateFadeOneWay:
        sprite->m_nAlpha = Alpha(Ramp(logic, 255));
        if (PeriodOver(logic)) {
            StartPeriod(logic, 0, kSignPeriodMs);
            logic.m_nEvent = kStateFadeBack;
        }
        break;
    case kStateFadeBack:
        sprite->m_nAlpha = Alpha(255 - Ramp(logic, 255));
        if (PeriodOver(logic)) {
            // The next rise starts 200 ms ahead and Ramp gives 0 until then, so the sign stays
            // invisible between blinks. Fall, pause and rise together take at least 750 + 200 +
            // 750 = 1700 ms.
            StartPeriod(logic, kSignPauseMs, kSignPeriodMs);
            logic.m_nDelay = kSignPauseMs;
            logic.m_nEvent = kStateFadeOneWay;
        }
        break;
    default:
        break;
    }
    return 1;
}

int TrainLightLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kLogicEventNew) {
        sprite->SetFlag(kSpriteNoCollision);
        sprite->SetImageSetFrame("GAME_LAYOUTS_COMMON_TRACKLIGHTS", 1);
        logic.m_anData[kLightShownState] = -1;
        sprite->SetAni("GAME_LIGHTSOFF", false);
        logic.m_nEvent = kStateWaiting;
    }
    if (logic.m_nEvent != kStateWaiting)
        return 1;
    const CTrain* train = TrainOf(sprite);
    // A state is recorded only when its animation is set. A change up to PHASE_TIPS is therefore
    // not lost: if it still holds in a later phase, it still differs from the recorded state and
    // is shown then.
    if (train && train->State() != logic.m_anData[kLightShownState] && g_nPlayPhase > PHASE_TIPS) {
        const int state = train->State();
        // Far away, the light stays dark and the test runs again next frame.
        if (state == TRAINSTATE_ARRIVING && StillFarAway(*train)) {
            sprite->SetImageSetFrame("GAME_LAYOUTS_COMMON_TRACKLIGHTS", 1);
            return 1;
        }
        logic.m_anData[kLightShownState] = state;
        sprite->SetAni(LightAnimationFor(state), false);
        // Reached only on a state change, so the sound starts once for an arrival or departure
        // instead of on every run.
        if (state == TRAINSTATE_ARRIVING || state == TRAINSTATE_DEPARTING)
            StartTrainLightsSound(train->TrackId());
    }
    sprite->m_AniPlayer.Step(g_nSpriteElapsed);
    return 1;
}
