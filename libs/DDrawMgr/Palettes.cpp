/*
 * Makes palettes through the display manager and files them under names. A manager call builds a
 * resource, fills it through one of its create methods, which hand the new palette to Finish, and
 * stores it only on success. The map owns the resources, so callers get plain pointers that last
 * until the same name is made again or the manager is cleared. Each resource gives its palette
 * back through the host's display manager, so the host must outlive it.
 */
#include "libs/DDrawMgr/Palettes.h"

#include "libs/DDrawMgr/ddrawmgr.h"

void CPaletteResource::Release()
{
    if (m_pPalette)
        if (DirectDrawMgr* manager = Manager())
            manager->DeletePalette(m_pPalette);
    m_pPalette = nullptr;
}

int CPaletteResource::Finish(CDirPal* palette, DWORD flags)
{
    if (!palette)
        return 0;
    // The old palette goes only once its replacement exists; a failed create has returned above
    // and left it in place.
    Release();
    m_pPalette = palette;
    if (flags & 1) {
        m_nFlags |= 1;
        m_pPalette->MergeSystemColors();
    }
    return 1;
}

int CPaletteResource::CreateFromEntries(const PALETTEENTRY* entries, DWORD flags)
{
    DirectDrawMgr* manager = Manager();
    return manager ? Finish(manager->CreatePaletteFromEntries(entries, CDirPal::kFlags), flags) : 0;
}

int CPaletteResource::CreateFromRgb(const BYTE* rgb, size_t size, DWORD flags)
{
    DirectDrawMgr* manager = Manager();
    return manager ? Finish(manager->CreatePaletteFromRgb(rgb, size, CDirPal::kFlags), flags) : 0;
}

int CPaletteResource::CreateFromFile(const char* fileName, DWORD flags)
{
    DirectDrawMgr* manager = Manager();
    return manager ? Finish(manager->CreatePaletteFromFile(fileName, CDirPal::kFlags), flags) : 0;
}

int CPaletteResource::CreateFromPcx(const BYTE* data, size_t size, DWORD flags)
{
    DirectDrawMgr* manager = Manager();
    return manager ? Finish(manager->CreatePaletteFromPcx(data, size, CDirPal::kFlags), flags) : 0;
}

int CPaletteResource::Apply()
{
    CDisplayPages* pages = m_pHost ? m_pHost->GetDisplayPages() : nullptr;
    CPrimaryBuffer* primary = pages ? pages->Primary() : nullptr;
    // Anything but an 8-bit primary surface, even no primary at all, counts as success. On an
    // 8-bit one, 0 means there is no surface or palette to work with; otherwise SetPalette
    // decides.
    if (!primary || primary->Depth() != 8)
        return 1;
    return primary->Surface() && m_pPalette ? primary->Surface()->SetPalette(m_pPalette) : 0;
}

void CPaletteMgr::Clear() { m_Palettes.clear(); }

template <class Create>
CPaletteResource* CPaletteMgr::Make(const char* name, Create create)
{
    if (!name)
        return nullptr;
    auto resource = std::make_unique<CPaletteResource>(m_pFramework, m_pHost, static_cast<int>(m_Palettes.size()));
    if (!create(*resource))
        return nullptr;
    // Taken before the move below empties the unique_ptr.
    CPaletteResource* made = resource.get();
    // Storing under a name already held destroys the earlier resource, so pointers to it die.
    // Names that agree in their first 79 characters share one entry.
    m_Palettes[std::string(name).substr(0, kMaxName)] = std::move(resource);
    return made;
}

CPaletteResource* CPaletteMgr::CreateFromRez(const BYTE* data, size_t size, const char* entryName, const char* name,
                                             DWORD flags)
{
    return Make(name ? name : entryName, [&](CPaletteResource& r) { return r.CreateFromRgb(data, size, flags); });
}

CPaletteResource* CPaletteMgr::CreateFromRgb(const BYTE* rgb, size_t size, const char* name, DWORD flags)
{
    return Make(name, [&](CPaletteResource& r) { return r.CreateFromRgb(rgb, size, flags); });
}

CPaletteResource* CPaletteMgr::CreateFromFile(const char* fileName, const char* name, DWORD flags)
{
    return Make(name, [&](CPaletteResource& r) { return r.CreateFromFile(fileName, flags); });
}

CPaletteResource* CPaletteMgr::CreateFromPcxEntry(const BYTE* data, size_t size, bool isPcxEntry, const char* entryName,
                                                  const char* name, DWORD flags)
{
    if (!isPcxEntry)
        return nullptr;
    return Make(name ? name : entryName, [&](CPaletteResource& r) { return r.CreateFromPcx(data, size, flags); });
}

CPaletteResource* CPaletteMgr::Find(const char* name) const
{
    if (!name)
        return nullptr;
    // Cut as Make cuts it, or a longer name would never match its stored key.
    auto it = m_Palettes.find(std::string(name).substr(0, kMaxName));
    return it == m_Palettes.end() ? nullptr : it->second.get();
}
