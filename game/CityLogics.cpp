/*
 * Runs the city sprites as small state machines: each logic function is called with its sprite,
 * acts on the state in m_nEvent and keeps times and data words in the sprite's logic. The two
 * signs set themselves up on the first call and then refresh from the current city or the level's
 * parameters. The plate goes from fade-in through waiting to fade-out, and its shadow follows it
 * through a link. Companion sprites are found again by their ids, so the ids tie creation and
 * removal together.
 */
#include "game/CityLogics.h"

#include "app/AppGlobals.h"
#include "app/GameUtil.h"
#include "game/Cities.h"
#include "game/GameGlobals.h"
#include "game/GameServices.h"
#include "game/LevelParams.h"
#include "game/LogicFades.h"
#include "game/SoundCues.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "rez/RezArchive.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteContainer.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"

namespace {

enum : std::int32_t { kStateRunning = 15, kStateFadeIn = 20001, kStateFadeOut = 20002 };
// Slots of m_anTimes: the first two bound the current fade, the third holds when the
// click-to-continue sign is due, or 0 once it has been shown.
enum : int { kTimeStart = 0, kTimeEnd = 1, kTimeSign = 2 };
// Data words of the timer sign: its two numbers.
enum : int { kMinutesUid = 0, kSecondsUid = 1 };

constexpr int kSignX = 400, kSignY = 448;
constexpr int kPlateX = 400, kPlateY = 200, kPlateZ = 195;
constexpr int kPlateFadeInMs = 750;
constexpr int kPlateFadeOutMs = 250;
constexpr int kClickSignDelayMs = 1000;
constexpr std::uint8_t kShadowAlpha = 150;
// Cities 1 to 30 use frames 0 to 29, so the frame for an id outside that range comes right after
// them.
constexpr int kPlateFrameWithoutCity = 30;

void SetSpan(CLogic& logic, std::int64_t start, std::int64_t end)
{
    logic.m_anTimes[kTimeStart] = static_cast<std::int32_t>(start);
    logic.m_anTimes[kTimeEnd] = static_cast<std::int32_t>(end);
}

void ShowOrHide(CSprite* sprite, bool show)
{
    if (show)
        sprite->m_nRenderFlags &= ~kRenderHidden;
    else
        sprite->m_nRenderFlags |= kRenderHidden;
}

// The value is set and laid out even while the number is hidden, so it is up to date when it is
// shown again.
void ShowNumber(CSpriteNum* number, bool show, int value)
{
    if (!number)
        return;
    if (show)
        number->m_nFormat &= ~CSpriteNum::kHidden;
    else
        number->m_nFormat |= CSpriteNum::kHidden;
    number->SetValue(value);
    number->Layout();
}

// The numbers are looked up by uid on each call instead of being kept as pointers. The result is
// null when nothing is registered under the uid or the sprite is not a number, and ShowNumber
// accepts that.
CSpriteNum* FindNumber(std::int32_t uid)
{
    CSpriteMgr* sprites = GameSprites();
    return sprites ? dynamic_cast<CSpriteNum*>(sprites->FindRegistered(uid)) : nullptr;
}

bool AnyInputThisFrame() { return g_bLeftClickThisFrame || g_bRightClickThisFrame || g_bKeyThisFrame; }

void RemovePlateCompanions()
{
    KillSpritesWithId(GameSprites(), kClickToContinueId, false);
    KillSpritesWithId(GameSprites(), kCityPlateShadowId, false);
}

// The sign and its shadow share one id, so RemovePlateCompanions removes both with a single kill.
// The shadow lies 3 pixels right and down and one step lower in z.
void ShowClickToContinue(const CSprite* plate)
{
    CSpriteMgr* sprites = GameSprites();
    if (!sprites)
        return;
    if (CSprite* sign = sprites->CreateSprite(kClickToContinueId, 400, 360, plate->m_nZ, "DoNothing", 0))
        sign->SetImageSet("GAME_SIGNS_CITYCLICKTOCONTINUE");
    if (CSprite* shadow = sprites->CreateSprite(kClickToContinueId, 403, 363, plate->m_nZ - 1, "DoNothing", 0)) {
        shadow->SetImageSet("GAME_SIGNS_CITYCLICKTOCONTINUE_DROPSHADOW");
        shadow->m_nAlpha = kShadowAlpha;
        shadow->m_nRenderFlags |= kRenderTranslucent;
    }
    PlayCityClickToContinueCue();
}

}  // namespace

