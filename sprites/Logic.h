#pragma once
// A sprite's behaviour: a callback chosen by name from the Logic registry, its event code,
// delay and skip count, and a state area that is saved with the sprite.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libs/DDrawMgr/FrameworkObject.h"
#include "platform/win32types.h"

class CSprite;
class CSpriteMgr;
class CSpriteStream;
class CMotionPath;

using LogicCallback = int (*)(CSprite*);

// The shared callback that changes nothing.
int DoNothing(CSprite* sprite);

// Event codes the framework itself sends; all others are the callbacks' own phases.
enum LogicEvent : std::int32_t {
    kLogicEventNew = 0,
    kLogicEventHitPointsGone = 28,
    kLogicEventDeleting = 29,
    kLogicEventSavePrepare = 80,
    kLogicEventSaved = 81,
    kLogicEventLoaded = 82,
    kLogicEventRelinked = 83,
};

// Save and load phases of sprites and Logics.
enum SerializePhase : int {
    kPhasePrepare = 3,
    kPhaseSave = 4,
    kPhaseLoad = 7,
    kPhaseRelink = 8,
};

// Per-Logic extra state that the Logic forwards every save and load phase to.
class CLogicExtension {
public:
    virtual ~CLogicExtension() = default;
    virtual bool Serialize(CSpriteStream* stream, int phase, int a, int b) = 0;
};

class CLogic : public CFrameworkObject {
public:
    static constexpr int kDataWords = 42;
    static constexpr int kRects = 6;
    static constexpr int kTimeWords = 14;
    static constexpr std::size_t kStateRecordSize = 340;  // without the buffer bytes
    static constexpr std::uint32_t kMaxBufferSize = 1u << 20;

    explicit CLogic(CFramework* owner = nullptr, std::int32_t id = -1, std::int32_t logicFlags = 0);
    ~CLogic() override;

    bool IsValid() const override { return m_pfnCallback != nullptr; }
    void Release() override;
    int GetType() const override { return kTypeLogic; }
    using CFrameworkObject::Init;
    // Takes the callback and Logic flags of a prototype; a null callback fails and changes nothing.
    bool Init(LogicCallback callback, std::int32_t logicFlags);

    // The Logic's part of its sprite's save and load; `sprites` relinks in phase 8.
    bool Serialize(CSpriteStream* stream, int phase, int a, int b, const CSpriteMgr& sprites);

    // Calls the callback once with `code` as the event; the previous code comes back unless
    // the callback set a new one (the 80..83 protocol of save and load).
    void CallWithEvent(CSprite* sprite, std::int32_t code);
    void Call(CSprite* sprite) const
    {
        if (m_pfnCallback)
            m_pfnCallback(sprite);
    }

    LogicCallback m_pfnCallback = nullptr;
    std::vector<std::uint8_t> m_Buffer;  // free storage of the callback, saved with the sprite
    std::unique_ptr<CLogicExtension> m_pExtension;
    std::int32_t m_nEvent = kLogicEventNew;
    std::uint32_t m_nDelay = 0;  // milliseconds of the sprite clock
    std::uint32_t m_nSkip = 0;   // updates whose call is skipped
    std::int32_t m_anData[kDataWords] = {};
    RECT m_arcRects[kRects] = {};
    std::int32_t m_anTimes[kTimeWords] = {};
    CMotionPath* m_pPath = nullptr;  // kept by callbacks, not owned, not saved
    CMotionPath* m_pPath2 = nullptr;
    // The sprite the callback follows, by unique id (0: none); find it with
    // CSpriteMgr::FindRegistered. Never a pointer, so a deleted sprite cannot dangle.
    std::int32_t m_nLinkedSpriteUid = 0;

private:
    bool WriteState(CSpriteStream& stream) const;
    bool ReadState(CSpriteStream& stream);
};

class CLogicRegistry : public CFrameworkObject {
public:
    explicit CLogicRegistry(CFramework* owner = nullptr) : CFrameworkObject(owner, 0, 0) {}
    ~CLogicRegistry() override { Clear(); }

    void Release() override { Clear(); }
    int GetType() const override { return kTypeLogicRegistry; }

    // Registers a prototype under `name` (case-sensitive); a name registered again gets the
    // new prototype and the old one is deleted (sprites copied its callback, nothing points
    // to it). Null for a null callback.
    CLogic* Register(LogicCallback callback, const std::string& name, std::int32_t logicFlags);
    const CLogic* Find(const std::string& name) const;
    // The first name, in map order, whose prototype has the Logic's callback; empty when none.
    std::string NameOf(const CLogic& logic) const;
    void Clear();
    std::size_t Count() const { return m_Prototypes.size(); }

private:
    std::map<std::string, std::unique_ptr<CLogic>> m_Prototypes;
};
