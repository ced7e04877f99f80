// Custom pictures from image files: the cut geometry, the file kinds, the import into the
// running program's picture database and its refusals.
#include <gtest/gtest.h>

#include <memory>

#include "pictures/CustomPictureImport.h"
#include "pictures/PictureDatabase.h"
#include "support/image_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/program_harness.h"

namespace {

using namespace pictures;

// Each case goes the way of an import: pick the nearest shape, scale the image until it covers
// that shape, then cut off what sticks out.
TEST(PictureImportGeometry, NearestShapeCoverAndCut)
{
    struct Case {
        int width, height;
        int type;
        bool scales;
        int scaledWidth, scaledHeight;
        bool cuts;
        CropRect rect;
    };
    // 1000x1000 goes to the 240x288 shape: the larger factor, 0.288, gives 288x288, and the 48
    // spare columns are split 24 and 24. Spare rows are not halved: 400 - 288 = 112 loses 22 at
    // the top, a fifth, and 90 at the bottom. 600x500 scales by 0.48 to exactly 288x240, so
    // nothing is cut.
    const Case cases[] = {
        {1000, 1000, 3, true, 288, 288, true, {24, 0, 264, 288}},
        {144, 400, 0, true, 144, 400, true, {0, 22, 144, 310}},
        {288, 144, 1, false, 288, 144, false, {}},
        {32, 5000, 0, true, 144, 22500, true, {0, 4442, 144, 4730}},
        {600, 500, 2, true, 288, 240, false, {}},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        const int type = ChooseAspectType(c.width, c.height);
        EXPECT_EQ(type, c.type) << what;
        const CarPictureSize target = kAspectTable[type];
        int w = c.width, h = c.height;
        EXPECT_EQ(ScaleToCover(c.width, c.height, target.width, target.height, &w, &h), c.scales) << what;
        // When no scaling is needed, the outputs are not relied on and the cut works from the size
        // of the image itself.
        if (!c.scales)
            w = c.width, h = c.height;
        EXPECT_EQ(w, c.scaledWidth) << what;
        EXPECT_EQ(h, c.scaledHeight) << what;
        CropRect rect;
        EXPECT_EQ(CropRectForTarget(w, h, target.width, target.height, &rect), c.cuts) << what;
        // The rectangle is compared only when a cut is reported; without one its contents mean
        // nothing here.
        if (c.cuts) {
            EXPECT_EQ(rect.left, c.rect.left) << what;
            EXPECT_EQ(rect.top, c.rect.top) << what;
            EXPECT_EQ(rect.right, c.rect.right) << what;
            EXPECT_EQ(rect.bottom, c.rect.bottom) << what;
        }
    }
    // A side of zero has no ratio to scale or cut by, so both functions refuse it.
    int w = 0, h = 0;
    EXPECT_FALSE(ScaleToCover(0, 10, 144, 288, &w, &h));
    CropRect rect;
    EXPECT_FALSE(CropRectForTarget(10, 0, 144, 288, &rect));
}

TEST(PictureImportGeometry, FileKindsByTheLastThreeLetters)
{
    struct Case {
        const char* name;
        int format;
    };
    // Letter case does not matter, but only the last three letters count: "x.jpeg" ends in "peg"
    // and is unknown. A bare "jpg" is refused as well, because a name needs more than the ending.
    const Case cases[] = {
        {"/home/me/HOLIDAY.JPG", platform::kImageJpeg},
        {"x.jpeg", 0},
        {"jpg", 0},
        {"a.jpg", platform::kImageJpeg},
        {"b.Png", platform::kImagePng},
        {"c.jp2", platform::kImageJpeg2000},
        {"d.bmp", platform::kImageBmp},
        {"e.gif", platform::kImageGif},
        {"f.tga", platform::kImageTga},
        {"g.pcx", platform::kImagePcx},
        {"notes.txt", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageTypeFromFileName(c.name), c.format) << (c.name ? c.name : "null");
}

TEST(PictureImportGeometry, TransparentPartsBecomeBlack)
{
    // The colours are packed with red in the top byte and alpha in the lowest. 0xFF000080 is red
    // at alpha 128, which over black gives 255 * 128 / 255 = 128.
    const auto png = fixtures::RgbaPng(4, 1, [](int x, int) -> std::uint32_t {
        const std::uint32_t colours[] = {0xFFFFFF00u, 0xFF000080u, 0x00FF00FFu, 0x20406000u};
        return colours[x];
    });
    platform::RasterImage image;
    ASSERT_TRUE(image.Decode(png.data(), png.size(), platform::kImagePng)) << image.LastError();
    // The decoded image has no alpha left; the blending over black has already happened.
    ASSERT_EQ(image.BitsPerPixel(), 24);
    EXPECT_EQ(image.GetPixel(0, 0), (platform::Rgb{0, 0, 0})) << "transparent white";
    EXPECT_NEAR(image.GetPixel(1, 0).r, 128, 1) << "half-transparent red";
    EXPECT_EQ(image.GetPixel(1, 0).g, 0);
    EXPECT_EQ(image.GetPixel(2, 0), (platform::Rgb{0, 255, 0})) << "opaque green";
    EXPECT_EQ(image.GetPixel(3, 0), (platform::Rgb{0, 0, 0}));
}

// The program is started for every test, since the import works on its global database and on the
// file behind it.
class PictureImport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(harness.Start()); }
    // Writes PNG bytes whatever the ending of the name. Some tests use this to give a file a name
    // that disagrees with its contents.
    std::string Picture(const std::string& name, int width, int height)
    {
        const std::string path = folder.File(name);
        fixtures::WriteBytes(path, fixtures::PngPicture(width, height));
        return path;
    }
    // Reads the index from disk into a database of its own, so the count shows what was written
    // and not what the program holds in memory.
    int CustomsInFile()
    {
        auto read = std::make_unique<CPictureDatabase>();
        read->ReadIndex(PictureFilePath());
        return read->CountCustom();
    }

