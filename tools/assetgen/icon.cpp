// The program's icon for the desktop: the window icon's cargo car on its wheels (the same
// shape and colours, on the same 32-unit grid, its cells cut evenly), drawn smooth at the sizes a desktop's icon
// theme asks for, as transparent PNGs in hicolor's folder layout.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/assetgen/gfx.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

void DrawCargoCar(cairo_t* cr)
{
    const Rgb body = Hex(0xF2A03A), rim = Hex(0x7A3410), grid = Hex(0xB85C1E);
    // The car's box: a slightly lighter top, its grid of cargo cells, a dark rim.
    RoundRect(cr, 3.5, 6.5, 25, 17, 1.6);
    VerticalGradient(cr, 6.5, 23.5, Lighter(body, 0.25), body);
    cairo_fill(cr);
    cairo_save(cr);
    RoundRect(cr, 3.5, 6.5, 25, 17, 1.6);
    cairo_clip(cr);
    SetColor(cr, grid);
    cairo_set_line_width(cr, 0.9);
    for (int column = 1; column < 4; ++column) {  // four columns of three cells, evenly cut
        cairo_move_to(cr, 3.5 + column * 25 / 4.0, 6.5);
        cairo_line_to(cr, 3.5 + column * 25 / 4.0, 23.5);
    }
    for (int row = 1; row < 3; ++row) {
        cairo_move_to(cr, 3.5, 6.5 + row * 17 / 3.0);
        cairo_line_to(cr, 28.5, 6.5 + row * 17 / 3.0);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    RoundRect(cr, 3.5, 6.5, 25, 17, 1.6);
    SetColor(cr, rim);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The chassis and the two wheels with their hubs.
    RoundRect(cr, 5, 23.6, 22, 1.4, 0.5);
    SetColor(cr, Hex(0x3A3A3A));
    cairo_fill(cr);
    for (double cx : {9.5, 22.5}) {
        cairo_arc(cr, cx, 26.3, 3.5, 0, 6.283185307179586);
        SetColor(cr, Hex(0x2A2A2A));
        cairo_fill(cr);
        cairo_arc(cr, cx, 26.3, 1.4, 0, 6.283185307179586);
        SetColor(cr, Hex(0xC8C8C8));
        cairo_fill(cr);
    }
}

}  // namespace

int WriteIcons(const std::string& outDir)
{
    for (int size : kIconSizes) {
        const fs::path dir = fs::path(outDir) / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(dir);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, size / 32.0, size / 32.0);
        DrawCargoCar(cr);
        cairo_destroy(cr);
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
