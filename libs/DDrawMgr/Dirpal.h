#pragma once
// One 256-entry DirectDraw palette. Palettes matter only on an 8-bit display; the game's display
// is 16-bit, where they are kept as data and never applied.
#include "platform/ddraw.h"

#include <cstddef>

class CDirPal {
public:
    static constexpr DWORD kFlags = DDPCAPS_8BIT | DDPCAPS_ALLOW256;

    CDirPal() = default;
    ~CDirPal() { Destroy(); }
    CDirPal(const CDirPal&) = delete;
    CDirPal& operator=(const CDirPal&) = delete;

    // Each answers 1, or 0 when the source cannot be read or the palette cannot be made.
    int CreateFromEntries(IDirectDraw2* device, const PALETTEENTRY* entries, DWORD flags);
    int CreateFromRgb(IDirectDraw2* device, const BYTE* rgb, size_t size, DWORD flags);  // at least 768 bytes
    int CreateFromPcx(IDirectDraw2* device, const BYTE* data, size_t size, DWORD flags); // the last 768 bytes
    // ".BMP", ".PCX", ".PAL" by extension (any case); any other name is a "PALETTE" program resource.
    int CreateFromFile(IDirectDraw2* device, const char* fileName, DWORD flags);
    // Copies the system's reserved colours into both ends of the palette (8-bit displays only).
    int MergeSystemColors();
    void Destroy();

    IDirectDrawPalette* Palette() const { return m_pPalette; }
    const PALETTEENTRY* Entries() const { return m_bHasEntries ? m_Entries : nullptr; }

private:
    PALETTEENTRY m_Entries[256]{};
    bool m_bHasEntries = false;
    IDirectDrawPalette* m_pPalette = nullptr;
};
