/*
 * Owns the sprites, keeps them in a list ordered by z, and walks that list to run Logics, test
 * collisions and draw. Callbacks may create or delete sprites during a walk, so deletion has two
 * stages: Destroy marks the sprite dying, unregisters it and parks it in m_Deleted, and
 * ReleaseDeleted later unlinks and frees it. A walk that can reach a callback therefore holds a
 * WalkGuard and skips dying sprites. Besides the list, m_Owned holds ownership, m_Registered finds
 * sprites by uid, and m_Listed tells which of those entered the list.
 */
#include "sprites/SpriteMgr.h"

#include "libs/DDrawMgr/Drawable.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "sprites/ImageSetMgr.h"
#include "platform/timer.h"
#include "platform/trace.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteContainer.h"

// Milliseconds between the last two advancing updates, charged against Logic delays. An update
// without advance leaves it as it was.
std::uint32_t g_nSpriteElapsed = 0;
std::uint32_t g_nSpriteTimeStamp = 0;

CSpriteMgr::~CSpriteMgr() { RemoveAll(); }

void CSpriteMgr::SetServices(const Services& services) { m_Services = services; }

bool CSpriteMgr::IsDrawableType(const CSprite* sprite)
{
    const int type = sprite->GetType();
    return type == kTypeSprite || type == kTypeSpriteContainer;
}

CSprite* CSpriteMgr::CreateSprite(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z, const std::string& logicName, std::uint32_t flags)
{
    const CLogic* prototype = m_Services.logics ? m_Services.logics->Find(logicName) : nullptr;
    if (!prototype) {
        Trace("CSpriteMgr::CreateSprite - Logic %s is not registered\n", logicName.c_str());
        return nullptr;
    }
    return CreateSpriteFromLogic(id, x, y, z, prototype, flags);
}

CSprite* CSpriteMgr::CreateSpriteFromLogic(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z, const CLogic* prototype, std::uint32_t flags)
{
    if (!prototype)
        return nullptr;
    auto sprite = std::make_unique<CSprite>(this, id, static_cast<std::int32_t>(flags));
    // A failed Init drops the sprite before it is owned or listed, so nothing has to be undone.
    if (!sprite->Init(x, y, z, *prototype))
        return nullptr;
    CSprite* result = sprite.get();
    m_Owned.emplace(result, std::move(sprite));
    InsertByZ(result, true);
    // Null also when the sprite's own first call deletes it, so callers must test the result even
    // for a registered Logic.
    return (flags & kSpriteRunAtCreation) ? RunAtCreation(result) : result;
}

CSprite* CSpriteMgr::RunAtCreation(CSprite* sprite)
{
    WalkGuard guard(this);
    sprite->m_pLogic->Call(sprite);
    // Answered before the guard ends: a sprite the call deleted is freed then.
    return sprite->m_bDying ? nullptr : sprite;
}

bool CSpriteMgr::AddSprite(std::unique_ptr<CSprite> sprite)
{
    if (!sprite || m_Owned.count(sprite.get()))
        return false;
    CSprite* added = sprite.get();
    m_Owned.emplace(added, std::move(sprite));
    InsertByZ(added, true);
    return true;
}

void CSpriteMgr::InsertByZ(CSprite* sprite, bool registerUid)
{
    // Such a sprite is owned but in no list or map until RegisterUid enters it.
    if (sprite->HasFlag(kSpriteUnlisted))
        return;
    if (registerUid) {
        m_Listed[sprite->m_nUid] = sprite;
        m_Registered[sprite->m_nUid] = sprite;
    }
    // Stops before the first sprite with a greater z, so equal z keeps entry order: a new 5 in 3,
    // 5, 8 goes between the old 5 and the 8. Sprites awaiting a re-sort are stepped over, since
    // their place may no longer match their z.
    auto it = m_List.begin();
    while (it != m_List.end() && !((*it)->m_nZ > sprite->m_nZ && !(*it)->HasFlag(kSpriteResort)))
        ++it;
    sprite->m_ListPos = m_List.insert(it, sprite);
    sprite->m_bListed = true;
}

void CSpriteMgr::Unlink(CSprite* sprite)
{
    if (!sprite->m_bListed)
        return;
    // The shared cursor must leave this node before the erase, or GetNextSprite would read a freed
    // node.
    if (m_Cursor == sprite->m_ListPos)
        ++m_Cursor;
    m_List.erase(sprite->m_ListPos);
    sprite->m_ListPos = m_List.end();
    sprite->m_bListed = false;
}

void CSpriteMgr::Unregister(CSprite* sprite)
{
    for (auto* map : {&m_Listed, &m_Registered}) {
        const auto it = map->find(sprite->m_nUid);
        // A later sprite with the same uid may have taken over the entry, which then has to stay.
        if (it != map->end() && it->second == sprite)
            map->erase(it);
    }
}

