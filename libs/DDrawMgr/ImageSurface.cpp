#include "libs/DDrawMgr/ImageSurface.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <strings.h>
#include <thread>
#include <unordered_map>
#include <vector>

#include "libs/DDrawMgr/ImageReaders.h"
#include "platform/imaging.h"
#include "rez/Decoders.h"

namespace {

CImageDecoder* g_pCustomDecoder = nullptr;
RezType g_nCustomType = 0;
char g_szCustomExtension[5] = {};

// One decoded image, as the kit gives it (24-bit rows bottom-up, blue-green-red, padded) or as
// the own readers give it (top-down, packed, indices or red-green-blue).
struct DecodedImage {
    bool fromKit = false;
    platform::RasterImage kit;
    ReaderImage reader;
    bool isPid = false;
    std::uint32_t pidFlags = 0;

    int Width() const { return fromKit ? kit.Width() : reader.width; }
    int Height() const { return fromKit ? kit.Height() : reader.height; }
    int Depth() const { return fromKit ? 24 : reader.depth; }
};

int KitFormat(int imageType)
{
    switch (imageType) {
    case IMAGE_JPG: return platform::kImageJpeg;
    case IMAGE_PNG: return platform::kImagePng;
    case IMAGE_JP2: return platform::kImageJpeg2000;
    case IMAGE_TGA: return platform::kImageTga;
    default: return 0;
    }
}

bool DecodeWithKit(int imageType, const BYTE* data, DWORD size, platform::RasterImage& kit)
{
    if (!kit.Decode(data, size, KitFormat(imageType)))
        return false;
    // Only PNG images are widened; other formats must decode to 24 bits.
    return imageType == IMAGE_PNG ? kit.WidenTo24() : kit.BitsPerPixel() == 24;
}

// One image being decoded ahead, from its own copy of the entry's bytes; `ready` turns true
// once a worker has finished it.
struct AheadImage {
    std::vector<BYTE> bytes;
    int imageType = 0;
    platform::RasterImage kit;
    bool decoded = false;
    std::atomic<bool> ready{false};
};

struct DecodingAhead {
    std::unique_ptr<AheadImage[]> images;
    std::size_t count = 0;
    std::mutex lock;  // guards byContent: a load on another thread may ask too
    std::unordered_multimap<std::uint64_t, AheadImage*> byContent;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
} g_ahead;

std::uint64_t ContentHash(const BYTE* data, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211u;
    return hash;
}

void DecodeAheadWorker()
{
    for (std::size_t i; (i = g_ahead.next++) < g_ahead.count;) {
        AheadImage& image = g_ahead.images[i];
        image.decoded = DecodeWithKit(image.imageType, image.bytes.data(), static_cast<DWORD>(image.bytes.size()), image.kit);
        image.ready.store(true, std::memory_order_release);
        image.ready.notify_one();
    }
}

// The image decoded ahead from the same bytes, once its worker is done with it; false when
// these bytes were not decoded ahead (or their image was taken already).
bool TakeDecodedAhead(const BYTE* data, DWORD size, int imageType, platform::RasterImage& kit, bool& decoded)
{
    // Held until the image is moved out, so that the store cannot be dropped meanwhile.
    const std::lock_guard<std::mutex> guard(g_ahead.lock);
    if (g_ahead.byContent.empty())
        return false;
    const auto [first, last] = g_ahead.byContent.equal_range(ContentHash(data, size));
    for (auto it = first; it != last; ++it) {
        AheadImage& image = *it->second;
        if (image.imageType != imageType || image.bytes.size() != size || std::memcmp(image.bytes.data(), data, size) != 0)
            continue;
        g_ahead.byContent.erase(it);
        image.ready.wait(false, std::memory_order_acquire);
        kit = std::move(image.kit);
        decoded = image.decoded;
        return true;
    }
    return false;
}

bool Decode(int imageType, const BYTE* data, DWORD size, DecodedImage& out)
{
    if (!data || size == 0)
        return false;
    switch (imageType) {
    case IMAGE_BMP: return DecodeBmpImage(data, size, out.reader);
    case IMAGE_PCX: return DecodePcxImage(data, size, out.reader);
    case IMAGE_PID: {
        // The reader refuses a run-length PID: that becomes a run-length frame, never a surface.
        PidHeader header;
        if (!ReadPidHeader(data, size, header))
            return false;
        out.isPid = true;
        out.pidFlags = header.flags;
        return DecodePidImage(data, size, out.reader);
    }
    case IMAGE_JPG:
    case IMAGE_PNG:
    case IMAGE_JP2:
    case IMAGE_TGA: {
        out.fromKit = true;
        bool decoded = false;
        return TakeDecodedAhead(data, size, imageType, out.kit, decoded) ? decoded : DecodeWithKit(imageType, data, size, out.kit);
    }
    case IMAGE_CUSTOM:
        out.fromKit = true;
        return g_pCustomDecoder && g_pCustomDecoder->Decode(out.kit, data, size) && out.kit.IsValid() &&
               out.kit.BitsPerPixel() == 24;
    default:
        return false;
    }
}

// The palette the conversion needs, or null when it needs none; `ok` false when it needs one
// that does not exist.
const PALETTEENTRY* ConversionPalette(const DecodedImage& image, int surfaceDepth, DirectDrawMgr* manager, bool& ok)
{
    ok = true;
    if (image.Depth() == surfaceDepth)
        return nullptr;
    if (image.Depth() == 8) {
        if (image.reader.hasPalette)
            return image.reader.palette.data();
        ok = surfaceDepth == 8 || (manager && manager->ConversionPaletteValid());
        return ok && manager ? manager->ConversionPalette() : nullptr;
    }
    if (surfaceDepth == 8) {
        ok = manager && manager->ConversionPaletteValid();
        return ok ? manager->ConversionPalette() : nullptr;
    }
    return nullptr;
}

// Writes the decoded pixels into the surface: copied at equal depths, converted otherwise.
bool CopyInto(CDirSurf& surface, const DecodedImage& image, const PALETTEENTRY* palette)
{
    if (image.fromKit) {
        const platform::RasterImage& kit = image.kit;
        const std::size_t size = kit.Pitch() * static_cast<std::size_t>(kit.Height());
        surface.m_nSourceStride = static_cast<int>(kit.Pitch());
        const int result = surface.Depth() == 24 ? surface.CopyRows(kit.Bits(), size, 2)
                                                 : surface.CopyConverted(kit.Bits(), size, 24, palette, 2);
        surface.m_nSourceStride = 0;
        return result != 0;
    }
    const ReaderImage& reader = image.reader;
    surface.m_nSourceStride = 0;
    if (surface.Depth() != reader.depth)
        return surface.CopyConverted(reader.pixels.data(), reader.pixels.size(), reader.depth, palette, 0) != 0;
    if (reader.depth == 8)
        return surface.CopyRows(reader.pixels.data(), reader.pixels.size(), 0) != 0;
    // A 24-bit surface holds blue, green, red.
    std::vector<BYTE> swapped(reader.pixels);
    for (std::size_t i = 0; i + 2 < swapped.size(); i += 3)
        std::swap(swapped[i], swapped[i + 2]);
    return surface.CopyRows(swapped.data(), swapped.size(), 0) != 0;
}

// A PID image follows its own flag; any other takes the key unless it is kNoColorKey.
bool TakesColorKey(const DecodedImage& image, DWORD colorKey)
{
    return image.isPid ? (image.pidFlags & PID_APPLY_COLORKEY) != 0 : colorKey != kNoColorKey;
}

// The bytes of an image file and its type code by extension; 0 when unknown or unreadable.
int ReadImageFile(const char* fileName, std::vector<std::uint8_t>& bytes)
{
    const int type = ImageTypeFromFileName(fileName);
    return type != 0 && platform::ReadPictureFile(fileName, bytes) ? type : 0;
}

class CImageLoaders final : public CSurfaceImageLoader {
public:
    CDirSurf* CreateFromMemory(DirectDrawMgr& manager, const BYTE* data, int imageType, DWORD size, DWORD caps,
                               DWORD colorKey) override
    {
        auto* surface = new CImageSurface;
        if (!surface->LoadFromMemory(&manager, data, imageType, size, caps, colorKey)) {
            delete surface;
            return nullptr;
        }
        return surface;
    }
    CDirSurf* CreateFromFile(DirectDrawMgr& manager, const char* fileName, DWORD caps, DWORD colorKey) override
    {
        auto* surface = new CImageSurface;
        if (!surface->LoadFromFile(&manager, fileName, caps, colorKey)) {
            delete surface;
            return nullptr;
        }
        return surface;
    }
    bool ReloadFromMemory(CDirSurf& surface, const BYTE* data, int imageType, DWORD size, DWORD colorKey) override
    {
        return ReloadSurfaceFromMemory(surface, data, imageType, size, colorKey) != 0;
    }
    bool ReloadFromFile(CDirSurf& surface, const char* fileName, DWORD colorKey) override
    {
        return ReloadSurfaceFromFile(surface, fileName, colorKey) != 0;
    }
};

}  // namespace

