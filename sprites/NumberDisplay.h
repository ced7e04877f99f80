#pragma once
// A light number field: an integer drawn with the digit images of one image set through the
// effects list, without sprites. Items burn into the background page, so a display draws again
// only when its value changes (or after the background is redrawn). Sets are kept by name and
// looked up at each drawing, so a display outlives the sets a screen unloads.
#include <cstdint>
#include <string>

class CEffectsList;
class CImageSet;
class CImageSetMgr;
class CSpriteFrame;

class CNumberDisplay {
public:
    enum : std::int32_t {
        kNoPads = 0x1,
        kRightAligned = 0x2,
        kHidden = 0x4,
        kCentred = 0x8,
        kPadWithZero = 0x10,  // right-aligned only
    };
    static constexpr std::int32_t kPadGlyph = 10;
    static constexpr std::int32_t kNeverShown = 898989;  // so that the first value always draws
    static constexpr std::size_t kRecordSize = 164;
    static constexpr std::size_t kRecordNameSize = 128;
    static constexpr std::int32_t kMaxDigits = 16;

    // Where sets are looked up and glyphs queued; the owner hands over the framework's.
    CNumberDisplay(const CImageSetMgr* sets, CEffectsList* effects) : m_pImageSets(sets), m_pEffects(effects) {}

    // False when the set is missing, does not cover index 0, or has no frame 0.
    bool Init(const std::string& setName, std::int32_t x, std::int32_t y, std::int32_t digits, std::int32_t flags);
    bool SetBackground(std::int32_t x, std::int32_t y, const std::string& setName, std::int32_t frame);
    // Draws when the value changed or `force` is set.
    void SetValue(std::int32_t value, bool force);
    bool Draw();
    void Reset();
    void Release() { Reset(); }

    // The 164-byte record of the save chain; each returns the position after it, or null. A
    // record with more than kMaxDigits digits or a position or width far off any screen is
    // refused, the display unchanged.
    std::uint8_t* Save(std::uint8_t* p, const std::uint8_t* end) const;
    const std::uint8_t* Load(const std::uint8_t* p, const std::uint8_t* end);

    std::int32_t m_nFlags = 0;
    std::int32_t m_nValue = kNeverShown;
    std::string m_sImageSet;  // empty: none
    std::int32_t m_nGlyphWidth = 0;
    std::int32_t m_nX = 0;
    std::int32_t m_nY = 0;
    std::int32_t m_nDigits = 0;
    std::int32_t m_nSpacing = 0;
    std::int32_t m_nBackgroundX = 0;
    std::int32_t m_nBackgroundY = 0;
    std::string m_sBackgroundSet;  // empty: no background
    std::int32_t m_nBackgroundFrame = 0;

    // The digits' set and the background frame as loaded now; null when absent.
    const CImageSet* ImageSet() const;
    CSpriteFrame* Background() const;

private:
    void QueueGlyph(const CImageSet& digits, std::int32_t index, std::int32_t x, std::int32_t y) const;

    const CImageSetMgr* m_pImageSets;
    CEffectsList* m_pEffects;
};
