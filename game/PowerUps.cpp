/*
 * Decides whether a piece earns a powerup, picks the kind, carries out its effect and runs the
 * icon that rides on the piece. PowerupChance is the gate and PickPowerup chooses a kind by
 * family; CreatePowerupIcon then reads the kind from the piece's state, so it must be stored there
 * first. ApplyPowerup acts through posted commands, output pointers or on-screen effects,
 * depending on the kind. The cooldown, the family deck and the random source are shared by the
 * whole process, and ResetPowerups puts them back to their starting state.
 */
#include "game/PowerUps.h"

#include "app/AppGlobals.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/GameServices.h"
#include "game/LevelParams.h"
#include "game/LogicFades.h"
#include "game/PieceBelt.h"
#include "game/PieceLogic.h"
#include "game/RandomPicker.h"
#include "game/ScorePopups.h"
#include "game/TrackLayout.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"

std::int32_t g_nPowerupCooldown = 5;

namespace {

int (*g_pfnRandom)() = Rand;
CRandomPicker g_FamilyDeck;
bool g_bFamilyDeckReady = false;

int Random() { return g_pfnRandom(); }
// Both ends are included: Uniform(1, 3) gives 1, 2 or 3. The source must not return negative
// numbers, or the result drops below lo.
int Uniform(int lo, int hi) { return lo + Random() % (hi - lo + 1); }
bool IsScenic() { return g_LevelParams.m_nMode != PLAYMODE_QUORVIK; }

constexpr std::uint32_t kShortCarTimeMs = 30000;
constexpr int kShortBelt = 5;

// Indexed directly by powerup kind, so the order must match the POWERUP_ values.
constexpr const char* kSetNames[kPowerupKinds + 1] = {
    "",
    "GAME_POWERUPS_TIMEBONUS5",
    "GAME_POWERUPS_TIMEBONUS10",
    "GAME_POWERUPS_TIMEBONUS15",
    "GAME_POWERUPS_ROWFILL",
    "GAME_POWERUPS_COLFILL",
    "GAME_POWERUPS_COWFILL",
    "GAME_POWERUPS_SINGLE1",
    "GAME_POWERUPS_SINGLE2",
    "GAME_POWERUPS_SINGLE3",
    "GAME_POWERUPS_MULTIPLIER2",
    "GAME_POWERUPS_MULTIPLIER3",
    "GAME_POWERUPS_MULTIPLIER4",
    "GAME_POWERUPS_BOMB3",
    "GAME_POWERUPS_BOMB4",
    "GAME_POWERUPS_BOMB5",
};

// Icon Logic: states, words.
enum : std::int32_t { kIconRiding = 15, kIconSinking = 21113 };
enum : int { kDataKind = 0 };
enum : int { kTimeStart = 0, kTimeEnd = 1 };
// These share m_anData with kDataKind, so they start at 1 to keep the kind intact.
enum : int { kDataFromY = 1, kDataToY = 2 };
constexpr int kSinkMs = 800;
constexpr int kSinkDistance = 175;

// Sends seven stars outwards from the point, 125 pixels along each axis used; straight down is the
// one direction left out.
void ShowBlueStars(int x, int y)
{
    const std::int64_t now = GameNow();
    const int targets[7][2] = {{x - 125, y + 125}, {x + 125, y + 125}, {x - 125, y}, {x + 125, y},
                               {x - 125, y - 125}, {x, y - 125},       {x + 125, y - 125}};
    for (const auto& target : targets)
        ShowFlyingImage(x, y, 204, "GAME_SPECIALFX_BLUESTAR", 1, target[0], target[1], now + 125, now + 875);
}

}  // namespace

// Null restores Rand. ResetPowerups does so too, so a custom source has to be set after a reset.
void SetPowerupRandomSource(int (*source)()) { g_pfnRandom = source ? source : Rand; }

void ResetPowerups()
{
    g_nPowerupCooldown = 5;
    g_bFamilyDeckReady = false;
    g_pfnRandom = Rand;
}

