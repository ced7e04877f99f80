#pragma once
// What a frame image needs of the thing it draws: position, offsets, render flags, blinking,
// translucency, clipping and the record of the area drawn last. Sprites and effect items
// derive from it.
#include <cstdint>

#include "libs/DDrawMgr/FrameworkObject.h"
#include "platform/ddraw.h"
#include "platform/win32types.h"

struct CRleEffectTable;

// Marks an unset coordinate or an absent rectangle (in its left field).
constexpr std::int32_t kCoordNone = INT32_MIN;

// Render flags.
enum : std::uint32_t {
    kRenderHidden = 0x1,
    kRenderMirrorX = 0x2,
    kRenderMirrorY = 0x4,
    kRenderBlink = 0x8,
    kRenderTranslucent = 0x10,
    kRenderOwnBlit = 0x20,
    kRenderBlinkVisible = 0x10000000,
    kRenderBlinkShortHidden = 0x20000000,
};

// Sprite flags (the flags word) that drawing reads.
enum : std::uint32_t {
    kSpriteMapSpace = 0x40000,
    kSpriteMainSurfaceOnly = 0x8000000,
};

// Bounds inclusive; left kCoordNone means none.
inline RECT NoRect() { return RECT{kCoordNone, kCoordNone, kCoordNone, kCoordNone}; }
inline bool IsNoRect(const RECT& rc) { return rc.left == kCoordNone; }

struct CDrawnArea {
    std::int32_t nOriginX = 0;
    std::int32_t nOriginY = 0;
    RECT rc = NoRect();
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    std::int32_t nState = -1;  // 0 drawn, -1 nothing drawn

    void SetNone()
    {
        rc = NoRect();
        nState = -1;
    }
    bool IsNone() const { return IsNoRect(rc); }
};

// Maps tile-map world positions to the screen for sprites in map space.
class CWorldView {
public:
    virtual ~CWorldView() = default;
    virtual POINT WorldToScreen(POINT world) const = 0;
    virtual RECT ViewRect() const = 0;  // bounds inclusive
};

class CDrawable : public CFrameworkObject {
public:
    static constexpr std::uint32_t kDefaultBlinkPeriod = 50;

    explicit CDrawable(CFramework* owner = nullptr, std::int32_t id = -1, std::int32_t flags = 0)
        : CFrameworkObject(owner, id, flags)
    {
    }

    void Release() override
    {
        m_nX = kCoordNone;
        m_nY = kCoordNone;
        m_Drawn.SetNone();
    }

    using CFrameworkObject::Init;
    void Init(std::int32_t x, std::int32_t y, CWorldView* worldView)
    {
        m_nX = x;
        m_nY = y;
        m_nOffsetX = 0;
        m_nOffsetY = 0;
        m_nRenderFlags = 0;
        m_nBlinkLeft = 0;
        m_nBlinkPeriod = kDefaultBlinkPeriod;
        m_nEffectMode = 1;
        m_nEffectEnabled = 0;
        m_pEffectTable = nullptr;
        m_pWorldView = worldView;
    }

    // Advances the blink by the frame's elapsed milliseconds; true while in the visible phase.
    bool AdvanceBlink(std::uint32_t elapsed)
    {
        if (elapsed < m_nBlinkLeft) {
            m_nBlinkLeft -= elapsed;
        } else {
            const bool wasVisible = (m_nRenderFlags & kRenderBlinkVisible) != 0;
            m_nBlinkLeft = (wasVisible && (m_nRenderFlags & kRenderBlinkShortHidden)) ? m_nBlinkPeriod / 2 : m_nBlinkPeriod;
            m_nRenderFlags ^= kRenderBlinkVisible;
        }
        return (m_nRenderFlags & kRenderBlinkVisible) != 0;
    }

    std::int32_t m_nOffsetX = 0;
    std::int32_t m_nOffsetY = 0;
    CDrawnArea m_Drawn;
    CWorldView* m_pWorldView = nullptr;  // the tile map's view for map-space sprites
    std::uint32_t m_nRenderFlags = 0;
    std::uint32_t m_nBlinkLeft = 0;
    std::uint32_t m_nBlinkPeriod = kDefaultBlinkPeriod;
    // Run-length effect of this drawable: applied to a run-length frame for this draw only.
    const CRleEffectTable* m_pEffectTable = nullptr;
    std::int32_t m_nEffectMode = 1;
    std::int32_t m_nEffectLevel = 0;
    std::int32_t m_nEffectEnabled = 0;
    DDBLTFX m_BltFx{sizeof(DDBLTFX), 0, 0, {0, 0}};  // with render flag 0x20
    std::uint32_t m_nBltFlags = 0;
    std::uint8_t m_nAlpha = 128;    // 0 opaque, 255 invisible
    std::int32_t m_nX = kCoordNone;
    std::int32_t m_nY = kCoordNone;
    RECT m_rcClip = NoRect();
};
