// The maintainer's contact sheet: every image set of a tree in one PNG, frames side by side,
// the colour key shown as a checkerboard so that the edges can be judged.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "tools/assetgen/gfx.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

cairo_surface_t* LoadKeyed(const fs::path& file)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.string().c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                      cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    cairo_surface_flush(out);
    int w = cairo_image_surface_get_width(out), h = cairo_image_surface_get_height(out);
    int stride = cairo_image_surface_get_stride(out);
    unsigned char* data = cairo_image_surface_get_data(out);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] & 0xFFFFFF) == 0xFF00FF) row[x] = 0;  // transparent: the checkerboard shows
    }
    cairo_surface_mark_dirty(out);
    return out;
}

struct Set {
    std::string name;
    std::vector<cairo_surface_t*> frames;
};

}  // namespace

int ContactSheet(const std::string& tree, const std::string& out)
{
    std::map<std::string, std::vector<fs::path>> byFolder;
    for (auto& it : fs::recursive_directory_iterator(tree))
        if (it.is_regular_file() && it.path().extension() == ".PNG")
            byFolder[fs::relative(it.path().parent_path(), tree).string()].push_back(it.path());
    std::vector<Set> sets;
    for (auto& [folder, files] : byFolder) {
        std::sort(files.begin(), files.end());
        Set s{folder, {}};
        for (auto& f : files)
            if (cairo_surface_t* img = LoadKeyed(f)) s.frames.push_back(img);
        sets.push_back(std::move(s));
    }
    // lay out: blocks flow left to right; big pictures are scaled to fit a 200-px cell height
    const double sheetW = 2400, maxH = 150, pad = 8, label = 14;
    struct Place { double x, y, scale; };
    std::vector<std::vector<Place>> places(sets.size());
    double x = pad, y = pad, rowH = 0;
    for (size_t i = 0; i < sets.size(); ++i) {
        double bw = 0, bh = 0;
        std::vector<Place> p;
        for (cairo_surface_t* f : sets[i].frames) {
            double w = cairo_image_surface_get_width(f), h = cairo_image_surface_get_height(f);
            double sc = std::min(1.0, std::min(maxH / h, 400 / w));
            p.push_back({bw, 0, sc});
            bw += w * sc + 4;
            bh = std::max(bh, h * sc);
        }
        bw = std::max(bw, 120.0);
        if (bw > sheetW - 2 * pad) bw = sheetW - 2 * pad;
        if (x + bw > sheetW - pad) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        for (auto& q : p) q.x += x, q.y = y + label;
        places[i] = p;
        x += bw + pad * 2;
        rowH = std::max(rowH, bh + label);
    }
    double sheetH = y + rowH + pad;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(sheetW), static_cast<int>(sheetH));
    cairo_t* cr = cairo_create(sheet);
    SetColor(cr, Hex(0x505860));
    cairo_paint(cr);
    for (size_t i = 0; i < sets.size(); ++i) {
        if (places[i].empty()) continue;
        Text(cr, sets[i].name, places[i][0].x, places[i][0].y - 7, 10, Font::TextRegular, pal::white, {0, 0, 0}, 0, 0, -1);
        for (size_t k = 0; k < sets[i].frames.size(); ++k) {
            cairo_surface_t* f = sets[i].frames[k];
            const Place& p = places[i][k];
            double w = cairo_image_surface_get_width(f) * p.scale, h = cairo_image_surface_get_height(f) * p.scale;
            for (double cy = 0; cy < h; cy += 6)
                for (double cx = 0; cx < w; cx += 6) {
                    cairo_rectangle(cr, p.x + cx, p.y + cy, std::min(6.0, w - cx), std::min(6.0, h - cy));
                    SetColor(cr, (static_cast<int>(cx / 6) + static_cast<int>(cy / 6)) % 2 ? Hex(0xC8C8C8) : Hex(0xE8E8E8));
                    cairo_fill(cr);
                }
            cairo_save(cr);
            cairo_translate(cr, p.x, p.y);
            cairo_scale(cr, p.scale, p.scale);
            cairo_set_source_surface(cr, f, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(f);
        }
    }
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(sheet, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    std::printf("%zu image sets drawn into %s\n", sets.size(), out.c_str());
    return ok ? 0 : 1;
}

}  // namespace assetgen