void CSpriteMgr::Destroy(CSprite* sprite, bool eventFirst)
{
    // Repeated and nested deletes end here. The dying mark is read before ownership is checked, so
    // the pointer must still refer to an existing sprite.
    if (!sprite || sprite->m_bDying || !m_Owned.count(sprite))
        return;
    WalkGuard guard(this);
    // Set before the callback, so that a delete of this sprite from inside its own event returns
    // at once instead of recursing.
    sprite->m_bDying = true;
    CLogic* logic = sprite->m_pLogic.get();
    if (eventFirst && sprite->HasFlag(kSpriteEventBeforeDelete) && logic && logic->m_pfnCallback) {
        logic->m_nEvent = kLogicEventDeleting;
        logic->Call(sprite);
    }
    Unregister(sprite);
    // Looked up again: the callback may have made sprites and moved the map's entries.
    const auto owned = m_Owned.find(sprite);
    // The list node stays for now, which keeps the iterators of walks further up the stack valid.
    m_Deleted.push_back(std::move(owned->second));
    m_Owned.erase(owned);
}

void CSpriteMgr::ReleaseDeleted()
{
    while (!m_Deleted.empty()) {
        std::vector<std::unique_ptr<CSprite>> deleted;
        // Swapped out first, so sprites parked while this batch is freed form the next one. Each
        // node is unlinked while its sprite still exists, since Unlink reads the position stored
        // in it.
        deleted.swap(m_Deleted);
        for (auto& sprite : deleted)
            Unlink(sprite.get());
    }
}

// The first match in list order wins when ids repeat. Containers are listed but fail the type
// test.
CSprite* CSpriteMgr::FindById(std::int32_t id) const
{
    for (CSprite* sprite : m_List)
        if (!sprite->m_bDying && sprite->GetType() == kTypeSprite && sprite->m_nId == id)
            return sprite;
    return nullptr;
}

CSprite* CSpriteMgr::FindByUniqueId(std::int32_t uid) const
{
    for (CSprite* sprite : m_List)
        if (!sprite->m_bDying && sprite->GetType() == kTypeSprite && sprite->m_nUid == uid)
            return sprite;
    return nullptr;
}

// Also finds containers and unlisted sprites that were registered. A sprite is still found during
// its own deleting event, because Destroy unregisters it after that call.
CSprite* CSpriteMgr::FindRegistered(std::int32_t uid) const
{
    const auto it = m_Registered.find(uid);
    return it == m_Registered.end() ? nullptr : it->second;
}

// There is one cursor for the whole manager, so a second iteration started inside another disturbs
// it.
void CSpriteMgr::ResetIteration()
{
    m_Cursor = m_List.begin();
}

CSprite* CSpriteMgr::GetNextSprite()
{
    while (m_Cursor != m_List.end()) {
        // The cursor moves on before the sprite is handed out, so the caller may delete that
        // sprite and continue.
        CSprite* sprite = *m_Cursor++;
        if (!sprite->m_bDying && IsDrawableType(sprite))
            return sprite;
    }
    return nullptr;
}

void CSpriteMgr::DeleteSprite(CSprite* sprite)
{
    Destroy(sprite, true);
}

void CSpriteMgr::DeleteFlagged()
{
    WalkGuard guard(this);
    for (CSprite* sprite : m_List)
        if (!sprite->m_bDying && sprite->HasFlag(kSpriteDelete))
            Destroy(sprite, true);
}

void CSpriteMgr::RemoveAll()
{
    if (m_Services.emptyMapGrids)
        m_Services.emptyMapGrids();
    WalkGuard guard(this);
    // Sprites that an event inserts ahead of the walk are still reached by this loop; those placed
    // behind it are left for the sweep below.
    for (CSprite* sprite : m_List)
        if (!sprite->m_bDying)
            Destroy(sprite, true);
    // Unlisted sprites, and any that the event-29 calls made. A sprite whose own event-29 call
    // got here is still owned while it dies; Destroy without the event makes no new sprites.
    std::vector<CSprite*> rest;
    // Collected first, because Destroy erases from the map being walked.
    for (const auto& [sprite, owned] : m_Owned)
        if (!owned->m_bDying)
            rest.push_back(owned.get());
    for (CSprite* sprite : rest)
        Destroy(sprite, false);
}

void CSpriteMgr::RegisterUid(CSprite* sprite)
{
    // Filling only m_Registered, not m_Listed, is what makes an unlisted sprite a candidate for
    // PurgeUnlisted.
    if (sprite && !sprite->m_bDying && m_Owned.count(sprite))
        m_Registered[sprite->m_nUid] = sprite;
}

