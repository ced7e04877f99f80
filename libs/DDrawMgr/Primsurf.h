#pragma once
// The visible surface. Creating it reads the display pixel format from its channel masks.
#include "libs/DDrawMgr/Dirsurf.h"

class CPrimarySurface : public CDirSurf {
public:
    int CreateFromDesc(DirectDrawMgr* manager, const DDSURFACEDESC* desc) override;
    int GetKind() const override { return 1; }
    // The visible surface cannot be made again on its own after a mode change: the display
    // pages are re-created instead.
    int Recreate() override { return 0; }
    // caps gain DDSCAPS_PRIMARYSURFACE; descFlags are the description flags (DDSD_CAPS, and
    // DDSD_BACKBUFFERCOUNT for a flip chain). 1 or 0.
    using CDirSurf::Create;
    int Create(DirectDrawMgr* manager, DWORD caps, DWORD descFlags, DWORD backBufferCount);
    int ReadPixelFormat();
};
