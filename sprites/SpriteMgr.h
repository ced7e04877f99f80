#pragma once
// The one sprite manager: creates sprites from registered Logics, owns them, keeps them in a
// list sorted by z, runs their Logics once a frame, deletes and re-sorts them afterwards, draws
// them in z order and finds them by id or unique id.
//
// Sprites are created and deleted from inside Logic callbacks while the list is walked. Any
// deletion that happens during a walk only takes the sprite out of the maps and marks it; its
// list node and memory are released when the outermost walk ends, so no walk ever steps onto
// a freed sprite. Code that calls a Logic from outside a walk holds a WalkGuard for the call.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "libs/DDrawMgr/FrameworkObject.h"

class CAniMgr;
class CDirSurf;
class CImageSet;
class CImageSetMgr;
class CLogic;
class CLogicRegistry;
class CSprite;
class CSpriteFrame;
class CSpriteSounds;
class CWorldView;

// Elapsed milliseconds of the current sprite update and the timer reading it was measured at
// (wall-clock time, independent of the game clock).
extern std::uint32_t g_nSpriteElapsed;
extern std::uint32_t g_nSpriteTimeStamp;

class CSpriteMgr : public CFrameworkObject {
public:
    // What sprites look names up in; the framework root hands these over.
    struct Services {
        CLogicRegistry* logics = nullptr;
        CImageSetMgr* imageSets = nullptr;
        CAniMgr* animations = nullptr;
        CSpriteSounds* sounds = nullptr;
        CWorldView* worldView = nullptr;  // the tile map's view, for map-space sprites
        bool aniEventsOnce = false;  // the root's flag 0x40
        // Empties the current map layer's sprite grids, so RemoveAll leaves no id behind in them.
        std::function<void()> emptyMapGrids;
    };

    explicit CSpriteMgr(CFramework* owner = nullptr) : CFrameworkObject(owner, 0, 0) {}
    ~CSpriteMgr() override;

    void Release() override { RemoveAll(); }
    int GetType() const override { return kTypeSpriteMgr; }

    // The services must outlive the manager (or be replaced first). The owner of both managers
    // connects the image-set manager's removal hook to ForgetImageSet, so that no sprite keeps
    // a deleted set or frame (the framework root does, together with the effects list).
    void SetServices(const Services& services);
    const Services& GetServices() const { return m_Services; }
    CLogicRegistry* Logics() const { return m_Services.logics; }
    CImageSetMgr* ImageSets() const { return m_Services.imageSets; }
    CAniMgr* Animations() const { return m_Services.animations; }
    CSpriteSounds* Sounds() const { return m_Services.sounds; }

    // Counts a walk over the list, or a Logic call made from outside one: the last one to end
    // releases the sprites deleted meanwhile, so that no sprite is freed while code that holds
    // it still runs. A null manager counts nothing.
    class WalkGuard {
    public:
        explicit WalkGuard(CSpriteMgr* mgr) : m_pMgr(mgr)
        {
            if (m_pMgr)
                ++m_pMgr->m_nWalkDepth;
        }
        ~WalkGuard()
        {
            if (m_pMgr && --m_pMgr->m_nWalkDepth == 0)
                m_pMgr->ReleaseDeleted();
        }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;

    private:
        CSpriteMgr* m_pMgr;
    };

    // Null when the Logic name is not registered, the sprite's Init fails, or its first call
    // (flag 0x200000) deleted it.
    CSprite* CreateSprite(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z, const std::string& logicName, std::uint32_t flags);
    CSprite* CreateSpriteFromLogic(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z, const CLogic* prototype, std::uint32_t flags);
    // Takes an already constructed sprite: inserted by z and registered (kept out of the list
    // and maps with flag 0x800, but owned all the same).
    bool AddSprite(std::unique_ptr<CSprite> sprite);
    // The first call of a sprite just made with flag 0x200000: the sprite, or null when the
    // call deleted it.
    CSprite* RunAtCreation(CSprite* sprite);

    CSprite* FindById(std::int32_t id) const;
    CSprite* FindByUniqueId(std::int32_t uid) const;
    // The sprite entered under `uid` in the second map (listed sprites and those of the grid).
    CSprite* FindRegistered(std::int32_t uid) const;

    void ResetIteration();
    CSprite* GetNextSprite();

    void DeleteSprite(CSprite* sprite);
    void DeleteFlagged();
    void RemoveAll();
    void RegisterUid(CSprite* sprite);
    int PurgeUnlisted();

    // Runs every listed sprite's Logic once; returns the number of re-sorted sprites.
    int Update(bool advance);
    void DrawAll(CDirSurf* target);
    void RestoreBackgrounds(CDirSurf* target, CDirSurf* background);
    void CopyChangedAreas(CDirSurf* target, CDirSurf* source, CDirSurf* extra);
    void ForgetPreviousAreas();
    // Tests every ordered pair of listed sprites for hits (the game does not use it).
    void Collide();

    // Every sprite that shows the frame shows nothing from now on (the frame is about to be
    // deleted from its set).
    void ForgetFrame(const CSpriteFrame* frame);
    // Every sprite that uses the set (or shows one of its frames) lets go of it.
    void ForgetImageSet(const CImageSet& set);

    std::size_t ListedCount() const;
    // Listed sprites in draw order (ascending z), for inspection.
    std::vector<CSprite*> ListedSprites() const;

private:
    static bool IsDrawableType(const CSprite* sprite);
    void InsertByZ(CSprite* sprite, bool registerUid);
    void Unlink(CSprite* sprite);
    void Unregister(CSprite* sprite);
    // Event 29 when asked, out of the list and maps, then freed (or parked during a walk).
    void Destroy(CSprite* sprite, bool eventFirst);
    void ReleaseDeleted();
    void Hurt(CSprite* victim, CSprite* hitter);
    void TestHit(CSprite* victim, CSprite* hitter);

    Services m_Services;
    std::list<CSprite*> m_List;  // ascending z
    std::unordered_map<std::int32_t, CSprite*> m_Listed;      // first map: listed sprites
    std::unordered_map<std::int32_t, CSprite*> m_Registered;  // second map: also grid sprites
    std::unordered_map<const CSprite*, std::unique_ptr<CSprite>> m_Owned;
    std::vector<std::unique_ptr<CSprite>> m_Deleted;  // parked until the walk ends
    std::list<CSprite*>::iterator m_Cursor = m_List.end();
    int m_nWalkDepth = 0;
    std::vector<CSprite*> m_ToDelete;
    std::vector<CSprite*> m_ToResort;
};
