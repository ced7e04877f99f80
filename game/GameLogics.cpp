/*
 * Drives the game's signs, hints, fireworks, flying objects and rolling score digits through
 * callbacks that are called repeatedly with their sprite. A callback keeps its progress in the
 * sprite's CLogic: m_nEvent starts as kLogicEventNew and then serves as the state, while the time
 * and data words hold deadlines and arguments. Signs and hints share one cycle of fading in,
 * standing and fading out, and some post a command to the main window as they close. The table
 * ties callbacks to the names used when sprites are created, so RegisterGameLogics has to run
 * before those names can be found.
 */
#include "game/GameLogics.h"

#include <algorithm>
#include <array>

#include "app/AppGlobals.h"
#include "game/BonusRound.h"
#include "game/CityLogics.h"
#include "game/Effects.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/GameServices.h"
#include "game/LevelEnd.h"
#include "game/LogicFades.h"
#include "game/PieceLogic.h"
#include "game/PowerUps.h"
#include "game/ScorePopups.h"
#include "game/ScreenSwap.h"
#include "game/SoundCues.h"
#include "game/TrainLogics.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "platform/window.h"
#include "sprites/Logic.h"
#include "sprites/MotionPath.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"

namespace {

// States shared by the game's timed Logics.
enum : std::int32_t {
    // These values share m_nEvent with the kLogicEvent codes, so a new state must differ from
    // those as well as from the states here.
    kStateAnimating = 5,
    kStateRunning = 15,
    kStateFadeIn = 20001,
    kStateFadeOut = 20002,
};
// Time words.
enum : int { kTimeDeadline = 2 };  // after the start and end of TrainLogicTimes
// Data words of the signs: the command posted when they close.
enum : int { kDataCommand = 0, kDataParam = 1, kDataPlayed = 2 };

constexpr int kSignFadeInMs = 750;
constexpr int kSignFadeOutMs = 250;
// Counted from the hint's creation, so the 750 ms fade-in is part of it and the hint stands for
// about 15250 ms at the longest.
constexpr int kHintLifetimeMs = 16000;
constexpr int kHintAboveCursor = 30;
constexpr int kLevelUpDeadlineMs = 3500;
constexpr int kAlphaCycleMs = 750;
constexpr int kFlyingObjectLowestY = 650;
constexpr std::uint8_t kShadowAlpha = 150;
constexpr int kScoreDigitSpacing = 31;
constexpr int kScoreDigitSpinGapMs = 150;
// Ten digits are enough for the largest 32-bit value, 2147483647.
constexpr int kMaxScoreDigits = 10;
// ScoreNumberLogic keeps the value its digits show; a digit its index, the digit it shows,
// the one it turns to, and when its spin starts.
enum : int { kScoreNumberShown = 2 };
enum : int { kDigitIndex = 0, kDigitShown = 1, kDigitTarget = 2 };
enum : std::int32_t { kDigitSpinning = 20 };

// Index 0 is the leftmost of width digits, with zeros filling the front. For value 1234, width 6
// and index 2, three divisions leave 1, and the result is 1. A value with more digits than width
// loses its leading ones.
int DigitOf(int value, int width, int index)
{
    for (int i = index + 1; i < width; ++i)
        value /= 10;
    return value % 10;
}

void SetSpan(CLogic& logic, std::int64_t start, std::int64_t end)
{
    // The time words are 32 bits wide, so the clock values passed in must fit that range.
    logic.m_anTimes[kTimeStart] = static_cast<std::int32_t>(start);
    logic.m_anTimes[kTimeEnd] = static_cast<std::int32_t>(end);
}

// Only the span and the state are set here; the alpha changes when a later call of the callback
// reaches RunFadeIn.
void StartFadeIn(CSprite* sprite, int ms)
{
    const std::int64_t now = GameNow();
    SetSpan(*sprite->m_pLogic, now, now + ms);
    sprite->m_pLogic->m_nEvent = kStateFadeIn;
}

void StartFadeOut(CSprite* sprite, int ms)
{
    const std::int64_t now = GameNow();
    SetSpan(*sprite->m_pLogic, now, now + ms);
    sprite->m_pLogic->m_nEvent = kStateFadeOut;
}

bool RunFadeIn(CSprite* sprite)
{
    const CLogic& logic = *sprite->m_pLogic;
    return FadeIn(sprite, GameNow(), logic.m_anTimes[kTimeStart], logic.m_anTimes[kTimeEnd]);
}

bool RunFadeOut(CSprite* sprite)
{
    const CLogic& logic = *sprite->m_pLogic;
    return FadeOut(sprite, GameNow(), logic.m_anTimes[kTimeStart], logic.m_anTimes[kTimeEnd]);
}

// Used in a sprite's first call, so that it is not drawn before its fade begins.
void Hide(CSprite* sprite)
{
    sprite->m_nRenderFlags |= kRenderHidden;
    sprite->SetFlag(kSpriteNoCollision);
}

// g_bSpaceThisFrame is not tested here.
bool AnyInputThisFrame() { return g_bLeftClickThisFrame || g_bRightClickThisFrame || g_bKeyThisFrame; }

bool GameClockReached(const CLogic& logic, int word) { return GameNow() >= logic.m_anTimes[word]; }

// The fade states of a sign or pop-up: fading in, then standing (true), then fading out.
bool StepSignFades(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kStateFadeIn) {
        // The call that completes the fade still returns false, so closing tests are first made on
        // the next call.
        if (RunFadeIn(sprite))
            logic.m_nEvent = kStateRunning;
        return false;
    }
    // Returning false here keeps a closing sign from starting its fade-out again or posting its
    // command twice.
    if (logic.m_nEvent == kStateFadeOut) {
        RunFadeOut(sprite);
        return false;
    }
    return logic.m_nEvent == kStateRunning;
}