    ProgramHarness harness;
    fixtures::TempFolder folder;
};

TEST_F(PictureImport, AddCustomPictureCutsStoresAndWritesTheIndex)
{
    ASSERT_TRUE(AddCustomPicture(Picture("square.png", 1000, 1000).c_str()));
    // Custom pictures fill the low indexes from 1, so the first import is entry 1 and the next one
    // entry 2.
    const PictureEntry& first = *g_PictureDatabase.GetEntry(1);
    EXPECT_EQ(first.m_nWidth, 240);
    EXPECT_EQ(first.m_nHeight, 288);
    EXPECT_EQ(first.m_nFormat, kPicturePng);
    EXPECT_EQ(g_PictureDatabase.GetCurrentCustom(), 1);
    EXPECT_EQ(CustomsInFile(), 1) << "the index reached the file";

    // This size is one of the shapes already, so the picture is neither scaled nor cut and its
    // pixels must survive unchanged. The upper-case ending is accepted too.
    ASSERT_TRUE(AddCustomPicture(Picture("exact.PNG", 288, 144).c_str()));
    PictureEntry& exact = *g_PictureDatabase.GetEntry(2);
    ASSERT_TRUE(exact.LoadData(PictureFilePath()));
    platform::RasterImage stored;
    ASSERT_TRUE(stored.Decode(exact.m_Data.data(), exact.m_Data.size(), platform::kImagePng));
    const platform::RasterImage original = fixtures::MakeTestPicture(288, 144);
    // Samples both edges and a point inside: the last row is 144 - 1 and the last column 288 - 1.
    for (int y : {0, 71, 143})
        for (int x : {0, 150, 287})
            EXPECT_EQ(stored.GetPixel(x, y), original.GetPixel(x, y)) << "unchanged at " << x << "," << y;
}

