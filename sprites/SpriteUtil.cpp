/*
 * Walks the manager's sprites by id and Logic state, calls Logics from outside the frame update
 * and draws frames placed by their hot spots. The counting and flagging functions share one walk,
 * while the search for a first match has its own loop so that it can stop early. Both kinds use
 * the iteration position kept inside the manager, so nothing called during a walk may start
 * another one. The drawing functions check their surfaces first, then blit.
 */
#include "sprites/SpriteUtil.h"

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "sprites/EffectsList.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

bool InState(const CSprite* sprite, std::int32_t state)
{
    // A sprite without a Logic is in no state at all: it is not counted or found by state, and the
    // kill that spares a state still flags it.
    return sprite->m_pLogic && sprite->m_pLogic->m_nEvent == state;
}

// Visits every sprite with the id; `visit` answers whether to count it.
template <typename Visit>
int WalkId(CSpriteMgr* sprites, std::int32_t id, Visit visit)
{
    if (!sprites)
        return 0;
    int count = 0;
    // The manager holds the position of the last walk, which may have stopped halfway, so each
    // walk has to rewind first.
    sprites->ResetIteration();
    while (CSprite* sprite = sprites->GetNextSprite())
        if (sprite->m_nId == id && visit(sprite))
            ++count;
    return count;
}

int Kill(CSpriteMgr* sprites, std::int32_t id, bool purgeNow, bool exceptState, std::int32_t state)
{
    // Sprites are flagged here and deleted after the walk, so the iteration does not lose its
    // place. The count covers each match that was not spared, including one that already carried
    // the flag.
    const int count = WalkId(sprites, id, [&](CSprite* sprite) {
        if (exceptState && InState(sprite, state))
            return false;
        sprite->SetFlag(kSpriteDelete);
        return true;
    });
    if (sprites && purgeNow)
        sprites->DeleteFlagged();
    return count;
}

}  // namespace

int KillSpritesWithId(CSpriteMgr* sprites, std::int32_t id, bool purgeNow)
{
    return Kill(sprites, id, purgeNow, false, 0);
}

int KillSpritesWithIdExceptState(CSpriteMgr* sprites, std::int32_t id, std::int32_t state, bool purgeNow)
{
    return Kill(sprites, id, purgeNow, true, state);
}

int CountSpritesWithId(CSpriteMgr* sprites, std::int32_t id)
{
    return WalkId(sprites, id, [](CSprite*) { return true; });
}

int CountSpritesWithIdAndState(CSpriteMgr* sprites, std::int32_t id, std::int32_t state)
{
    return WalkId(sprites, id, [state](CSprite* sprite) { return InState(sprite, state); });
}

bool SpriteWithIdExists(CSpriteMgr* sprites, std::int32_t id)
{
    return CountSpritesWithId(sprites, id) > 0;
}

CSprite* FindSpriteWithIdAndState(CSpriteMgr* sprites, std::int32_t id, std::int32_t state)
{
    if (!sprites)
        return nullptr;
    sprites->ResetIteration();
    while (CSprite* sprite = sprites->GetNextSprite())
        if (sprite->m_nId == id && InState(sprite, state))
            return sprite;
    return nullptr;
}

int RunSpriteLogic(CSprite* sprite)
{
    if (!sprite || !sprite->m_pLogic || !sprite->m_pLogic->m_pfnCallback)
        return 0;
    // The callback may delete its own sprite. The guard delays the release until this function
    // returns, or until the outermost walk ends when called from inside one.
    CSpriteMgr::WalkGuard call(sprite->Manager());
    return sprite->m_pLogic->m_pfnCallback(sprite);
}

void RunSpriteLogicWithState(CSprite* sprite, std::int32_t state)
{
    if (!sprite || !sprite->m_pLogic)
        return;
    // The callback may delete its sprite: it stays in memory until the state is back.
    CSpriteMgr::WalkGuard call(sprite->Manager());
    CLogic& logic = *sprite->m_pLogic;
    const std::int32_t saved = logic.m_nEvent;
    logic.m_nEvent = state;
    logic.Call(sprite);
    // Runs before the guard's destructor, which may free the sprite. A state that the callback
    // chose for itself is overwritten here.
    logic.m_nEvent = saved;
}

