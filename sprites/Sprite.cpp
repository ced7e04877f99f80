/*
 * Gives sprites their starting state, their choice of image, animation and sound, the repair of
 * the screen around them, and saving and loading. Init copies behaviour from a prototype Logic
 * into the sprite's own one. Image sets, animations, sounds and linked sprites are found through
 * the manager, by name or unique id, so a sprite made without a manager finds none of them.
 * Serialize handles one phase per call; on save and load the stream carries the animation player's
 * record, the sprite record, the base record and then the Logic, and both directions must keep
 * that order.
 */
#include "sprites/Sprite.h"

#include <algorithm>
#include <array>

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/bytes.h"
#include "platform/trace.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteSounds.h"
#include "sprites/SpriteStream.h"

namespace {

// The counter is raised before it is returned, so the first id is 1 and 0 stays free to mean no
// sprite.
std::int32_t NextUniqueId()
{
    static std::int32_t lastUid = 0;
    return ++lastUid;
}

// Lets the constructors pass a framework to their base classes and members even when the manager
// is null.
CFramework* FrameworkOf(const CSpriteMgr* manager)
{
    return manager ? manager->m_pFramework : nullptr;
}

// The position is threaded through every call and not tested here; the record writers compare it
// with the end once, after the last field.
std::uint8_t* PutRect(std::uint8_t* p, const std::uint8_t* end, const RECT& rc)
{
    p = bytes::PutI32(p, end, rc.left);
    p = bytes::PutI32(p, end, rc.top);
    p = bytes::PutI32(p, end, rc.right);
    return bytes::PutI32(p, end, rc.bottom);
}

const std::uint8_t* GetRect(const std::uint8_t* p, const std::uint8_t* end, RECT& rc)
{
    p = bytes::GetI32(p, end, rc.left);
    p = bytes::GetI32(p, end, rc.top);
    p = bytes::GetI32(p, end, rc.right);
    return bytes::GetI32(p, end, rc.bottom);
}

// An area takes nine 32-bit words, 36 bytes: two for the origin, four for the rectangle, then
// width, height and state. GetArea must read them in the same order.
std::uint8_t* PutArea(std::uint8_t* p, const std::uint8_t* end, const CDrawnArea& area)
{
    p = bytes::PutI32(p, end, area.nOriginX);
    p = bytes::PutI32(p, end, area.nOriginY);
    p = PutRect(p, end, area.rc);
    p = bytes::PutI32(p, end, area.nWidth);
    p = bytes::PutI32(p, end, area.nHeight);
    return bytes::PutI32(p, end, area.nState);
}

const std::uint8_t* GetArea(const std::uint8_t* p, const std::uint8_t* end, CDrawnArea& area)
{
    p = bytes::GetI32(p, end, area.nOriginX);
    p = bytes::GetI32(p, end, area.nOriginY);
    p = GetRect(p, end, area.rc);
    p = bytes::GetI32(p, end, area.nWidth);
    p = bytes::GetI32(p, end, area.nHeight);
    return bytes::GetI32(p, end, area.nState);
}

// Signed words travel as their unsigned bit pattern: -1 is written as 0xFFFFFFFF, and GetWords
// casts it back to -1.
template <typename Word>
std::uint8_t* PutWords(std::uint8_t* p, const std::uint8_t* end, const Word* words, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        p = bytes::PutU32(p, end, static_cast<std::uint32_t>(words[i]));
    return p;
}

template <typename Word>
const std::uint8_t* GetWords(const std::uint8_t* p, const std::uint8_t* end, Word* words, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t v = 0;
        p = bytes::GetU32(p, end, v);
        words[i] = static_cast<Word>(v);
    }
    return p;
}

}  // namespace

// ---- CSpriteBase ----

CSpriteBase::CSpriteBase(CSpriteMgr* manager, std::int32_t id, std::int32_t flags)
    : CDrawable(FrameworkOf(manager), id, flags),
      m_pLogic(std::make_unique<CLogic>(FrameworkOf(manager), id, 0)),
      m_nUid(NextUniqueId()),
      m_pManager(manager)
{
}

CSpriteBase::~CSpriteBase() = default;

