#pragma once
// Timed changes of the game's sprites against the game clock: linear movements and the fades
// between 246 (nearly invisible) and 0 (opaque). A span whose end is its start is over at once.
#include <cstdint>

class CSprite;

// from before t0, to from t1 on, linear between (integer arithmetic).
int Interpolate(std::int64_t now, std::int64_t t0, std::int64_t t1, int from, int to);

constexpr int kAlphaOpaque = 0;
constexpr int kAlphaFaded = 246;

// Fade in over [start, end]: shown translucent while it fades, plain from the end on.
// True once the fade is over.
bool FadeIn(CSprite* sprite, std::int64_t now, std::int64_t start, std::int64_t end);
// Fade out over [start, end]: shown translucent; deleted when now reaches end (true then).
bool FadeOut(CSprite* sprite, std::int64_t now, std::int64_t start, std::int64_t end);
// Hidden, and flagged for deletion.
void HideAndDelete(CSprite* sprite);
// A sign's drop shadow: the sign it follows (its linked sprite), or null once the sign is gone,
// when the shadow hides and deletes itself. Its first call puts it one z below the sign, with
// the image set (none: the one it has), translucent at `alpha`, clipped to the play area, in
// `state`.
const CSprite* FollowSign(CSprite* shadow, const char* setName, std::uint8_t alpha, std::int32_t state);
// z = z, re-sorted when that changed.
void SetSpriteZ(CSprite* sprite, std::int32_t z);
// The game clock as the timed Logics read it.
std::int64_t GameNow();
