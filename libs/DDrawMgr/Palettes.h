#pragma once
// Named palettes of the framework. They matter only on an 8-bit display: on the game's 16-bit
// display they are kept as data and applying one changes nothing.
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirpal.h"

#include <map>
#include <memory>
#include <string>

// One named palette; its id is the number of palettes the manager held when it was made.
class CPaletteResource : public CFrameworkObject {
public:
    CPaletteResource(CFramework* owner, CDisplayHost* host, int id) : CFrameworkObject(owner, id, 0), m_pHost(host) {}
    ~CPaletteResource() override { CPaletteResource::Release(); }

    bool IsValid() const override { return m_pPalette != nullptr; }
    void Release() override;
    int GetType() const override { return kTypePaletteResource; }
    // flags bit 0: merge the system's reserved colours in. 1 or 0.
    int CreateFromEntries(const PALETTEENTRY* entries, DWORD flags);
    int CreateFromRgb(const BYTE* rgb, size_t size, DWORD flags);
    int CreateFromFile(const char* fileName, DWORD flags);
    int CreateFromPcx(const BYTE* data, size_t size, DWORD flags);
    // On an 8-bit display the palette goes onto the primary surface; on any other depth: 1.
    int Apply();

    CDirPal* Palette() const { return m_pPalette; }

private:
    int Finish(CDirPal* palette, DWORD flags);
    DirectDrawMgr* Manager() const { return m_pHost ? m_pHost->GetDirectDrawMgr() : nullptr; }

    CDisplayHost* m_pHost;
    CDirPal* m_pPalette = nullptr;
};

class CPaletteMgr : public CFrameworkObject {
public:
    static constexpr size_t kMaxName = 79;

    CPaletteMgr(CFramework* owner, CDisplayHost* host) : CFrameworkObject(owner, 0, 0), m_pHost(host) {}
    ~CPaletteMgr() override { Clear(); }

    void Release() override { Clear(); }
    void Clear();
    int GetType() const override { return kTypePaletteMgr; }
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

    CDisplayHost* m_pHost;
    std::map<std::string, std::unique_ptr<CPaletteResource>> m_Palettes;  // names compared with case
};
