#pragma once
// The registry of image sets by name: folder trees of the archive loaded as sets named after
// their folder paths (GAME_BUTTONS_OK), unloaded by prefix when a screen exits.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "libs/DDrawMgr/FrameworkObject.h"
#include "libs/DDrawMgr/ImageSet.h"

class CImageSetMgr : public CFrameworkObject {
public:
    explicit CImageSetMgr(CFramework* owner = nullptr) : CFrameworkObject(owner, 0, 0) {}
    ~CImageSetMgr() override { Clear(); }

    void Release() override { Clear(); }
    int GetType() const override { return kTypeImageSetMgr; }

    CImageSet* Find(const std::string& name) const;
    // The set of that name, made empty and entered when missing.
    CImageSet* GetOrCreate(const std::string& name);
    bool RemoveSet(const std::string& name);
    bool DeleteSet(const CImageSet* set);
    void RemoveAll() { m_Sets.clear(); }
    // Deletes every set whose name begins with prefix + separator; their number.
    int UnloadPrefix(const std::string& prefix, const std::string& separator);
    void Clear();
    std::size_t Count() const { return m_Sets.size(); }

private:
    std::map<std::string, std::unique_ptr<CImageSet>> m_Sets;
};
