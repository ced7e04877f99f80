// The program's icon for the desktop: the window's own cargo car (the platform draws it), at
// the sizes a desktop's icon theme asks for, as transparent PNGs in hicolor's folder layout.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_icon.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Cairo keeps its pixels premultiplied.
void CopyIcon(cairo_surface_t* surface, const std::vector<std::uint32_t>& pixels, int size)
{
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size && !pixels.empty(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < size; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * size + x], a = p >> 24;
            const auto times = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            row[x] = a << 24 | times(p >> 16 & 255) << 16 | times(p >> 8 & 255) << 8 | times(p & 255);
        }
    }
    cairo_surface_mark_dirty(surface);
}

}  // namespace

int WriteIcons(const std::string& outDir)
{
    for (int size : kIconSizes) {
        const fs::path dir = fs::path(outDir) / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(dir);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        CopyIcon(surface, platform::DrawProgramIcon(size), size);
        const std::string file = (dir / "brakkel.png").string();
        const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        if (!written) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace assetgen