bool RegisterCustomImageType(CImageDecoder* decoder)
{
    if (!decoder)
        return false;
    g_pCustomDecoder = decoder;
    std::strncpy(g_szCustomExtension, decoder->GetExtension(), sizeof g_szCustomExtension - 1);
    g_szCustomExtension[sizeof g_szCustomExtension - 1] = 0;
    g_nCustomType = decoder->GetType();
    return true;
}

void UnregisterCustomImageType()
{
    g_pCustomDecoder = nullptr;
    g_nCustomType = 0;
    g_szCustomExtension[0] = 0;
}

CImageDecoder* GetCustomImageDecoder()
{
    return g_pCustomDecoder;
}

bool HasImageReader(int imageType)
{
    return imageType >= IMAGE_BMP && imageType <= IMAGE_CUSTOM && imageType != IMAGE_RID;
}

int ImageTypeFromRezType(RezType type)
{
    // In the order of the codes, from IMAGE_BMP.
    static const RezType kTags[] = {REZ_BMP, REZ_PCX, REZ_RID, REZ_PID, REZ_JPG, REZ_PNG, REZ_JP2, REZ_TGA};
    for (std::size_t i = 0; i < std::size(kTags); ++i)
        if (type == kTags[i])
            return IMAGE_BMP + static_cast<int>(i);
    return g_pCustomDecoder && type == g_nCustomType ? IMAGE_CUSTOM : 0;
}

