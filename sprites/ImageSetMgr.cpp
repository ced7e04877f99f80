/*
 * Keeps image sets in a map keyed by name and owns them, so the raw pointers it hands out die with
 * their entry. Loading walks an archive folder tree twice: the first walk gathers the entries to
 * decode, the second finds or creates a set per named folder and fills it. Renewal follows the
 * same naming over sets that already exist, so it needs the prefix and separator used when
 * loading. Removals pass through EraseIf, which tells the removal hook first. The display and load
 * flags have to be set before loading, as sets take them from here.
 */
#include "sprites/ImageSetMgr.h"

#include "libs/DDrawMgr/ImageSurface.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "platform/trace.h"
#include "rez/RezArchive.h"
#include "sprites/AssetNames.h"

bool CImageSetMgr::Init()
{
    // DirectDraw expects the size field to be filled in before the structure is passed to a blit.
    g_MirrorBltFx = DDBLTFX{sizeof(DDBLTFX), 0, 0, {0, 0}};
    return true;
}

CImageSet* CImageSetMgr::Find(const std::string& name) const
{
    const auto it = m_Sets.find(name);
    return it == m_Sets.end() ? nullptr : it->second.get();
}

CImageSet* CImageSetMgr::GetOrCreate(const std::string& name)
{
    if (CImageSet* set = Find(name))
        return set;
    // The display is handed over at creation, so a later SetDisplay does not reach sets already
    // made.
    auto set = std::make_unique<CImageSet>(m_pFramework, static_cast<std::int32_t>(m_Sets.size()), m_pDisplay);
    // A set that fails Init is dropped before it gets into the map, so Find cannot return it
    // later.
    if (!set->Init(name))
        return nullptr;
    // Taken before the move below, which leaves `set` empty.
    CImageSet* result = set.get();
    m_Sets.emplace(name, std::move(set));
    return result;
}

CSpriteFrame* CImageSetMgr::AddBlank(const std::string& setName, int width, int height, std::int32_t index, bool transparent)
{
    CImageSet* set = GetOrCreate(setName);
    return set ? set->AddBlank(width, height, index, transparent) : nullptr;
}

CSpriteFrame* CImageSetMgr::AddFromMemory(const std::string& setName, const BYTE* data, int imageType, std::int32_t index, DWORD size)
{
    CImageSet* set = GetOrCreate(setName);
    return set ? set->AddFromMemory(data, imageType, index, size) : nullptr;
}

CSpriteFrame* CImageSetMgr::AddImageFromRez(const std::string& setName, CRezEntry* entry, std::int32_t index, bool transparent)
{
    CImageSet* set = GetOrCreate(setName);
    return set ? set->AddImageFromRez(entry, index, transparent) : nullptr;
}

CSpriteFrame* CImageSetMgr::AddFromFile(const std::string& setName, const char* fileName, std::int32_t index, bool transparent)
{
    CImageSet* set = GetOrCreate(setName);
    return set ? set->AddFromFile(fileName, index, transparent) : nullptr;
}

// Stops the whole walk at the first set that cannot be created; sets made until then stay in the
// map. `made` is shared by the recursion, so it counts over the whole tree.
bool CImageSetMgr::LoadTree(const CRezFolder* folder, const std::string& prefix, const std::string& separator, int& made)
{
    for (const CRezFolder* sub = folder->GetFirstFolder(); sub; sub = folder->GetNextFolder(sub))
        if (!LoadTree(sub, MakeAssetName(prefix, separator, sub->GetName()), separator, made))
            return false;
    // Without a prefix the folder has no set name: images lying directly in it are not loaded, and
    // just its sub-folders become sets.
    if (prefix.empty())
        return true;
    CImageSet* set = GetOrCreate(prefix);
    if (!set)
        return false;
    set->LoadFolder(folder, m_nLoadFlags);
    // A set marked as skipped stays and counts even without images. An empty one without that mark
    // is removed again, even if it existed before this load.
    if (set->HasImages() || set->m_bSkipped)
        ++made;
    else
        RemoveSet(prefix);
    if (m_Progress)
        m_Progress();
    return true;
}

// Has to visit folders in the order of LoadTree and keep its prefix rule: `isSet` is false just
// for a root without a prefix.
void CImageSetMgr::CollectTree(const CRezFolder* folder, bool isSet, std::vector<CRezEntry*>& entries) const
{
    for (const CRezFolder* sub = folder->GetFirstFolder(); sub; sub = folder->GetNextFolder(sub))
        CollectTree(sub, true, entries);
    if (isSet)
        for (CRezEntry* entry : CImageSet::EntriesToLoad(*folder, m_nLoadFlags))
            entries.push_back(entry);
}

