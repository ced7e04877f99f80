/*
 * HeadlessDisplay brings up the display and registers its own loader with DirectDrawMgr, and its
 * destructor takes the loader out again. TinyImageLoader turns four bytes into a filled surface,
 * which PixelAt and SetPixel then read or change under a lock. The registration is static, so a
 * second HeadlessDisplay alive at the same time would replace the first one's loader, and
 * whichever ends first would clear it.
 */
#pragma once
// A headless display for drawing tests: a DirectDraw manager on a 16-bit 5-6-5 display,
// pixel access on surfaces, and an image loader that makes blank surfaces from tiny images
// ({width, height, fill low, fill high}) and records what it was asked.
#include <cstdint>
#include <cstring>
#include <vector>

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ddrawmgr.h"

namespace testing_support {

// Rows lie Pitch() bytes apart, which may be more than width * 2: with a pitch of 32, pixel (3, 2)
// is at byte 70. Nothing checks the range, so x and y must lie on the surface.
inline std::uint16_t PixelAt(CDirSurf* surface, int x, int y)
{
    BYTE* pixels = surface->Lock();
    std::uint16_t value = 0;
    std::memcpy(&value, pixels + y * surface->Pitch() + x * 2, 2);
    surface->Unlock();
    return value;
}

inline void SetPixel(CDirSurf* surface, int x, int y, std::uint16_t value)
{
    BYTE* pixels = surface->Lock();
    std::memcpy(pixels + y * surface->Pitch() + x * 2, &value, 2);
    surface->Unlock();
}

class TinyImageLoader : public CSurfaceImageLoader {
public:
    struct Request {
        int imageType;
        DWORD caps;
        DWORD colorKey;
    };

    CDirSurf* CreateFromMemory(DirectDrawMgr& manager, const BYTE* data, int imageType, DWORD size, DWORD caps, DWORD colorKey) override
    {
        // Recorded before the size check, so a rejected image leaves an entry too.
        requests.push_back({imageType, caps, colorKey});
        if (size < 4)
            return nullptr;
        // The loader keeps no pointer to the surface; on success it is the caller's to delete.
        auto* surface = new CDirSurf;
        if (!surface->Create(&manager, data[0], data[1], 0, caps)) {
            delete surface;
            return nullptr;
        }
        Fill(*surface, data);
        if (colorKey != kNoColorKey)
            surface->SetColorKey(colorKey);
        return surface;
    }
    CDirSurf* CreateFromFile(DirectDrawMgr&, const char*, DWORD, DWORD) override { return nullptr; }
    bool ReloadFromMemory(CDirSurf& surface, const BYTE* data, int imageType, DWORD size, DWORD colorKey) override
    {
        // A reload is given no caps, so the entry holds 0 there.
        reloads.push_back({imageType, 0, colorKey});
        if (size < 4)
            return false;
        Fill(surface, data);
        surface.SetColorKey(colorKey);
        return true;
    }
    bool ReloadFromFile(CDirSurf&, const char*, DWORD) override { return false; }

    std::vector<Request> requests;
    std::vector<Request> reloads;

private:
    static void Fill(CDirSurf& surface, const BYTE* data)
    {
        // Low byte first, matching Image(): the bytes 0x00, 0xF8 fill with 0xF800, pure red in
        // 5-6-5.
        surface.Fill(static_cast<DWORD>(data[2] | (data[3] << 8)));
    }
};

struct HeadlessDisplay {
    HeadlessDisplay()
    {
        display.SetMirrorSwitch(0);
        display.Init(nullptr, 0, 0, 0, 0, DDSCL_NORMAL);
        SetDisplayPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
        DirectDrawMgr::SetImageLoader(&loader);
    }
    ~HeadlessDisplay()
    {
        // The static registration would otherwise point at a destroyed loader.
        DirectDrawMgr::SetImageLoader(nullptr);
        display.Release(1);
    }
    // A tiny image: width, height and the colour it is filled with.
    static std::vector<std::uint8_t> Image(int width, int height, std::uint16_t fill)
    {
        // Each dimension has one byte, so 255 is the largest; 256 would become 0.
        return {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(fill),
                static_cast<std::uint8_t>(fill >> 8)};
    }

    // Declared before the display, so it is destroyed after it.
    TinyImageLoader loader;
    DirectDrawMgr display;
};

}  // namespace testing_support
