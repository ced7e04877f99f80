#include "sprites/ImageSetMgr.h"

#include "sprites/AssetNames.h"

CImageSet* CImageSetMgr::Find(const std::string& name) const
{
    const auto it = m_Sets.find(name);
    return it == m_Sets.end() ? nullptr : it->second.get();
}

CImageSet* CImageSetMgr::GetOrCreate(const std::string& name)
{
    if (CImageSet* set = Find(name))
        return set;
    auto set = std::make_unique<CImageSet>(m_pFramework, static_cast<std::int32_t>(m_Sets.size()));
    if (!set->Init(name))
        return nullptr;
    CImageSet* result = set.get();
    m_Sets.emplace(name, std::move(set));
    return result;
}

bool CImageSetMgr::RemoveSet(const std::string& name)
{
    return m_Sets.erase(name) != 0;
}

bool CImageSetMgr::DeleteSet(const CImageSet* set)
{
    return std::erase_if(m_Sets, [set](const auto& item) { return item.second.get() == set; }) != 0;
}

int CImageSetMgr::UnloadPrefix(const std::string& prefix, const std::string& separator)
{
    return static_cast<int>(std::erase_if(m_Sets, [&](const auto& item) { return HasPrefix(item.first, prefix, separator); }));
}

void CImageSetMgr::Clear()
{
    RemoveAll();
}
