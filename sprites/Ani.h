#pragma once
// ANI animations: short programs of frame records that pick images, move the sprite, play
// sounds and report event values; the manager that keeps them by name; the player embedded in
// every sprite.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libs/DDrawMgr/FrameworkObject.h"

class CSoundItem;
class CSprite;
class CSpriteSounds;
class CSpriteStream;
class CRezEntry;
class CRezFolder;

// Frame flags of a record.
enum : std::uint16_t {
    kAniFrameSteps = 0x1,       // duration counts steps instead of milliseconds
    kAniFrameSounds = 0x2,      // a sound-name list follows the record
    kAniFramePanned = 0x4,      // sounds are panned by the sprite's x
    kAniFrameWhenDrawn = 0x8,   // sounds play only when the sprite was drawn
};

struct CAnimFrame {
    std::uint16_t nFlags = 0;
    std::int32_t nImageAction = 0;
    std::int32_t nNextRule = 0;
    std::int32_t nMoveKind = 0;
    std::int32_t nN = 0;
    std::int32_t nDuration = 0;
    std::int32_t nEvent = 0;
    std::int32_t nX = 0;
    std::int32_t nY = 0;
    std::uint16_t nReserved = 0;
    std::vector<CSoundItem*> sounds;  // not owned; null where a name was not found
};

class CAnimation {
public:
    static constexpr std::size_t kHeaderSize = 32;
    static constexpr std::size_t kRecordSize = 20;
    static constexpr std::int32_t kShortestFrameMs = 22;  // what a record counts in the total at least

    // Parses an entry's bytes; null (with a trace) when a count, length or list does not fit
    // in `size`. Sound names are looked up in `sounds` when given.
    static std::shared_ptr<CAnimation> Parse(const std::uint8_t* data, std::size_t size, const CSpriteSounds* sounds);

    std::uint32_t m_nFlags = 0;
    std::vector<CAnimFrame> m_Frames;
    std::string m_sImageSetName;
    float m_fSpeed = 1.0f;
    std::int32_t m_nTotalDuration = 0;
};

class CAniPlayer : public CFrameworkObject {
public:
    static constexpr std::size_t kRecordSize = 160;

    explicit CAniPlayer(CFramework* owner = nullptr, std::int32_t id = -1, std::int32_t flags = 0)
        : CFrameworkObject(owner, id, flags)
    {
    }
    bool IsValid() const override { return m_pSprite != nullptr; }

    void Bind(CSprite* sprite, bool eventOnce);
    // The player shares the animation, so unloading it never leaves the player dangling.
    void Start(std::shared_ptr<const CAnimation> animation);
    // Advances by the frame's elapsed time (milliseconds, or one step); the event value of
    // the record shown, or -1 without an animation.
    std::int32_t Step(std::uint32_t elapsed);

    const CAnimation* Animation() const { return m_pAnimation.get(); }
    std::int32_t Index() const { return m_nIndex; }
    std::uint32_t TimeLeft() const { return m_nTimeLeft; }
    bool Stopped() const { return m_bStopped != 0; }

    // The player's part of the sprite's save record; `name` is the animation's name (save)
    // and `found` the animation looked up by the saved name (load).
    bool Save(CSpriteStream& stream, const std::string& name) const;
    bool LoadRecord(CSpriteStream& stream, std::string& name);
    void Restore(std::shared_ptr<const CAnimation> animation);

private:
    const CAnimFrame* Current() const;
    std::int32_t Report(std::int32_t& field);
    void Apply(const CAnimFrame& frame);
    void ChangeTo(std::int32_t index);
    void ApplyNextRule(const CAnimFrame& frame);

    CSprite* m_pSprite = nullptr;
    std::shared_ptr<const CAnimation> m_pAnimation;
    std::int32_t m_nIndex = 0;
    std::uint32_t m_nTimeLeft = 0;
    std::int32_t m_bMilliseconds = 1;
    std::int32_t m_bStopped = 1;
    std::int32_t m_bEventOnce = 0;
    std::int32_t m_nEvent = 0;
    std::int32_t m_nPrevEvent = 0;
    float m_fSpeed = 1.0f;
    // Loaded values waiting for the animation to be looked up (LoadRecord, then Restore).
    std::int32_t m_nLoadedIndex = 0;
    std::int32_t m_nLoadedEvent = 0;
};

class CAniMgr : public CFrameworkObject {
public:
    explicit CAniMgr(CFramework* owner = nullptr) : CFrameworkObject(owner, 0, 0) {}
    ~CAniMgr() override { Clear(); }

    void Release() override { Clear(); }
    void SetSounds(const CSpriteSounds* sounds) { m_pSounds = sounds; }

    // Every ANI entry of the folder tree, named prefix + separator + path below the folder
    // + entry name (sub-folders first); the number of animations made.
    int LoadFolder(const CRezFolder* folder, const std::string& prefix, const std::string& separator);
    // Null for an entry that is not of type ANI, cannot be read or does not parse.
    CAnimation* CreateAnimation(const std::string& name, CRezEntry* entry);
    // Parses and enters an animation under `name`, replacing one of that name (players that
    // run the old one keep it until they start another).
    CAnimation* CreateFromMemory(const std::string& name, const std::uint8_t* data, std::size_t size);
    std::shared_ptr<const CAnimation> Find(const std::string& name) const;
    std::string NameOf(const CAnimation* animation) const;
    int UnloadPrefix(const std::string& prefix, const std::string& separator);
    void Clear() { m_Animations.clear(); }
    std::size_t Count() const { return m_Animations.size(); }

private:
    std::map<std::string, std::shared_ptr<CAnimation>> m_Animations;
    const CSpriteSounds* m_pSounds = nullptr;
};