TEST_F(PictureImport, RefusalsLeaveTheDatabaseAsItWas)
{
    const int before = g_PictureDatabase.CountPictures();
    EXPECT_FALSE(AddCustomPicture(Picture("tiny.png", 20, 20).c_str()));
    // Covering a width of 144 takes a factor of 4.5, which would make the height 22500.
    EXPECT_FALSE(AddCustomPicture(Picture("tall.png", 32, 5000).c_str())) << "its cover passes the kit's side limit";
    EXPECT_FALSE(AddCustomPicture(folder.File("missing.png").c_str()));
    // The contents are a good PNG; it is the name that is refused, as the last three letters are
    // "peg".
    EXPECT_FALSE(AddCustomPicture(Picture("photo.jpeg", 300, 300).c_str()));
    EXPECT_FALSE(AddCustomPicture(nullptr));
    // The file was written for the first refusal above, so it exists and is turned down for its
    // size. The next check passes PNG bytes under a .jpg name, because validation does not go by
    // the ending.
    EXPECT_FALSE(ValidatePictureFile(folder.File("tiny.png").c_str()));
    EXPECT_TRUE(ValidatePictureFile(Picture("named.jpg", 64, 64).c_str())) << "any format the kit knows";
    EXPECT_EQ(g_PictureDatabase.CountPictures(), before);

    // Borrows the size of a picture that is really in the file. Every custom slot then points at
    // the same bytes, just behind the index, which fills the database without storing 2000
    // pictures.
    const std::uint32_t size = g_PictureDatabase.GetEntry(kFirstSharedPicture + 1)->m_nSize;
    for (int i = kFirstCustomPicture; i <= kLastCustomPicture; ++i)
        g_PictureDatabase.SetEntry(i, 144, 288, kPicturePng, size, static_cast<std::uint32_t>(kPictureIndexBytes), 0, 0, 0);
    EXPECT_FALSE(AddCustomPicture(Picture("good.png", 300, 300).c_str())) << "2000 custom pictures";
    EXPECT_FALSE(StoreCustomPicture(fixtures::MakeTestPicture(144, 288)));
    // The slots were filled in memory only, so a zero here shows that the refused imports did not
    // write the index.
    EXPECT_EQ(CustomsInFile(), 0);
}

TEST_F(PictureImport, PreviewCutsForTheChosenSizeAndStores)
{
    const std::string file = Picture("wide.png", 1000, 400);
    platform::RasterImage image, preview;
    bool scaled = false, cropped = false;
    CropRect rect;
    // The image comes back scaled and the preview holds the cut piece. The factor is 288 / 400 =
    // 0.72, so 1000 columns become 720, and the cut starts at (720 - 144) / 2 = 288.
    ASSERT_TRUE(PrepareCustomPreview(file.c_str(), 144, 288, image, preview, &scaled, &cropped, &rect));
    EXPECT_TRUE(scaled);
    EXPECT_TRUE(cropped);
    EXPECT_EQ(image.Height(), 288);
    EXPECT_EQ(image.Width(), 720);
    EXPECT_EQ(rect.left, (720 - 144) / 2);
    EXPECT_EQ(preview.Width(), 144);
    EXPECT_EQ(preview.Height(), 288);

    // The same flags, images and rectangle are used again, so the call must overwrite what the
    // first one left. Without a cut the rectangle covers the whole image.
    ASSERT_TRUE(PrepareCustomPreview(Picture("exact.png", 144, 288).c_str(), 144, 288, image, preview, &scaled,
                                     &cropped, &rect));
    EXPECT_FALSE(scaled);
    EXPECT_FALSE(cropped);
    EXPECT_EQ(rect.right, 144) << "the whole image";
    EXPECT_EQ(rect.bottom, 288);

    // The preview already has its final size and goes into the database as it is, index included.
    ASSERT_TRUE(StoreCustomPicture(preview));
    EXPECT_EQ(g_PictureDatabase.CountCustomOfSize(144, 288), 1);
    EXPECT_EQ(CustomsInFile(), 1);
    EXPECT_FALSE(PrepareCustomPreview(Picture("tiny.png", 20, 20).c_str(), 144, 288, image, preview, &scaled, &cropped,
                                      &rect));
}

}  // namespace
