#include "libs/DDrawMgr/ImageSet.h"

#include <limits>

#include "platform/trace.h"

std::int32_t FrameNumberOf(const char* name)
{
    const char* c = name;
    while (*c && (*c < '0' || *c > '9'))
        ++c;
    std::int64_t value = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        value = value * 10 + (*c - '0');
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

bool CImageSet::Init(const std::string& name)
{
    m_sName = name.substr(0, kMaxNameLength);
    m_bSkipped = false;
    return true;
}

CSpriteFrame* CImageSet::GetImage(std::int32_t index) const
{
    if (index < m_nLowest || index > m_nHighest || index < 0 || static_cast<std::size_t>(index) >= m_Frames.size())
        return nullptr;
    return m_Frames[static_cast<std::size_t>(index)].get();
}

CSpriteFrame* CImageSet::StoreFrame(std::unique_ptr<CSpriteFrame> frame, std::int32_t index)
{
    if (!frame || !IsFree(index)) {
        if (!IsStorable(index))
            Trace("CImageSet %s - frame number %d is out of range\n", m_sName.c_str(), index);
        return nullptr;
    }
    const auto slot = static_cast<std::size_t>(index);
    if (slot >= m_Frames.size())
        m_Frames.resize(slot + 1);
    m_Frames[slot] = std::move(frame);
    m_nLowest = std::min(m_nLowest, index);
    m_nHighest = std::max(m_nHighest, index);
    return m_Frames[slot].get();
}

bool CImageSet::RemoveImage(std::int32_t index)
{
    if (!GetImage(index))
        return false;
    m_Frames[static_cast<std::size_t>(index)].reset();
    if (m_nLowest == m_nHighest) {
        m_nLowest = kEmptyLowest;
        m_nHighest = 0;
    } else if (index == m_nLowest) {
        ++m_nLowest;
    } else if (index == m_nHighest && m_nHighest > 1) {
        --m_nHighest;
    }
    return true;
}

void CImageSet::Clear()
{
    m_Frames.clear();
    m_nLowest = kEmptyLowest;
    m_nHighest = 0;
}