// The hint pop-ups: fade in, wait for their closing test, fade out.
void RunHint(CSprite* sprite, bool (*closes)(CSprite*))
{
    CLogic& logic = *sprite->m_pLogic;
    // The first call only sets up the hint. The closing test in the branch below is reached only
    // while the hint stands, so input during the fade-in does not close it.
    if (logic.m_nEvent == kLogicEventNew) {
        Hide(sprite);
        logic.m_anTimes[kTimeDeadline] = static_cast<std::int32_t>(GameNow() + kHintLifetimeMs);
        StartFadeIn(sprite, kSignFadeInMs);
    } else if (StepSignFades(sprite) &&
               (g_nPlayPhase != PHASE_PLAYING || GameClockReached(logic, kTimeDeadline) || closes(sprite))) {
        StartFadeOut(sprite, kSignFadeOutMs);
    }
}

bool ClosesOnAnyInput(CSprite*) { return AnyInputThisFrame(); }
// A click elsewhere leaves the hint up until its deadline or a change of phase.
bool ClosesOnClickInside(CSprite* sprite) { return g_bLeftClickThisFrame && PointInSpriteFrame(sprite, g_nMouseX, g_nMouseY, 0, 0); }

// Advances by the elapsed time of the sprite update, so the animation speed does not depend on the
// frame rate.
void StepAnimation(CSprite* sprite) { sprite->m_AniPlayer.Step(g_nSpriteElapsed); }

// A Logic that owns its motion path frees it as its sprite is deleted.
bool FreedPathOnDeleting(CLogic& logic)
{
    // True tells the callback to return at once, because the path is gone and the sprite is on its
    // way out. Callbacks that use this set kSpriteEventBeforeDelete to ask for the event.
    if (logic.m_nEvent != kLogicEventDeleting)
        return false;
    delete logic.m_pPath;
    logic.m_pPath = nullptr;
    return true;
}

constexpr const char* kFireworkImages[] = {"GAME_FIREWORKS_F", "GAME_FIREWORKS_L", "GAME_FIREWORKS_I", "GAME_FIREWORKS_P"};
// The grid gives 16 fragments, so each firework's breakup image set needs frames 1 to 16.
constexpr int kFireworkGrid = 4;
constexpr int kFireworkFragments = kFireworkGrid * kFireworkGrid;

