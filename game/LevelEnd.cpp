/*
 * Runs the sign that closes a level as a state machine kept in the sprite logic's m_nEvent. The
 * three sign entry points hand RunLevelEndSign a SignStyle, whose function pointers set up the
 * figures, count them and settle the score. A sign drops in, counts, finishes, waits for a click
 * or key and drops out, after which EndSign posts the next phase and removes the sprites. Between
 * calls the figures and sprite uids live in a Record in the logic's buffer, which a call loads
 * early and stores at its end. The scoring functions near the end touch no sprites.
 */
#include "game/LevelEnd.h"

#include <algorithm>
#include <array>

#include "app/AppGlobals.h"
#include "app/GameUtil.h"
#include "game/CityLogics.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/GameServices.h"
#include "game/LevelParams.h"
#include "game/LogicFades.h"
#include "game/LogicRecord.h"
#include "game/PieceBelt.h"
#include "game/ScorePopups.h"
#include "game/SoundCues.h"
#include "game/TrackLayout.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteContainer.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"

namespace {

// Values of m_nEvent. The count steps climb by one from kFirstCount, and RunLevelEndSign treats
// what lies between there and the style's final state as counting, so a new step must stay below
// 19024 for the Quorvik sign and below 19026 for the other two.
enum : std::int32_t {
    kSetUp = 0,
    kDropInStart = 19001,
    kDroppingIn = 19002,
    kFirstCount = 19003,
    kQuorvikFinal = 19024,
    kQuorvikWaiting = 19025,
    kFinal = 19026,
    kWaiting = 19027,
    kDropOutStart = 19028,
    kDroppingOut = 19029,
};
// States of the shadow's logic. The sign passes kShadowFollowing when it runs the shadow itself,
// which is what lets LevelEndShadowLogic move it after its first call.
enum : std::int32_t { kShadowResting = 5, kShadowFollowing = 15 };
// Slots of m_anTimes during a drop; kTimeFromY holds a y position, not a time.
enum : int { kTimeStart = 0, kTimeEnd = 1, kTimeFromY = 2 };

// The count-up record in the Logic's buffer, 26 words.
enum RecordWord {
    // The words ending in Display hold the uid of a number sprite, or 0 when the sign has no such
    // number. Record takes its size from kRecordWords, so that entry has to stay last.
    kAvgMinutesDisplay, kAvgSecondsDisplay, kTargetMinutesDisplay, kTargetSecondsDisplay, kCarsDisplay, kPercentDisplay,
    kCountA, kCountB, kFromA, kToA, kFromB, kToB, kCountStart, kCountEnd,
    kPassed, kAverageMs, kSinglesDisplay, kBestMoveDisplay, kBonusDisplay, kBonusValue,
    kAvgMinutes, kAvgSeconds, kTargetMinutes, kTargetSeconds, kNotUsed, kQuorvikBonus,
    kRecordWords
};
using Record = std::array<std::int32_t, kRecordWords>;

enum class SignKind { Scenic, Quorvik, Bonus };

constexpr int kSignX = 400, kSignRestY = 225, kSignStartY = -250, kSignGoneY = 750;
// The Quorvik bonus number sits one above the skill-bonus sign, which gets the sign's z plus one,
// 196, and lies at nearly the same height (336 against 345).
constexpr std::int32_t kSignZ = 195, kNumberZ = 196, kQuorvikBonusZ = 197;
constexpr int kDropMs = 750;
constexpr std::uint32_t kCountPause = 300;
constexpr int kBurstKind = 11;
// A failed Quorvik sign still counts and bursts a bonus number, but at this y, far below the play
// area's bottom edge of 453.
constexpr int kFailedBonusY = 1200;
const RECT kPlayArea{0, 0, 799, 453};

// Numbers are kept by uid, not by pointer, and looked up again at each use. A uid of 0, or one
// that belongs to another kind of sprite, gives null, and ShowNumber and MoveNumber then do
// nothing.
CSpriteNum* FindNumber(std::int32_t uid)
{
    CSpriteMgr* sprites = GameSprites();
    return sprites && uid ? dynamic_cast<CSpriteNum*>(sprites->FindRegistered(uid)) : nullptr;
}

// Returns the new number's uid, or 0 on failure, which FindNumber takes as absent. The numbers
// share kLevelEndNumberId, so EndSign can remove them together by that id.
std::int32_t MakeNumber(const char* digits, int x, int y, std::int32_t z, int width, std::uint32_t flags, bool clipped)
{
    CSpriteMgr* sprites = GameSprites();
    CSpriteNum* number = sprites ? CSpriteNum::Create(*sprites, kLevelEndNumberId, 0, digits, x, y, z, width, 0, flags) : nullptr;
    if (!number)
        return 0;
    if (clipped)
        number->m_rcClip = kPlayArea;
    number->Layout();
    return number->m_nUid;
}

// Shows the value; true when what is shown changed.
bool ShowNumber(std::int32_t uid, int value)
{
    CSpriteNum* number = FindNumber(uid);
    if (!number)
        return false;
    // A hidden number counts as changed even when its value already matches, so a count ticks as
    // the number first appears.
    const bool changed = (number->m_nFormat & CSpriteNum::kHidden) || number->m_nValue != value;
    number->m_nFormat &= ~CSpriteNum::kHidden;
    number->SetValue(value);
    number->Layout();
    return changed;
}

bool ShowTime(std::int32_t minutesUid, std::int32_t secondsUid, int totalSeconds)
{
    int minutes = 0, seconds = 0;
    SplitMinutesSeconds(static_cast<std::uint32_t>(totalSeconds) * 1000u, &minutes, &seconds);
    const bool minutesChanged = ShowNumber(minutesUid, minutes);
    // The seconds stand left of the || so that they are drawn even when the minutes have changed;
    // the other way round they would be skipped in that case.
    return ShowNumber(secondsUid, seconds) || minutesChanged;
}

void MoveNumber(std::int32_t uid, int dy)
{
    if (CSpriteNum* number = FindNumber(uid)) {
        number->m_nY += dy;
        number->Layout();
    }
}

// Arms the next count-up: A alone, or the minute-second pair A and B counting a total time.
void ArmCount(CLogic& logic, Record& record, std::int32_t countA, std::int32_t countB, int toA, int toB, int startMs, int endMs)
{
    const std::int64_t now = GameNow();
    record[kCountA] = countA;
    // A zero here tells RunCount that A counts alone.
    record[kCountB] = countB;
    record[kFromA] = 0;
    record[kToA] = toA;
    record[kFromB] = 0;
    record[kToB] = toB;
    // startMs and endMs are both offsets from now: 150 and 400 give a count that begins after 150
    // ms and lasts 250 ms.
    record[kCountStart] = static_cast<std::int32_t>(now + startMs);
    record[kCountEnd] = static_cast<std::int32_t>(now + endMs);
    // A caller that wants another pause has to set m_nDelay after this call, as CountQuorvik does
    // for its bonus.
    logic.m_nDelay = kCountPause;
}

// One frame of the armed count-up; true once it has reached its end.
bool RunCount(const Record& record)
{
    const std::int64_t now = GameNow();
    const std::int64_t start = record[kCountStart], end = record[kCountEnd];
    if (now < start)
        return false;
    bool changed = false;
    if (record[kCountB]) {
        // The pair counts as one total of seconds that ShowTime splits again at each frame: 1 and
        // 15 make 75. Counting the two numbers separately would show times that do not lie on the
        // way to the target.
        const int total = record[kToA] * 60 + record[kToB];
        changed = ShowTime(record[kCountA], record[kCountB], Interpolate(now, start, end, 0, total));
    } else {
        changed = ShowNumber(record[kCountA], Interpolate(now, start, end, record[kFromA], record[kToA]));
    }
    // The tick follows a change of the figure, not the frame rate: a count up to 4 gives at most
    // five ticks, one as 0 appears and one for each step after it.
    if (changed)
        PlayNumberCounterTickCue();
    return now >= end;
}

bool ClickOrKey() { return g_bLeftClickThisFrame || g_bKeyThisFrame; }

CSprite* CreateSignPart(std::int32_t id, int x, int y, std::int32_t z, const char* logicName, const char* setName, int frame)
{
    CSpriteMgr* sprites = GameSprites();
    // One part per id at a time. Null therefore also means that the part already stands, which
    // lets a count step and the finish both ask for the same part.
    if (!sprites || SpriteWithIdExists(sprites, id))
        return nullptr;
    CSprite* part = sprites->CreateSprite(id, x, y, z, logicName, 0);
    if (part)
        part->SetImageSetFrame(setName, frame);
    return part;
}

void ShowClickToContinue(const CSprite* sign, int frame, int dy)
{
    CreateSignPart(kClickToContinueId, sign->m_nX, sign->m_nY + dy, sign->m_nZ + 1, "DoNothing", "GAME_QUORVIK_ENDLEVEL_CLICKTOCONTINUE", frame);
}

// The pass or fail sign with its cue, unless it is shown already.
void ShowVerdict(const CSprite* sign, bool passed)
{
    // The cue hangs on a part having been made, so once CountQuorvik has shown the verdict, the
    // later call from FinishQuorvik stays silent.
    if (CreateSignPart(kVerdictSignId, sign->m_nX, sign->m_nY + (passed ? 40 : 88), sign->m_nZ + 1, "AniCycle",
                       passed ? "GAME_QUORVIK_ENDLEVEL_PASSED" : "GAME_QUORVIK_ENDLEVEL_FAILED", 1))
        passed ? PlayLevelPassCue() : PlayLevelFailCue();
}

void ShowSkillBonus(const CSprite* sign)
{
    CreateSignPart(kSkillBonusSignId, sign->m_nX, sign->m_nY + 111, sign->m_nZ + 1, "DoNothing", "GAME_QUORVIK_ENDLEVEL_SKILLBONUS", 1);
}

void SpawnLevelEndShadow(CSprite* sign, const char* setName)
{
    CSpriteMgr* sprites = GameSprites();
    // Made off the screen at -999; LevelEndShadowLogic places it at its first run.
    CSprite* shadow = sprites ? sprites->CreateSprite(kLevelEndShadowId, -999, -999, 0, "LevelEndShadowLogic", 0) : nullptr;
    if (!shadow)
        return;
    shadow->SetImageSet(setName);
    // Linked both ways: the shadow needs the sign it follows, and RunLevelEndSign reaches the
    // shadow through GetLinked to run it.
    shadow->SetLinked(sign);
    sign->SetLinked(shadow);
}

// --- the three signs ---------------------------------------------------------------------

void SetUpScenic(Record& record)
{
    // Worked out once and kept, so that the figure counted up and the figure added to the score
    // are the same.
    record[kBonusValue] = ScenicLevelBonus(g_TrackLayout.CountCars(), g_nBestMovePoints, g_SinglesBelt.Count());
    // The numbers are placed for the sign at rest and stay hidden while it drops in, so they need
    // no moving until the drop-out.
    record[kCarsDisplay] = MakeNumber("GAME_NUMBERS_ENDLEVEL", 525, 182, kNumberZ, 0, CSpriteNum::kHidden, true);
    record[kSinglesDisplay] = MakeNumber("GAME_NUMBERS_ENDLEVEL", 525, 215, kNumberZ, 0, CSpriteNum::kHidden, true);
    record[kBestMoveDisplay] = MakeNumber("GAME_NUMBERS_ENDLEVEL", 525, 250, kNumberZ, 0, CSpriteNum::kHidden | CSpriteNum::kThousands, true);
    record[kBonusDisplay] =
        MakeNumber("GAME_NUMBERS_BONUS", 400, 310, kNumberZ, 0, CSpriteNum::kHidden | CSpriteNum::kCentred | CSpriteNum::kThousands, true);
}

void SetUpQuorvik(Record& record)
{
    const QuorvikVerdict verdict = JudgeQuorvikLevel(g_TrackLayout.TotalCarTime(), g_TrackLayout.CountCars(), g_LevelParams.m_nSeconds,
                                                     g_SinglesBelt.Count(), g_nBestMovePoints);
    // The verdict is copied into the record because the local one is gone by the next call, while
    // the count and finish steps still need it.
    record[kPassed] = verdict.bPassed;
    record[kAverageMs] = static_cast<std::int32_t>(verdict.nAverageMs);
    record[kAvgMinutes] = verdict.nAverageMinutes;
    record[kAvgSeconds] = verdict.nAverageSeconds;
    record[kTargetMinutes] = verdict.nTargetMinutes;
    record[kTargetSeconds] = verdict.nTargetSeconds;
    record[kQuorvikBonus] = verdict.nBonus;
    constexpr std::uint32_t hidden = CSpriteNum::kHidden;
    constexpr std::uint32_t minutes = hidden | CSpriteNum::kRightAligned, seconds = hidden | CSpriteNum::kZeroPadded;
    record[kCarsDisplay] = MakeNumber("GAME_NUMBERS_ENDLEVEL", 523, 160, kNumberZ, 2, hidden, false);
    record[kAvgMinutesDisplay] = MakeNumber("GAME_NUMBERS_ENDLEVEL", 515, 191, kNumberZ, 2, minutes, false);
    record[kAvgSecondsDisplay] = MakeNumber("GAME_NUMBERS_ENDLEVEL", 533, 191, kNumberZ, 2, seconds, false);
    record[kTargetMinutesDisplay] = MakeNumber("GAME_NUMBERS_ENDLEVEL", 515, 224, kNumberZ, 2, minutes, false);
    record[kTargetSecondsDisplay] = MakeNumber("GAME_NUMBERS_ENDLEVEL", 533, 224, kNumberZ, 2, seconds, false);
    record[kBonusDisplay] = MakeNumber("GAME_NUMBERS_COUNTUPBONUS", 400, verdict.bPassed ? 345 : kFailedBonusY, kQuorvikBonusZ, 2,
                                       hidden | CSpriteNum::kCentred | CSpriteNum::kThousands, false);
}

void SetUpBonus(Record& record)
{
    record[kBonusValue] = BonusRoundPoints(g_nBonusCarPercent);
    record[kPercentDisplay] = MakeNumber("GAME_NUMBERS_COUNTUPBONUS", 400, 220, kNumberZ, 0,
                                         CSpriteNum::kHidden | CSpriteNum::kCentred | CSpriteNum::kTrailingS, false);
    record[kBonusDisplay] = MakeNumber("GAME_NUMBERS_COUNTUPBONUS", 400, 306, kNumberZ, 0,
                                       CSpriteNum::kHidden | CSpriteNum::kCentred | CSpriteNum::kThousands, false);
}

// Odd steps arm a count and even steps run it. For the cars, 19003 arms and moves on to 19004,
// which falls into the default case on each call until RunCount reports the end; then 19005 arms
// the singles.
void CountScenic(CSprite* sprite, Record& record)
{
    CLogic& logic = *sprite->m_pLogic;
    std::int32_t& state = logic.m_nEvent;
    switch (state) {
    case 19003: ArmCount(logic, record, record[kCarsDisplay], 0, g_TrackLayout.CountCars(), 0, 150, 400); break;
    case 19005: ArmCount(logic, record, record[kSinglesDisplay], 0, g_SinglesBelt.Count(), 0, 200, 700); break;
    case 19007: ArmCount(logic, record, record[kBestMoveDisplay], 0, g_nBestMovePoints, 0, 250, 1250); break;
    case 19009: ArmCount(logic, record, record[kBonusDisplay], 0, record[kBonusValue], 0, 300, 1800); break;
    default:
        if (!RunCount(record))
            return;
        // The bonus is the last figure, so its end jumps to kFinal instead of stepping up by one.
        if (state == 19010) {
            logic.m_nDelay = 200;
            state = kFinal;
            return;
        }
        break;
    }
    ++state;
}

// Steps like CountScenic as far as the verdict. That takes step 19009 without a count, so
// afterwards the even step 19010 arms the bonus and the odd step 19011 runs it.
void CountQuorvik(CSprite* sprite, Record& record)
{
    CLogic& logic = *sprite->m_pLogic;
    std::int32_t& state = logic.m_nEvent;
    const bool passed = record[kPassed] != 0;
    const std::uint32_t pause = passed ? 500 : 100;
    switch (state) {
    case 19003: ArmCount(logic, record, record[kCarsDisplay], 0, g_TrackLayout.CountCars(), 0, 150, 400); break;
    case 19005:
        ArmCount(logic, record, record[kAvgMinutesDisplay], record[kAvgSecondsDisplay], record[kAvgMinutes], record[kAvgSeconds], 250, 1250);
        break;
    case 19007:
        ArmCount(logic, record, record[kTargetMinutesDisplay], record[kTargetSecondsDisplay], record[kTargetMinutes],
                 record[kTargetSeconds], 250, 1250);
        break;
    case 19009:
        ShowVerdict(sprite, passed);
        logic.m_nDelay = pause;
        break;
    case 19010:
        if (passed)
            ShowSkillBonus(sprite);
        ArmCount(logic, record, record[kBonusDisplay], 0, record[kQuorvikBonus], 0, 500, 2000);
        // Replaces the pause ArmCount has just set, so it must come after that call: 500 for a
        // pass, 100 for a fail.
        logic.m_nDelay = pause;
        break;
    case 19012:
        ShowClickToContinue(sprite, 1, 161);
        logic.m_nDelay = 200;
        state = kQuorvikFinal;
        return;
    default:
        if (!RunCount(record))
            return;
        // A longer pause once the target time stands, just before the verdict appears.
        if (state == 19008)
            logic.m_nDelay = 750;
        break;
    }
    ++state;
}

// Two figures, the percent and then the points, with the same odd and even steps as CountScenic;
// 19006 is the last of them.
void CountBonus(CSprite* sprite, Record& record)
{
    CLogic& logic = *sprite->m_pLogic;
    std::int32_t& state = logic.m_nEvent;
    switch (state) {
    case 19003: ArmCount(logic, record, record[kPercentDisplay], 0, g_nBonusCarPercent, 0, 150, 1650); break;
    case 19005: ArmCount(logic, record, record[kBonusDisplay], 0, record[kBonusValue], 0, 250, 2250); break;
    default:
        if (!RunCount(record))
            return;
        if (state == 19006) {
            logic.m_nDelay = 200;
            state = kFinal;
            return;
        }
        break;
    }
    ++state;
}

void Burst(std::int32_t uid) { SplashNumberDigits(FindNumber(uid), kBurstKind); }

// Every number at its value and the bonus into the score; runs once per sign.
void FinishScenic(CSprite* sprite, const Record& record)
{
    // A click may have cut the count short with numbers still hidden or partway, so the four are
    // set to their end values here whichever way the sign got here.
    ShowNumber(record[kCarsDisplay], g_TrackLayout.CountCars());
    ShowNumber(record[kSinglesDisplay], g_SinglesBelt.Count());
    ShowNumber(record[kBestMoveDisplay], g_nBestMovePoints);
    ShowNumber(record[kBonusDisplay], record[kBonusValue]);
    g_nScore += record[kBonusValue];
    if (record[kBonusValue] > 0) {
        Burst(record[kBonusDisplay]);
        PlayNumberCounterSplashCue();
    }
    ShowClickToContinue(sprite, 2, 138);
}

void FinishQuorvik(CSprite* sprite, const Record& record)
{
    const bool passed = record[kPassed] != 0;
    ShowNumber(record[kCarsDisplay], g_TrackLayout.CountCars());
    ShowTime(record[kAvgMinutesDisplay], record[kAvgSecondsDisplay], record[kAvgMinutes] * 60 + record[kAvgSeconds]);
    ShowTime(record[kTargetMinutesDisplay], record[kTargetSecondsDisplay], record[kTargetMinutes] * 60 + record[kTargetSeconds]);
    ShowNumber(record[kBonusDisplay], record[kQuorvikBonus]);
    ShowVerdict(sprite, passed);
    if (passed)
        ShowSkillBonus(sprite);
    ShowClickToContinue(sprite, 1, 161);
    // Runs on a fail too, where the number is the one placed at kFailedBonusY; the splash cue is
    // kept for a pass.
    Burst(record[kBonusDisplay]);
    if (passed)
        PlayNumberCounterSplashCue();
    // A fail adds nothing, since JudgeQuorvikLevel leaves nBonus at 0 then.
    g_nScore += record[kQuorvikBonus];
}

void FinishBonus(CSprite* sprite, const Record& record)
{
    ShowNumber(record[kPercentDisplay], g_nBonusCarPercent);
    ShowNumber(record[kBonusDisplay], record[kBonusValue]);
    g_nScore += record[kBonusValue];
    // Below 50 percent plays the bad cue, 50 to 99 the good one, 100 and up the perfect one.
    if (g_nBonusCarPercent < 50)
        PlayBonusDidBadCue();
    else if (g_nBonusCarPercent >= 100)
        PlayBonusDidPerfectCue();
    else
        PlayBonusDidGoodCue();
    Burst(record[kBonusDisplay]);
    ShowClickToContinue(sprite, 2, 138);
}

// What sets the three signs apart while RunLevelEndSign takes them through the same stages. setUp
// fills the record, count does one counting step per call, and finish settles the figures and the
// score. nFinal and nWaiting are fields because the Quorvik sign uses its own pair of state
// numbers.
struct SignStyle {
    SignKind kind;
    const char* pszImageSet;
    const char* pszShadowSet;
    std::int32_t nFinal;
    std::int32_t nWaiting;
    void (*setUp)(Record&);
    void (*count)(CSprite*, Record&);
    void (*finish)(CSprite*, const Record&);
};

const SignStyle kScenicSign{SignKind::Scenic, "GAME_SCENIC_ENDLEVEL", "GAME_SCENIC_ENDLEVEL_DROPSHADOW", kFinal, kWaiting,
                            SetUpScenic, CountScenic, FinishScenic};
const SignStyle kQuorvikSign{SignKind::Quorvik, "GAME_QUORVIK_ENDLEVEL", "GAME_QUORVIK_ENDLEVEL_DROPSHADOW", kQuorvikFinal, kQuorvikWaiting,
                             SetUpQuorvik, CountQuorvik, FinishQuorvik};
const SignStyle kBonusSign{SignKind::Bonus, "GAME_BONUS", "GAME_BONUS_DROPSHADOW", kFinal, kWaiting, SetUpBonus, CountBonus, FinishBonus};

void SetUpSign(CSprite* sprite, const SignStyle& style)
{
    CLogic& logic = *sprite->m_pLogic;
    // The bonus images are loaded from the archive first, because SetImageSetFrame below asks for
    // frame 1 of that set.
    if (style.kind == SignKind::Bonus)
        if (CImageSetMgr* sets = GameImageSets())
            sets->LoadIndex(style.pszImageSet, 1, GameArchive(), "GAME_IMAGES_BONUS");
    sprite->SetImageSetFrame(style.pszImageSet, 1);
    sprite->m_nX = kSignX;
    sprite->m_nY = kSignRestY;
    SetSpriteZ(sprite, kSignZ);
    sprite->m_rcClip = kPlayArea;
    sprite->SetFlag(kSpriteNoCollision);
    Record record{};
    style.setUp(record);
    // RunLevelEndSign loads the record again later in this same call, so the uids would be lost if
    // they were not stored here.
    StoreLogicRecord(logic, record);
    // The Scenic shadow is made at the start of the drop-in instead, which still falls within the
    // first call.
    if (style.kind != SignKind::Scenic)
        SpawnLevelEndShadow(sprite, style.pszShadowSet);
}

// The number sprites and signs that leave with the sign.
void MoveCompanions(const SignStyle& style, const Record& record, int dy)
{
    // The record starts zeroed, so a word that a sign does not fill stays 0 and MoveNumber passes
    // over it. That is why one list serves all three signs.
    for (RecordWord word : {kAvgMinutesDisplay, kAvgSecondsDisplay, kTargetMinutesDisplay, kTargetSecondsDisplay, kCarsDisplay,
                            kPercentDisplay, kSinglesDisplay, kBestMoveDisplay, kBonusDisplay})
        MoveNumber(record[word], dy);
    // The click prompt needs no move, since it is killed as the drop-out starts.
    if (style.kind != SignKind::Quorvik)
        return;
    if (CSpriteMgr* sprites = GameSprites())
        for (CSprite* part : sprites->ListedSprites())
            if (part->m_nId == kVerdictSignId || part->m_nId == kSkillBonusSignId)
                part->m_nY += dy;
}

void EndSign(CSprite* sprite, const SignStyle& style, const Record& record)
{
    // If the game has meanwhile left the end-of-level phase, no new phase is posted, but the
    // sprites below are still removed.
    if (g_nPlayPhase == PHASE_ENDLEVEL) {
        int next = PHASE_NEXTLEVEL;
        if (style.kind == SignKind::Quorvik && !record[kPassed]) {
            g_nGameOverKind = GAMEOVER_TIMEOUT;
            next = PHASE_GAMEOVERSIGN;
        }
        // Posted, not sent, so the phase changes when the message loop reaches it and not in the
        // middle of this sprite's logic.
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_GOTOPHASE, next);
    }
    CSpriteMgr* sprites = GameSprites();
    KillSpritesWithId(sprites, kLevelEndNumberId, false);
    KillSpritesWithId(sprites, kClickToContinueId, false);
    if (style.kind == SignKind::Quorvik) {
        KillSpritesWithId(sprites, kVerdictSignId, false);
        KillSpritesWithId(sprites, kSkillBonusSignId, false);
    }
    HideAndDelete(sprite);
}