int ImageTypeFromFileName(const char* fileName)
{
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    if (!dot)
        return 0;
    // In the order of the codes, from IMAGE_BMP; RID files do not exist.
    static const char* const kExtensions[] = {".BMP", ".PCX", nullptr, ".PID", ".JPG", ".PNG", ".JP2", ".TGA"};
    for (std::size_t i = 0; i < std::size(kExtensions); ++i)
        if (kExtensions[i] && strcasecmp(dot, kExtensions[i]) == 0)
            return IMAGE_BMP + static_cast<int>(i);
    return g_szCustomExtension[0] && strcasecmp(dot, g_szCustomExtension) == 0 ? IMAGE_CUSTOM : 0;
}

int CImageSurface::CreateBlank(DirectDrawMgr* manager, int width, int height, int depth, DWORD caps, DWORD colorKey)
{
    if (!Create(manager, width, height, depth, caps | DDSCAPS_OFFSCREENPLAIN))
        return 0;
    if (colorKey != kNoColorKey)
        SetColorKey(colorKey);
    return 1;
}

int CImageSurface::LoadFromMemory(DirectDrawMgr* manager, const BYTE* data, int imageType, DWORD size, DWORD caps,
                                  DWORD colorKey)
{
    DecodedImage image;
    if (!manager || size == 0 || !Decode(imageType, data, size, image))
        return 0;
    caps |= DDSCAPS_OFFSCREENPLAIN;
    if (image.isPid)
        caps = AdjustPidCaps(image.pidFlags, caps);
    bool ok = true;
    const PALETTEENTRY* palette = ConversionPalette(image, manager->DisplayDepth(), manager, ok);
    if (!ok || !Create(manager, image.Width(), image.Height(), 0, caps))
        return 0;
    if (!CopyInto(*this, image, palette)) {
        Release();
        return 0;
    }
    if (TakesColorKey(image, colorKey))
        SetColorKey(colorKey);
    return 1;
}