// Each call with a piece outside a bonus round counts the cooldown down, even if the piece is too
// small. From 5, the fifth such call is the first that can succeed.
bool PowerupChance(const CPiece* piece)
{
    if (!piece || g_LevelParams.m_nBonusRound)
        return false;
    const int chance = g_bMorePowerups ? 75 : 30;
    int minimumClass = 3;
    if (Random() % 100 < (IsScenic() ? 40 : 25))
        minimumClass = 2;
    // Overrides the roll above, which is still drawn, so a scripted source must supply that number
    // in either case.
    if (g_bMorePowerups)
        minimumClass = 1;
    if (g_nPowerupCooldown > 0)
        --g_nPowerupCooldown;
    // The chance roll comes last and is drawn only when size and cooldown both pass, so the count
    // of random numbers used varies.
    if (GetPieceSizeClass(piece) < minimumClass || g_nPowerupCooldown != 0 || Random() % 100 >= chance)
        return false;
    g_nPowerupCooldown = g_bMorePowerups ? 2 : 5;
    return true;
}

int PickPowerupOfFamily(int family)
{
    bool redirected = false;
    // Time bonuses are swapped for family 2, 3 or 4 in scenic modes or when the shortest car time
    // is under 30 seconds. Bombs are swapped likewise when the belt holds fewer than five pieces.
    if (family == POWERUPFAMILY_TIME && (IsScenic() || g_TrackLayout.MinCarTime() < kShortCarTimeMs)) {
        family = 2 + Random() % 3;
        redirected = true;
    } else if (family == POWERUPFAMILY_BOMB && g_MainBelt.Count() < kShortBelt) {
        family = 2 + Random() % 3;
        redirected = true;
    }
    // A swapped family skips this 15 percent switch to singles, so the swap is not overruled here.
    if (!redirected && Random() % 100 < 15)
        family = POWERUPFAMILY_SINGLES;
    // Past level 4 in scenic modes, about 22 percent of singles picks (0.33 x 0.67) end as no
    // powerup and about 11 percent as a multiplier. Callers must therefore accept POWERUP_NONE.
    if (IsScenic() && g_LevelParams.m_nLevel > 4 && family == POWERUPFAMILY_SINGLES && Random() % 100 < 33)
        family = Random() % 100 < 33 ? POWERUPFAMILY_MULTIPLIER : POWERUPFAMILY_NONE;
    switch (family) {
    case POWERUPFAMILY_TIME:
        return Uniform(POWERUP_TIMEBONUS5, POWERUP_TIMEBONUS15);
    case POWERUPFAMILY_FILL:
        return POWERUP_ROWFILL;
    case POWERUPFAMILY_SINGLES:
        if (!IsScenic())
            return Uniform(POWERUP_SINGLE1, POWERUP_SINGLE3);
        // Three singles stay rare in scenic modes: 0.25 x 0.75 / 3, about 6 percent of the picks
        // that get here.
        if (Random() % 100 < 75)
            return Uniform(POWERUP_SINGLE1, POWERUP_SINGLE2);
        if (Random() % 100 < 25)
            return POWERUP_SINGLE1;
        return Uniform(POWERUP_SINGLE1, POWERUP_SINGLE3);
    case POWERUPFAMILY_MULTIPLIER:
        return Uniform(POWERUP_MULTIPLIER2, POWERUP_MULTIPLIER4);
    case POWERUPFAMILY_BOMB:
        if (g_MainBelt.Count() < kShortBelt)
            return POWERUP_BOMB3;
        // The largest bomb needs at least seven pieces on the belt.
        return Uniform(POWERUP_BOMB3, g_MainBelt.Count() <= 6 ? POWERUP_BOMB4 : POWERUP_BOMB5);
    default:
        return POWERUP_NONE;
    }
}

int PickPowerup()
{
    // The deck is set up on first use after a reset.
    if (!g_bFamilyDeckReady) {
        g_FamilyDeck.Init(POWERUPFAMILY_TIME, POWERUPFAMILY_BOMB);
        g_bFamilyDeckReady = true;
    }
    return PickPowerupOfFamily(g_FamilyDeck.Next(POWERUPFAMILY_FILL, true));
}

