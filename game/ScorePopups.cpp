/*
 * Creates sprites that appear, move and fade on a timetable, and runs them frame by frame. The
 * Show functions go through CreatePopup, which leaves the start, end and both end points in the
 * sprite's logic words and names the logic function to run. That function does nothing until its
 * start time, then works out position and fade from the current game time, so a late frame catches
 * up by itself. The logic functions take all their input from those words, so the creator and the
 * logic must agree on the slots.
 */
#include "game/ScorePopups.h"

#include <cstdio>

#include "app/AppGlobals.h"
#include "game/GameCommands.h"
#include "game/GameServices.h"
#include "game/LogicFades.h"
#include "game/Piece.h"
#include "game/PieceImages.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/messages.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/NumberFormat.h"
#include "sprites/SpriteContainer.h"
#include "sprites/SpriteMgr.h"

namespace {

// Logic words of a pop-up.
enum : int { kTimeStart = 0, kTimeEnd = 1, kTimeFadeInEnd = 2 };
// CreatePopup and its callers fill the four coordinates; the stage and posted words belong to the
// logic functions, which reset them on their first run.
enum : int { kDataStage = 0, kDataFromX = 1, kDataFromY = 2, kDataToX = 3, kDataToY = 4, kDataPosted = 5 };

constexpr std::int32_t kRunning = 15;
constexpr int kFadeInMs = 300;
constexpr int kSingleAwardX = 23;
constexpr int kSingleAwardY = 479;
constexpr int kSingleAwardToY = 379;

// The target starts equal to the origin, so a pop-up stays where it is unless the caller
// overwrites the target words. Null when there is no sprite manager or the sprite cannot be made.
CSprite* CreatePopup(int x, int y, int z, const char* logic, const std::string& setName, int frame, std::int64_t start, std::int64_t end)
{
    CSpriteMgr* sprites = GameSprites();
    CSprite* sprite = sprites ? sprites->CreateSprite(kPopupSpriteId, x, y, z, logic, 0) : nullptr;
    if (!sprite)
        return nullptr;
    sprite->SetImageSetFrame(setName, frame);
    // Start may lie in the future and the logic leaves the sprite alone until then, so it has to
    // begin hidden.
    sprite->m_nRenderFlags |= kRenderHidden;
    sprite->SetFlag(kSpriteNoCollision);
    CLogic& state = *sprite->m_pLogic;
    // The logic words are 32 bits wide while callers pass 64-bit times, so start and end must fit
    // in 32 bits.
    state.m_anTimes[kTimeStart] = static_cast<std::int32_t>(start);
    state.m_anTimes[kTimeEnd] = static_cast<std::int32_t>(end);
    state.m_anData[kDataFromX] = x;
    state.m_anData[kDataFromY] = y;
    state.m_anData[kDataToX] = x;
    state.m_anData[kDataToY] = y;
    return sprite;
}

}  // namespace

bool ShowFadingImage(int x, int y, int z, const std::string& setName, int frame, int toY, std::int64_t start, std::int64_t end)
{
    CSprite* sprite = CreatePopup(x, y, z, "ScoreAlphaOutLogic", setName, frame, start, end);
    if (sprite)
        sprite->m_pLogic->m_anData[kDataToY] = toY;
    return sprite != nullptr;
}

bool ShowFlyingImage(int x, int y, int z, const std::string& setName, int frame, int toX, int toY, std::int64_t start, std::int64_t end)
{
    CSprite* sprite = CreatePopup(x, y, z, "ScoreAlphaDestLogic", setName, frame, start, end);
    if (sprite) {
        sprite->m_pLogic->m_anData[kDataToX] = toX;
        sprite->m_pLogic->m_anData[kDataToY] = toY;
    }
    return sprite != nullptr;
}

bool ShowNumberPopup(int x, int y, int z, const std::string& setName, int value, int toY, std::int64_t start, std::int64_t end)
{
    CImageSetMgr* sets = GameImageSets();
    const CImageSet* set = sets ? sets->Find(setName) : nullptr;
    // Frame 1 must exist because its width and hot spot stand for those of every digit.
    if (!set || set->m_nLowest > 1 || set->m_nHighest < 1)
        return false;
    const CSpriteFrame* one = set->GetImage(1);
    const int width = one ? one->m_nWidth : 0;
    const int hotX = one ? one->m_nHotX : 0;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%i", value);
    // With x 100, a width of 20 and a hot spot of 10, three digits start at 100 + 10 - 30 = 80 and
    // follow at 101 and 122. The one-pixel gaps are not counted in the centring.
    int digitX = x + hotX - (length * width) / 2;
    bool shown = true;
    for (int i = 0; i < length; ++i) {
        const int digit = text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1;
        // A minus sign draws nothing but still takes up a digit's place. The &= does not
        // short-circuit, so the remaining digits are tried after a failure, and a false result can
        // leave part of the number showing.
        if (digit >= 0)
            shown &= ShowFadingImage(digitX, y, z, setName, digit, toY, start, end);
        digitX += width + 1;
    }
    return shown;
}