// Frees the hooks and empties the drawing state, but leaves the unique id and the manager, so the
// object can be initialised again.
void CSpriteBase::Release()
{
    // The own Logic object stays, emptied, so that a released sprite is never without one.
    m_pLogic->Release();
    m_pHurtHook.reset();
    m_pHitHook.reset();
    m_pExtraHook.reset();
    CDrawable::Release();
    // This area belongs to the sprite and is unknown to CDrawable; left set, it would make
    // CopyChangedArea copy a rectangle from before the release.
    m_PrevDrawn.SetNone();
}

// Only the callback and flags are taken from the prototype, so each sprite runs a Logic of its own
// with separate state. The name and the link are not touched. When the Logic cannot be initialised
// the result is false, with position and counters already overwritten.
bool CSpriteBase::Init(std::int32_t x, std::int32_t y, std::int32_t z, const CLogic& prototype)
{
    CDrawable::Init(x, y, m_pManager ? m_pManager->GetServices().worldView : nullptr);
    m_nZ = z;
    m_nStartX = x;
    m_nStartY = y;
    m_nStartZ = z;
    m_anTen[0] = m_anTen[1] = 10;
    m_nReservedBase = 0;
    m_anCollisionA[1] = m_anCollisionA[2] = m_anCollisionA[3] = 0;
    m_nDamage = m_nCollision6 = m_nHitPoints = 0;
    m_anCollisionB[0] = m_anCollisionB[1] = 0;
    // Words 2 to 6 keep what they held, so a caller that initialises a sprite again must not
    // expect them to be zero.
    m_anUser[0] = m_anUser[1] = m_anUser[7] = 0;
    if (!m_pLogic->Init(prototype.m_pfnCallback, prototype.m_nFlags))
        return false;
    m_pHurtHook.reset();
    m_pHitHook.reset();
    m_pExtraHook.reset();
    // The partner ids go together with the hooks, so that a hook set later does not start with a
    // partner from an earlier use.
    m_nHurtByUid = m_nHitTargetUid = m_nExtraPartnerUid = 0;
    m_nCategory = m_nHurtMask = m_nHitMask = 0;
    m_nWordAfterMasks = 0;
    m_rcBox = m_rcHurt = m_rcHit = NoRect();
    // Bit 1 wins over bit 2: prototype flags of 3 set class 1 only, and flags with neither bit set
    // no class here.
    if (prototype.m_nFlags & 1)
        SetFlag(kSpriteGridClass1);
    else if (prototype.m_nFlags & 2)
        SetFlag(kSpriteGridClass2);
    return true;
}

// The lookup is repeated at every call, because the linked sprite may have been deleted since the
// last one. As unique ids are not reused, an old id cannot lead to a different sprite.
CSprite* CSpriteBase::GetLinked() const
{
    return m_nLinkedUid != 0 && m_pManager ? m_pManager->FindRegistered(m_nLinkedUid) : nullptr;
}

