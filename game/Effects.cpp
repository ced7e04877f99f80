/*
 * Breaks a picture into flying fragments and runs the rain and snow sprites. ExplodeImagePieces
 * creates one sprite per fragment and gives it an arc for its position and a keyframe path for its
 * alpha; ExplodeImagePiecesLogic then evaluates both until the time is up and frees them when the
 * sprite is deleted. A rain or snow sprite is not deleted but hidden and started over at a new
 * random place and time. They all keep their time span in the logic's m_anTimes.
 */
#include "game/Effects.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/AppGlobals.h"
#include "game/GameServices.h"
#include "game/LogicFades.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/random.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"

namespace {

enum : std::int32_t { kStateRunning = 15 };
enum : int { kTimeStart = 0, kTimeEnd = 1 };
const RECT kPlayArea{0, 0, 799, 453};
constexpr int kScreenHeight = 600;

// A weather sprite starts over: hidden at a new random place of the play area.
void PlaceAtRandom(CSprite* sprite)
{
    sprite->m_nX = Rand() % 801;
    sprite->m_nY = Rand() % 454;
    sprite->m_rcClip = kPlayArea;
    // The sprite stays hidden through its waiting time; SetAlpha shows it when the effect begins.
    sprite->m_nRenderFlags |= kRenderHidden;
    sprite->SetFlag(kSpriteNoCollision);
}

void SetAlpha(CSprite* sprite, int alpha)
{
    // Clamping comes before the cast, as a value such as 260 would otherwise wrap to 4.
    sprite->m_nAlpha = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
    sprite->m_nRenderFlags = (sprite->m_nRenderFlags & ~kRenderHidden) | kRenderTranslucent;
}

void FreePaths(CLogic& logic)
{
    delete logic.m_pPath;
    delete logic.m_pPath2;
    // Clearing the pointers makes a second call harmless.
    logic.m_pPath = logic.m_pPath2 = nullptr;
}

// Both ends are included: for 10 and 14 the remainder is 0 to 4. The maximum must not be below the
// minimum, since one less already gives a remainder by zero; ExplodeImagePieces checks its ranges
// for this.
int Between(int minimum, int maximum) { return minimum + Rand() % (maximum - minimum + 1); }

}  // namespace

// The arc is calculated with y growing upwards from the baseline, while the screen's y grows
// downwards. With a baseline of 600, a height of 450 becomes screen row 150.
bool CMirroredArcPath::Evaluate(double timeMs, double& x, double& y)
{
    if (!CArcPath::Evaluate(timeMs, x, y))
        return false;
    y = m_nBaseline - y;
    return true;
}

bool ExplodeImagePieces(const ExplosionBurst& burst)
{
    if (!burst.pszSetName || !burst.pnOffsetsX || !burst.pnOffsetsY || burst.nCount <= 0 || burst.nRiseMin > burst.nRiseMax ||
        burst.nFallMin > burst.nFallMax || burst.nSpreadMin > burst.nSpreadMax)
        return false;
    CSpriteMgr* sprites = GameSprites();
    CImageSetMgr* sets = GameImageSets();
    // False is kept for bad parameters; with no sprite manager or image set the burst shows
    // nothing and still counts as done.
    CImageSet* set = sets ? sets->Find(burst.pszSetName) : nullptr;
    if (!sprites || !set)
        return true;
    const std::int64_t t0 = GameNow() + burst.nStartDelayMs;
    const int baseline = kScreenHeight;
    const int cornerX = burst.nX - burst.nWidth / 2, cornerY = burst.nY - burst.nHeight / 2;
    for (int i = 1; i <= burst.nCount; ++i) {
        const CSpriteFrame* frame = set->GetImage(i);
        if (!frame)
            continue;
        // Offsets are the fragment's top-left corner within the whole picture, and sprites are
        // placed by their centre. A picture 200 wide at x 400 starts at 300, so an offset of 20
        // and a fragment width of 40 give 340. Frames count from 1 but the offset arrays from 0.
        const int cx = cornerX + burst.pnOffsetsX[i - 1] + frame->m_nWidth / 2;
        const int cy = cornerY + burst.pnOffsetsY[i - 1] + frame->m_nHeight / 2;
        const int direction = Rand() % 2 ? 1 : -1;
        int landX = cx + direction * Between(burst.nSpreadMin, burst.nSpreadMax) + burst.nShiftX;
        if (landX == cx)
            landX = cx + direction;  // every fragment moves sideways
        // The limits of 5 pixels keep a real arc whatever the ranges and shifts are: at cy 200
        // with a fall of 2 and no shift, landing is at 205 instead of 202, and the apex is never
        // below 195.
        const int landY = std::max(cy + Between(burst.nFallMin, burst.nFallMax) + burst.nShiftY, cy + 5);
        const int apexY = std::min(cy - Between(burst.nRiseMin, burst.nRiseMax) + burst.nShiftY, cy - 5);

        auto arc = std::make_unique<CMirroredArcPath>(baseline);
        // Start and landing are turned into heights above the baseline, which CMirroredArcPath
        // turns back. The rise is passed as a distance of at least 5.
        arc->Init(static_cast<int>(t0), cx, baseline - cy, landX, baseline - landY, burst.nDurationMs, std::abs(cy - apexY), cx, true, false);
        // The alpha holds at 0 until nFadeStartMs and reaches 255 at the end of the flight.
        // Without a fade start that middle key is left out, as it would repeat the time of the
        // first one.
        auto fade = std::make_unique<CKeyframePath>();
        if (!arc->IsValid() || !fade->Init(static_cast<double>(t0), 0, false, 3) || !fade->AddKey(0, 0, 0) ||
            (burst.nFadeStartMs > 0 && !fade->AddKey(burst.nFadeStartMs, 0, 0)) || !fade->AddKey(burst.nDurationMs, 255, 0))
            continue;
        // The sprite is created after both paths are ready, so a failed path skips the fragment
        // with no sprite left behind, and the unique pointers free the paths.
        CSprite* piece = sprites->CreateSprite(burst.nSpriteId, cx, cy, burst.nZ, "ExplodeImagePiecesLogic", 0);
        if (!piece)
            continue;
        piece->SetImageSetFrame(burst.pszSetName, i);
        piece->m_pLogic->m_anTimes[kTimeEnd] = static_cast<std::int32_t>(t0 + burst.nDurationMs);
        // The logic owns the paths from here on, and FreePaths deletes them.
        piece->m_pLogic->m_pPath = arc.release();
        piece->m_pLogic->m_pPath2 = fade.release();
        piece->m_nAlpha = 0;
        piece->m_nRenderFlags |= kRenderTranslucent;
    }
    return true;
}

int ExplodeImagePiecesLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    if (logic.m_nEvent == kLogicEventDeleting) {
        FreePaths(logic);
        return 0;
    }
    // The flag makes the deletion event arrive, and that event is where the paths are freed.
    sprite->SetFlag(kSpriteNoCollision | kSpriteEventBeforeDelete);
    logic.m_nEvent = kStateRunning;
    const double now = static_cast<double>(GameNow());
    double x = 0, y = 0, alpha = 0, unused = 0;
    // The end time is checked before the paths are evaluated, and a missing path or a failed
    // evaluation also ends the fragment.
    if (!logic.m_pPath || !logic.m_pPath2 || now >= logic.m_anTimes[kTimeEnd] || !logic.m_pPath->Evaluate(now, x, y) ||
        !logic.m_pPath2->Evaluate(now, alpha, unused)) {
        HideAndDelete(sprite);
        return 0;
    }
    sprite->m_nX = PathToInt(x);
    sprite->m_nY = PathToInt(y);
    SetAlpha(sprite, PathToInt(alpha));
    return 0;
}

int EffectRainDropLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    const std::int64_t now = GameNow();
    if (logic.m_nEvent == kLogicEventNew) {
        PlaceAtRandom(sprite);
        if (CImageSet* set = sprite->SetImageSet("GAME_SPECIALFX_RAINDROPS"))
            sprite->SelectFrame(set->m_nLowest);
        logic.m_nEvent = kStateRunning;
        // The wait is 1000 to 3500 ms, so that drops do not fall in step. The drop then lasts 600
        // ms.
        const std::int64_t t0 = now + Rand() % 2501 + 1000;
        logic.m_anTimes[kTimeStart] = static_cast<std::int32_t>(t0);
        logic.m_anTimes[kTimeEnd] = static_cast<std::int32_t>(t0 + 600);
        return 0;
    }
    const std::int64_t t0 = logic.m_anTimes[kTimeStart], end = logic.m_anTimes[kTimeEnd];
    if (logic.m_nEvent != kStateRunning || now < t0)
        return 0;
    if (now >= end) {
        sprite->m_nRenderFlags |= kRenderHidden;
        // The next call sees a new sprite again and sets up place, wait and times from the start.
        logic.m_nEvent = kLogicEventNew;  // a new drop at a new place
        return 0;
    }
    // Each of the three frames is shown for 200 ms: 250 ms after the start it is frame 2.
    sprite->SelectFrame(now >= t0 + 400 ? 3 : now >= t0 + 200 ? 2 : 1);
    SetAlpha(sprite, Interpolate(now, t0, end, 50, 255));
    return 0;
}

int EffectSnowFlakeLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    const std::int64_t now = GameNow();
    if (logic.m_nEvent == kLogicEventNew) {
        PlaceAtRandom(sprite);
        const CImageSet* set = sprite->SetImageSet("GAME_SPECIALFX_SNOWFLAKES");
        sprite->SetAni("GAME_FORWARD50", false);
        // Without loaded images four frames are assumed. At 50 ms a frame, that gives a life of
        // 200 ms.
        const int frames = set && set->HasImages() ? set->m_nHighest - set->m_nLowest + 1 : 4;
        logic.m_nEvent = kStateRunning;
        const std::int64_t t0 = now + Rand() % 2001 + 500;
        logic.m_anTimes[kTimeStart] = static_cast<std::int32_t>(t0);
        logic.m_anTimes[kTimeEnd] = static_cast<std::int32_t>(t0 + frames * 50);
        return 0;
    }
    const std::int64_t t0 = logic.m_anTimes[kTimeStart], end = logic.m_anTimes[kTimeEnd];
    if (logic.m_nEvent != kStateRunning || now < t0)
        return 0;
    // The animation is stepped only once the wait is over, so it does not run while the flake is
    // hidden.
    sprite->m_AniPlayer.Step(g_nSpriteElapsed);
    // The flake ends at its time or when its animation has stopped with no time left, whichever
    // comes first.
    if (now >= end || (sprite->m_AniPlayer.Stopped() && sprite->m_AniPlayer.TimeLeft() == 0)) {
        sprite->m_nRenderFlags |= kRenderHidden;
        logic.m_nEvent = kLogicEventNew;
        return 0;
    }
    SetAlpha(sprite, Interpolate(now, t0, end, 100, 255));
    return 0;
}
