#pragma once
// Free functions over the sprite list shared by the application and the game: walks by sprite
// id and Logic state, running a Logic outside the frame, the hit test of a sprite's frame and
// tiling the screen through the effects list. They hold no state; each takes the manager or
// list it works on (null: nothing happens).
//
// The walks go through CSpriteMgr::GetNextSprite (plain sprites and containers only) and never
// delete during the walk: they set the remove flag and purge afterwards.
#include <cstdint>

#include "platform/win32types.h"

class CDirSurf;
class CEffectsList;
class CSprite;
class CSpriteFrame;
class CSpriteMgr;

// Flags every sprite with the id for removal; with `purgeNow` deletes them at once. The count.
int KillSpritesWithId(CSpriteMgr* sprites, std::int32_t id, bool purgeNow);
int KillSpritesWithIdExceptState(CSpriteMgr* sprites, std::int32_t id, std::int32_t state, bool purgeNow);
int CountSpritesWithId(CSpriteMgr* sprites, std::int32_t id);
int CountSpritesWithIdAndState(CSpriteMgr* sprites, std::int32_t id, std::int32_t state);
bool SpriteWithIdExists(CSpriteMgr* sprites, std::int32_t id);
// The first in list order, or null.
CSprite* FindSpriteWithIdAndState(CSpriteMgr* sprites, std::int32_t id, std::int32_t state);

// The sprite's Logic callback once; its result, or 0 without a sprite or callback.
int RunSpriteLogic(CSprite* sprite);
// The callback once with the Logic state set to `state`; the previous state comes back
// whatever the callback set.
void RunSpriteLogicWithState(CSprite* sprite, std::int32_t state);
void RunSpriteLogicWithStateByUniqueId(CSpriteMgr* sprites, std::int32_t uid, std::int32_t state);

// The frame's rectangle placed by its hot spot at the sprite, widened by the margins, holds
// (x, y) (edges included).
bool PointInSpriteFrame(const CSprite* sprite, int x, int y, int marginX, int marginY);

// The whole frame with its hot spot at (x, y), through its colour key. Run-length frames have
// no surface and are refused.
bool DrawFrameAtHotSpot(CDirSurf* target, const CSpriteFrame* frame, int x, int y);
// The same blended at `level` (0 opaque .. 255), onto the target surface only.
bool AlphaBlendFrame(CDirSurf* target, const CSpriteFrame* frame, int x, int y, int level);
// Surface-to-surface copies; each draws on the target's mirror first when it is drawn on, and
// answers whether the target surface itself took the copy (false for a missing surface).
// The frame drawings above follow the same rule.
bool CopySurface(CDirSurf* target, CDirSurf* source);
// DirectDraw rectangles (right and bottom exclusive); no colour key.
bool BlitRect(CDirSurf* target, const RECT& dest, CDirSurf* source, const RECT& sourceRect);

// Queues the frame in rows and columns from (0, 0) until it covers the 800x600 screen.
void TileImageOverScreen(CEffectsList* effects, CSpriteFrame* frame);