// The order of the calls is the record's format and must match ReadBase field by field. The size
// adds up as two areas of 36 bytes, four names of 128 and 55 single words of 4: 72 + 512 + 220 =
// 804. A field added here needs the same step in ReadBase and a new kBaseRecordSize.
bool CSpriteBase::WriteBase(CSpriteStream& stream) const
{
    const CLogicRegistry* logics = m_pManager ? m_pManager->Logics() : nullptr;
    // Hooks are saved by registered name, since a function address means nothing in another run.
    // No hook gives an empty name, which LoadHook takes as nothing to do.
    const auto hookName = [logics](const std::unique_ptr<CLogic>& hook) {
        return hook && logics ? logics->NameOf(*hook) : std::string();
    };
    std::array<std::uint8_t, kBaseRecordSize> record{};
    const std::uint8_t* end = record.data() + record.size();
    std::uint8_t* p = record.data();
    p = PutArea(p, end, m_PrevDrawn);
    p = PutNameField(p, end, m_sName);
    p = bytes::PutI32(p, end, m_nSpareWord);
    p = bytes::PutU32(p, end, m_nCategory);
    p = bytes::PutU32(p, end, m_nHurtMask);
    p = bytes::PutU32(p, end, m_nHitMask);
    p = bytes::PutI32(p, end, m_nWordAfterMasks);
    p = PutWords(p, end, m_anTen, 2);
    p = bytes::PutI32(p, end, m_nWordAfterTen);
    p = bytes::PutI32(p, end, m_nStartX);
    p = bytes::PutI32(p, end, m_nStartY);
    p = bytes::PutI32(p, end, m_nStartZ);
    p = PutWords(p, end, m_anCollisionA, 4);
    p = bytes::PutI32(p, end, m_nDamage);
    p = bytes::PutI32(p, end, m_nCollision6);
    p = bytes::PutI32(p, end, m_nHitPoints);
    p = PutWords(p, end, m_anCollisionB, 2);
    p = PutRect(p, end, m_rcBox);
    p = PutRect(p, end, m_rcHurt);
    p = PutRect(p, end, m_rcHit);
    p = PutWords(p, end, m_anUser, 8);
    p = bytes::PutI32(p, end, m_nOffsetX);
    p = bytes::PutI32(p, end, m_nOffsetY);
    p = PutArea(p, end, m_Drawn);
    p = bytes::PutU32(p, end, m_nRenderFlags);
    p = bytes::PutU32(p, end, m_nBlinkLeft);
    p = bytes::PutU32(p, end, m_nBlinkPeriod);
    p = bytes::PutI32(p, end, m_nEffectMode);
    p = bytes::PutI32(p, end, m_nEffectLevel);
    p = bytes::PutI32(p, end, m_nEffectEnabled);
    p = PutRect(p, end, m_rcClip);
    p = bytes::PutI32(p, end, m_nId);
    p = bytes::PutI32(p, end, m_nFlags);
    p = bytes::PutI32(p, end, m_nLinkedUid);
    p = PutNameField(p, end, hookName(m_pHurtHook));
    p = PutNameField(p, end, hookName(m_pHitHook));
    p = PutNameField(p, end, hookName(m_pExtraHook));
    // Nothing is written unless the fields filled the record exactly, so a layout that no longer
    // adds up fails here and does not shift the data after it.
    return p == end && stream.Write(record.data(), record.size());
}

// An empty name succeeds and leaves the hook as it is. An unregistered name fails the whole load,
// because the sprite would otherwise go on without part of its behaviour.
bool CSpriteBase::LoadHook(std::unique_ptr<CLogic>& hook, const std::string& name)
{
    if (name.empty())
        return true;
    const CLogicRegistry* logics = m_pManager ? m_pManager->Logics() : nullptr;
    const CLogic* prototype = logics ? logics->Find(name) : nullptr;
    if (!prototype) {
        Trace("CSprite::Serialize - hook Logic %s is not registered\n", name.c_str());
        return false;
    }
    // An existing hook object is emptied and used again; a new one takes m_nId, which ReadBase has
    // already read from the record by then.
    if (hook)
        hook->Release();
    else
        hook = std::make_unique<CLogic>(m_pFramework, m_nId, 0);
    // Only the callback comes from the prototype. Its flags are replaced by 0, unlike in Init,
    // where they also choose the grid class.
    return hook->Init(prototype->m_pfnCallback, 0);
}