// The ball's image cut into a grid of fragments, flying off from where it stands.
void BurstFirework(const CSprite* ball)
{
    // The set supplies the name of the fragment images and the frame supplies the size to cut.
    // Without either, the ball disappears with no burst.
    if (!ball->m_pImageSet || !ball->m_pFrameImage)
        return;
    const int width = ball->m_pFrameImage->m_nWidth, height = ball->m_pFrameImage->m_nHeight;
    std::array<int, kFireworkFragments> offsetsX{}, offsetsY{};
    for (int i = 0; i < kFireworkFragments; ++i) {
        // Multiplying before dividing keeps the rounding error from adding up: a width of 50 gives
        // columns at 0, 12, 25 and 37. Fragment 6 lies in column 2 of row 1.
        offsetsX[i] = i % kFireworkGrid * width / kFireworkGrid;
        offsetsY[i] = i / kFireworkGrid * height / kFireworkGrid;
    }
    const std::string pieces = ball->m_pImageSet->m_sName + "_BREAKUP01";
    // The values follow the field order of ExplosionBurst: rise 50 to 100, fall 75 to 150, spread
    // 25 to 100, then 750 ms of flight with no delay and fading from 600 ms. The name and offset
    // pointers refer to locals and are valid only until this function returns.
    ExplodeImagePieces({pieces.c_str(), offsetsX.data(), offsetsY.data(), kFireworkFragments, ball->m_nX, ball->m_nY, kFireworkZ,
                        width, height, 50, 100, 75, 150, 25, 100, 750, 0, 600, kFireworkFragmentId, 0, 0});
}

// The size must match the number of entries: too small does not compile, and too large appends
// empty ones. An entry with a null callback and true is left for a screen to register.
constexpr std::array<GameLogicEntry, 49> kGameLogics{{
    {"AniCycle", AniCycle},
    {"DoNothing", DoNothing},
    {"AniCycleRemove", AniCycleRemove},
    {"DoNothingRemove", DoNothingRemove},
    {"AlphaCycle", AlphaCycle},
    {"FlyingObjectLogic", FlyingObjectLogic},
    {"PopupHintLogic", PopupHintLogic},
    {"PopupStaticHintLogic", PopupStaticHintLogic},
    {"LevelUpSignLogic", LevelUpSignLogic},
    {"GameOverSignLogic", GameOverSignLogic},
    {"GameOverSignShadowLogic", GameOverSignShadowLogic},
    {"AniAlphaForwardLogic", AniAlphaForwardLogic},
    {"SignLogic", SignLogic},
    {"LogoBallLogic", nullptr, true},
    {"LogoStarLogic", nullptr, true},
    {"LogoUrlLogic", nullptr, true},
    {"ScoreNumberLogic", ScoreNumberLogic},
    {"ScoreDigitLogic", ScoreDigitLogic},
    {"ScoreAlphaOutLogic", ScoreAlphaOutLogic},
    {"ScoreAlphaDestLogic", ScoreAlphaDestLogic},
    {"ScoreSingleAddLogic", ScoreSingleAddLogic},
    {"FireworksBallLogic", FireworksBallLogic},
    {"ExplodeImagePiecesLogic", ExplodeImagePiecesLogic},
    {"PieceLogic", PieceLogic},
    {"CargoDoorLogic", CargoDoorLogic},
    {"PieceShadowLogic", PieceShadowLogic},
    {"PiecePowerupLogic", PiecePowerupLogic},
    {"TrainCarLogic", TrainCarLogic},
    {"TrainRowPackLogic", TrainRowPackLogic},
    {"TrainTimerLogic", TrainTimerLogic},
    {"TrainTimerDigitLogic", TrainTimerDigitLogic},
    {"TrainClickSignLogic", TrainClickSignLogic},
    {"TrainLightLogic", TrainLightLogic},
    {"CitySignLogic", CitySignLogic},
    {"CityIntroPlateLogic", CityIntroPlateLogic},
    {"CityIntroPlateShadowLogic", CityIntroPlateShadowLogic},
    {"CityTimerSignLogic", CityTimerSignLogic},
    {"LevelEndHardcoreLogic", LevelEndHardcoreLogic},
    {"LevelEndCasualLogic", LevelEndCasualLogic},
    {"LevelEndBonusLogic", LevelEndBonusLogic},
    {"LevelEndShadowLogic", LevelEndShadowLogic},
    {"WiperLogic", WiperLogic},
    {"BonusConductorLogic", BonusConductorLogic},
    {"BonusSignLogic", BonusSignLogic},
    {"BonusSignShadowLogic", BonusSignShadowLogic},
    {"BonusInstructionsLogic", BonusInstructionsLogic},
    {"BonusInstructionsShadowLogic", BonusInstructionsShadowLogic},
    {"EffectRainDropLogic", EffectRainDropLogic},
    {"EffectSnowFlakeLogic", EffectSnowFlakeLogic},
}};

}  // namespace