int CSpriteMgr::PurgeUnlisted()
{
    std::vector<CSprite*> unlisted;
    for (const auto& [uid, sprite] : m_Registered) {
        const auto listed = m_Listed.find(uid);
        if (listed == m_Listed.end() || listed->second != sprite)
            unlisted.push_back(sprite);
    }
    WalkGuard guard(this);
    // These sprites go without the deleting event, so their Logics are not told.
    for (CSprite* sprite : unlisted)
        Destroy(sprite, false);
    return static_cast<int>(unlisted.size());
}

int CSpriteMgr::Update(bool advance)
{
    // Re-sorting moves list nodes, which only an update outside every walk may do.
    if (m_nWalkDepth > 0) {
        Trace("CSpriteMgr::Update - called from inside a walk over the sprites\n");
        return 0;
    }
    WalkGuard guard(this);
    m_ToDelete.clear();
    m_ToResort.clear();
    if (advance) {
        const std::uint32_t now = timeGetTime();
        // Unsigned subtraction stays right when the timer wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
        g_nSpriteElapsed = now - g_nSpriteTimeStamp;
        g_nSpriteTimeStamp = now;
    }
    for (auto it = m_List.begin(); it != m_List.end();) {
        // A sprite that the callback inserts directly after the current one is therefore first
        // visited by the following update.
        const auto next = std::next(it);  // taken before the callback runs
        CSprite* sprite = *it;
        it = next;
        if (sprite->m_bDying)
            continue;
        CLogic& logic = *sprite->m_pLogic;
        bool call = true;
        // With a delay of 100 and updates 40 ms apart, 60 and then 20 remain; the third update
        // clears it and can call at once. The 20 ms left over are not carried on.
        if (logic.m_nDelay != 0) {
            if (g_nSpriteElapsed < logic.m_nDelay) {
                logic.m_nDelay -= g_nSpriteElapsed;
                call = false;
            } else {
                logic.m_nDelay = 0;
            }
        }
        // Counts only once the delay has run out: a skip of 2 suppresses two updates and the third
        // one calls.
        if (call && logic.m_nSkip != 0) {
            --logic.m_nSkip;
            call = false;
        }
        if (call)
            logic.Call(sprite);
        if (sprite->m_bDying)
            continue;
        // Read even when the Logic was not called, so flags set elsewhere take effect too.
        // Deletion wins over a re-sort.
        if (sprite->HasFlag(kSpriteDelete))
            m_ToDelete.push_back(sprite);
        else if (sprite->HasFlag(kSpriteResort))
            m_ToResort.push_back(sprite);
    }
    for (CSprite* sprite : m_ToDelete)
        DeleteSprite(sprite);
    int resorted = 0;
    // Moving nodes waits until the walk is over, since a sprite moved towards the end during it
    // would be visited twice.
    for (CSprite* sprite : m_ToResort) {
        // The deleting events just run may have destroyed sprites waiting here.
        if (sprite->m_bDying)
            continue;
        // Cleared before the insertion, so that sprites placed after this one compare with its new
        // position instead of stepping over it.
        sprite->ClearFlag(kSpriteResort);
        Unlink(sprite);
        InsertByZ(sprite, false);
        ++resorted;
    }
    return resorted;
}

void CSpriteMgr::DrawAll(CDirSurf* target)
{
    WalkGuard guard(this);
    // List order puts a higher z over a lower one.
    for (CSprite* sprite : m_List)
        if (!sprite->m_bDying)
            sprite->Draw(target);
}

void CSpriteMgr::ForgetFrame(const CSpriteFrame* frame)
{
    // Goes through the owned sprites rather than the list, so unlisted ones drop the pointer as
    // well.
    for (auto& [sprite, owned] : m_Owned) {
        if (owned->m_pFrameImage == frame)
            owned->m_pFrameImage = nullptr;
        if (auto* container = dynamic_cast<CSpriteContainer*>(owned.get()))
            container->ForgetFrame(frame);
    }
}

void CSpriteMgr::ForgetImageSet(const CImageSet& set)
{
    for (auto& [sprite, owned] : m_Owned) {
        if (owned->m_pImageSet == &set)
            owned->m_pImageSet = nullptr;
        // Tested apart from m_pImageSet, so a frame of this set is dropped even from a sprite
        // bound to another set. The set must still have its frames here, since Holds asks it.
        if (owned->m_pFrameImage && set.Holds(owned->m_pFrameImage))
            owned->m_pFrameImage = nullptr;
        if (auto* container = dynamic_cast<CSpriteContainer*>(owned.get()))
            container->ForgetImageSet(set);
    }
}

