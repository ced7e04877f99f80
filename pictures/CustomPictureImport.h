#pragma once
// Custom pictures from the player's image files: the file is loaded through the imaging kit,
// widened to 24 bits, scaled to cover the car picture size nearest to its shape, cut to that
// size and stored as a PNG custom picture in the picture database.
#include <cstddef>

#include "platform/imaging.h"

namespace pictures {

struct CarPictureSize {
    int width, height;
};
// The car picture sizes in the order the nearest shape is looked for.
constexpr CarPictureSize kAspectTable[4] = {{144, 288}, {288, 144}, {288, 240}, {240, 288}};
constexpr int kMinImportSide = 32;

struct CropRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The chosen file (the file chooser's result).
constexpr std::size_t kPictureFileNameLength = 500;
extern char g_szPictureFileName[kPictureFileNameLength];

// The kit's format of a file name's last three letters (bmp gif jpg png tga pcx jp2, any
// case), 0 for others and for names of three characters or fewer.
int ImageTypeFromFileName(const char* name);
int ChooseAspectType(int width, int height);
bool ScaleToCover(int width, int height, int targetWidth, int targetHeight, int* scaledWidth, int* scaledHeight);
bool CropRectForTarget(int width, int height, int targetWidth, int targetHeight, CropRect* rect);
bool ScaleAndCropImage(platform::RasterImage& image, platform::RasterImage& destination, bool* scaled, bool* cropped);
bool ValidatePictureFile(const char* name);
// Imports the file as a new custom picture in one step.
bool AddCustomPicture(const char* name);
// The file loaded and scaled for the target size into `image` and cut into `destination`;
// the cut's rectangle in `rect`.
bool PrepareCustomPreview(const char* name, int targetWidth, int targetHeight, platform::RasterImage& image,
                          platform::RasterImage& destination, bool* scaled, bool* cropped, CropRect* rect);
bool StoreCustomPicture(const platform::RasterImage& image);

// The file the imports store into: the application's picture database path.
const char* PictureFilePath();

}  // namespace pictures