CSprite* CreateCityIntroPlate(int cityId, int command, int param)
{
    CSpriteMgr* sprites = GameSprites();
    CImageSetMgr* sets = GameImageSets();
    if (!sprites || !sets)
        return nullptr;
    // City 1 maps to frame 0 and city 30 to frame 29; an id such as 0 or 31 gets frame 30.
    const int frame = cityId >= 1 && cityId <= kCityCount ? cityId - 1 : kPlateFrameWithoutCity;
    sets->LoadIndex("GAME_CITYPLATES", frame, GameArchive(), "GAME_IMAGES_CITYPLATES");
    CSprite* plate = sprites->CreateSprite(kCityPlateId, kPlateX, kPlateY, kPlateZ, "CityIntroPlateLogic", 0);
    if (!plate)
        return nullptr;
    plate->SetImageSetFrame("GAME_CITYPLATES", frame);
    // The logic reads these two words when the player dismisses the plate; a command of 0 or less
    // posts nothing.
    plate->m_pLogic->m_anData[kPlateCommand] = command;
    plate->m_pLogic->m_anData[kPlateParam] = param;
    return plate;
}

int CitySignLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kLogicEventNew) {
        logic.m_nEvent = kStateRunning;
        sprite->SetImageSet("GAME_CITYSIGNS");
        sprite->m_nX = kSignX;
        sprite->m_nY = kSignY;
        sprite->SetFlag(kSpriteNoCollision);
    }
    const int city = g_CityChooser.Current().nId;
    ShowOrHide(sprite, city != 0);
    // City 0 has no sign, and going on would ask for frame -1.
    if (city == 0)
        return 0;
    // City signs are loaded as their cities come up.
    if (CImageSetMgr* sets = GameImageSets(); sets && (!sprite->m_pImageSet || !sprite->m_pImageSet->GetImage(city - 1))) {
        sets->LoadIndex("GAME_CITYSIGNS", city - 1, GameArchive(), "GAME_IMAGES_CITYSIGNS");
        // The sprite may have had no image set before the load, so the set is looked up again
        // before a frame is selected.
        sprite->m_pImageSet = sets->Find("GAME_CITYSIGNS");
    }
    sprite->SelectFrame(city - 1);
    return 0;
}

int CityTimerSignLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kLogicEventNew) {
        logic.m_nEvent = kStateRunning;
        sprite->SetImageSet("GAME_TIMERSIGN");
        sprite->m_nX = kSignX;
        sprite->m_nY = kSignY;
        sprite->SetFlag(kSpriteNoCollision);
        if (CSpriteMgr* sprites = GameSprites()) {
            CSpriteNum* minutes = CSpriteNum::Create(*sprites, kCitySignId, 0, "GAME_NUMBERS_AVGTIMER", 515, 449, sprite->m_nZ + 1, 1, 1, 0);
            CSpriteNum* seconds = CSpriteNum::Create(*sprites, kCitySignId, 0, "GAME_NUMBERS_AVGTIMER", sprite->m_nX + 126, sprite->m_nY + 1,
                                                     sprite->m_nZ + 1, 2, 1, CSpriteNum::kZeroPadded);
            // Uids are stored so that later calls can find the numbers; 0 stands for one that
            // could not be created.
            logic.m_anData[kMinutesUid] = minutes ? minutes->m_nUid : 0;
            logic.m_anData[kSecondsUid] = seconds ? seconds->m_nUid : 0;
        }
    }
    // In a bonus round the sign and both of its numbers are hidden together.
    const bool shown = g_LevelParams.m_nBonusRound == 0;
    ShowOrHide(sprite, shown);
    int minutes = 0, seconds = 0;
    // The level time is in seconds but the split takes milliseconds, so 90 seconds go in as 90000.
    SplitMinutesSeconds(static_cast<std::uint32_t>(g_LevelParams.m_nSeconds) * 1000u, &minutes, &seconds);
    ShowNumber(FindNumber(logic.m_anData[kMinutesUid]), shown, minutes);
    ShowNumber(FindNumber(logic.m_anData[kSecondsUid]), shown, seconds);
    return 0;
}

int CityIntroPlateLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    const std::int64_t now = GameNow();
    switch (logic.m_nEvent) {
    case kLogicEventNew:
        sprite->m_nRenderFlags |= kRenderHidden;
        // Asking for an event before deletion is what brings the plate to the kLogicEventDeleting
        // case, where its picture is unloaded.
        sprite->SetFlag(kSpriteNoCollision | kSpriteEventBeforeDelete);
        sprite->m_nAlpha = 255;
        SetSpan(logic, now, now + kPlateFadeInMs);
        logic.m_nEvent = kStateFadeIn;
        // The shadow is created off the screen and linked to the plate; its own logic moves it
        // into place.
        if (CSpriteMgr* sprites = GameSprites())
            if (CSprite* shadow = sprites->CreateSprite(kCityPlateShadowId, -999, -999, 0, "CityIntroPlateShadowLogic", 0))
                shadow->SetLinked(sprite);
        break;
    case kStateFadeIn:
        // Input is not looked at during the fade-in, so a click in the first 750 ms does not
        // dismiss the plate. The sign is due 1000 ms after the fade has ended.
        if (FadeIn(sprite, now, logic.m_anTimes[kTimeStart], logic.m_anTimes[kTimeEnd])) {
            logic.m_nEvent = kStateRunning;
            logic.m_anTimes[kTimeSign] = static_cast<std::int32_t>(now + kClickSignDelayMs);
        }
        break;
    case kStateRunning:
        if (AnyInputThisFrame()) {
            PlayCityPlateOutroCue();
            // The shadow and the sign go as soon as the plate is dismissed, while the plate itself
            // still fades for 250 ms.
            RemovePlateCompanions();
            SetSpan(logic, now, now + kPlateFadeOutMs);
            logic.m_nEvent = kStateFadeOut;
            // The command is posted at the start of the fade-out, so its handler can run while the
            // plate is still on screen. The state has already changed, so it is posted once.
            if (logic.m_anData[kPlateCommand] > 0)
                PostMessage(g_hMainWnd, WM_COMMAND, static_cast<WPARAM>(logic.m_anData[kPlateCommand]), logic.m_anData[kPlateParam]);
        } else if (logic.m_anTimes[kTimeSign] != 0 && now >= logic.m_anTimes[kTimeSign]) {
            // Zero marks the sign as shown; otherwise each further call would create another pair
            // of sprites.
            logic.m_anTimes[kTimeSign] = 0;
            ShowClickToContinue(sprite);
        }
        break;
    case kStateFadeOut:
        if (FadeOut(sprite, now, logic.m_anTimes[kTimeStart], logic.m_anTimes[kTimeEnd]))
            RemovePlateCompanions();
        break;
    case kLogicEventDeleting:
        // Plates are large one-off pictures.
        sprite->UnloadCurrentFrame();
        break;
    default:
        break;
    }
    return 0;
}

int CityIntroPlateShadowLogic(CSprite* sprite)
{
    const CSprite* plate = FollowSign(sprite, "GAME_CITYPLATES_DROPSHADOW", kShadowAlpha, kStateRunning);
    if (!plate)
        return 0;
    const bool fadingIn = plate->m_pLogic && plate->m_pLogic->m_nEvent == kStateFadeIn;
    // During the fade-in the shadow takes the plate's alpha while that is above 150 and then stays
    // at 150: a plate at 200 gives 200, one at 90 gives 150.
    sprite->m_nAlpha = fadingIn && plate->m_nAlpha > kShadowAlpha ? plate->m_nAlpha : kShadowAlpha;
    sprite->m_nX = plate->m_nX + 5;
    sprite->m_nY = plate->m_nY + 5;
    return 0;
}
