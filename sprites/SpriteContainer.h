#pragma once
// Sprites that own child sprites. The container is listed in the sprite manager, its children
// are not: the container draws them and runs their Logics when its own callback asks for it.
// CSpriteNum is a container that shows an integer with digit images, one glyph per child.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "sprites/Sprite.h"

class CSpriteContainer : public CSprite {
public:
    CSpriteContainer(CSpriteMgr* manager, std::int32_t id, std::int32_t flags) : CSprite(manager, id, flags) {}
    ~CSpriteContainer() override;

    bool IsValid() const override { return m_pLogic && m_pLogic->IsValid(); }
    void Release() override;
    int GetType() const override { return kTypeSpriteContainer; }
    // Deletes the children first; the animation player stays unbound.
    bool Init(std::int32_t x, std::int32_t y, std::int32_t z, const CLogic& prototype);

    // Draws the children in list order, not the container itself.
    void Draw(CDirSurf* target) override;

    // A child sprite made from the prototype and appended (not entered in the manager); with
    // flag 0x200000 its Logic runs once at once. Null when its Init fails.
    CSprite* CreateChild(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z, const CLogic& prototype, std::uint32_t flags);
    CSprite* CreateChildByName(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z, const std::string& logicName, std::uint32_t flags);
    // Every child's Logic once, in list order, without delay or skip; the number of children.
    int RunChildLogics();
    void DeleteChildren() { m_Children.clear(); }
    // The manager hands these on, since the children are not its own: no child keeps drawing
    // from a deleted frame or set.
    void ForgetFrame(const CSpriteFrame* frame);
    void ForgetImageSet(const CImageSet& set);

    const std::list<std::unique_ptr<CSprite>>& Children() const { return m_Children; }

protected:
    std::list<std::unique_ptr<CSprite>> m_Children;
};

// Makes a container from a registered Logic and enters it in the manager (which owns it); with
// flag 0x200000 its Logic runs once at once. Null for an unregistered name or a failed Init.
CSpriteContainer* CreateContainer(CSpriteMgr& sprites, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z, const std::string& logicName, std::uint32_t flags);
CSpriteContainer* CreateContainerFromLogic(CSpriteMgr& sprites, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z, const CLogic* prototype,
                                           std::uint32_t flags);

class CSpriteNum : public CSpriteContainer {
public:
    enum : std::uint32_t {
        kStarted = 0x1,
        kRightAligned = 0x2,
        kHidden = 0x4,
        kCentred = 0x8,
        kZeroPadded = 0x10,
        kThousands = 0x20,
        kTrailingS = 0x40,
    };
    static constexpr int kGlyphs = 16;
    static constexpr std::int32_t kDigitId = 89654;
    static constexpr std::int32_t kRunning = 15;  // event of the laid-out number
    static constexpr const char* kParentLogic = "SpriteNumParentLogic";
    static constexpr const char* kDigitLogic = "SpriteNumDigitLogic";

    explicit CSpriteNum(CSpriteMgr* manager) : CSpriteContainer(manager, 0, 0) {}

    void Release() override;

    // Entered in the manager when complete; null (nothing entered) for a missing set or a
    // failed Init or child.
    static CSpriteNum* Create(CSpriteMgr& sprites, std::int32_t id, std::int32_t value, const std::string& setName, std::int32_t x, std::int32_t y,
                              std::int32_t z, std::int32_t width, std::int32_t spacing, std::uint32_t flags);

    // Shown after the next call of its Logic, or at once with Layout.
    void SetValue(std::int32_t value) { m_nValue = value; }
    void Layout();
    void SetAlpha(bool enable, std::uint8_t alpha);
    std::int32_t TextWidth(const std::string& text) const;
    std::int32_t CharWidth(char c) const;
    // The text Layout shows for the current value and format.
    std::string FormatValue() const;

    std::uint32_t m_nFormat = 0;
    std::int32_t m_nValue = 0;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nSpacing = 0;
    std::int32_t m_nCommaGlyph = 11;
    std::int32_t m_nSGlyph = 10;

private:
    // The frame of a character's glyph; -1 for characters without one.
    std::int32_t GlyphOf(char c) const;
    bool HasGlyphs() const;
};