int CImageSurface::LoadFromFile(DirectDrawMgr* manager, const char* fileName, DWORD caps, DWORD colorKey)
{
    // Names without a known extension would be 8-bit bitmap resources, which load only on an
    // 8-bit display; this display never is one.
    std::vector<std::uint8_t> bytes;
    const int type = ReadImageFile(fileName, bytes);
    return type ? LoadFromMemory(manager, bytes.data(), type, static_cast<DWORD>(bytes.size()), caps, colorKey) : 0;
}

int ReloadSurfaceFromMemory(CDirSurf& surface, const BYTE* data, int imageType, DWORD size, DWORD colorKey)
{
    DecodedImage image;
    if (!surface.IsValid() || !Decode(imageType, data, size, image) || image.Width() != surface.Width() ||
        image.Height() != surface.Height())
        return 0;
    bool ok = true;
    const PALETTEENTRY* palette = ConversionPalette(image, surface.Depth(), DirectDrawMgr::SeenBySurfaces(), ok);
    if (!ok || !CopyInto(surface, image, palette))
        return 0;
    if (TakesColorKey(image, colorKey))
        surface.SetColorKey(colorKey);
    return 1;
}

int ReloadSurfaceFromFile(CDirSurf& surface, const char* fileName, DWORD colorKey)
{
    std::vector<std::uint8_t> bytes;
    const int type = ReadImageFile(fileName, bytes);
    return type ? ReloadSurfaceFromMemory(surface, bytes.data(), type, static_cast<DWORD>(bytes.size()), colorKey) : 0;
}

CSurfaceImageLoader* GetSurfaceImageLoader()
{
    static CImageLoaders loaders;
    return &loaders;
}

void DecodeImagesAhead(const std::vector<CRezEntry*>& entries)
{
    ForgetImagesDecodedAhead();
    g_ahead.images = std::make_unique<AheadImage[]>(entries.size());
    for (CRezEntry* entry : entries) {
        const int imageType = entry ? ImageTypeFromRezType(entry->GetType()) : 0;
        if (KitFormat(imageType) == 0 || entry->GetSize() == 0)
            continue;
        // Read here, on the loading thread, into the image's own bytes: the archive is never
        // read concurrently, and the entry's cached bytes stay as they were.
        AheadImage& image = g_ahead.images[g_ahead.count];
        image.bytes.resize(entry->GetSize());
        if (entry->Read(image.bytes.data(), entry->GetSize(), 0) != entry->GetSize())
            continue;
        image.imageType = imageType;
        const std::lock_guard<std::mutex> guard(g_ahead.lock);
        g_ahead.byContent.emplace(ContentHash(image.bytes.data(), image.bytes.size()), &image);
        ++g_ahead.count;
    }
    const std::size_t workers = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), g_ahead.count);
    for (std::size_t i = 0; i < workers; ++i)
        g_ahead.workers.emplace_back(DecodeAheadWorker);
}

void ForgetImagesDecodedAhead()
{
    for (std::thread& worker : g_ahead.workers)
        worker.join();
    g_ahead.workers.clear();
    const std::lock_guard<std::mutex> guard(g_ahead.lock);
    g_ahead.byContent.clear();
    g_ahead.images.reset();
    g_ahead.count = 0;
    g_ahead.next = 0;
}
