// `assetgen pictures <dir>`: draws every built-in car picture and writes it as JPEG 2000.
#include "tools/assetgen/pictures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/imaging.h"
#include "tools/assetgen/common.h"

namespace fs = std::filesystem;

namespace assetgen {

// Gathers picture recipes in one shared list and turns that list into JPEG 2000 files.
// RegisterPictures objects append to it from their constructors; because the list is a static
// inside a function, it exists before the first of them asks for it, whichever source file is
// initialised first. WritePictures sorts a copy by index, refuses a repeated index before it
// touches the disk, removes old .jp2 files, then draws, encodes and writes the pictures as
// parallel jobs.
std::vector<PictureRecipe>& PictureRecipes()
{
    static std::vector<PictureRecipe> recipes;
    return recipes;
}
RegisterPictures::RegisterPictures(std::initializer_list<PictureRecipe> pictures)
{
    PictureRecipes().insert(PictureRecipes().end(), pictures);
}

namespace {

// Each picture costs about this many bytes, whatever its size.
constexpr double kPictureBytes = 10000;

bool EncodePicture(const PictureRecipe& p, std::vector<std::uint8_t>& jp2)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
    cairo_t* cr = cairo_create(s);
    p.draw(cr, p.width, p.height);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    platform::RasterImage image;
    bool ok = image.Create(p.width, p.height, 24);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; ok && y < p.height; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        // Rows are stored bottom first: with height 288, Cairo's row 0 lands in Row(287). A 32-bit
        // RGB24 pixel has red in bits 16 to 23, so its three bytes come out as blue, green, red.
        std::uint8_t* dst = image.Row(p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            dst[x * 3] = src[x] & 255;
            dst[x * 3 + 1] = (src[x] >> 8) & 255;
            dst[x * 3 + 2] = (src[x] >> 16) & 255;
        }
    }
    cairo_surface_destroy(s);
    // The quotient is raw size over target size: 288 x 144 gives 124416 / 10000, about 12.4.
    return ok && image.EncodeJpeg2000(jp2, p.width * p.height * 3 / kPictureBytes);
}

std::string PictureFileName(const PictureRecipe& p)
{
    char name[16];
    std::snprintf(name, sizeof name, "%04d_", p.index);
    return name + p.label + ".jp2";
}

}  // namespace

int WritePictures(const std::string& outDir)
{
    std::vector<PictureRecipe> pictures = PictureRecipes();
    std::sort(pictures.begin(), pictures.end(), [](auto& a, auto& b) { return a.index < b.index; });
    std::set<int> indices;
    for (const PictureRecipe& p : pictures)
        if (!indices.insert(p.index).second) {
            std::fprintf(stderr, "assetgen: picture index %d is used twice\n", p.index);
            return 1;
        }
    fs::path dir(outDir);
    fs::create_directories(dir);
    for (auto& it : fs::directory_iterator(dir))  // a picture dropped from the list leaves no file
        if (it.path().extension() == ".jp2") fs::remove(it.path());
    const bool made = MakeInParallel(pictures.size(), [&](std::size_t i) {
        // Jobs may overlap in time, so the buffer and the stream are local and the shared list is
        // only read.
        std::vector<std::uint8_t> jp2;
        const fs::path file = dir / PictureFileName(pictures[i]);
        bool ok = EncodePicture(pictures[i], jp2);
        if (ok) {
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(jp2.data()), static_cast<std::streamsize>(jp2.size()));
            ok = static_cast<bool>(out);
        }
        return ok ? std::string() : "cannot make " + file.string();
    });
    return made ? 0 : 1;
}

}  // namespace assetgen
