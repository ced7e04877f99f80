#include "sprites/NumberDisplay.h"

#include <cstdio>
#include <cstring>

#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/bytes.h"
#include "sprites/EffectsList.h"
#include "sprites/ImageSetMgr.h"

namespace {

bool Covers(const CImageSet& set, std::int32_t index) { return set.m_nLowest <= index && set.m_nHighest >= index; }

const CSpriteFrame* GlyphOf(const CImageSet& set, std::int32_t index) { return Covers(set, index) ? set.GetImage(index) : nullptr; }

}  // namespace

const CImageSet* CNumberDisplay::ImageSet() const
{
    return m_pImageSets && !m_sImageSet.empty() ? m_pImageSets->Find(m_sImageSet) : nullptr;
}

CSpriteFrame* CNumberDisplay::Background() const
{
    const CImageSet* set = m_pImageSets && !m_sBackgroundSet.empty() ? m_pImageSets->Find(m_sBackgroundSet) : nullptr;
    return set ? set->GetImage(m_nBackgroundFrame) : nullptr;
}

bool CNumberDisplay::Init(const std::string& setName, std::int32_t x, std::int32_t y, std::int32_t digits, std::int32_t flags)
{
    m_nX = x;
    m_nY = y;
    m_nDigits = digits;
    m_nFlags = flags;
    m_nSpacing = 0;
    // Makes the first real number differ from the stored one, so that SetValue draws it without
    // `force`.
    m_nValue = kNeverShown;
    const CImageSet* set = m_pImageSets ? m_pImageSets->Find(setName) : nullptr;
    m_sImageSet = set ? setName : std::string();
    // The width of digit 0 stands for all pads and for centring, so a set without that glyph
    // fails. Position, flags and set name have already changed by then.
    const CSpriteFrame* zero = set ? GlyphOf(*set, 0) : nullptr;
    if (!zero)
        return false;
    m_nGlyphWidth = zero->m_nWidth;
    return true;
}

bool CNumberDisplay::SetBackground(std::int32_t x, std::int32_t y, const std::string& setName, std::int32_t frame)
{
    const CImageSet* set = m_pImageSets ? m_pImageSets->Find(setName) : nullptr;
    // An unknown set leaves the present background in place, whereas a known set without the frame
    // removes it below.
    if (!set)
        return false;
    if (!set->GetImage(frame)) {
        m_sBackgroundSet.clear();
        return false;
    }
    m_sBackgroundSet = setName;
    m_nBackgroundFrame = frame;
    m_nBackgroundX = x;
    m_nBackgroundY = y;
    return true;
}

void CNumberDisplay::SetValue(std::int32_t value, bool force)
{
    if (value == m_nValue && !force)
        return;
    // Stored even while the display is hidden. Showing it later with the same number therefore
    // needs `force`.
    m_nValue = value;
    Draw();
}

void CNumberDisplay::QueueGlyph(const CImageSet& digits, std::int32_t index, std::int32_t x, std::int32_t y) const
{
    if (m_pEffects && Covers(digits, index))
        m_pEffects->AddImage(x, y, digits.GetImage(index), 0);
}

