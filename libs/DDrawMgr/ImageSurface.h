#pragma once
// Image type codes and the surface image loaders: every image that reaches the screen is
// decoded once (the imaging kit for JPEG, PNG, TGA and JPEG 2000; the registered custom decoder
// for GRM scripts; the library's own PID, PCX and BMP readers) and copied into a surface of the
// display's pixel format. Each loader creates a surface or reloads an existing one of the same
// size, from memory or from a file.
#include <cstdint>
#include <vector>

#include "libs/DDrawMgr/Dirsurf.h"
#include "rez/RezArchive.h"

class CImageDecoder;

enum ImageTypeCode : int {
    IMAGE_BMP = 1,
    IMAGE_PCX = 2,
    IMAGE_RID = 3,  // has no reader: loading fails
    IMAGE_PID = 4,
    IMAGE_JPG = 5,
    IMAGE_PNG = 6,
    IMAGE_JP2 = 7,
    IMAGE_TGA = 8,
    IMAGE_CUSTOM = 9,  // the registered custom type (GRM)
};

// Keeps the one custom decoder (a later registration replaces the earlier), its tag and its
// extension; false for none.
bool RegisterCustomImageType(CImageDecoder* decoder);
// Forgets the registered decoder (before the application deletes it).
void UnregisterCustomImageType();
CImageDecoder* GetCustomImageDecoder();
// Whether a reader exists for the type code (every code but RID).
bool HasImageReader(int imageType);
// The type code of an archive entry's tag, or 0 when the entry is not an image.
int ImageTypeFromRezType(RezType type);
// The type code of a file name by its extension, ignoring case, or 0.
int ImageTypeFromFileName(const char* fileName);

class CImageSurface : public CDirSurf {
public:
    int GetKind() const override { return 2; }
    // Each adds DDSCAPS_OFFSCREENPLAIN to the caps; 1 or 0. The colour key (kNoColorKey for
    // none) is set after loading, except for PID images, which apply it only when their own
    // flag asks for it.
    virtual int LoadFromMemory(DirectDrawMgr* manager, const BYTE* data, int imageType, DWORD size, DWORD caps,
                               DWORD colorKey);
    virtual int LoadFromFile(DirectDrawMgr* manager, const char* fileName, DWORD caps, DWORD colorKey);
    virtual int CreateBlank(DirectDrawMgr* manager, int width, int height, int depth, DWORD caps, DWORD colorKey);
};

// The loaders as the display manager calls them; install with
// DirectDrawMgr::SetImageLoader(GetSurfaceImageLoader()).
CSurfaceImageLoader* GetSurfaceImageLoader();

// Reload forms: decode into an existing surface of the image's width and height.
int ReloadSurfaceFromMemory(CDirSurf& surface, const BYTE* data, int imageType, DWORD size, DWORD colorKey);
int ReloadSurfaceFromFile(CDirSurf& surface, const char* fileName, DWORD colorKey);

// Decoding ahead: the entries' images (the imaging kit's formats; the others decode when they
// load) are decoded on the machine's cores while the loading thread makes surfaces, and a load
// of an entry's bytes waits for its decoded image instead of decoding it again. The loading
// thread calls both; ForgetImagesDecodedAhead waits for the workers and drops whatever no load
// took.
void DecodeImagesAhead(const std::vector<CRezEntry*>& entries);
void ForgetImagesDecodedAhead();
