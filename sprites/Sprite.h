#pragma once
// The framework's drawable game object: position, z order, a frame image from an image set,
// an animation player, sprite flags that steer the manager, render flags that steer drawing,
// and an own Logic that gives it behaviour. Sprites are made and owned by CSpriteMgr only;
// other sprites are reached by unique id, never by a kept pointer.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "libs/DDrawMgr/Drawable.h"
#include "sprites/Ani.h"
#include "sprites/Logic.h"

class CDirSurf;
class CImageSet;
class CSoundItem;
class CSpriteFrame;
class CSpriteMgr;
class CSpriteStream;

// Sprite flags (the flags word); kSpriteMapSpace and kSpriteMainSurfaceOnly are with drawing.
enum : std::uint32_t {
    kSpriteNoCollision = 0x1,
    kSpriteCannotBeHurt = 0x4,
    kSpriteHitPoints = 0x8,
    kSpriteHitsNothing = 0x80,
    kSpriteUnlisted = 0x800,
    kSpriteDelete = 0x10000,
    kSpriteResort = 0x20000,
    kSpriteEventBeforeDelete = 0x80000,
    kSpriteRunAtCreation = 0x200000,
    kSpriteGridClass1 = 0x800000,
    kSpriteGridClass2 = 0x1000000,
    kSpriteSoundsWhenDrawn = 0x2000000,
};

class CSpriteBase : public CDrawable {
public:
    static constexpr std::size_t kBaseRecordSize = 804;

    CSpriteBase(CSpriteMgr* manager, std::int32_t id, std::int32_t flags);
    ~CSpriteBase() override;

    bool IsValid() const override { return CDrawable::IsValid() && m_pLogic != nullptr; }
    void Release() override;
    using CDrawable::Init;
    bool Init(std::int32_t x, std::int32_t y, std::int32_t z, const CLogic& prototype);

    virtual void Draw(CDirSurf* target) = 0;

    // Background passes for screens that restore only what sprites covered: copy the
    // background under the area drawn last back onto the target (the drawn area becomes the
    // previous one), or copy the changed areas of this and the previous frame.
    void RestoreBackground(CDirSurf* target, CDirSurf* background);
    void CopyChangedArea(CDirSurf* target, CDirSurf* source);

    bool HasFlag(std::uint32_t flag) const { return (static_cast<std::uint32_t>(m_nFlags) & flag) != 0; }
    void SetFlag(std::uint32_t flag) { m_nFlags = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_nFlags) | flag); }
    void ClearFlag(std::uint32_t flag) { m_nFlags = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_nFlags) & ~flag); }

    CSpriteMgr* Manager() const { return m_pManager; }
    // The linked sprite, looked up by its unique id; null once it is gone.
    CSprite* GetLinked() const;
    void SetLinked(const CSpriteBase* sprite) { m_nLinkedUid = sprite ? sprite->m_nUid : 0; }

    std::int32_t m_nZ = 0;
    std::unique_ptr<CLogic> m_pLogic;
    std::unique_ptr<CLogic> m_pHurtHook;
    std::int32_t m_nHurtByUid = 0;  // the sprite that hit this one
    std::unique_ptr<CLogic> m_pHitHook;
    std::int32_t m_nHitTargetUid = 0;  // the sprite this one hit
    std::unique_ptr<CLogic> m_pExtraHook;
    std::int32_t m_nExtraPartnerUid = 0;
    CDrawnArea m_PrevDrawn;
    std::string m_sName;
    std::int32_t m_nReservedBase = 0;  // not saved
    std::int32_t m_nSpareWord = 0;     // saved, not set by Init
    std::uint32_t m_nCategory = 0;
    std::uint32_t m_nHurtMask = 0;
    std::uint32_t m_nHitMask = 0;
    std::int32_t m_nWordAfterMasks = 0;
    std::int32_t m_anTen[2] = {};
    std::int32_t m_nWordAfterTen = 0;
    std::int32_t m_nStartX = 0;
    std::int32_t m_nStartY = 0;
    std::int32_t m_nStartZ = 0;
    std::int32_t m_anCollisionA[4] = {};  // the first one is not set by Init
    std::int32_t m_nDamage = 0;
    std::int32_t m_nCollision6 = 0;
    std::int32_t m_nHitPoints = 0;
    std::int32_t m_anCollisionB[2] = {};
    RECT m_rcBox = NoRect();
    RECT m_rcHurt = NoRect();
    RECT m_rcHit = NoRect();
    std::int32_t m_anUser[8] = {};
    // The linked sprite's unique id (0: none): the link itself, kept as an id.
    std::int32_t m_nLinkedUid = 0;
    const std::int32_t m_nUid;  // from a process-wide counter; never reused

protected:
    bool SerializeBase(CSpriteStream* stream, int phase, int a, int b);

private:
    friend class CSpriteMgr;
    bool WriteBase(CSpriteStream& stream) const;
    bool ReadBase(CSpriteStream& stream);
    bool LoadHook(std::unique_ptr<CLogic>& hook, const std::string& name);

    CSpriteMgr* m_pManager;
    // Kept by the manager: the sprite's place in its z list while listed.
    std::list<CSprite*>::iterator m_ListPos;
    bool m_bListed = false;
    bool m_bDying = false;  // deletion has begun; the sprite is skipped by every walk
};

class CSprite : public CSpriteBase {
public:
    // Reserved word, frame, frame-selected flag, set name at 12, sound name at 140.
    static constexpr std::size_t kSpriteRecordSize = 268;

    CSprite(CSpriteMgr* manager, std::int32_t id, std::int32_t flags);
    ~CSprite() override;

    void Release() override;
    int GetType() const override { return kTypeSprite; }
    using CSpriteBase::Init;
    bool Init(std::int32_t x, std::int32_t y, std::int32_t z, const CLogic& prototype);

    void Draw(CDirSurf* target) override;

    // Looks the set up by name; with a set, selects `frame` (null image outside the set's
    // range). The set found, or null (and then only the set is cleared).
    CImageSet* SetImageSetFrame(const std::string& setName, std::int32_t frame);
    CImageSet* SetImageSet(const std::string& setName);
    bool SetAni(const std::string& aniName, bool advance);
    bool SetSound(const std::string& soundName);
    // Deletes the current frame's image from its set; every sprite that showed it shows
    // nothing until another frame is selected.
    bool UnloadCurrentFrame();
    // Selects a frame of the current set: m_nFrame and its image (null when absent).
    void SelectFrame(std::int32_t index);

    bool Serialize(CSpriteStream* stream, int phase, int a, int b);

    std::int32_t m_nReserved = -1;
    std::int32_t m_nFrame = -1;
    CImageSet* m_pImageSet = nullptr;        // owned by the image-set manager
    CSpriteFrame* m_pFrameImage = nullptr;   // owned by its set; null draws nothing
    CSoundItem* m_pSound = nullptr;          // owned by the sound-set manager
    CAniPlayer m_AniPlayer;

private:
    bool WriteSpritePart(CSpriteStream& stream) const;
    bool ReadSpritePart(CSpriteStream& stream);
};
