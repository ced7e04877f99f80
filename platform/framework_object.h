#pragma once
// Common base of the framework's objects (display pages, palettes, frames, image sets,
// sprites, Logics, effects, managers, tile maps): an id, a flags word and the owning root.
// GetType tells the kinds apart in walks over mixed lists.
class CFramework;

// The numbers GetType answers, one per class that overrides it.
enum FrameworkTypeId : int {
    FWTYPE_OBJECT = 0,  // also every class that does not override GetType
    FWTYPE_DISPLAYBUFFERBASE = 1,
    FWTYPE_PRIMARYBUFFER = 2,
    FWTYPE_DISPLAYBUFFER = 3,
    FWTYPE_SPRITE = 5,
    FWTYPE_IMAGEEFFECT = 8,
    FWTYPE_LOGIC = 9,
    FWTYPE_SPRITEFRAME = 10,
    FWTYPE_PIXELEFFECT = 11,
    FWTYPE_IMAGESET = 14,
    FWTYPE_DISPLAYPAGES = 15,
    FWTYPE_SPRITEMGR = 16,
    FWTYPE_EFFECTSLIST = 17,
    FWTYPE_IMAGESETMGR = 18,
    FWTYPE_LOGICREGISTRY = 19,
    FWTYPE_PALETTEMGR = 20,
    FWTYPE_PALETTERESOURCE = 21,
    FWTYPE_TILEMAP = 25,
    FWTYPE_MAPLAYER = 26,
    FWTYPE_SPRITECONTAINER = 27,  // CSpriteContainer and CSpriteNum
};

// Walks over the sprite list that want drawable sprites take these two kinds only.
inline bool IsDrawableSpriteType(int type) { return type == FWTYPE_SPRITE || type == FWTYPE_SPRITECONTAINER; }

class CFrameworkObject {
public:
    explicit CFrameworkObject(CFramework* owner = nullptr, int id = -1, int flags = 0)
        : m_nId(id), m_nFlags(flags), m_pFramework(owner)
    {
    }
    virtual ~CFrameworkObject()
    {
        m_nId = -1;
        m_nFlags = 0;
        m_pFramework = nullptr;
    }

    virtual bool IsValid() const { return m_pFramework != nullptr && m_nId != -1; }
    virtual bool Init() { return true; }
    virtual void Release() {}
    virtual int GetType() const { return FWTYPE_OBJECT; }

    int m_nId;
    int m_nFlags;
    CFramework* m_pFramework;
};