int CImageSetMgr::LoadFolder(const CRezFolder* folder, const std::string& prefix, const std::string& separator)
{
    if (!folder)
        return 0;
    // The images decode on every core while this thread makes their surfaces set by set, so
    // the progress callback still counts sets as they are made.
    std::vector<CRezEntry*> entries;
    CollectTree(folder, !prefix.empty(), entries);
    DecodeImagesAhead(entries);
    int made = 0;
    const bool loaded = LoadTree(folder, prefix, separator, made);
    // Runs after a failed walk too, when some of the decoded images may not have been used.
    ForgetImagesDecodedAhead();
    return loaded ? made : 0;
}

int CImageSetMgr::LoadFromRez(const CRezArchive* archive, const char* folderName)
{
    const CRezFolder* root = archive ? archive->GetRootFolder() : nullptr;
    const CRezFolder* folder = root && folderName ? root->GetFolder(folderName) : nullptr;
    return folder ? LoadFolder(folder, "", "_") : 0;
}

// Uses Find and not GetOrCreate, so an unknown set name gives 0 and adds no entry.
int CImageSetMgr::LoadIndex(const std::string& setName, std::int32_t index, const CRezArchive* archive, const char* folderPath)
{
    CImageSet* set = Find(setName);
    if (!set || !archive || !folderPath)
        return 0;
    return set->LoadIndexFromFolder(index, archive, folderPath) ? 1 : 0;
}

// Renews the sub-folders before the folder's own set. A folder without a set passes on its
// children's count: children giving 1 and 2 give 3, or 4 if the folder's own set holds images. A
// failure goes straight up as -1, while sets renewed before it stay renewed.
int CImageSetMgr::RenewTree(const CRezFolder* folder, const std::string& prefix, const std::string& separator, bool recreate)
{
    int renewed = 0;
    for (const CRezFolder* sub = folder->GetFirstFolder(); sub; sub = folder->GetNextFolder(sub)) {
        const int count = RenewTree(sub, MakeAssetName(prefix, separator, sub->GetName()), separator, recreate);
        if (count < 0)
            return -1;
        renewed += count;
    }
    CImageSet* set = prefix.empty() ? nullptr : Find(prefix);
    if (!set)
        return renewed;
    if ((recreate ? set->RecreateFromRez(folder) : set->RestoreFromRez(folder)) < 0) {
        Trace("CImageSetMgr - image set %s could not be renewed\n", prefix.c_str());
        return -1;
    }
    return renewed + (set->HasImages() ? 1 : 0);
}

int CImageSetMgr::RestoreFolder(const CRezFolder* folder, const std::string& prefix, const std::string& separator)
{
    return folder ? RenewTree(folder, prefix, separator, false) : -1;
}

int CImageSetMgr::RecreateFolder(const CRezFolder* folder, const std::string& prefix, const std::string& separator)
{
    // Re-creation also needs the display; without one it fails before any set is touched.
    return folder && m_pDisplay ? RenewTree(folder, prefix, separator, true) : -1;
}

template <typename Predicate>
int CImageSetMgr::EraseIf(Predicate predicate)
{
    int erased = 0;
    for (auto it = m_Sets.begin(); it != m_Sets.end();) {
        if (!predicate(*it)) {
            ++it;
            continue;
        }
        // The hook gets the set while it is still alive and in the map. It must not remove sets
        // itself, as that could invalidate `it`.
        if (m_RemovalHook)
            m_RemovalHook(*it->second);
        it = m_Sets.erase(it);
        ++erased;
    }
    return erased;
}

bool CImageSetMgr::RemoveSet(const std::string& name)
{
    return EraseIf([&name](const auto& item) { return item.first == name; }) != 0;
}

// Compares addresses and never reads through `set`; a pointer that is not in the registry gives
// false.
bool CImageSetMgr::DeleteSet(const CImageSet* set)
{
    return EraseIf([set](const auto& item) { return item.second.get() == set; }) != 0;
}

void CImageSetMgr::RemoveAll()
{
    EraseIf([](const auto&) { return true; });
}

int CImageSetMgr::UnloadPrefix(const std::string& prefix, const std::string& separator)
{
    return EraseIf([&](const auto& item) { return HasPrefix(item.first, prefix, separator); });
}

// The destructor calls this as well. Members still exist while its body runs, so the hook is told
// of the sets that are left.
void CImageSetMgr::Clear()
{
    RemoveAll();
    g_nTransparentColor = 0;
    g_bImageSystemMemory = 0;
}

void CImageSetMgr::SetColorKey(int red, int green, int blue)
{
    const int depth = m_pDisplay ? m_pDisplay->DisplayDepth() : 0;
    // Packs the key as 0x00RRGGBB: 255, 0, 128 gives 0xFF0080. A channel above 255 would spill
    // into its neighbour. Without a display the depth is 0 and the key stays unchanged.
    if (depth >= 24)
        g_nTransparentColor = static_cast<DWORD>(red) << 16 | static_cast<DWORD>(green) << 8 | static_cast<DWORD>(blue);
    else if (depth == 16)
        g_nTransparentColor = GetDisplayPixelFormat().Pack(red, green, blue);
    // Other depths (8 bits: the game never runs palettised) keep the key as it was.
}
