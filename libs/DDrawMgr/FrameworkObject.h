#pragma once
// Common base of the display, sprite and sound framework's objects: an id, a flags word and
// the owning root. GetType tells the kinds apart in walks over mixed lists.
#include <cstdint>

class CFramework;

// The numbers answered by GetType.
enum FrameworkTypeId : int {
    kTypeFrameworkObject = 0,  // and every class that does not override GetType
    kTypeDisplayBufferBase = 1,
    kTypePrimaryBuffer = 2,
    kTypeDisplayBuffer = 3,
    kTypeSprite = 5,
    kTypeImageEffect = 8,
    kTypeLogic = 9,
    kTypeSpriteFrame = 10,
    kTypePixelEffect = 11,
    kTypeImageSet = 14,
    kTypeDisplayPages = 15,
    kTypeSpriteMgr = 16,
    kTypeEffectsList = 17,
    kTypeImageSetMgr = 18,
    kTypeLogicRegistry = 19,
    kTypePaletteMgr = 20,
    kTypePaletteResource = 21,
    kTypeTileMap = 25,
    kTypeMapLayer = 26,
    kTypeSpriteContainer = 27,  // also the number sprite
};

class CFrameworkObject {
public:
    explicit CFrameworkObject(CFramework* owner = nullptr, std::int32_t id = -1, std::int32_t flags = 0)
        : m_nId(id), m_nFlags(flags), m_pFramework(owner)
    {
    }
    virtual ~CFrameworkObject()
    {
        m_nId = -1;
        m_nFlags = 0;
        m_pFramework = nullptr;
    }
    CFrameworkObject(const CFrameworkObject&) = delete;
    CFrameworkObject& operator=(const CFrameworkObject&) = delete;

    virtual bool IsValid() const { return m_pFramework != nullptr && m_nId != -1; }
    virtual bool Init() { return true; }
    virtual void Release() {}
    virtual int GetType() const { return kTypeFrameworkObject; }

    std::int32_t m_nId;
    std::int32_t m_nFlags;
    CFramework* m_pFramework;
};
