/*
 * Drives timed sprite changes from a clock value that the caller passes in on each call, so
 * nothing here keeps a timer of its own. The fades turn that time into an alpha through
 * Interpolate, set the render flags to match and report when the span is over. Sprites are not
 * destroyed here but flagged for deletion.
 */
#include "game/LogicFades.h"

#include "app/AppGlobals.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"

std::int64_t GameNow() { return g_nGameClock; }

int Interpolate(std::int64_t now, std::int64_t t0, std::int64_t t1, int from, int to)
{
    if (now >= t1)
        return to;
    if (now <= t0)
        return from;
    // Multiplies before dividing to keep precision: halfway through a fade from 246 to 0 this is
    // 246 + 500 * -246 / 1000 = 123. The two tests above keep the divisor positive.
    return static_cast<int>(from + (now - t0) * (to - from) / (t1 - t0));
}

bool FadeIn(CSprite* sprite, std::int64_t now, std::int64_t start, std::int64_t end)
{
    if (now >= end) {
        sprite->m_nAlpha = kAlphaOpaque;
        sprite->m_nRenderFlags &= ~(kRenderHidden | kRenderTranslucent);
        return true;
    }
    // Before start this gives 246, so the sprite already counts as shown while it waits.
    sprite->m_nAlpha = static_cast<std::uint8_t>(Interpolate(now, start, end, kAlphaFaded, kAlphaOpaque));
    sprite->m_nRenderFlags = (sprite->m_nRenderFlags & ~kRenderHidden) | kRenderTranslucent;
    return false;
}

bool FadeOut(CSprite* sprite, std::int64_t now, std::int64_t start, std::int64_t end)
{
    sprite->m_nAlpha = static_cast<std::uint8_t>(Interpolate(now, start, end, kAlphaOpaque, kAlphaFaded));
    // Shown as well: a flash hidden by its first call must become visible while it fades.
    sprite->m_nRenderFlags = (sprite->m_nRenderFlags & ~kRenderHidden) | kRenderTranslucent;
    if (now < end)
        return false;
    sprite->SetFlag(kSpriteDelete);
    return true;
}

void HideAndDelete(CSprite* sprite)
{
    sprite->m_nRenderFlags |= kRenderHidden;
    sprite->SetFlag(kSpriteDelete);
}

void SetSpriteZ(CSprite* sprite, std::int32_t z)
{
    if (sprite->m_nZ == z)
        return;
    sprite->m_nZ = z;
    sprite->SetFlag(kSpriteResort);
}

const CSprite* FollowSign(CSprite* shadow, const char* setName, std::uint8_t alpha, std::int32_t state)
{
    const CSprite* sign = shadow->GetLinked();
    if (!sign) {
        HideAndDelete(shadow);
        return nullptr;
    }
    CLogic& logic = *shadow->m_pLogic;
    if (logic.m_nEvent == kLogicEventNew) {
        shadow->SetFlag(kSpriteNoCollision);
        SetSpriteZ(shadow, sign->m_nZ - 1);
        if (setName)
            shadow->SetImageSet(setName);
        shadow->m_nAlpha = alpha;
        shadow->m_nRenderFlags |= kRenderTranslucent;
        shadow->m_rcClip = RECT{0, 0, 799, 453};
        // Leaving the new state makes this setup run once, so state must not be kLogicEventNew.
        logic.m_nEvent = state;
    }
    return sign;
}