bool CNumberDisplay::Draw()
{
    const CImageSet* digits = ImageSet();
    if (!digits)
        return false;
    if (m_nFlags & kHidden)
        return true;
    char text[16];
    // The longest result, -2147483648, takes 12 bytes with its terminator.
    const int length = std::snprintf(text, sizeof text, "%i", m_nValue);
    // The length includes a minus sign. In 4 places, 57 gives 2 pads and 2 characters; 12345 does
    // not fit and gives 4 pads and no digits.
    const bool fits = length <= m_nDigits;
    const std::int32_t pads = fits ? m_nDigits - length : m_nDigits;
    const std::int32_t shown = fits ? length : 0;
    CSpriteFrame* background = Background();
    if (background && m_pEffects)
        m_pEffects->AddImage(m_nBackgroundX, m_nBackgroundY, background, 0);
    // A background takes the place of pad glyphs. Zero padding does not look at this flag.
    const bool padGlyphs = !(m_nFlags & kNoPads) && !background;
    std::int32_t x = m_nX;
    const std::int32_t step = m_nGlyphWidth + m_nSpacing;
    if (m_nFlags & kRightAligned) {
        // x moves on even where no pad is queued, which keeps the digits at the right.
        for (std::int32_t i = 0; i < pads; ++i, x += step) {
            if (m_nFlags & kPadWithZero)
                QueueGlyph(*digits, 0, x, m_nY);
            else if (padGlyphs)
                QueueGlyph(*digits, kPadGlyph, x, m_nY);
        }
    } else if (m_nFlags & kCentred) {
        // Here m_nX is the middle of the number: with a step of 10 and 3 characters, drawing
        // begins 15 to the left.
        x -= step * shown / 2;
    }
    for (std::int32_t i = 0; i < shown; ++i) {
        // A minus sign becomes index -3, so it shows if the set has a glyph there; otherwise it is
        // left out and takes no room.
        const std::int32_t index = text[i] - '0';
        const CSpriteFrame* glyph = GlyphOf(*digits, index);
        if (!glyph)
            continue;
        QueueGlyph(*digits, index, x, m_nY);
        // Uses the glyph's own width, so digits may differ in width while pads keep the step of
        // digit 0.
        x += glyph->m_nWidth + m_nSpacing;
    }
    if (m_nFlags & (kRightAligned | kCentred))
        return true;
    // Left-aligned numbers get their pads after the digits, from where x stopped.
    for (std::int32_t i = 0; i < pads; ++i, x += step)
        if (padGlyphs)
            QueueGlyph(*digits, kPadGlyph, x, m_nY);
    return true;
}

// Hides the display but keeps image set, number and glyph width.
void CNumberDisplay::Reset()
{
    m_nFlags = kHidden;
    m_nX = m_nY = 0;
    m_nDigits = 0;
    m_nSpacing = 0;
    m_nBackgroundX = m_nBackgroundY = 0;
    m_sBackgroundSet.clear();
}

std::uint8_t* CNumberDisplay::Save(std::uint8_t* p, const std::uint8_t* end) const
{
    p = bytes::PutI32(p, end, m_nFlags);
    p = bytes::PutI32(p, end, m_nValue);
    p = bytes::PutI32(p, end, m_nGlyphWidth);
    p = bytes::PutI32(p, end, m_nX);
    p = bytes::PutI32(p, end, m_nY);
    p = bytes::PutI32(p, end, m_nDigits);
    p = bytes::PutI32(p, end, m_nSpacing);
    p = bytes::PutI32(p, end, m_nBackgroundX);
    p = bytes::PutI32(p, end, m_nBackgroundY);
    char name[kRecordNameSize] = {};
    // The zeroed array and the spared last byte keep the name terminated. A longer name is cut and
    // may not be found again by Load. The background's set and frame are not saved, so they have
    // to be set again after loading.
    std::strncpy(name, m_sImageSet.c_str(), sizeof name - 1);
    return bytes::PutBytes(p, end, name, sizeof name);
}

const std::uint8_t* CNumberDisplay::Load(const std::uint8_t* p, const std::uint8_t* end)
{
    std::int32_t flags = 0, value = 0, glyphWidth = 0, x = 0, y = 0, digits = 0, spacing = 0, backgroundX = 0,
                 backgroundY = 0;
    for (std::int32_t* field : {&flags, &value, &glyphWidth, &x, &y, &digits, &spacing, &backgroundX, &backgroundY})
        p = bytes::GetI32(p, end, *field);
    char name[kRecordNameSize];
    p = bytes::GetBytes(p, end, name, sizeof name);
    if (!p)
        return nullptr;
    // Drawing steps the glyph width and spacing once per digit from the position: all of them
    // stay far inside the int range, and no field has more digits than an int's text.
    constexpr std::int32_t kFar = 1 << 16;
    const auto near = [](std::int32_t v) { return v > -kFar && v < kFar; };
    if (digits < 0 || digits > kMaxDigits || glyphWidth < 0 || glyphWidth >= kFar || !near(spacing) || !near(x) ||
        !near(y) || !near(backgroundX) || !near(backgroundY))
        return nullptr;
    m_nFlags = flags;
    m_nValue = value;
    m_nGlyphWidth = glyphWidth;
    m_nX = x;
    m_nY = y;
    m_nDigits = digits;
    m_nSpacing = spacing;
    m_nBackgroundX = backgroundX;
    m_nBackgroundY = backgroundY;
    name[sizeof name - 1] = '\0';
    m_sImageSet = name[0] && m_pImageSets && m_pImageSets->Find(name) ? name : "";
    return p;
}