std::size_t CSpriteMgr::ListedCount() const
{
    std::size_t count = 0;
    // Dying sprites keep their nodes until released, so the list's own size would count too many
    // during a walk.
    for (const CSprite* sprite : m_List)
        count += sprite->m_bDying ? 0 : 1;
    return count;
}

std::vector<CSprite*> CSpriteMgr::ListedSprites() const
{
    std::vector<CSprite*> sprites;
    for (CSprite* sprite : m_List)
        if (!sprite->m_bDying)
            sprites.push_back(sprite);
    return sprites;
}

void CSpriteMgr::RestoreBackgrounds(CDirSurf* target, CDirSurf* background)
{
    for (CSprite* sprite : m_List)
        if (!sprite->m_bDying)
            sprite->RestoreBackground(target, background);
}

void CSpriteMgr::CopyChangedAreas(CDirSurf* target, CDirSurf* source, CDirSurf* extra)
{
    for (CSprite* sprite : m_List)
        if (!sprite->m_bDying)
            sprite->CopyChangedArea(target, source);
    // Source now takes the target's part and extra the background's, after every live sprite has
    // had its copy call.
    RestoreBackgrounds(source, extra);
}

void CSpriteMgr::ForgetPreviousAreas()
{
    for (CSprite* sprite : m_List)
        sprite->m_PrevDrawn.SetNone();
}

namespace {

// Boxes are relative to their sprite's position and their edges are inclusive: boxes from -10 to
// 10 on sprites at x 0 and x 20 share x 10 and meet.
bool BoxesMeet(const CSprite& a, const RECT& boxA, const CSprite& b, const RECT& boxB)
{
    if (IsNoRect(boxA) || IsNoRect(boxB))
        return false;
    return a.m_nX + boxA.left <= b.m_nX + boxB.right && b.m_nX + boxB.left <= a.m_nX + boxA.right &&
           a.m_nY + boxA.top <= b.m_nY + boxB.bottom && b.m_nY + boxB.top <= a.m_nY + boxA.bottom;
}

}  // namespace

void CSpriteMgr::Hurt(CSprite* victim, CSprite* hitter)
{
    if (victim->HasFlag(kSpriteHitPoints)) {
        victim->m_nHitPoints -= hitter->m_nDamage;
        // Only stores the event, which the Logic sees at its next call; nothing is deleted here.
        // With 10 hit points and damage 4, 6 and then 2 remain, and the third hit sets it. The
        // hurt hook is not run on this route.
        if (victim->m_nHitPoints <= 0)
            victim->m_pLogic->m_nEvent = kLogicEventHitPointsGone;
        return;
    }
    victim->m_nHurtByUid = hitter->m_nUid;
    if (victim->m_pHurtHook)
        victim->m_pHurtHook->Call(victim);
}

void CSpriteMgr::TestHit(CSprite* victim, CSprite* hitter)
{
    if (victim->HasFlag(kSpriteCannotBeHurt) || hitter->HasFlag(kSpriteHitsNothing))
        return;
    // The two directions have separate masks: a hitter of category 4 hurts a victim with hurt mask
    // 6, while the hitter's own hook runs only if its hit mask matches the victim's category.
    const bool hurts = (hitter->m_nCategory & victim->m_nHurtMask) != 0;
    const bool reports = (victim->m_nCategory & hitter->m_nHitMask) != 0;
    if (!(hurts || reports) || !BoxesMeet(*victim, victim->m_rcHurt, *hitter, hitter->m_rcHit))
        return;
    if (reports) {
        hitter->m_nHitTargetUid = victim->m_nUid;
        if (hitter->m_pHitHook)
            hitter->m_pHitHook->Call(hitter);
    }
    // The hit hook may have deleted either sprite, so both are tested again.
    if (hurts && !victim->m_bDying && !hitter->m_bDying)
        Hurt(victim, hitter);
}

void CSpriteMgr::Collide()
{
    WalkGuard guard(this);
    for (auto p = m_List.begin(); p != m_List.end(); ++p) {
        // Starting after p visits each pair once, and the two TestHit calls let each sprite be the
        // victim in turn. The work grows with the square of the list: 100 sprites make 4950 pairs.
        for (auto r = std::next(p); r != m_List.end(); ++r) {
            CSprite* first = *p;
            CSprite* second = *r;
            // Tested on every inner turn, since a hook can delete the first sprite halfway through
            // its row.
            if (first->m_bDying)
                break;
            if (second->m_bDying || first->HasFlag(kSpriteNoCollision) || second->HasFlag(kSpriteNoCollision) ||
                first->HasFlag(kSpriteMapSpace) != second->HasFlag(kSpriteMapSpace))
                continue;
            TestHit(first, second);
            if (!first->m_bDying && !second->m_bDying)
                TestHit(second, first);
        }
    }
}
