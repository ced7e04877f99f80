/*
 * Builds a 256-colour DirectDraw palette from entries, raw RGB bytes, a picture file or a program
 * resource. Every source is converted to 256 entries and ends in CreateFromEntries, which replaces
 * any earlier palette and keeps its own copy of the colours. MergeSystemColors later sends that
 * copy to the palette again.
 */
#include "libs/DDrawMgr/Dirpal.h"

#include "libs/DDrawMgr/DDError.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "platform/imaging.h"
#include "platform/resources.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// 256 colours of three bytes each.
constexpr size_t kRgbBytes = 768;
constexpr size_t kMaxPaletteFile = size_t(1) << 26;  // no palette file is this large

void EntriesFromRgb(const BYTE* rgb, PALETTEENTRY* entries)
{
    for (int i = 0; i < 256; ++i)
        entries[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0};
}

}  // namespace

int CDirPal::CreateFromEntries(IDirectDraw2* device, const PALETTEENTRY* entries, DWORD flags)
{
    if (!device || !entries)
        return 0;
    Destroy();
    std::memcpy(m_Entries, entries, sizeof m_Entries);
    m_bHasEntries = true;
    // The copy is made before this call, so the colours stay stored even if no palette object
    // results.
    const HRESULT hr = device->CreatePalette(flags, m_Entries, &m_pPalette, nullptr);
    if (FAILED(hr)) {
        ReportDirectDrawError("DIRPAL", __LINE__, hr);
        m_pPalette = nullptr;
        return 0;
    }
    return 1;
}

int CDirPal::CreateFromRgb(IDirectDraw2* device, const BYTE* rgb, size_t size, DWORD flags)
{
    if (!rgb || size < kRgbBytes)
        return 0;
    PALETTEENTRY entries[256];
    EntriesFromRgb(rgb, entries);
    return CreateFromEntries(device, entries, flags);
}

int CDirPal::CreateFromPcx(IDirectDraw2* device, const BYTE* data, size_t size, DWORD flags)
{
    if (!data || size < kRgbBytes)
        return 0;
    // The colours are the last 768 bytes of the data: for 5000 bytes, reading starts at offset
    // 4232.
    return CreateFromRgb(device, data + size - kRgbBytes, kRgbBytes, flags);
}

int CDirPal::CreateFromFile(IDirectDraw2* device, const char* fileName, DWORD flags)
{
    if (!fileName)
        return 0;
    // Only the part after the last dot counts, in either letter case.
    const char* ext = std::strrchr(fileName, '.');
    const bool bmp = ext && strcasecmp(ext, ".BMP") == 0;
    const bool pcx = ext && strcasecmp(ext, ".PCX") == 0;
    const bool pal = ext && strcasecmp(ext, ".PAL") == 0;
    if (!bmp && !pcx && !pal) {
        // A name without one of the three extensions is looked up as a resource instead of a file.
        const platform::ResourceData res = platform::FindResource(fileName, "PALETTE");
        return res ? CreateFromRgb(device, res.data, res.size, flags) : 0;
    }
    std::vector<BYTE> file;
    if (!platform::ReadPictureFile(fileName, file, kMaxPaletteFile))
        return 0;
    if (pcx)
        return CreateFromPcx(device, file.data(), file.size(), flags);
    if (pal)
        return CreateFromRgb(device, file.data(), file.size(), flags);
    // Bitmap: 14-byte file header, 40-byte information header, then 256 records blue, green, red, 0.
    constexpr size_t kTable = 14 + 40;
    // The table needs 256 records of four bytes, so a file under 54 + 1024 = 1078 bytes is refused
    // before anything is read from it.
    if (file.size() < kTable + 1024)
        return 0;
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        const BYTE* rec = file.data() + kTable + 4 * i;
        entries[i] = {rec[2], rec[1], rec[0], 0};
    }
    return CreateFromEntries(device, entries, flags);
}

int CDirPal::MergeSystemColors()
{
    // No system palette exists on our 16-bit display: the palette keeps its own colours.
    if (!m_pPalette)
        return 0;
    // Waiting for the vertical blank keeps the colours from changing in the middle of a frame.
    // Without a current manager the update simply goes ahead.
    if (DirectDrawMgr* manager = DirectDrawMgr::Current(); manager && manager->Device())
        manager->Device()->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    const HRESULT hr = m_pPalette->SetEntries(0, 0, 256, m_Entries);
    if (FAILED(hr)) {
        ReportDirectDrawError("DIRPAL", __LINE__, hr);
        return 0;
    }
    return 1;
}

// Safe to repeat, as the pointer is cleared. The colour array keeps its old contents; only the
// flag says that they no longer count.
void CDirPal::Destroy()
{
    if (m_pPalette)
        m_pPalette->Release();
    m_pPalette = nullptr;
    m_bHasEntries = false;
}
