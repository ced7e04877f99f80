/*
 * Turns picture files into 24-bit images of a car picture size and stores them as PNG in the
 * picture database. There are two ways through the shared helpers: AddCustomPicture chooses the
 * size itself and stores at once, while PrepareCustomPreview works to a given size and leaves the
 * storing to StoreCustomPicture. Both scale the image until it covers the target and then cut off
 * what sticks out.
 */
#include "pictures/CustomPictureImport.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "app/GameApp.h"
#include "pictures/PictureDatabase.h"

namespace pictures {

// The create screen copies its file name from here once the file dialog has reported success.
char g_szPictureFileName[kPictureFileNameLength] = {};

namespace {

struct FileKind {
    const char* letters;
    int format;
};

constexpr FileKind kFileKinds[] = {
    {"bmp", platform::kImageBmp}, {"gif", platform::kImageGif}, {"jpg", platform::kImageJpeg},
    {"png", platform::kImagePng}, {"tga", platform::kImageTga}, {"pcx", platform::kImagePcx},
    {"jp2", platform::kImageJpeg2000},
};

// Loads the file, at least 32 pixels a side, widened to 24 bits.
bool LoadImportImage(const char* name, int format, platform::RasterImage& image)
{
    return image.DecodeFile(name, format) && image.Width() >= kMinImportSide && image.Height() >= kMinImportSide &&
           image.WidenTo24();
}

// Resamples to the covering size of the target, unless the image has the target size already.
bool ScaleForTarget(platform::RasterImage& image, int targetWidth, int targetHeight, bool* scaled)
{
    int width = 0, height = 0;
    if (!ScaleToCover(image.Width(), image.Height(), targetWidth, targetHeight, &width, &height))
        return true;
    if (!image.Resample(width, height))
        return false;
    *scaled = true;
    return true;
}

bool StoreEncoded(const std::vector<std::uint8_t>& png, int index)
{
    const char* path = PictureFilePath();
    // The index is written only after the picture itself has been added; both must succeed.
    return g_PictureDatabase.AddPicture(path, nullptr, kPicturePng, static_cast<std::uint32_t>(png.size()), png.data(),
                                        index) &&
           g_PictureDatabase.WriteIndex(path);
}

}  // namespace

const char* PictureFilePath() { return g_pGameApp ? g_pGameApp->PictureDatabasePath() : ""; }

// Goes by the last three characters in either case: "car.JPG" counts as jpg, while "car.jpeg" ends
// in "peg" and gives 0. A null name or one of three characters or fewer gives 0 as well.
int ImageTypeFromFileName(const char* name)
{
    const std::size_t length = name ? std::strlen(name) : 0;
    if (length <= 3)
        return 0;
    char last[4] = {};
    // The cast to unsigned char matters for accented letters, since tolower is undefined for
    // negative values other than EOF.
    for (int i = 0; i < 3; ++i)
        last[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[length - 3 + i])));
    for (const FileKind& kind : kFileKinds)
        if (std::strcmp(last, kind.letters) == 0)
            return kind.format;
    return 0;
}

// Picks the table entry whose width-to-height ratio differs least from the image's; on a tie the
// earlier entry wins. The height must not be 0, which ScaleAndCropImage ensures by checking the
// sides first.
int ChooseAspectType(int width, int height)
{
    const double ratio = static_cast<double>(width) / height;
    int best = 0;
    double bestError = INT_MAX;
    for (int type = 0; type < 4; ++type) {
        const double d = ratio - static_cast<double>(kAspectTable[type].width) / kAspectTable[type].height;
        const double error = d >= 0 ? d : -d;  // both weights are 1
        if (error < bestError) {
            bestError = error;
            best = type;
        }
    }
    return best;
}

// Keeps the proportions and finds the smallest size that covers the target on both sides. False
// means there is nothing to scale: the sizes are equal or one is below 1.
bool ScaleToCover(int width, int height, int targetWidth, int targetHeight, int* scaledWidth, int* scaledHeight)
{
    if (width < 1 || height < 1 || targetWidth < 1 || targetHeight < 1 || (width == targetWidth && height == targetHeight))
        return false;
    long long w = targetWidth;
    // Fits the width first, and the height instead if that comes out too low. For 640x480 and a
    // target of 144x288 the height would be 108, so the result is 384x288. The products are formed
    // in 64 bits so that large images do not overflow.
    long long h = static_cast<long long>(height) * targetWidth / width;
    if (h < targetHeight) {
        h = targetHeight;
        w = static_cast<long long>(width) * targetHeight / height;
    }
    *scaledWidth = static_cast<int>(w);
    *scaledHeight = static_cast<int>(h);
    return true;
}