// The outputs are written only for their own kinds and may be null, so the caller must initialise
// them.
void ApplyPowerup(CSprite* /*sprite*/, const CPiece* piece, int kind, int* multiplier, int* fill)
{
    if (!piece || kind == POWERUP_NONE)
        return;
    const std::int64_t now = GameNow();
    switch (kind) {
    case POWERUP_TIMEBONUS5:
    case POWERUP_TIMEBONUS10:
    case POWERUP_TIMEBONUS15:
        // The three kinds give 5, 10 and 15. Posting queues the command, so it is handled after
        // this call rather than inside it.
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_TIMEBONUS, 5 * (kind - POWERUP_TIMEBONUS5 + 1));
        break;
    case POWERUP_ROWFILL:
    case POWERUP_COLFILL:
    case POWERUP_COWFILL:
        // Relies on the fill constants running in the same order as the powerup kinds.
        if (fill)
            *fill = FILL_ROW + (kind - POWERUP_ROWFILL);
        break;
    case POWERUP_SINGLE1:
    case POWERUP_SINGLE2:
    case POWERUP_SINGLE3:
        ShowSingleAward(kind - POWERUP_SINGLE1 + 1, now + 500, 600, 500);
        break;
    case POWERUP_MULTIPLIER2:
    case POWERUP_MULTIPLIER3:
    case POWERUP_MULTIPLIER4:
        if (multiplier)
            *multiplier = 2 + (kind - POWERUP_MULTIPLIER2);
        ShowBlueStars(g_nMouseX, g_nMouseY);
        break;
    case POWERUP_BOMB3:
    case POWERUP_BOMB4:
    case POWERUP_BOMB5:
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_BELTBOMB, 3 + (kind - POWERUP_BOMB3));
        break;
    default:
        break;
    }
}

CImageSet* GetPowerupImageSet(int kind)
{
    CImageSetMgr* sets = GameImageSets();
    return sets && kind >= 1 && kind <= kPowerupKinds ? sets->Find(kSetNames[kind]) : nullptr;
}

void CreatePowerupIcon(CSprite* pieceSprite)
{
    CPieceState* state = PieceStateOf(pieceSprite);
    CSpriteMgr* sprites = GameSprites();
    if (!state || !sprites)
        return;
    CSprite* icon = sprites->CreateSprite(kPowerupIconId, pieceSprite->m_nX, pieceSprite->m_nY, pieceSprite->m_nZ + 1, "PiecePowerupLogic", 0);
    if (!icon)
        return;
    icon->SetLinked(pieceSprite);
    icon->m_pLogic->m_anData[kDataKind] = state->nPowerup;
    // The piece keeps the icon's uid, while the icon keeps a link to the piece.
    state->nPowerupUid = icon->m_nUid;
}

// A state machine whose steps fall through: a new icon starts riding in the same call, and one
// told to fly off starts sinking in the same call. While riding, it copies the piece's position
// and stays one Z level above it.
int PiecePowerupLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    CSprite* piece = sprite->GetLinked();
    // Below kPowerupIconFlyOff the icon depends on its piece and goes when the piece does. This
    // must precede the code below, which dereferences piece.
    if (!piece && logic.m_nEvent < kPowerupIconFlyOff) {
        HideAndDelete(sprite);
        return 0;
    }
    if (piece && !PieceOf(piece) && logic.m_nEvent < kPowerupIconFlyOff)
        return 0;
    if (logic.m_nEvent == kLogicEventNew) {
        sprite->SetFlag(kSpriteNoCollision);
        SetSpriteZ(sprite, piece->m_nZ + 1);
        if (CImageSet* set = GetPowerupImageSet(logic.m_anData[kDataKind]))
            sprite->SetImageSetFrame(set->m_sName, set->m_nLowest);
        sprite->SetAni("GAME_CYCLE100", false);
        logic.m_nEvent = kIconRiding;
    }
    if (logic.m_nEvent == kIconRiding) {
        SetSpriteZ(sprite, piece->m_nZ + 1);
        sprite->m_nX = piece->m_nX;
        sprite->m_nY = piece->m_nY;
        sprite->m_AniPlayer.Step(g_nSpriteElapsed);
        return 0;
    }
    const std::int64_t now = GameNow();
    if (logic.m_nEvent == kPowerupIconFlyOff) {
        // The start is captured once, on entering the sink. With now at 10000 the end is 10800,
        // and an icon at Y 200 heads for 375, fading over the same span.
        logic.m_anTimes[kTimeStart] = static_cast<std::int32_t>(now);
        logic.m_anTimes[kTimeEnd] = static_cast<std::int32_t>(now + kSinkMs);
        logic.m_anData[kDataFromY] = sprite->m_nY;
        logic.m_anData[kDataToY] = sprite->m_nY + kSinkDistance;
        logic.m_nEvent = kIconSinking;
    }
    if (logic.m_nEvent == kIconSinking) {
        const std::int64_t start = logic.m_anTimes[kTimeStart], end = logic.m_anTimes[kTimeEnd];
        sprite->m_nY = Interpolate(now, start, end, logic.m_anData[kDataFromY], logic.m_anData[kDataToY]);
        FadeOut(sprite, now, start, end);
    }
    return 0;
}