void RunLevelEndSign(CSprite* sprite, const SignStyle& style)
{
    CLogic& logic = *sprite->m_pLogic;
    std::int32_t& state = logic.m_nEvent;
    const std::int64_t now = GameNow();
    // Set-up runs on into the drop-in start below, so the sign placed at its rest position is
    // already at -250 when this first call ends.
    if (state == kSetUp) {
        SetUpSign(sprite, style);
        state = kDropInStart;
    }
    Record record = LoadLogicRecord<kRecordWords>(logic);
    const bool counting = state >= kFirstCount && state < style.nFinal;
    // A click or key during the count jumps to the final state, and the chain below runs finish in
    // this same call. One branch of the chain runs per call, so the waiting state does not see
    // this call's click.
    if (counting && ClickOrKey()) {
        PlayClickOutCue();
        logic.m_nDelay = 0;
        state = style.nFinal;
    }
    if (state == kDropInStart) {
        logic.m_anTimes[kTimeStart] = static_cast<std::int32_t>(now);
        logic.m_anTimes[kTimeEnd] = static_cast<std::int32_t>(now + kDropMs);
        sprite->m_nY = kSignStartY;
        if (style.kind == SignKind::Scenic)
            SpawnLevelEndShadow(sprite, style.pszShadowSet);
        PlaySignDropInCue();
        state = kDroppingIn;
    } else if (state == kDroppingIn) {
        sprite->m_nY = Interpolate(now, logic.m_anTimes[kTimeStart], logic.m_anTimes[kTimeEnd], kSignStartY, kSignRestY);
        if (now >= logic.m_anTimes[kTimeEnd]) {
            PlaySignDropStopCue();
            state = kFirstCount;
        }
    } else if (state == style.nFinal) {
        // finish adds the bonus to the score, so the state has to move on at once; staying here
        // would add it again at the next call.
        style.finish(sprite, record);
        state = style.nWaiting;
    } else if (state == style.nWaiting) {
        if (ClickOrKey())
            state = kDropOutStart;
    } else if (state == kDropOutStart) {
        PlaySignDropOutCue();
        KillSpritesWithId(GameSprites(), kClickToContinueId, false);
        logic.m_anTimes[kTimeStart] = static_cast<std::int32_t>(now);
        logic.m_anTimes[kTimeEnd] = static_cast<std::int32_t>(now + kDropMs);
        logic.m_anTimes[kTimeFromY] = sprite->m_nY;
        state = kDroppingOut;
    } else if (state == kDroppingOut) {
        const int y = Interpolate(now, logic.m_anTimes[kTimeStart], logic.m_anTimes[kTimeEnd], logic.m_anTimes[kTimeFromY], kSignGoneY);
        // The companions move by this call's step, so it is taken before m_nY changes; afterwards
        // the difference would be 0 and they would stay behind.
        MoveCompanions(style, record, y - sprite->m_nY);
        sprite->m_nY = y;
        if (now >= logic.m_anTimes[kTimeEnd])
            EndSign(sprite, style, record);
    } else if (counting) {
        style.count(sprite, record);
    }
    // Writes back what a count step has armed in the local copy; without this RunCount would work
    // from old words at the next call.
    StoreLogicRecord(logic, record);
    if (CSprite* shadow = sprite->GetLinked())
        RunSpriteLogicWithState(shadow, kShadowFollowing);
}

}  // namespace