// The span views a constant table with static lifetime, so callers may keep it.
std::span<const GameLogicEntry> GameLogicTable() { return kGameLogics; }

// Returns how many callbacks the registry accepted. A refused one is left out of the count and the
// loop goes on. The three entries without a callback are skipped, so the result is at most 46.
int RegisterGameLogics(CLogicRegistry* registry)
{
    if (!registry)
        return 0;
    int registered = 0;
    for (const GameLogicEntry& entry : kGameLogics)
        if (entry.pfnCallback && registry->Register(entry.pfnCallback, entry.pszName, 0))
            ++registered;
    return registered;
}

std::vector<std::string> MissingGameLogics()
{
    std::vector<std::string> missing;
    // Reports an entry only if it has neither a callback nor the mark that a screen registers it.
    // The present table has none, so the result is empty.
    for (const GameLogicEntry& entry : kGameLogics)
        if (!entry.pfnCallback && !entry.bRegisteredByScreen)
            missing.emplace_back(entry.pszName);
    return missing;
}

int AniCycle(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kLogicEventNew) {
        sprite->SetFlag(kSpriteNoCollision);
        // An animation chosen by the sprite's creator is kept; the default is only for sprites
        // that have none.
        if (!sprite->m_AniPlayer.Animation())
            sprite->SetAni("GAME_CYCLE100", false);
        logic.m_nEvent = kStateAnimating;
    } else if (logic.m_nEvent == kStateAnimating) {
        StepAnimation(sprite);
    }
    return 0;
}

int AniCycleRemove(CSprite* sprite)
{
    AniCycle(sprite);
    // The creator must set the end time, since AniCycle does not. A time already passed marks the
    // sprite for deletion on its first call.
    if (GameClockReached(*sprite->m_pLogic, kTimeEnd))
        sprite->SetFlag(kSpriteDelete);
    return 0;
}

int DoNothingRemove(CSprite* sprite)
{
    sprite->SetFlag(kSpriteNoCollision);
    if (GameClockReached(*sprite->m_pLogic, kTimeEnd))
        sprite->SetFlag(kSpriteDelete);
    return 0;
}

// Makes the sprite pulse: the alpha rises over one span of 750 ms and falls over the next, so a
// full cycle takes 1500 ms.
int AlphaCycle(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    const std::int64_t now = GameNow();
    // The stored span covers only the rising half, so the cycle ends 750 ms after it. A new cycle
    // starts from the current time, so a late call delays the rhythm instead of skipping part of
    // it.
    if (logic.m_nEvent == kLogicEventNew || now >= logic.m_anTimes[kTimeEnd] + kAlphaCycleMs) {
        SetSpan(logic, now, now + kAlphaCycleMs);
        logic.m_nEvent = kStateRunning;
    }
    sprite->m_nRenderFlags |= kRenderTranslucent;
    const std::int64_t start = logic.m_anTimes[kTimeStart];
    const std::int64_t end = logic.m_anTimes[kTimeEnd];
    // With a span of 1000 to 1750, the alpha starts from 0 at 1000, peaks at 255 at 1750 and falls
    // back towards 0 until 2500, when a new cycle begins.
    const int rising = now < end ? Interpolate(now, start, end, 0, 255) : 255 - Interpolate(now, end, end + kAlphaCycleMs, 0, 255);
    sprite->m_nAlpha = static_cast<std::uint8_t>(rising);
    return 0;
}

int FlyingObjectLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    // Tested before anything else, so that the deleting call frees the path and does not go on to
    // evaluate it.
    if (FreedPathOnDeleting(logic))
        return 0;
    sprite->SetFlag(kSpriteNoCollision | kSpriteEventBeforeDelete);
    double x = 0, y = 0;
    // The path receives the game clock itself, not the time since the start. A missing path counts
    // as a finished one, so the sprite is removed and its command is still posted.
    if (!logic.m_pPath || !logic.m_pPath->Evaluate(static_cast<double>(GameNow()), x, y)) {
        sprite->SetFlag(kSpriteDelete);
        // A command of 0 or less means that nothing is to be posted.
        if (logic.m_anData[kDataCommand] > 0)
            PostMessage(g_hMainWnd, WM_COMMAND, static_cast<WPARAM>(logic.m_anData[kDataCommand]), logic.m_anData[kDataParam]);
        return 0;
    }
    sprite->m_nX = PathToInt(x);
    sprite->m_nY = PathToInt(y);
    // An object that drops below this line is removed without posting its command, unlike one that
    // reaches the end of its path.
    if (sprite->m_nY > kFlyingObjectLowestY)
        sprite->SetFlag(kSpriteDelete);
    return 0;
}

int FireworksBallLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (FreedPathOnDeleting(logic))
        return 0;
    if (logic.m_nEvent == kLogicEventNew) {
        sprite->SetFlag(kSpriteNoCollision | kSpriteEventBeforeDelete);
        SetSpriteZ(sprite, kFireworkZ);
        // A random image is picked only when the creator has not chosen one.
        if (!sprite->m_pImageSet)
            sprite->SetImageSet(kFireworkImages[Rand() % std::size(kFireworkImages)]);
        sprite->SetAni("GAME_CYCLE50", false);
        logic.m_nEvent = kStateAnimating;
    } else {
        StepAnimation(sprite);
    }
    double x = 0, y = 0;
    // If the path ends before the end time, the ball waits at its last position until it bursts.
    if (logic.m_pPath && logic.m_pPath->Evaluate(static_cast<double>(GameNow()), x, y)) {
        sprite->m_nX = PathToInt(x);
        sprite->m_nY = PathToInt(y);
    }
    // A ball without a path bursts on its first call. The burst comes before the removal because
    // it reads the ball's position and image.
    if (!logic.m_pPath || GameClockReached(logic, kTimeEnd)) {
        BurstFirework(sprite);
        HideAndDelete(sprite);
    }
    return 0;
}

int PopupHintLogic(CSprite* sprite)
{
    RunHint(sprite, ClosesOnAnyInput);
    POINT cursor{0, 0};
    // Runs on every call, fades included, so the hint keeps up with the cursor. If either call
    // fails, the hint stays where it was.
    if (GetCursorPos(&cursor) && ScreenToClient(g_hMainWnd, &cursor)) {
        sprite->m_nX = cursor.x;
        sprite->m_nY = cursor.y - kHintAboveCursor;
    }
    return 0;
}

int PopupStaticHintLogic(CSprite* sprite)
{
    RunHint(sprite, ClosesOnClickInside);
    return 0;
}

int LevelUpSignLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kLogicEventNew) {
        Hide(sprite);
        sprite->SetImageSet("GAME_SIGNS_LEVELUP");
        // The deadline includes the 750 ms fade-in, so the sign stands for about 2750 ms when
        // nobody presses anything.
        logic.m_anTimes[kTimeDeadline] = static_cast<std::int32_t>(GameNow() + kLevelUpDeadlineMs);
        StartFadeIn(sprite, kSignFadeInMs);
    } else if (StepSignFades(sprite) &&
               (AnyInputThisFrame() || GameClockReached(logic, kTimeDeadline) || g_nPlayPhase != PHASE_ENDLEVEL)) {
        // If the phase has already moved on, the sign closes silently; posting then would pull the
        // game to PHASE_NEXTLEVEL from a later phase.
        if (g_nPlayPhase == PHASE_ENDLEVEL)
            PostMessage(g_hMainWnd, WM_COMMAND, CMD_GOTOPHASE, PHASE_NEXTLEVEL);
        StartFadeOut(sprite, kSignFadeOutMs);
    }
    return 0;
}

int GameOverSignLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kLogicEventNew) {
        Hide(sprite);
        // The GameOverKind value is the frame number, so GAMEOVER_TIMEOUT shows frame 3. The enum
        // and the frames must keep the same order.
        sprite->SetImageSetFrame("GAME_SIGNS_GAMEOVER", g_nGameOverKind);
        StartFadeIn(sprite, kSignFadeInMs);
        logic.m_anData[kDataPlayed] = 0;
        // The shadow starts far outside the play area and takes its place from the sign it is
        // linked to. If it cannot be created, the sign works without it.
        if (CSpriteMgr* sprites = GameSprites())
            if (CSprite* shadow = sprites->CreateSprite(kGameOverShadowId, -999, -999, 0, "GameOverSignShadowLogic", 0))
                shadow->SetLinked(sprite);
        return 0;
    }
    // The cue belongs to the fade-in, and the data word ensures that it plays once although this
    // state lasts for many calls.
    if (logic.m_nEvent == kStateFadeIn && !logic.m_anData[kDataPlayed] && GameClockReached(logic, kTimeStart)) {
        logic.m_anData[kDataPlayed] = 1;
        PlayGameOverCue();
    }
    if (StepSignFades(sprite) && (g_nPlayPhase != PHASE_GAMEOVERSIGN || AnyInputThisFrame())) {
        StartFadeOut(sprite, kSignFadeOutMs);
        // Skipped when the game is already in the game-over phase, as the command would only ask
        // for it again.
        if (g_nPlayPhase != PHASE_GAMEOVER)
            PostMessage(g_hMainWnd, WM_COMMAND, CMD_PHASEAFTERSIGN, PHASE_GAMEOVER);
        // The shadow goes as soon as the sign starts to fade out; it does not fade along with it.
        KillSpritesWithId(GameSprites(), kGameOverShadowId, false);
    }
    return 0;
}

int GameOverSignShadowLogic(CSprite* sprite)
{
    // Null means that there is no sign to follow in this call, so nothing may be read from it.
    const CSprite* sign = FollowSign(sprite, "GAME_SIGNS_GAMEOVER_DROPSHADOW", kShadowAlpha, kStateRunning);
    if (!sign)
        return 0;
    const bool signFadingIn = sign->m_pLogic && sign->m_pLogic->m_nEvent == kStateFadeIn;
    sprite->m_nAlpha = signFadingIn && sign->m_nAlpha > kShadowAlpha ? sign->m_nAlpha : kShadowAlpha;
    sprite->m_nX = sign->m_nX + 5;
    sprite->m_nY = sign->m_nY + 5;
    return 0;
}

int AniAlphaForwardLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kLogicEventNew) {
        Hide(sprite);
        const CImageSet* set = sprite->m_pImageSet;
        // The fade lasts 75 ms per frame number in the set, so frames 1 to 8 give 600 ms. A
        // missing or empty set counts as 4 frames, or 300 ms.
        const int frames = set && set->HasImages() ? set->m_nHighest - set->m_nLowest + 1 : 4;
        const std::int64_t now = GameNow();
        SetSpan(logic, now, now + frames * 75);
        logic.m_nEvent = kStateRunning;
        return 0;
    }
    if (logic.m_nEvent != kStateRunning)
        return 0;
    StepAnimation(sprite);
    // The end of the animation removes the sprite even if the fade has time left. The creator has
    // to supply the animation, since none is set here.
    if (sprite->m_AniPlayer.Stopped() && sprite->m_AniPlayer.TimeLeft() == 0) {
        sprite->SetFlag(kSpriteDelete);
        return 0;
    }
    RunFadeOut(sprite);
    return 0;
}

// Has no deadline: once faded in, the sign stands until a click or key press. Its creator stores
// the command and parameter in the data words, and the command is posted as the fade-out starts,
// not when it ends.
int SignLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kLogicEventNew) {
        Hide(sprite);
        StartFadeIn(sprite, kSignFadeInMs);
    } else if (StepSignFades(sprite) && AnyInputThisFrame()) {
        StartFadeOut(sprite, kSignFadeOutMs);
        if (logic.m_anData[kDataCommand] > 0)
            PostMessage(g_hMainWnd, WM_COMMAND, static_cast<WPARAM>(logic.m_anData[kDataCommand]), logic.m_anData[kDataParam]);
    }
    return 0;
}

int ScoreNumberLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    const int width = std::clamp(logic.m_anData[kScoreNumberWidth], 1, kMaxScoreDigits);
    // A negative score is shown as 0.
    const int value = std::max(0, logic.m_anData[kScoreNumberValue]);
    if (logic.m_nEvent == kLogicEventNew) {
        Hide(sprite);
        logic.m_anData[kScoreNumberShown] = 0;
        CSpriteMgr* sprites = GameSprites();
        // Makes one digit sprite for each position, 31 pixels apart, linked to this sprite so that
        // it can be found again. Without a sprite manager, no digits are made.
        for (int i = 0; i < width && sprites; ++i)
            if (CSprite* digit = sprites->CreateSprite(kScoreDigitId, sprite->m_nX + i * kScoreDigitSpacing, sprite->m_nY, sprite->m_nZ,
                                                       "ScoreDigitLogic", 0)) {
                digit->SetLinked(sprite);
                digit->m_pLogic->m_anData[kDigitIndex] = i;
            }
        logic.m_nEvent = kStateRunning;
    }
    const int shown = logic.m_anData[kScoreNumberShown];
    // The search through the sprites below is made only when the value has changed.
    if (value == shown)
        return 0;
    // The changed digits spin one after another, left to right.
    const std::int64_t now = GameNow();
    int changed = 0;
    std::vector<CSprite*> digits;
    // The link test keeps the digits of several score numbers apart, since they all share one
    // sprite id.
    for (CSprite* other : sprite->Manager()->ListedSprites())
        if (other->m_nId == kScoreDigitId && other->GetLinked() == sprite)
            digits.push_back(other);
    // The order of the list is not relied on; sorting by index makes the delays below run from
    // left to right.
    std::sort(digits.begin(), digits.end(), [](CSprite* a, CSprite* b) { return a->m_pLogic->m_anData[kDigitIndex] < b->m_pLogic->m_anData[kDigitIndex]; });
    for (CSprite* digit : digits) {
        CLogic& state = *digit->m_pLogic;
        const int target = DigitOf(value, width, state.m_anData[kDigitIndex]);
        if (target == DigitOf(shown, width, state.m_anData[kDigitIndex]))
            continue;
        state.m_anData[kDigitTarget] = target;
        // Only changed digits take a place in the queue. Going from 1250 to 1300 with width 4, the
        // second digit starts at once and the third 150 ms later, while the outer two stay still.
        state.m_anTimes[kTimeStart] = static_cast<std::int32_t>(now + changed++ * kScoreDigitSpinGapMs);
    }
    logic.m_anData[kScoreNumberShown] = value;
    return 0;
}

int ScoreDigitLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    const CSprite* number = sprite->GetLinked();
    // A digit takes its images from its number, so it removes itself when it has no link.
    if (!number) {
        HideAndDelete(sprite);
        return 0;
    }
    if (logic.m_nEvent == kLogicEventNew) {
        sprite->SetFlag(kSpriteNoCollision);
        sprite->m_pImageSet = number->m_pImageSet;
        sprite->SelectFrame(0);
        logic.m_anData[kDigitShown] = logic.m_anData[kDigitTarget] = 0;
        logic.m_nEvent = kStateRunning;
    }
    // Waits for the start time set by ScoreNumberLogic, which makes the digits turn one after
    // another.
    if (logic.m_nEvent == kStateRunning && logic.m_anData[kDigitTarget] != logic.m_anData[kDigitShown] &&
        GameClockReached(logic, kTimeStart)) {
        sprite->SetAni("GAME_LETTERSPIN", false);
        logic.m_nEvent = kDigitSpinning;
    }
    if (logic.m_nEvent == kDigitSpinning) {
        StepAnimation(sprite);
        if (sprite->m_AniPlayer.Stopped()) {
            // The target is read at the end of the spin, so a value that changes while the digit
            // turns is shown without a second spin.
            logic.m_anData[kDigitShown] = logic.m_anData[kDigitTarget];
            // Puts the number's own image set back after the spin animation; the digit's value
            // then serves as the frame number.
            sprite->m_pImageSet = number->m_pImageSet;
            sprite->SelectFrame(logic.m_anData[kDigitShown]);
            logic.m_nEvent = kStateRunning;
        }
    }
    return 0;
}