// Fields are stored as they are read, so a false result can leave the sprite partly overwritten.
// The linked id is still the one from the time of saving and must not be followed until the relink
// phase has run.
bool CSpriteBase::ReadBase(CSpriteStream& stream)
{
    std::array<std::uint8_t, kBaseRecordSize> record{};
    if (!stream.Read(record.data(), record.size()))
        return false;
    const std::uint8_t* end = record.data() + record.size();
    const std::uint8_t* p = record.data();
    p = GetArea(p, end, m_PrevDrawn);
    p = GetNameField(p, end, m_sName);
    p = bytes::GetI32(p, end, m_nSpareWord);
    p = bytes::GetU32(p, end, m_nCategory);
    p = bytes::GetU32(p, end, m_nHurtMask);
    p = bytes::GetU32(p, end, m_nHitMask);
    p = bytes::GetI32(p, end, m_nWordAfterMasks);
    p = GetWords(p, end, m_anTen, 2);
    p = bytes::GetI32(p, end, m_nWordAfterTen);
    p = bytes::GetI32(p, end, m_nStartX);
    p = bytes::GetI32(p, end, m_nStartY);
    p = bytes::GetI32(p, end, m_nStartZ);
    p = GetWords(p, end, m_anCollisionA, 4);
    p = bytes::GetI32(p, end, m_nDamage);
    p = bytes::GetI32(p, end, m_nCollision6);
    p = bytes::GetI32(p, end, m_nHitPoints);
    p = GetWords(p, end, m_anCollisionB, 2);
    p = GetRect(p, end, m_rcBox);
    p = GetRect(p, end, m_rcHurt);
    p = GetRect(p, end, m_rcHit);
    p = GetWords(p, end, m_anUser, 8);
    p = bytes::GetI32(p, end, m_nOffsetX);
    p = bytes::GetI32(p, end, m_nOffsetY);
    p = GetArea(p, end, m_Drawn);
    p = bytes::GetU32(p, end, m_nRenderFlags);
    p = bytes::GetU32(p, end, m_nBlinkLeft);
    p = bytes::GetU32(p, end, m_nBlinkPeriod);
    p = bytes::GetI32(p, end, m_nEffectMode);
    p = bytes::GetI32(p, end, m_nEffectLevel);
    p = bytes::GetI32(p, end, m_nEffectEnabled);
    p = GetRect(p, end, m_rcClip);
    p = bytes::GetI32(p, end, m_nId);
    p = bytes::GetI32(p, end, m_nFlags);
    p = bytes::GetI32(p, end, m_nLinkedUid);
    // The names wait in locals until the whole record has been checked, so no hook is made from a
    // record that does not fit. The chain then stops at the first hook that fails.
    std::string hurt, hit, extra;
    p = GetNameField(p, end, hurt);
    p = GetNameField(p, end, hit);
    p = GetNameField(p, end, extra);
    return p == end && LoadHook(m_pHurtHook, hurt) && LoadHook(m_pHitHook, hit) && LoadHook(m_pExtraHook, extra);
}

// Does the base record's share of a phase, tells the Logic about it by an event, and lets the
// Logic serialize itself last. A failed read or write returns before the event is sent.
bool CSpriteBase::SerializeBase(CSpriteStream* stream, int phase, int a, int b)
{
    if (!stream || !m_pLogic || !m_pManager)
        return false;
    // The cast is not checked: the object must really be a CSprite, as the Logic callbacks take
    // that type.
    CSprite* self = static_cast<CSprite*>(this);
    switch (phase) {
    case kPhasePrepare:
        // The link is kept as a unique id already.
        m_pLogic->CallWithEvent(self, kLogicEventSavePrepare);
        break;
    case kPhaseSave:
        if (!WriteBase(*stream))
            return false;
        m_pLogic->CallWithEvent(self, kLogicEventSaved);
        break;
    case kPhaseLoad:
        if (!ReadBase(*stream))
            return false;
        // The event comes after the read, so the callback sees the loaded fields. The Logic's own
        // Serialize follows the event.
        m_pLogic->CallWithEvent(self, kLogicEventLoaded);
        break;
    case kPhaseRelink:
        // Replaces the saved id with the current unique id of the sprite found under it, or with 0
        // when there is none. This needs its own phase, since the linked sprite may be loaded
        // after this one.
        if (m_nLinkedUid != 0) {
            const CSprite* linked = m_pManager->FindRegistered(m_nLinkedUid);
            m_nLinkedUid = linked ? linked->m_nUid : 0;
        }
        m_pLogic->CallWithEvent(self, kLogicEventRelinked);
        break;
    default:
        break;
    }
    return m_pLogic->Serialize(stream, phase, a, b, *m_pManager);
}

namespace {

// Copies one rectangle (bounds inclusive) between pages of the same size, mirror first.
void CopyPageRect(CDirSurf* target, CDirSurf* source, const RECT& rc)
{
    // Drawn rectangles hold the last covered pixel, while DirectDraw wants the first one outside:
    // columns 10 to 19 become 10 to 20, a width of 10.
    const RECT exclusive{rc.left, rc.top, rc.right + 1, rc.bottom + 1};
    if (target->DrawsOnMirror())
        target->BltFastMirror(rc.left, rc.top, source, &exclusive, DDBLTFAST_WAIT);
    target->BltFast(rc.left, rc.top, source, &exclusive, DDBLTFAST_WAIT);
}

}  // namespace