QuorvikVerdict JudgeQuorvikLevel(std::uint32_t totalCarMs, int cars, int levelSeconds, int singlesHeld, int bestMove)
{
    QuorvikVerdict verdict;
    // A total of 0 ms counts as 200,000 and fewer than one car as one, so the division always has
    // a divisor: 0 ms with 0 cars gives an average of 3:20.
    verdict.nAverageMs = (totalCarMs ? totalCarMs : 200000u) / static_cast<std::uint32_t>(std::max(cars, 1));
    SplitMinutesSeconds(verdict.nAverageMs, &verdict.nAverageMinutes, &verdict.nAverageSeconds);
    const std::int64_t targetMs = static_cast<std::int64_t>(std::max(levelSeconds, 0)) * 1000;
    SplitMinutesSeconds(static_cast<std::uint32_t>(targetMs), &verdict.nTargetMinutes, &verdict.nTargetSeconds);
    // Compared in whole seconds, as the sign shows them: an average of 180,900 ms against a target
    // of 180 s is 3:00 against 3:00 and passes.
    verdict.bPassed = verdict.nTargetMinutes * 60 + verdict.nTargetSeconds >= verdict.nAverageMinutes * 60 + verdict.nAverageSeconds;
    if (!verdict.bPassed)
        return verdict;
    // Signed: an average up to a second over the target still passes, and earns the least.
    const std::int64_t ahead = std::max<std::int64_t>(targetMs - verdict.nAverageMs, 0);
    // Integer steps from left to right, so a part of five seconds earns nothing. With 29,600 ms
    // ahead, 2 singles and a best move of 2000: 5 * 3 * 2000 / 175 = 171 units, or 4275 points.
    // With a best move of 300 it is 25 units, and 625 points are raised to the minimum of 2500.
    const std::int64_t units = ahead / 5000 * (std::max(singlesHeld, 0) + 1) * std::max(bestMove, 0) / 175;
    verdict.nBonus = static_cast<int>(std::clamp<std::int64_t>(units * 25, kQuorvikMinimumBonus, kQuorvikMaximumBonus));
    return verdict;
}

