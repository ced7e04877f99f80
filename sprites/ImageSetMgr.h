#pragma once
// The registry of image sets by name: archive folder trees loaded as sets named after their
// folder paths (GAME_BUTTONS_OK), restored or re-created after the display lost them,
// unloaded by prefix when a screen exits; and the colour key that image loading uses.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "libs/DDrawMgr/FrameworkObject.h"
#include "libs/DDrawMgr/ImageSet.h"

class CRezArchive;
class CRezEntry;
class CRezFolder;
class DirectDrawMgr;

class CImageSetMgr : public CFrameworkObject {
public:
    explicit CImageSetMgr(CFramework* owner = nullptr) : CFrameworkObject(owner, 0, 0) {}
    ~CImageSetMgr() override { Clear(); }

    bool Init() override;
    void Release() override { Clear(); }
    int GetType() const override { return kTypeImageSetMgr; }

    // What loading needs of the framework root: the display that makes surfaces, the
    // root's flags (0x100, 0x800) and its progress callback (run after each loaded folder).
    void SetDisplay(DirectDrawMgr* display) { m_pDisplay = display; }
    void SetLoadFlags(std::uint32_t flags) { m_nLoadFlags = flags; }
    void SetProgressCallback(std::function<void()> callback) { m_Progress = std::move(callback); }
    // Runs for every set just before it is deleted, so that nothing keeps drawing from it
    // (the framework root installs it for its sprites and effects).
    void SetRemovalHook(std::function<void(const CImageSet&)> hook) { m_RemovalHook = std::move(hook); }

    CImageSet* Find(const std::string& name) const;
    // The set of that name, made empty and entered when missing.
    CImageSet* GetOrCreate(const std::string& name);

    CSpriteFrame* AddBlank(const std::string& setName, int width, int height, std::int32_t index, bool transparent);
    CSpriteFrame* AddFromMemory(const std::string& setName, const BYTE* data, int imageType, std::int32_t index, DWORD size);
    CSpriteFrame* AddImageFromRez(const std::string& setName, CRezEntry* entry, std::int32_t index, bool transparent);
    CSpriteFrame* AddFromFile(const std::string& setName, const char* fileName, std::int32_t index, bool transparent);

    // The number of non-empty sets made from the folder tree (sub-folders first).
    int LoadFolder(const CRezFolder* folder, const std::string& prefix, const std::string& separator);
    // The archive's top-level folder of that name, loaded without a prefix.
    int LoadFromRez(const CRezArchive* archive, const char* folderName);
    int LoadIndex(const std::string& setName, std::int32_t index, const CRezArchive* archive, const char* folderPath);
    // The number of sets renewed that hold images, or -1 at the first failure.
    int RestoreFolder(const CRezFolder* folder, const std::string& prefix, const std::string& separator);
    int RecreateFolder(const CRezFolder* folder, const std::string& prefix, const std::string& separator);

    bool RemoveSet(const std::string& name);
    bool DeleteSet(const CImageSet* set);
    void RemoveAll();
    // Deletes every set whose name begins with prefix + separator; their number.
    int UnloadPrefix(const std::string& prefix, const std::string& separator);
    // RemoveAll, and the colour key and the system-memory switch back to 0.
    void Clear();
    std::size_t Count() const { return m_Sets.size(); }
    // Every set, in name order.
    template <class Visit>
    void ForEachSet(Visit visit) const
    {
        for (const auto& entry : m_Sets)
            visit(*entry.second);
    }

    // The colour key from 8-bit channels, in the display's pixel format; nothing without a
    // display (or at a depth it cannot express).
    void SetColorKey(int red, int green, int blue);

private:
    bool LoadTree(const CRezFolder* folder, const std::string& prefix, const std::string& separator, int& made);
    // The image entries that loading the tree takes, in its order.
    void CollectTree(const CRezFolder* folder, bool isSet, std::vector<CRezEntry*>& entries) const;
    int RenewTree(const CRezFolder* folder, const std::string& prefix, const std::string& separator, bool recreate);
    template <typename Predicate>
    int EraseIf(Predicate predicate);

    std::map<std::string, std::unique_ptr<CImageSet>> m_Sets;
    DirectDrawMgr* m_pDisplay = nullptr;
    std::uint32_t m_nLoadFlags = 0;
    std::function<void()> m_Progress;
    std::function<void(const CImageSet&)> m_RemovalHook;
};
