#pragma once
// Named palettes of the framework. They matter only on an 8-bit display: on the game's 16-bit
// display they are kept as data and applying one changes nothing.
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirpal.h"

#include <map>
#include <memory>
#include <string>

// One named palette; its id is the number of palettes the manager held when it was made.
class CPaletteResource {
public:
    CPaletteResource(CDisplayHost* owner, int id) : m_nId(id), m_pOwner(owner) {}
    ~CPaletteResource() { Release(); }
    CPaletteResource(const CPaletteResource&) = delete;
    CPaletteResource& operator=(const CPaletteResource&) = delete;

    int IsValid() const { return m_pPalette != nullptr; }
    int Init() { return 1; }
    void Release();
    int GetType() const { return 21; }
    // flags bit 0: merge the system's reserved colours in. 1 or 0.
    int CreateFromEntries(const PALETTEENTRY* entries, DWORD flags);
    int CreateFromRgb(const BYTE* rgb, size_t size, DWORD flags);
    int CreateFromFile(const char* fileName, DWORD flags);
    int CreateFromPcx(const BYTE* data, size_t size, DWORD flags);
    // On an 8-bit display the palette goes onto the primary surface; on any other depth: 1.
    int Apply();

    CDirPal* Palette() const { return m_pPalette; }
    int Id() const { return m_nId; }
    int Flags() const { return m_nFlags; }

private:
    int Finish(CDirPal* palette, DWORD flags);
    DirectDrawMgr* Manager() const { return m_pOwner ? m_pOwner->GetDirectDrawMgr() : nullptr; }

    int m_nId;
    int m_nFlags = 0;
    CDisplayHost* m_pOwner;
    CDirPal* m_pPalette = nullptr;
};

class CPaletteMgr {
public:
    static constexpr size_t kMaxName = 79;

    explicit CPaletteMgr(CDisplayHost* owner) : m_pOwner(owner) {}
    ~CPaletteMgr() { Clear(); }

    int IsValid() const { return m_pOwner != nullptr; }
    int Init() { return 1; }
    void Clear();
    int GetType() const { return 20; }
    // From an archive entry's bytes (the caller reads and frees them) as 768 RGB bytes, stored
    // under the name, or under the entry's name when name is null.
    CPaletteResource* CreateFromRez(const BYTE* data, size_t size, const char* entryName, const char* name, DWORD flags);
    CPaletteResource* CreateFromRgb(const BYTE* rgb, size_t size, const char* name, DWORD flags);
    CPaletteResource* CreateFromFile(const char* fileName, const char* name, DWORD flags);
    // Only an entry of type PCX; its last 768 bytes.
    CPaletteResource* CreateFromPcxEntry(const BYTE* data, size_t size, bool isPcxEntry, const char* entryName,
                                         const char* name, DWORD flags);
    CPaletteResource* Find(const char* name) const;
    size_t Count() const { return m_Palettes.size(); }

private:
    template <class Create>
    CPaletteResource* Make(const char* name, Create create);

    CDisplayHost* m_pOwner;
    std::map<std::string, std::unique_ptr<CPaletteResource>> m_Palettes;  // names compared with case
};