// Returns false when the image exceeds the target on neither side, and then leaves the rectangle
// alone. It expects an image that already covers the target, as ScaleToCover provides; on a
// smaller side the rectangle would reach past the image.
bool CropRectForTarget(int width, int height, int targetWidth, int targetHeight, CropRect* rect)
{
    if (width < 1 || height < 1 || targetWidth < 1 || targetHeight < 1)
        return false;
    if (height > targetHeight) {
        // A height of 388 for a target of 288 has an excess of 100: 20 rows go from the top and 80
        // from the bottom.
        rect->top = (height - targetHeight) / 5;  // a fifth of the excess off the top, the rest off the bottom
        rect->bottom = targetHeight + rect->top;
    } else if (width <= targetWidth) {
        return false;
    } else {
        rect->top = 0;
        rect->bottom = targetHeight;
    }
    if (width > targetWidth) {
        rect->left = (width - targetWidth) / 2;
        rect->right = targetWidth + rect->left;
    } else {
        rect->left = 0;
        rect->right = targetWidth;
    }
    return true;
}

// Works on the caller's image in place. The destination is filled only when *cropped comes back
// true; otherwise the finished picture is the image itself.
bool ScaleAndCropImage(platform::RasterImage& image, platform::RasterImage& destination, bool* scaled, bool* cropped)
{
    *scaled = *cropped = false;
    if (image.Width() < kMinImportSide || image.Height() < kMinImportSide || !image.WidenTo24())
        return false;
    const CarPictureSize target = kAspectTable[ChooseAspectType(image.Width(), image.Height())];
    if (!ScaleForTarget(image, target.width, target.height, scaled))
        return false;
    CropRect rect;
    if (CropRectForTarget(image.Width(), image.Height(), target.width, target.height, &rect)) {
        if (!image.Crop(rect.left, rect.top, rect.right, rect.bottom, destination))
            return false;
        *cropped = true;
    }
    return true;
}

bool ValidatePictureFile(const char* name)
{
    const int format = ImageTypeFromFileName(name);
    platform::RasterImage image;
    // A known ending is required, but decoding is then asked for kImageAny rather than for the
    // format the ending names.
    return format != 0 && LoadImportImage(name, platform::kImageAny, image);
}

bool AddCustomPicture(const char* name)
{
    // With 2000 custom pictures the file is not even read.
    const int index = name ? g_PictureDatabase.FirstFreeCustomIndex() : 0;
    const int format = ImageTypeFromFileName(name);
    if (index == 0 || format == 0)
        return false;
    platform::RasterImage image, cut;
    bool scaled = false, cropped = false;
    if (!image.DecodeFile(name, format) || !ScaleAndCropImage(image, cut, &scaled, &cropped))
        return false;
    std::vector<std::uint8_t> png;
    // Takes whichever image holds the result, as the cut is empty when no cropping was needed.
    return (cropped ? cut : image).EncodePng(png) && StoreEncoded(png, index);
}

bool PrepareCustomPreview(const char* name, int targetWidth, int targetHeight, platform::RasterImage& image,
                          platform::RasterImage& destination, bool* scaled, bool* cropped, CropRect* rect)
{
    *scaled = *cropped = false;
    if (!name || ImageTypeFromFileName(name) == 0)
        return false;
    if (!LoadImportImage(name, platform::kImageAny, image) || !ScaleForTarget(image, targetWidth, targetHeight, scaled))
        return false;
    if (CropRectForTarget(image.Width(), image.Height(), targetWidth, targetHeight, rect)) {
        if (!image.Crop(rect->left, rect->top, rect->right, rect->bottom, destination))
            return false;
        *cropped = true;
        return true;
    }
    *rect = {0, 0, image.Width(), image.Height()};
    // With nothing to cut off, the rectangle covers the whole image and the destination still gets
    // a copy, so on success the caller can use both without looking at *cropped.
    return image.Crop(0, 0, image.Width(), image.Height(), destination);
}

bool StoreCustomPicture(const platform::RasterImage& image)
{
    std::vector<std::uint8_t> png;
    if (!image.EncodePng(png))
        return false;
    // An index of 0 means that no place is free, and nothing is stored.
    const int index = g_PictureDatabase.FirstFreeCustomIndex();
    return index != 0 && StoreEncoded(png, index);
}

}  // namespace pictures