int ScenicLevelBonus(int cars, int bestMove, int singlesHeld)
{
    // Widened before multiplying, so the product is not cut to 32 bits. 12 cars, a best move of
    // 300 and 2 singles give 7200; with no singles the product is 0 and the best move of 300 is
    // paid.
    const std::int64_t bonus = static_cast<std::int64_t>(cars) * bestMove * singlesHeld;
    return bonus < bestMove ? bestMove : static_cast<int>(std::min<std::int64_t>(bonus, INT32_MAX));
}

int BonusRoundPoints(int percent)
{
    // A full 100 pays double what the rate alone would: 99 gives 24,750, while 100 gives 50,000
    // and not 25,000.
    percent = std::clamp(percent, 0, 100);
    return percent == 100 ? kQuorvikMaximumBonus : percent * 250;
}

int LevelEndCasualLogic(CSprite* sprite)
{
    RunLevelEndSign(sprite, kScenicSign);
    return 0;
}

int LevelEndHardcoreLogic(CSprite* sprite)
{
    RunLevelEndSign(sprite, kQuorvikSign);
    return 0;
}

int LevelEndBonusLogic(CSprite* sprite)
{
    RunLevelEndSign(sprite, kBonusSign);
    return 0;
}

int LevelEndShadowLogic(CSprite* sprite)
{
    // Placed at its first call and whenever the sign runs it to follow.
    const bool first = sprite->m_pLogic->m_nEvent == kLogicEventNew;
    // The state is read into first before this call because it is tested again afterwards. The
    // shadow then stands 5 right of and 5 below the sign, at 405, 230 when the sign rests.
    const CSprite* sign = FollowSign(sprite, nullptr, 180, kShadowResting);
    if (!sign || (!first && sprite->m_pLogic->m_nEvent != kShadowFollowing))
        return 0;
    sprite->m_nX = sign->m_nX + 5;
    sprite->m_nY = sign->m_nY + 5;
    return 0;
}
