/*
 * Makes sure the picture database holds a picture of each of four sizes, drawing landscapes for
 * those it lacks. AddMissingPictureSizes searches the index already in memory, so that must be
 * read first or every size would seem missing; Landscape supplies the PNG bytes that are added.
 */
#include "support/train_world.h"

#include <cmath>

#include "platform/imaging.h"

namespace testing_support {

namespace {

// Sky, sun and two rows of hills, so that a completed car shows a picture rather than a
// pattern.
std::vector<std::uint8_t> Landscape(int width, int height, int seed)
{
    platform::RasterImage image;
    image.Create(width, height, 24);
    // The seed moves the sun and shifts the hills, so the pictures of one size differ: the sun is
    // at 0.3 of the width for seed 0 and 0.4 for seed 1.
    const double sunX = width * (0.3 + 0.1 * seed), sunY = height * 0.3, sunR = std::min(width, height) * 0.12;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double t = static_cast<double>(y) / height;
            platform::Rgb c{static_cast<std::uint8_t>(120 + 90 * t), static_cast<std::uint8_t>(170 + 60 * t), 245};
            if (std::hypot(x - sunX, y - sunY) < sunR)
                c = platform::Rgb{255, 214, 90};
            const double far = height * (0.62 + 0.06 * std::sin(x * 0.045 + seed));
            const double near = height * (0.78 + 0.05 * std::sin(x * 0.03 + 2.0 + seed));
            // Painted back to front, near hills over far hills over sun and sky; y grows downwards
            // here, so a larger y is below the ridge.
            if (y > far)
                c = platform::Rgb{96, 150, 92};
            if (y > near)
                c = platform::Rgb{64, 122, 58};
            image.SetPixel(x, height - 1 - y, c);  // rows counted from the bottom
        }
    std::vector<std::uint8_t> png;
    image.EncodePng(png);
    return png;
}

}  // namespace

void TrainWorld::AddMissingPictureSizes(const std::string& path)
{
    const int sizes[4][2] = {{144, 288}, {240, 288}, {288, 144}, {288, 240}};
    for (const auto& size : sizes) {
        bool found = false;
        // The highest index is itself included, and indices without an entry are passed over.
        for (int i = 0; i <= g_PictureDatabase.HighestIndex() && !found; ++i)
            found = g_PictureDatabase.GetEntry(i) && g_PictureDatabase.GetEntry(i)->IsOfSize(size[0], size[1]);
        // `found` stays as it is in this loop, so a missing size gets both seeds.
        for (int seed = 0; !found && seed < 2; ++seed) {
            const std::vector<std::uint8_t> png = Landscape(size[0], size[1], seed);
            ASSERT_TRUE(g_PictureDatabase.AddPicture(path.c_str(), "landscape.png", 0, static_cast<std::uint32_t>(png.size()),
                                                     png.data(), 0));
        }
    }
}

}  // namespace testing_support