void RunSpriteLogicWithStateByUniqueId(CSpriteMgr* sprites, std::int32_t uid, std::int32_t state)
{
    if (sprites)
        RunSpriteLogicWithState(sprites->FindByUniqueId(uid), state);
}

bool PointInSpriteFrame(const CSprite* sprite, int x, int y, int marginX, int marginY)
{
    if (!sprite || !sprite->m_pFrameImage)
        return false;
    const CSpriteFrame& frame = *sprite->m_pFrameImage;
    // Right and bottom are the last pixels inside, hence the - 1. A sprite at x 100 with hot spot
    // 16 and width 32 covers 84 to 115; a margin of 4 makes 80 and 119 the outermost hits.
    const int left = sprite->m_nX - frame.m_nHotX;
    const int top = sprite->m_nY - frame.m_nHotY;
    const int right = left + frame.m_nWidth - 1;
    const int bottom = top + frame.m_nHeight - 1;
    return left - marginX <= x && x <= right + marginX && top - marginY <= y && y <= bottom + marginY;
}

namespace {

bool CanDraw(const CDirSurf* target, const CSpriteFrame* frame)
{
    return target && target->IsValid() && frame && frame->Surface() && frame->Surface()->IsValid();
}

// The frame's rectangle with its hot spot at (x, y), right and bottom exclusive.
RECT PlacedAtHotSpot(const CSpriteFrame& frame, int x, int y)
{
    const int left = x - frame.m_nHotX;
    const int top = y - frame.m_nHotY;
    return RECT{left, top, left + frame.m_nWidth, top + frame.m_nHeight};
}

}  // namespace

bool DrawFrameAtHotSpot(CDirSurf* target, const CSpriteFrame* frame, int x, int y)
{
    if (!CanDraw(target, frame))
        return false;
    const RECT dest = PlacedAtHotSpot(*frame, x, y);
    constexpr DWORD kFlags = DDBLT_WAIT | DDBLT_KEYSRC;
    // The mirror's result is dropped, so a failed mirror blit does not stop or change the outcome
    // of the one on the target.
    if (target->DrawsOnMirror())
        target->BltMirror(&dest, frame->Surface(), nullptr, kFlags, nullptr);
    return SUCCEEDED(target->Blt(&dest, frame->Surface(), nullptr, kFlags, nullptr));
}

bool AlphaBlendFrame(CDirSurf* target, const CSpriteFrame* frame, int x, int y, int level)
{
    if (!CanDraw(target, frame))
        return false;
    const RECT dest = PlacedAtHotSpot(*frame, x, y);
    const RECT source{0, 0, frame->m_nWidth, frame->m_nHeight};
    return target->AlphaBlend(&dest, frame->Surface(), &source, level) != 0;
}

bool CopySurface(CDirSurf* target, CDirSurf* source)
{
    if (!target || !source || !target->IsValid() || !source->IsValid())
        return false;
    if (target->DrawsOnMirror())
        target->BltSurfaceMirror(source);
    return SUCCEEDED(target->BltSurface(source));
}

bool BlitRect(CDirSurf* target, const RECT& dest, CDirSurf* source, const RECT& sourceRect)
{
    if (!target || !source || !target->IsValid() || !source->IsValid())
        return false;
    if (target->DrawsOnMirror())
        target->BltMirror(&dest, source, &sourceRect, DDBLT_WAIT, nullptr);
    return SUCCEEDED(target->Blt(&dest, source, &sourceRect, DDBLT_WAIT, nullptr));
}

void TileImageOverScreen(CEffectsList* effects, CSpriteFrame* frame)
{
    // A width or height of 0 would keep the loops below from advancing. A 256 x 256 frame is
    // queued at x 0, 256, 512, 768 and y 0, 256, 512, which makes 12 images.
    if (!effects || !frame || frame->m_nWidth <= 0 || frame->m_nHeight <= 0)
        return;
    for (int y = 0; y < kScreenHeight; y += frame->m_nHeight)
        for (int x = 0; x < kScreenWidth; x += frame->m_nWidth)
            effects->AddImage(x, y, frame, 0);
}