void ShowSingleAward(int count, std::int64_t start, int duration, int step)
{
    for (int i = 0; i < count; ++i) {
        // All the sprites are made now and wait for their own start: start 1000 and step 200 give
        // 1000, 1200 and 1400.
        const std::int64_t from = start + static_cast<std::int64_t>(i) * step;
        CSprite* sprite = CreatePopup(kSingleAwardX, kSingleAwardY, 199, "ScoreSingleAddLogic", "GAME_POWERUPS_SINGLE1", 1, from, from + duration);
        // The command that awards the piece is posted by the sprite's logic, so a sprite that
        // could not be made awards nothing.
        if (sprite)
            sprite->m_pLogic->m_anData[kDataToY] = kSingleAwardToY;
    }
}

void SplashNumberDigits(const CSpriteNum* number, int kind)
{
    CSpriteMgr* sprites = GameSprites();
    CImageSet* splash = GetPieceImageSet(kind, PIECEIMG_SPLASH);
    if (!number || !sprites)
        return;
    int count = CountDigits(number->m_nValue, true);
    for (const auto& digit : number->Children()) {
        // The digit count of the value limits the flashes; children beyond it get none.
        if (count-- <= 0)
            break;
        CSprite* flash = sprites->CreateSprite(kSplashSpriteId, digit->m_nX, digit->m_nY, 199, "AniAlphaForwardLogic", 0);
        if (!flash)
            continue;
        // Without a splash set the flash still gets its animation, only no image from here.
        if (splash)
            SetSpriteImage(flash, splash, splash->m_nLowest);
        flash->SetAni("GAME_FORWARD50", false);
    }
}

int ScoreAlphaOutLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    const std::int64_t start = logic.m_anTimes[kTimeStart];
    const std::int64_t end = logic.m_anTimes[kTimeEnd];
    if (logic.m_nEvent == kLogicEventNew) {
        logic.m_nEvent = kRunning;
        logic.m_anData[kDataStage] = 0;
        // The rise gets what is left after the fade-in: start 1000 and end 2000 fade in until 1300
        // and rise from 1300 to 2000. An end within 300 ms of start leaves no time to rise.
        logic.m_anTimes[kTimeFadeInEnd] = static_cast<std::int32_t>(start + kFadeInMs);
        sprite->SetFlag(kSpriteNoCollision);
    }
    const std::int64_t now = GameNow();
    if (now < start)
        return 0;
    const std::int64_t fadeInEnd = logic.m_anTimes[kTimeFadeInEnd];
    if (logic.m_anData[kDataStage] == 0) {
        // The sprite stays at its origin until FadeIn reports that it is done; the same frame then
        // goes on to the rise, and the stage word keeps later frames from fading in again.
        if (!FadeIn(sprite, now, start, fadeInEnd))
            return 0;
        logic.m_anData[kDataStage] = 1;
    }
    sprite->m_nY = Interpolate(now, fadeInEnd, end, logic.m_anData[kDataFromY], logic.m_anData[kDataToY]);
    FadeOut(sprite, now, fadeInEnd, end);
    return 0;
}

int ScoreAlphaDestLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    const std::int64_t start = logic.m_anTimes[kTimeStart];
    const std::int64_t end = logic.m_anTimes[kTimeEnd];
    if (logic.m_nEvent == kLogicEventNew) {
        logic.m_nEvent = kRunning;
        sprite->SetFlag(kSpriteNoCollision);
    }
    const std::int64_t now = GameNow();
    if (now < start)
        return 0;
    // There is no fade-in stage here: the flight and the fade-out share the whole span from start
    // to end.
    sprite->m_nX = Interpolate(now, start, end, logic.m_anData[kDataFromX], logic.m_anData[kDataToX]);
    sprite->m_nY = Interpolate(now, start, end, logic.m_anData[kDataFromY], logic.m_anData[kDataToY]);
    FadeOut(sprite, now, start, end);
    return 0;
}

int ScoreSingleAddLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    const std::int64_t start = logic.m_anTimes[kTimeStart];
    const std::int64_t end = logic.m_anTimes[kTimeEnd];
    if (logic.m_nEvent == kLogicEventNew) {
        logic.m_nEvent = kRunning;
        logic.m_anData[kDataPosted] = 0;
        sprite->SetFlag(kSpriteNoCollision);
    }
    const std::int64_t now = GameNow();
    if (now < start)
        return 0;
    // This runs every frame, so the word makes sure the command goes out once. Posting at the
    // start time rather than at creation spaces out the awards of a staggered series.
    if (!logic.m_anData[kDataPosted]) {
        logic.m_anData[kDataPosted] = 1;
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_SINGLEAWARDED, 1);
    }
    sprite->m_nY = Interpolate(now, start, end, logic.m_anData[kDataFromY], logic.m_anData[kDataToY]);
    FadeOut(sprite, now, start, end);
    return 0;
}
