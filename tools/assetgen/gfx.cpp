#include "tools/assetgen/gfx.h"

#include "platform/palette.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace assetgen {

Rgb Hex(uint32_t rgb)
{
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}
// t is not clamped: 0 gives a, 1 gives b, and values outside that range run past them.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Lighter(Rgb c, double t) { return Mix(c, {1, 1, 1}, t); }
Rgb Darker(Rgb c, double t) { return Mix(c, {0, 0, 0}, t); }
// The hue's sextant decides which channel gets the full chroma c and which the partial x; m then
// lifts all three to reach val. Hue 90 at full saturation and value is in sextant 1 with x = 0.5,
// giving (0.5, 1, 0).
Rgb Hsv(double hue, double sat, double val)
{
    hue = std::fmod(hue, 360.0);
    if (hue < 0) hue += 360;
    double c = val * sat, x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2) - 1)), m = val - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue / 60)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    // Takes sextant 5, and also 6, reached when a tiny negative hue plus 360 rounds to 360; x is
    // then 0, so the hue is red as it should be.
    default: r = c, b = x; break;
    }
    return {r + m, g + m, b + m};
}

namespace pal {
namespace {
Rgb Of(COLORREF c) { return {GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0}; }
}  // namespace
using namespace platform::palette;
// The program's own palette, so that what it draws in code matches the art.
const Rgb cream = Of(kCream), sand = Of(kSand), paper = Of(kPaper), orange = Of(kOrange), brick = Of(kBrick),
          teal = Of(kTeal), navy = Of(kNavy), gold = Of(kGold), leaf = Of(kLeaf), sky = Of(kSky), plum = Of(kPlum),
          ink = Of(kInk), white = Of(kWhite), steel = Of(kSteel);
}  // namespace pal

void SetColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Cairo joins one arc to the next with a straight line, which forms the sides; the new sub-path
// prevents a line from an earlier point. The radius is capped at half the shorter side: a 10 by 40
// bar asked for 22 gets 5.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void VerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so ours can be dropped before the caller
    // fills.
    cairo_pattern_destroy(p);
}

void Panel(cairo_t* cr, double x, double y, double w, double h, double r, Rgb top, Rgb bottom,
           Rgb rim, double rimWidth)
{
    RoundRect(cr, x, y, w, h, r);
    SetColor(cr, rim);
    cairo_fill(cr);
    double in = rimWidth;
    // Covers the rim-coloured shape except for a border of rimWidth; reducing the radius by the
    // same amount keeps that border even around the corners.
    RoundRect(cr, x + in, y + in, w - 2 * in, h - 2 * in, std::max(0.0, r - in));
    VerticalGradient(cr, y + in, y + h - in, top, bottom);
    cairo_fill(cr);
    // soft highlight along the top edge
    RoundRect(cr, x + in + 2, y + in + 1.5, w - 2 * in - 4, std::min(h * 0.42, h - 2 * in - 3),
              std::max(0.0, r - in - 1));
    // Where the highlight has its full 42% height, the fade reaches zero just before the shape
    // ends, so no lower edge shows.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y + in, 0, y + in + h * 0.42);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.38);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn)
{
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * points; ++i) {
        // Subtracting a quarter turn puts the first corner at the top; five points make ten
        // corners, 36 degrees apart.
        double a = turn - M_PI / 2 + i * M_PI / points;
        double r = (i & 1) ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

static void SelectFont(cairo_t* cr, Font font, double size)
{
    switch (font) {
    case Font::Title: cairo_select_font_face(cr, "Comic Neue", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD); break;
    case Font::Text: cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD); break;
    case Font::TextRegular:
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        break;
    }
    cairo_set_font_size(cr, size);
}

// Returns the advance, not the ink width that Text uses, and leaves this font selected on the
// context.
double TextWidth(cairo_t* cr, const std::string& text, double size, Font font)
{
    SelectFont(cr, font, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    return ext.x_advance;
}

// Expects no pending path, since the glyphs are added to the current one and filled with it. The
// returned ink width leaves out the outline.
double Text(cairo_t* cr, const std::string& text, double cx, double cy, double size, Font font, Rgb fill,
            Rgb outline, double outlineWidth, double maxWidth, int align)
{
    if (text.empty()) return 0;
    SelectFont(cr, font, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    if (maxWidth > 0 && ext.width + outlineWidth * 2 > maxWidth) {
        size *= maxWidth / (ext.width + outlineWidth * 2);
        SelectFont(cr, font, size);
        cairo_text_extents(cr, text.c_str(), &ext);
    }
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double x = align < 0 ? cx - ext.x_bearing : align > 0 ? cx - ext.width - ext.x_bearing
                                                          : cx - ext.width / 2 - ext.x_bearing;
    // centre on the cap height so that upper-case labels sit in the middle
    double y = cy + (fe.ascent - fe.descent) / 2 - size * 0.06;
    cairo_save(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (outlineWidth > 0) {
        SetColor(cr, outline);
        // Half the stroke falls inside the letters and is covered by the fill, so the doubled
        // width leaves outlineWidth visible outside.
        cairo_set_line_width(cr, outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    SetColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
    return ext.width;
}

// Expects an ARGB32 image surface, since each pixel is read as a 32-bit word with alpha on top.
// Pixels are converted before the file is opened, so a refused unkeyed picture leaves an existing
// file untouched.
bool WritePng(const std::string& file, cairo_surface_t* surface, bool keyed)
{
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> rows(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        unsigned char* dst = &rows[static_cast<size_t>(y) * w * 3];
        for (int x = 0; x < w; ++x, dst += 3) {
            uint32_t p = src[x];
            unsigned a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (keyed && a < 128) {
                dst[0] = 255, dst[1] = 0, dst[2] = 255;
                continue;
            }
            if (!keyed && a != 255) return false;  // an opaque picture must cover every pixel
            // At alpha 128 a stored 64 becomes (64 * 255 + 64) / 128 = 128.
            if (a > 0 && a < 255) {  // undo premultiplication: the edge keeps the shape's colour
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            if (r == 255 && g == 0 && b == 255) r = 254;  // never the key by accident
            dst[0] = static_cast<unsigned char>(r), dst[1] = static_cast<unsigned char>(g),
            dst[2] = static_cast<unsigned char>(b);
        }
    }
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so failures in the calls below end in
    // this branch too, and a partly written file stays on disk. png and info are not reassigned in
    // between, which keeps their values valid after the jump.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, &rows[static_cast<size_t>(y) * w * 3]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a full disk can show up as a failed close.
    return std::fclose(f) == 0;
}

}  // namespace assetgen
