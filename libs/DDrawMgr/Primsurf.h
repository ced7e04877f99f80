#pragma once
// The visible surface. Creating it reads the display pixel format from its channel masks.
#include "libs/DDrawMgr/Dirsurf.h"

class CPrimarySurface : public CDirSurf {
public:
    int CreateFromDesc(DirectDrawMgr* manager, const DDSURFACEDESC* desc) override;
    int GetKind() const override { return 1; }
    // caps gain DDSCAPS_PRIMARYSURFACE; descFlags are the description flags (DDSD_CAPS, and
    // DDSD_BACKBUFFERCOUNT for a flip chain). 1 or 0.
    int Create(DirectDrawMgr* manager, DWORD caps, DWORD descFlags, DWORD backBufferCount);
    int ReadPixelFormat();
};