void CSpriteBase::RestoreBackground(CDirSurf* target, CDirSurf* background)
{
    // Done before any early return, so that a sprite not drawn last time also hands on an empty
    // previous area and CopyChangedArea does not copy an old one.
    m_PrevDrawn = m_Drawn;
    if (m_Drawn.IsNone() || !target || !background)
        return;
    CopyPageRect(target, background, m_Drawn.rc);
    // A sprite that is not drawn again then counts as absent, and CopyChangedArea copies only the
    // place it left.
    m_Drawn.SetNone();
}

// Needs RestoreBackground to have run earlier in the same frame, as that call moves the last area
// into m_PrevDrawn.
void CSpriteBase::CopyChangedArea(CDirSurf* target, CDirSurf* source)
{
    if (!target || !source)
        return;
    const bool now = !m_Drawn.IsNone(), before = !m_PrevDrawn.IsNone();
    const RECT& a = m_Drawn.rc;
    const RECT& b = m_PrevDrawn.rc;
    // Bounds are inclusive, so sharing a single row or column counts as overlap. A sprite moving
    // from columns 10-29 to 14-33 is copied once as 10-33, 24 columns and not 40. Areas apart are
    // copied separately, to leave out the space between them.
    if (now && before && a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom) {
        CopyPageRect(target, source, RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)});
        return;
    }
    if (now)
        CopyPageRect(target, source, a);
    if (before)
        CopyPageRect(target, source, b);
}

// ---- CSprite ----

CSprite::CSprite(CSpriteMgr* manager, std::int32_t id, std::int32_t flags)
    : CSpriteBase(manager, id, flags), m_AniPlayer(FrameworkOf(manager), id, flags)
{
}

CSprite::~CSprite() = default;

// The set and the image belong to others, so the pointers are dropped and nothing is deleted. The
// sound and the animation player are left for Init to reset.
void CSprite::Release()
{
    CSpriteBase::Release();
    m_nReserved = -1;
    m_nFrame = -1;
    m_pImageSet = nullptr;
    m_pFrameImage = nullptr;
}

bool CSprite::Init(std::int32_t x, std::int32_t y, std::int32_t z, const CLogic& prototype)
{
    m_pSound = nullptr;
    m_AniPlayer.Bind(this, Manager() && Manager()->GetServices().aniEventsOnce);
    return CSpriteBase::Init(x, y, z, prototype);
}

void CSprite::SelectFrame(std::int32_t index)
{
    // The index is kept even when no image is found, so m_pFrameImage, not m_nFrame, tells whether
    // anything will be drawn.
    m_nFrame = index;
    m_pFrameImage = m_pImageSet ? m_pImageSet->GetImage(index) : nullptr;
}

CImageSet* CSprite::SetImageSetFrame(const std::string& setName, std::int32_t frame)
{
    const CImageSetMgr* sets = Manager() ? Manager()->ImageSets() : nullptr;
    m_pImageSet = sets ? sets->Find(setName) : nullptr;
    // Without a set the previous frame image stays, so the sprite goes on showing it.
    if (m_pImageSet)
        SelectFrame(frame);
    return m_pImageSet;
}

CImageSet* CSprite::SetImageSet(const std::string& setName)
{
    const CImageSetMgr* sets = Manager() ? Manager()->ImageSets() : nullptr;
    const CImageSet* set = sets ? sets->Find(setName) : nullptr;
    // Starts at the set's lowest index, since sets need not begin at 0: one covering 5 to 12 shows
    // frame 5. The 0 for a missing set is not used, because the second lookup fails as well.
    return SetImageSetFrame(setName, set ? set->m_nLowest : 0);
}

// An unknown name leaves the running animation alone. With `advance` the new one is stepped at
// once by the current elapsed time and does not wait for the next step.
bool CSprite::SetAni(const std::string& aniName, bool advance)
{
    const CAniMgr* animations = Manager() ? Manager()->Animations() : nullptr;
    auto animation = animations ? animations->Find(aniName) : nullptr;
    if (!animation)
        return false;
    m_AniPlayer.Start(std::move(animation));
    if (advance)
        m_AniPlayer.Step(g_nSpriteElapsed);
    return true;
}

