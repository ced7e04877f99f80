#pragma once
// The framework root's queue of one-shot draw items: frame images and single pixels that code
// outside the sprite layer puts on screen without making sprites (number displays, image
// controls, tiled backgrounds). The screen base draws the queue once a frame before the
// sprites. An item is drawn onto the back page and burnt into the saved background page, so it
// stays on screen until the background is redrawn.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "libs/DDrawMgr/Drawable.h"
#include "libs/DDrawMgr/FrameworkObject.h"

class CDirSurf;
class CImageSet;
class CImageSetMgr;
class CSpriteFrame;

// Page-buffer flag: the background page keeps no items, so they live two frames on the target.
constexpr std::int32_t kPageKeepsNoItems = 0x20000;

class CEffectItem : public CDrawable {
public:
    static constexpr std::int32_t kFramesToLive = 2;

    CEffectItem() : CDrawable(nullptr, 0, 0) {}

    using CDrawable::Init;
    void Init(std::int32_t x, std::int32_t y)
    {
        CDrawable::Init(x, y, nullptr);
        m_nFramesToLive = kFramesToLive;
    }
    // Onto the target, and onto the background too when `burnIn`.
    virtual void Draw(CDirSurf* target, CDirSurf* background, bool burnIn) = 0;

    std::int32_t m_nFramesToLive = 0;
};

class CImageEffect : public CEffectItem {
public:
    bool IsValid() const override { return m_pFrame != nullptr; }
    void Release() override
    {
        m_pFrame = nullptr;
        CEffectItem::Release();
    }
    int GetType() const override { return kTypeImageEffect; }

    using CEffectItem::Init;
    bool Init(std::int32_t x, std::int32_t y, CSpriteFrame* frame);
    bool InitFromSet(std::int32_t x, std::int32_t y, const CImageSet* set, std::int32_t index);
    bool InitByName(std::int32_t x, std::int32_t y, const CImageSetMgr* sets, const std::string& setName, std::int32_t index);

    void Draw(CDirSurf* target, CDirSurf* background, bool burnIn) override;

    CSpriteFrame* m_pFrame = nullptr;  // owned by its image set
};

// One byte written into the pages: the value lands at byte x * bytes-per-pixel + y * pitch
// whatever the depth.
class CPixelEffect : public CEffectItem {
public:
    void Release() override
    {
        m_nValue = 0;
        CEffectItem::Release();
    }
    int GetType() const override { return kTypePixelEffect; }

    using CEffectItem::Init;
    void Init(std::int32_t x, std::int32_t y, std::uint8_t value)
    {
        CEffectItem::Init(x, y);
        m_nValue = value;
    }

    // The background first, then the target; each surface and its mirror. A point outside a
    // surface (its lock fails) skips it.
    void Draw(CDirSurf* target, CDirSurf* background, bool burnIn) override;

    std::uint8_t m_nValue = 0;
};

class CEffectsList : public CFrameworkObject {
public:
    // Flag of the add operations: queue at the head (drawn first, under the others).
    static constexpr std::uint32_t kAddAtHead = 0x1;

    explicit CEffectsList(CFramework* owner = nullptr) : CFrameworkObject(owner, 0, 0) {}
    ~CEffectsList() override { Clear(); }

    void Release() override { Clear(); }
    int GetType() const override { return kTypeEffectsList; }

    // Where AddImageByName looks sets up; the framework root hands it over.
    void SetImageSets(const CImageSetMgr* sets) { m_pImageSets = sets; }

    CPixelEffect* AddPixel(std::int32_t x, std::int32_t y, std::uint8_t value);
    // Each answers the queued item, or null (nothing queued) when the image is missing.
    CImageEffect* AddImage(std::int32_t x, std::int32_t y, CSpriteFrame* frame, std::uint32_t flags);
    CImageEffect* AddImageFromSet(std::int32_t x, std::int32_t y, const CImageSet* set, std::int32_t index, std::uint32_t flags);
    CImageEffect* AddImageByName(std::int32_t x, std::int32_t y, const std::string& setName, std::int32_t index, std::uint32_t flags);

    // Draws every item in list order onto the target and, unless `backgroundFlags` carries
    // kPageKeepsNoItems, into the background surface; burnt-in items are removed at once,
    // others after their second frame.
    void DrawAll(CDirSurf* target, CDirSurf* background, std::int32_t backgroundFlags);
    void Clear() { m_Items.clear(); }
    // Drops the queued images of a set that is about to be deleted.
    void ForgetImageSet(const CImageSet& set);

    const std::list<std::unique_ptr<CEffectItem>>& Items() const { return m_Items; }

private:
    CImageEffect* Queue(std::unique_ptr<CImageEffect> item, std::uint32_t flags);

    std::list<std::unique_ptr<CEffectItem>> m_Items;
    const CImageSetMgr* m_pImageSets = nullptr;
};
