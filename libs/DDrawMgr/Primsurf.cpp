/*
 * Creates the visible surface, then sets the display pixel format from its channel masks.
 */
#include "libs/DDrawMgr/Primsurf.h"

int CPrimarySurface::CreateFromDesc(DirectDrawMgr* manager, const DDSURFACEDESC* desc)
{
    return CDirSurf::CreateFromDesc(manager, desc) && ReadPixelFormat();
}

int CPrimarySurface::Create(DirectDrawMgr* manager, DWORD caps, DWORD descFlags, DWORD backBufferCount)
{
    DDSURFACEDESC desc{};
    desc.dwSize = kDdSurfaceDescSize;
    desc.dwFlags = descFlags | DDSD_CAPS;
    desc.dwBackBufferCount = backBufferCount;
    desc.ddsCaps.dwCaps = caps | DDSCAPS_PRIMARYSURFACE;
    return CreateFromDesc(manager, &desc);
}

// Returns 0 while there is no surface; CreateFromDesc calls it only after the base class has
// succeeded, as && stops at a 0.
int CPrimarySurface::ReadPixelFormat()
{
    if (!m_pSurface)
        return 0;
    const DDPIXELFORMAT& pf = m_Desc.ddpfPixelFormat;
    SetDisplayPixelFormatFromMasks(pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask);
    return 1;
}