bool CSprite::SetSound(const std::string& soundName)
{
    const CSpriteSounds* sounds = Manager() ? Manager()->Sounds() : nullptr;
    CSoundItem* item = sounds ? sounds->FindSound(soundName) : nullptr;
    if (!item)
        return false;
    m_pSound = item;
    return true;
}

bool CSprite::UnloadCurrentFrame()
{
    if (!m_pImageSet || m_nFrame == -1)
        return false;
    // No sprite may draw through the image once it is gone.
    if (const CSpriteFrame* image = m_pImageSet->GetImage(m_nFrame); image && Manager())
        Manager()->ForgetFrame(image);
    // Repeated here for a sprite without a manager, where nothing else clears the pointer before
    // the image is removed.
    m_pFrameImage = nullptr;
    return m_pImageSet->RemoveImage(m_nFrame);
}

void CSprite::Draw(CDirSurf* target)
{
    if (m_pFrameImage)
        m_pFrameImage->Draw(*this, target, g_nSpriteElapsed);
}

// Pointers are stored as names and looked up again on load; a missing set or sound becomes an
// empty name.
bool CSprite::WriteSpritePart(CSpriteStream& stream) const
{
    const CSpriteSounds* sounds = Manager() ? Manager()->Sounds() : nullptr;
    std::array<std::uint8_t, kSpriteRecordSize> record{};
    const std::uint8_t* end = record.data() + record.size();
    std::uint8_t* p = record.data();
    p = bytes::PutI32(p, end, m_nReserved);
    p = bytes::PutI32(p, end, m_nFrame);
    p = bytes::PutI32(p, end, m_pFrameImage ? 1 : 0);
    p = PutNameField(p, end, m_pImageSet ? m_pImageSet->m_sName : std::string());
    p = PutNameField(p, end, m_pSound && sounds ? sounds->NameOfSound(m_pSound) : std::string());
    return p == end && stream.Write(record.data(), record.size());
}

bool CSprite::ReadSpritePart(CSpriteStream& stream)
{
    std::array<std::uint8_t, kSpriteRecordSize> record{};
    if (!stream.Read(record.data(), record.size()))
        return false;
    const std::uint8_t* end = record.data() + record.size();
    const std::uint8_t* p = record.data();
    std::int32_t hasImage = 0;
    std::string setName, soundName;
    p = bytes::GetI32(p, end, m_nReserved);
    p = bytes::GetI32(p, end, m_nFrame);
    p = bytes::GetI32(p, end, hasImage);
    p = GetNameField(p, end, setName);
    p = GetNameField(p, end, soundName);
    if (p != end)
        return false;
    const CImageSetMgr* sets = Manager() ? Manager()->ImageSets() : nullptr;
    m_pImageSet = sets ? sets->Find(setName) : nullptr;
    // The flag is needed because a frame index can be set without an image, for example after
    // UnloadCurrentFrame. Such a sprite does not get an image back here.
    if (m_pImageSet && hasImage == 1)
        m_pFrameImage = m_pImageSet->GetImage(m_nFrame);
    const CSpriteSounds* sounds = Manager() ? Manager()->Sounds() : nullptr;
    m_pSound = sounds && !soundName.empty() ? sounds->FindSound(soundName) : nullptr;
    return true;
}

// The prepare and relink phases have no records here and go straight to SerializeBase.
bool CSprite::Serialize(CSpriteStream* stream, int phase, int a, int b)
{
    if (!stream)
        return false;
    const CAniMgr* animations = Manager() ? Manager()->Animations() : nullptr;
    if (phase == kPhaseSave) {
        const std::string name = animations && m_AniPlayer.Animation() ? animations->NameOf(m_AniPlayer.Animation()) : std::string();
        if (!m_AniPlayer.Save(*stream, name) || !WriteSpritePart(*stream))
            return false;
    } else if (phase == kPhaseLoad) {
        std::string name;
        if (!m_AniPlayer.LoadRecord(*stream, name))
            return false;
        // An animation that is no longer found is restored as null and does not fail the load. The
        // sprite record is read afterwards, so its frame index replaces any chosen by the player.
        m_AniPlayer.Restore(animations && !name.empty() ? animations->Find(name) : nullptr);
        if (!ReadSpritePart(*stream))
            return false;
    }
    return SerializeBase(stream, phase, a, b);
}
