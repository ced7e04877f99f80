/*
 * Loads images of the supported types into surfaces of a 16-bit display and compares the stored
 * pixels with the source picture. Files come from memory, from disk or from an archive, pass
 * through the image loader installed by the fixture, and end up as surfaces made by one
 * DirectDrawMgr. The tests also cover colour keys, reloading, mirror copies after a surface loss,
 * run-length frames, images decoded ahead and the custom script type. That type works after a
 * decoder has been registered, and the registration is global, as the loader is, so the fixture
 * undoes both after a test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "libs/DDrawMgr/ImageReaders.h"
#include "libs/DDrawMgr/ImageSurface.h"
#include "libs/DDrawMgr/RleFrame.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "platform/bytes.h"
#include "rez/Decoders.h"
#include "rez/GrmScript.h"
#include "rez/RezArchive.h"
#include "rez/RezWriter.h"
#include "support/image_fixtures.h"
#include "support/surface_loss.h"

using fixtures::Bytes;

namespace {

// Packs a colour as 5 bits red, 6 green and 5 blue, dropping the low bits. For example, (255, 0,
// 255) gives 0xF800 | 0x001F = 0xF81F, the value of kMagentaKey.
std::uint16_t Pack565(platform::Rgb c)
{
    return static_cast<std::uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

constexpr DWORD kMagentaKey = 0xF81F;

// Holds the manager that makes the surfaces, with helpers that load a file from memory and read
// pixels back.
class Surfaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectDrawMgr::SetImageLoader(GetSurfaceImageLoader());
        // Turns mirrors on. The tests that lose a surface rely on this to find a mirror
        // afterwards.
        mgr.SetMirrorSwitch(1);
        ASSERT_EQ(mgr.Init(nullptr, 0, 0, 0, 0, DDSCL_NORMAL), 1);
        // The pixel helpers assume two bytes per pixel, so at another depth their comparisons
        // would mean nothing.
        ASSERT_EQ(mgr.DisplayDepth(), 16);
    }
    void TearDown() override
    {
        mgr.Release(1);
        DirectDrawMgr::SetImageLoader(nullptr);
        // Tests register decoders that live on their own stack. Without this call the global
        // registration would still point at one after the test has ended.
        UnregisterCustomImageType();
    }
    CDirSurf* Load(const Bytes& file, int type, DWORD key = kNoColorKey)
    {
        return mgr.CreateImageSurfaceFromMemory(file.data(), type, static_cast<DWORD>(file.size()), 0, key);
    }
    static std::uint16_t At(CDirSurf* s, int x, int y)
    {
        // Reads the surface memory directly. Rows are Pitch() bytes apart, which may be more than
        // the width times two, and memcpy avoids an unaligned 16-bit read.
        IDirectDrawSurface3* raw = s->MainSurface();
        std::uint16_t v;
        std::memcpy(&v, raw->Pixels() + y * raw->Pitch() + x * 2, 2);
        return v;
    }
    // Every pixel of the surface against the test picture.
    static void ExpectPicture(CDirSurf* s, const platform::RasterImage& picture)
    {
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Width(), picture.Width());
        ASSERT_EQ(s->Height(), picture.Height());
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                ASSERT_EQ(At(s, x, y), Pack565(fixtures::PixelFromTop(picture, x, y))) << x << "," << y;
    }
    DirectDrawMgr mgr;
};

Bytes Png(const platform::RasterImage& image)
{
    Bytes png;
    image.EncodePng(png);
    return png;
}

// A surface PID of 8 x 2 indices (x + y) with a palette of entry i = (i, 0, 255 - i).
Bytes SurfacePid(std::uint32_t flags, int width = 8)
{
    // Offset 0 holds the flags, 8 the width and 12 the height. The indices are written as plain
    // bytes, which works because the largest, 31 + 1 = 32 at width 32, stays below the run codes
    // that start at 0xC0.
    Bytes b(kPidHeaderSize, 0);
    bytes::PutU32(b.data(), b.data() + 4, flags);
    bytes::PutI32(b.data() + 8, b.data() + 12, width);
    bytes::PutI32(b.data() + 12, b.data() + 16, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x)
            b.push_back(static_cast<std::uint8_t>(x + y));
    if (flags & PID_HAS_PALETTE)
        for (int i = 0; i < 256; ++i) {
            b.push_back(static_cast<std::uint8_t>(i));
            b.push_back(0);
            b.push_back(static_cast<std::uint8_t>(255 - i));
        }
    return b;
}

// Writes the bytes to the test's temporary folder and returns the full path. Removing the file is
// left to the caller.
std::string TempFile(const std::string& name, const Bytes& bytes)
{
    const std::string path = testing::TempDir() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace

TEST_F(Surfaces, KitFormatsConvertToTheDisplayFormat)
{
    const platform::RasterImage picture = fixtures::MakeTestPicture(6, 4);
    // The key goes in with the load and must be found on the surface afterwards, while the pixels
    // are still converted as usual.
    CDirSurf* png = Load(Png(picture), IMAGE_PNG, kMagentaKey);
    ExpectPicture(png, picture);
    EXPECT_EQ(png->GetKind(), 2);
    EXPECT_TRUE(png->HasColorKey());
    EXPECT_EQ(png->GetColorKey(), kMagentaKey);

    Bytes jp2;
    ASSERT_TRUE(picture.EncodeJpeg2000(jp2));
    CDirSurf* j = Load(jp2, IMAGE_JP2);
    // The JPEG 2000 copy has to match exactly after packing to 16 bits, and loading without a key
    // leaves the surface without one.
    ExpectPicture(j, picture);
    EXPECT_FALSE(j->HasColorKey());
    ExpectPicture(Load(fixtures::MakeTga(picture, true, false), IMAGE_TGA), picture);

    Bytes jpeg;
    ASSERT_TRUE(picture.EncodeJpeg(jpeg, 95));
    CDirSurf* jpg = Load(jpeg, IMAGE_JPG);
    ASSERT_NE(jpg, nullptr);
    // JPEG changes pixel values slightly, so just the size is checked here.
    EXPECT_EQ(jpg->Width(), 6);
}

TEST_F(Surfaces, OnlyPngIsWidenedFromPaletteOrGrey)
{
    platform::RasterImage grey;
    grey.Create(4, 2, 8);
    // Rows of a RasterImage count from the bottom, so row 1 of 2 is the top one. On the surface
    // the pixel is at y = 0.
    grey.Row(1)[3] = 200;  // top-right
    CDirSurf* png = Load(Png(grey), IMAGE_PNG);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(At(png, 3, 0), Pack565({200, 200, 200}));
    Bytes jpeg;
    ASSERT_TRUE(grey.EncodeJpeg(jpeg, 90));
    // The same grey picture as a JPEG is refused and gives a null surface, where the PNG was
    // widened to colour.
    EXPECT_EQ(Load(jpeg, IMAGE_JPG), nullptr);
}

TEST_F(Surfaces, OwnReadersConvertThroughTheirPalettes)
{
    const platform::RasterImage picture = fixtures::MakeTestPicture(5, 3);
    ExpectPicture(Load(fixtures::MakeBmp(5, 3, 24), IMAGE_BMP), picture);
    ExpectPicture(Load(fixtures::MakeBmp(5, -3, 24), IMAGE_BMP), picture);
    ExpectPicture(Load(fixtures::MakePcx(picture, 3), IMAGE_PCX), picture);
    // 8-bit fixtures: index (x + y), palette entry i = (i, 255 - i, i / 2).
    for (const Bytes& file : {fixtures::MakeBmp(5, 3, 8), fixtures::MakePcx(picture, 1)}) {
        // A BMP starts with the letter B, which tells the two files in this loop apart.
        CDirSurf* s = Load(file, file[0] == 'B' ? IMAGE_BMP : IMAGE_PCX);
        ASSERT_NE(s, nullptr);
        // Pixel (4, 2) has index 4 + 2 = 6, and its entry is (6, 255 - 6, 6 / 2) = (6, 249, 3).
        EXPECT_EQ(At(s, 4, 2), Pack565({6, 249, 3}));
    }
}

TEST_F(Surfaces, PidPalettesWidthsAndTheirOwnColourKey)
{
    CDirSurf* pid = Load(SurfacePid(PID_HAS_PALETTE), IMAGE_PID, kMagentaKey);
    ASSERT_NE(pid, nullptr);
    // Pixel (7, 1) has index 7 + 1 = 8, which the file's own palette turns into (8, 0, 255 - 8).
    EXPECT_EQ(At(pid, 7, 1), Pack565({8, 0, 247}));
    EXPECT_FALSE(pid->HasColorKey());  // flag 0x01 is clear: the caller's key is not applied
    // Both the file's flag and the caller's key are needed. The flag permits keying and the caller
    // supplies the colour.
    CDirSurf* keyed = Load(SurfacePid(PID_HAS_PALETTE | PID_APPLY_COLORKEY), IMAGE_PID, kMagentaKey);
    ASSERT_NE(keyed, nullptr);
    EXPECT_TRUE(keyed->HasColorKey());
    EXPECT_EQ(keyed->GetColorKey(), kMagentaKey);
    // No palette of its own and no valid conversion palette: nothing to convert through.
    EXPECT_EQ(Load(SurfacePid(0), IMAGE_PID), nullptr);
    EXPECT_EQ(Load(SurfacePid(PID_HAS_PALETTE, 30), IMAGE_PID), nullptr);
    EXPECT_NE(Load(SurfacePid(PID_HAS_PALETTE, 32), IMAGE_PID), nullptr);
    // Run-length PIDs are refused as surfaces even when they have a palette. CRleFrame loads that
    // kind.
    EXPECT_EQ(Load(SurfacePid(PID_HAS_PALETTE | PID_RUN_LENGTH), IMAGE_PID), nullptr);
}

TEST_F(Surfaces, UnknownCodesAndEmptyDataFail)
{
    const Bytes png = Png(fixtures::MakeTestPicture(2, 2));
    // The bytes are a valid PNG, so the type code alone causes the refusal.
    for (int code : {0, int(IMAGE_RID), 10, -1})
        EXPECT_EQ(Load(png, code), nullptr) << code;
    EXPECT_EQ(mgr.CreateImageSurfaceFromMemory(png.data(), IMAGE_PNG, 0, 0, kNoColorKey), nullptr);
    // Here the code is right but the bytes are not a PNG.
    EXPECT_EQ(Load(Bytes(100, 0x42), IMAGE_PNG), nullptr);
    // A failed load must not leave a half-made surface in the manager.
    EXPECT_EQ(mgr.SurfaceCount(), 0u);
}

TEST_F(Surfaces, CustomTypeAfterRegistrationAndFileExtensions)
{
    // A script object without an archive is enough here, because the script draws with fills and
    // does not load an image.
    class SolidScripts : public CGrmScript {
    } script;
    CGrmDecoder decoder(script);
    // Makes a 3 x 2 image. A fill takes a colour and then inclusive corners, so the first one
    // covers the whole image from (0, 0) to (2, 1) in magenta and the second paints the single
    // pixel (0, 0) blue.
    const std::string text = "GRM 1.0\nstartsize 3 2\nfill 255 0 255 0 0 2 1\nfill 0 0 255 0 0 0 0\n";
    const Bytes grm(text.begin(), text.end());
    // Before registration the custom type is unknown in all ways of reaching it: by archive type,
    // by type code and by file extension.
    EXPECT_EQ(GetCustomImageDecoder(), nullptr);
    EXPECT_EQ(ImageTypeFromRezType(REZ_GRM), 0);
    EXPECT_EQ(Load(grm, IMAGE_CUSTOM), nullptr);
    EXPECT_EQ(ImageTypeFromFileName("car.grm"), 0);
    // A null decoder is refused, and the custom type stays unregistered.
    EXPECT_FALSE(RegisterCustomImageType(nullptr));
    ASSERT_TRUE(RegisterCustomImageType(&decoder));
    EXPECT_EQ(ImageTypeFromRezType(REZ_GRM), IMAGE_CUSTOM);
    EXPECT_EQ(ImageTypeFromRezType(REZ_PNG), IMAGE_PNG);
    EXPECT_EQ(ImageTypeFromRezType(REZ_OGG), 0);
    CDirSurf* custom = Load(grm, IMAGE_CUSTOM, kMagentaKey);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(At(custom, 0, 0), Pack565({0, 0, 255}));
    // The last pixel still has the first fill's magenta, which packs to exactly the key colour.
    EXPECT_EQ(At(custom, 2, 1), kMagentaKey);

    // Extensions are compared without regard to case, and a name with no extension has no type.
    EXPECT_EQ(ImageTypeFromFileName("CAR.Grm"), IMAGE_CUSTOM);
    EXPECT_EQ(ImageTypeFromFileName("car.bmp"), IMAGE_BMP);
    EXPECT_EQ(ImageTypeFromFileName("CAR"), 0);
    const std::string grmPath = TempFile("car.GRM", grm);
    const std::string bmpPath = TempFile("car.bmp", fixtures::MakeBmp(5, 3, 24));
    // No type code is passed here. The manager picks the reader from the file's extension.
    CDirSurf* fromGrm = mgr.CreateImageSurfaceFromFile(grmPath.c_str(), 0, kNoColorKey);
    ASSERT_NE(fromGrm, nullptr);
    EXPECT_EQ(fromGrm->Width(), 3);
    ExpectPicture(mgr.CreateImageSurfaceFromFile(bmpPath.c_str(), 0, kNoColorKey), fixtures::MakeTestPicture(5, 3));
    // A bitmap resource by name loads only on an 8-bit display.
    EXPECT_EQ(mgr.CreateImageSurfaceFromFile("CAR", 0, kNoColorKey), nullptr);
    EXPECT_EQ(mgr.CreateImageSurfaceFromFile((testing::TempDir() + "missing.png").c_str(), 0, kNoColorKey), nullptr);
    std::remove(grmPath.c_str());
    std::remove(bmpPath.c_str());
}

TEST_F(Surfaces, ReloadKeepsTheSurfaceAndNeedsTheSameSize)
{
    const platform::RasterImage first = fixtures::MakeTestPicture(5, 3);
    CDirSurf* s = Load(Png(first), IMAGE_PNG);
    ASSERT_NE(s, nullptr);
    platform::RasterImage second = fixtures::MakeTestPicture(5, 3);
    // Mirroring gives different pixels at the same size, so a reload that did nothing would be
    // noticed.
    second.Mirror();
    const Bytes png = Png(second);
    ASSERT_EQ(s->ReloadFromMemory(png.data(), IMAGE_PNG, static_cast<DWORD>(png.size()), kNoColorKey), 1);
    ExpectPicture(s, second);
    const Bytes other = Png(fixtures::MakeTestPicture(4, 3));
    // A picture 4 pixels wide does not fit the 5-pixel surface. The reload returns 0 and the old
    // pixels must still be there.
    EXPECT_EQ(s->ReloadFromMemory(other.data(), IMAGE_PNG, static_cast<DWORD>(other.size()), kNoColorKey), 0);
    ExpectPicture(s, second);
    const std::string path = TempFile("reload.bmp", fixtures::MakeBmp(5, 3, 24));
    // The bitmap fixture shows the same picture as the first image, so the surface goes back to
    // it. The type comes from the file name, so a PNG surface can be reloaded from a BMP.
    EXPECT_EQ(s->ReloadFromFile(path.c_str(), kNoColorKey), 1);
    ExpectPicture(s, first);
    std::remove(path.c_str());
}

// The restore path: a lost image gets its mirror, keyed like the surface, and its owner's reload
// fills both, so that keyed drawing from either leaves the same picture.
TEST_F(Surfaces, LostImageIsReloadedIntoItsNewMirrorAndKeepsItsKey)
{
    const platform::RasterImage picture = fixtures::MakeTestPicture(6, 4);
    const Bytes png = Png(picture);
    CDirSurf* image = Load(png, IMAGE_PNG, kMagentaKey);
    ASSERT_NE(image, nullptr);
    // A new surface has no mirror, even with mirrors turned on. It gets one when it is lost and
    // restored.
    EXPECT_FALSE(image->HasMirror());
    ASSERT_TRUE(LoseAndRestore({image}));
    ASSERT_TRUE(image->HasMirror());
    // Restoring brings back the memory but not the picture, so the owner loads the same bytes
    // again. One call has to fill both surfaces.
    ASSERT_EQ(image->ReloadFromMemory(png.data(), IMAGE_PNG, static_cast<DWORD>(png.size()), kMagentaKey), 1);
    ExpectPicture(image, picture);
    // The rows are compared separately because the two surfaces have their own pitch. The 12 bytes
    // are six pixels of two bytes.
    IDirectDrawSurface3* main = image->MainSurface();
    IDirectDrawSurface3* mirror = image->MirrorSurface();
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(main->Pixels() + y * main->Pitch(), mirror->Pixels() + y * mirror->Pitch(), 12), 0) << y;
    DDCOLORKEY key{};
    // The key is asked of the mirror itself, since the image object would report its own key even
    // if the mirror had none.
    ASSERT_EQ(mirror->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, image->GetColorKey());
}

TEST_F(Surfaces, RunLengthFramesDrawIntoSurfacesAndTheirMirrors)
{
    Bytes pid(kPidHeaderSize, 0);
    bytes::PutU32(pid.data(), pid.data() + 4, PID_RUN_LENGTH | PID_HAS_PALETTE);
    bytes::PutI32(pid.data() + 8, pid.data() + 12, 4);
    bytes::PutI32(pid.data() + 12, pid.data() + 16, 1);
    // One row of four pixels: 0x82 skips two, and 0x02 announces two literals, 7 and 9. The row
    // reads clear, clear, 7, 9.
    for (std::uint8_t b : {0x82, 0x02, 7, 9})
        pid.push_back(b);
    // Palette entry i is (i, 0, 0), so the index can be read from the red value.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            pid.push_back(static_cast<std::uint8_t>(c == 0 ? i : 0));
    CRleFrame frame;
    ASSERT_EQ(frame.Load(pid.data(), pid.size(), mgr.DisplayDepth()), 1);
    CDirSurf* surface = mgr.CreateSurface(4, 2, 0, 0, kNoColorKey);
    ASSERT_NE(surface, nullptr);
    // The surface is lost on purpose so that it has a mirror before the frame is drawn.
    ASSERT_TRUE(LoseAndRestore({surface}));
    // Zero marks the pixels the frame leaves alone, as skipped pixels must not be written.
    surface->Fill(0);
    // The rectangles include their right and bottom edges, so 0 to 3 is four pixels wide and 1 to
    // 1 is one row high.
    const RECT target{0, 1, 3, 1}, source{0, 0, 3, 0};
    // Drawn flipped left to right, the row becomes 9, 7, clear, clear. That puts 9 at x = 0 and 7
    // at x = 1 and leaves x = 2 at zero.
    ASSERT_EQ(frame.Blit(target, surface, source, true, false), 1);
    EXPECT_EQ(At(surface, 0, 1), Pack565({9, 0, 0}));
    EXPECT_EQ(At(surface, 1, 1), Pack565({7, 0, 0}));
    EXPECT_EQ(At(surface, 2, 1), 0);
    ASSERT_TRUE(surface->HasMirror());
    IDirectDrawSurface3* mirror = surface->MirrorSurface();
    std::uint16_t v;
    // Reads row 1, pixel 1 of the mirror: one pitch down and two bytes in. The blit has to write
    // to both copies.
    std::memcpy(&v, mirror->Pixels() + mirror->Pitch() + 2, 2);
    EXPECT_EQ(v, Pack565({7, 0, 0}));
    // Without a surface the blit reports 0.
    EXPECT_EQ(frame.Blit(target, nullptr, source, false, false), 0);
}

// Decoded ahead on worker threads, each image still lands in its own surface: two entries of
// the same bytes both get it, an entry loaded again decodes anew, a damaged one fails as alone.
TEST_F(Surfaces, ImagesDecodedAheadLoadAsTheyWouldAlone)
{
    const platform::RasterImage first = fixtures::MakeTestPicture(6, 4);
    platform::RasterImage second = fixtures::MakeTestPicture(5, 3);
    second.Mirror();
    const Bytes a = Png(first), b = Png(second);
    // The first half of a PNG still has a valid start, so the failure shows up during decoding.
    const Bytes damaged(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(a.size() / 2));
    CRezWriter writer;
    // A and C hold the same bytes under different names, and B has another size, so a mixed-up
    // result would fail the picture check.
    for (const auto& [name, bytes] : {std::pair{"A", a}, std::pair{"B", b}, std::pair{"C", a}, std::pair{"D", damaged}})
        ASSERT_TRUE(writer.AddEntry("GAME/IMAGES", name, REZ_PNG, bytes));
    Bytes image;
    ASSERT_TRUE(writer.Write(image));
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));
    auto entry = [&](const char* name) { return archive.FindEntry((std::string("GAME_IMAGES_") + name).c_str(), REZ_PNG); };
    // Loads an entry in the usual way, reading its data, making the surface and then freeing the
    // data. The surface must not depend on the entry's bytes after that.
    auto load = [&](const char* name) {
        CRezEntry* e = entry(name);
        CDirSurf* s = mgr.CreateImageSurfaceFromMemory(e->GetData(), IMAGE_PNG, e->GetSize(), 0, kNoColorKey);
        e->FreeData();
        return s;
    };
    DecodeImagesAhead({entry("A"), entry("B"), entry("C"), entry("D")});
    // The loads run in another order than the list given for decoding ahead, so results have to be
    // matched to their entry and not to their position.
    ExpectPicture(load("C"), first);
    ExpectPicture(load("B"), second);
    ExpectPicture(load("A"), first);
    // A second load of A has no decoded image waiting for it and must still give the full picture.
    ExpectPicture(load("A"), first);
    EXPECT_EQ(load("D"), nullptr);
    // Drops what is left of the images decoded ahead, so nothing carries over into another test.
    ForgetImagesDecodedAhead();
}

TEST_F(Surfaces, EveryImageTypeLoadsFromArchiveEntries)
{
    const platform::RasterImage picture = fixtures::MakeTestPicture(8, 2);
    Bytes png, jpeg, jp2;
    ASSERT_TRUE(picture.EncodePng(png));
    ASSERT_TRUE(picture.EncodeJpeg(jpeg, 90));
    ASSERT_TRUE(picture.EncodeJpeg2000(jp2));
    // The script takes the PNG of the same name out of the archive and turns it by 180 degrees.
    const std::string script = "GRM 1.0\nstartimage game/images/frame01.png\nrotate180\n";
    CRezWriter writer;
    const std::pair<RezType, Bytes> entries[] = {
        {REZ_PNG, png},
        {REZ_JPG, jpeg},
        {REZ_JP2, jp2},
        {REZ_TGA, fixtures::MakeTga(picture, false, true)},
        {REZ_PCX, fixtures::MakePcx(picture, 3)},
        {REZ_BMP, fixtures::MakeBmp(8, 2, 24)},
        {REZ_PID, SurfacePid(PID_HAS_PALETTE)},
        {REZ_GRM, Bytes(script.begin(), script.end())},
    };
    // The entries share one path and name and differ in type, so the type has to be part of the
    // lookup below.
    for (const auto& [type, bytes] : entries)
        ASSERT_TRUE(writer.AddEntry("GAME/IMAGES", "FRAME01", type, bytes));
    Bytes image;
    ASSERT_TRUE(writer.Write(image));
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));
    // The script object gets the archive because its script refers to another entry by path. The
    // archive is declared before it and so outlives it.
    CGrmScript grm(&archive);
    CGrmDecoder decoder(grm);
    ASSERT_TRUE(RegisterCustomImageType(&decoder));

    for (const auto& [type, bytes] : entries) {
        CRezEntry* entry = archive.FindEntry("GAME_IMAGES_FRAME01", type);
        ASSERT_NE(entry, nullptr) << RezTypeName(type);
        // The archive's type is translated into the loader's code. Zero would mean that no reader
        // handles it.
        const int code = ImageTypeFromRezType(entry->GetType());
        ASSERT_NE(code, 0) << RezTypeName(type);
        CDirSurf* s = mgr.CreateImageSurfaceFromMemory(entry->GetData(), code, entry->GetSize(), 0, kMagentaKey);
        entry->FreeData();
        ASSERT_NE(s, nullptr) << RezTypeName(type);
        EXPECT_EQ(s->Width(), 8) << RezTypeName(type);
        EXPECT_EQ(s->Height(), 2) << RezTypeName(type);
        // JPEG pixels are not exact, and the PID holds its own index pattern instead of the test
        // picture, so these two are checked by size alone.
        if (type != REZ_JPG && type != REZ_PID) {
            // After the half turn of an 8 x 2 image, the top-left pixel of the picture is at the
            // bottom right, (7, 1).
            const int x = type == REZ_GRM ? 7 : 0, y = type == REZ_GRM ? 1 : 0;
            EXPECT_EQ(At(s, x, y), Pack565(fixtures::PixelFromTop(picture, 0, 0))) << RezTypeName(type);
        }
    }
}

TEST_F(Surfaces, FramesFromFilesFollowTheArchiveRulesForJpeg)
{
    const platform::RasterImage picture = fixtures::MakeTestPicture(8, 2);
    Bytes png, jpeg;
    ASSERT_TRUE(picture.EncodePng(png));
    ASSERT_TRUE(picture.EncodeJpeg(jpeg, 90));
    // The transparent colour is a global shared with other tests. It is saved here and put back at
    // the end.
    const DWORD savedKey = g_nTransparentColor;
    g_nTransparentColor = kMagentaKey;
    // Bytes are held by reference, so png and jpeg have to outlive the table. The keyed field is
    // the expected result for that format.
    const struct {
        const char* name;
        const Bytes& bytes;
        bool keyed;
    } cases[] = {{"frame.png", png, true}, {"frame.jpg", jpeg, false}};
    for (const auto& c : cases) {
        const std::string path = ::testing::TempDir() + c.name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        CSpriteFrame frame;
        ASSERT_EQ(frame.CreateFromFile(mgr, path.c_str(), true), 1) << c.name;
        // The PNG frame gets the global colour as its key, while the JPEG frame gets none.
        EXPECT_EQ(frame.Surface()->HasColorKey() != 0, c.keyed) << c.name;
        // The memory type follows the same split: the JPEG surface is in system memory and the PNG
        // surface is not.
        EXPECT_EQ((frame.Surface()->Desc().ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY) != 0, !c.keyed) << c.name;
        // The frame reports itself as transparent in both cases, so this flag does not tell
        // whether its surface has a key.
        EXPECT_TRUE(frame.IsTransparent());
        std::remove(path.c_str());
    }
    g_nTransparentColor = savedKey;
}
