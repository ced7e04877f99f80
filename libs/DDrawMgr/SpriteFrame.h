#pragma once
// One frame image of an image set: a surface or a run-length frame, with its size, hot spot
// and drawing offset.
#include <cstdint>

#include "libs/DDrawMgr/Drawable.h"
#include "libs/DDrawMgr/FrameworkObject.h"

class CDirSurf;

// Where a frame lands for a drawable: both rectangles with inclusive bounds and the same
// size; for mirrored forms what the target loses on one side comes off the source's other.
struct FramePlacement {
    RECT target;
    RECT source;
};

class CSpriteFrame : public CFrameworkObject {
public:
    explicit CSpriteFrame(CFramework* owner = nullptr, std::int32_t index = -1) : CFrameworkObject(owner, index, 0) {}
    ~CSpriteFrame() override;

    bool IsValid() const override { return m_nWidth > 0; }
    void Release() override;
    int GetType() const override { return kTypeSpriteFrame; }

    // Size of the image; the hot spot is its centre.
    void SetSize(std::int32_t width, std::int32_t height)
    {
        m_nWidth = width;
        m_nHeight = height;
        m_nHotX = width / 2;
        m_nHotY = height / 2;
    }

    // Draws the frame for the drawable onto the page, following its render flags, and
    // records the drawn area. `elapsed` advances blinking.
    void Draw(CDrawable& drawable, CDirSurf* target, std::uint32_t elapsed);
    // The placement inside `pageBounds` (inclusive); false when nothing remains after clipping.
    bool Place(const CDrawable& drawable, const RECT& pageBounds, FramePlacement& placement) const;

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nHotX = 0;
    std::int32_t m_nHotY = 0;
    std::int32_t m_nDrawOffsetX = 0;
    std::int32_t m_nDrawOffsetY = 0;
    std::uint32_t m_nBltFastFlags = 16;
};
