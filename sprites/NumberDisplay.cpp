#include "sprites/NumberDisplay.h"

#include <cstdio>
#include <cstring>

#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/bytes.h"
#include "sprites/EffectsList.h"
#include "sprites/ImageSetMgr.h"

bool CNumberDisplay::Init(const std::string& setName, std::int32_t x, std::int32_t y, std::int32_t digits, std::int32_t flags)
{
    m_nX = x;
    m_nY = y;
    m_nDigits = digits;
    m_nFlags = flags;
    m_nSpacing = 0;
    m_nValue = kNeverShown;
    m_pImageSet = m_pImageSets ? m_pImageSets->Find(setName) : nullptr;
    const CSpriteFrame* zero = Covers(0) ? m_pImageSet->GetImage(0) : nullptr;
    if (!zero)
        return false;
    m_nGlyphWidth = zero->m_nWidth;
    return true;
}

bool CNumberDisplay::Covers(std::int32_t index) const
{
    return m_pImageSet && m_pImageSet->m_nLowest <= index && m_pImageSet->m_nHighest >= index;
}

bool CNumberDisplay::SetBackground(std::int32_t x, std::int32_t y, const std::string& setName, std::int32_t frame)
{
    const CImageSet* set = m_pImageSets ? m_pImageSets->Find(setName) : nullptr;
    if (!set)
        return false;
    m_pBackground = set->GetImage(frame);
    if (!m_pBackground)
        return false;
    m_nBackgroundX = x;
    m_nBackgroundY = y;
    return true;
}

void CNumberDisplay::SetValue(std::int32_t value, bool force)
{
    if (value == m_nValue && !force)
        return;
    m_nValue = value;
    Draw();
}

void CNumberDisplay::QueueGlyph(std::int32_t index, std::int32_t x, std::int32_t y) const
{
    if (m_pEffects && Covers(index))
        m_pEffects->AddImage(x, y, m_pImageSet->GetImage(index), 0);
}

bool CNumberDisplay::Draw()
{
    if (!m_pImageSet)
        return false;
    if (m_nFlags & kHidden)
        return true;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%i", m_nValue);
    const bool fits = length <= m_nDigits;
    const std::int32_t pads = fits ? m_nDigits - length : m_nDigits;
    const std::int32_t shown = fits ? length : 0;
    if (m_pBackground && m_pEffects)
        m_pEffects->AddImage(m_nBackgroundX, m_nBackgroundY, m_pBackground, 0);
    const bool padGlyphs = !(m_nFlags & kNoPads) && !m_pBackground;
    std::int32_t x = m_nX;
    const std::int32_t step = m_nGlyphWidth + m_nSpacing;
    if (m_nFlags & kRightAligned) {
        for (std::int32_t i = 0; i < pads; ++i, x += step) {
            if (m_nFlags & kPadWithZero)
                QueueGlyph(0, x, m_nY);
            else if (padGlyphs)
                QueueGlyph(kPadGlyph, x, m_nY);
        }
    } else if (m_nFlags & kCentred) {
        x -= step * shown / 2;
    }
    for (std::int32_t i = 0; i < shown; ++i) {
        const std::int32_t index = text[i] - '0';
        const CSpriteFrame* glyph = Covers(index) ? m_pImageSet->GetImage(index) : nullptr;
        if (!glyph)
            continue;
        QueueGlyph(index, x, m_nY);
        x += glyph->m_nWidth + m_nSpacing;
    }
    if (m_nFlags & (kRightAligned | kCentred))
        return true;
    for (std::int32_t i = 0; i < pads; ++i, x += step)
        if (padGlyphs)
            QueueGlyph(kPadGlyph, x, m_nY);
    return true;
}

void CNumberDisplay::Reset()
{
    m_nFlags = kHidden;
    m_nX = m_nY = 0;
    m_nDigits = 0;
    m_nSpacing = 0;
    m_nBackgroundX = m_nBackgroundY = 0;
    m_pBackground = nullptr;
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
    if (m_pImageSet)
        std::strncpy(name, m_pImageSet->m_sName.c_str(), sizeof name - 1);
    return bytes::PutBytes(p, end, name, sizeof name);
}

const std::uint8_t* CNumberDisplay::Load(const std::uint8_t* p, const std::uint8_t* end)
{
    p = bytes::GetI32(p, end, m_nFlags);
    p = bytes::GetI32(p, end, m_nValue);
    p = bytes::GetI32(p, end, m_nGlyphWidth);
    p = bytes::GetI32(p, end, m_nX);
    p = bytes::GetI32(p, end, m_nY);
    p = bytes::GetI32(p, end, m_nDigits);
    p = bytes::GetI32(p, end, m_nSpacing);
    p = bytes::GetI32(p, end, m_nBackgroundX);
    p = bytes::GetI32(p, end, m_nBackgroundY);
    char name[kRecordNameSize];
    p = bytes::GetBytes(p, end, name, sizeof name);
    if (!p)
        return nullptr;
    name[sizeof name - 1] = '\0';
    m_pImageSet = name[0] && m_pImageSets ? m_pImageSets->Find(name) : nullptr;
    return p;
}
