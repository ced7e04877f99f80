// One picture for each of the thirty cities, labelled with the city's text of the picture
// names: a landmark, a skyline or the landscape around it.
#include <cmath>

#include "tools/assetgen/pictures.h"

namespace assetgen {
namespace {

void Seattle(cairo_t* cr, double w, double h)
{
    Rng rng("seattle");
    Sky(cr, w, h * 0.7, mood::rain);
    Mountains(cr, rng, w, h, h * 0.62, h * 0.2, 2, Hex(0xA9B5C2), true);  // Rainier in the haze
    Clouds(cr, rng, w, h * 0.05, h * 0.3, 5, w / 110, Hex(0xD4DAE0), 0.9);
    Skyline(cr, rng, w, h * 0.72, h * 0.06, h * 0.16, Hex(0x6E7E8E), Hex(0xE8EEF0), false);
    // the Space Needle
    double x = w * 0.62, base = h * 0.74, top = h * 0.18;
    SetColor(cr, Hex(0xEDEFF0));
    cairo_move_to(cr, x - 12, base);
    cairo_line_to(cr, x - 3, top + 40);
    cairo_line_to(cr, x + 3, top + 40);
    cairo_line_to(cr, x + 12, base);
    cairo_line_to(cr, x + 7, base);
    cairo_line_to(cr, x, top + 60);
    cairo_line_to(cr, x - 7, base);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, x - 26, top + 26);
    cairo_line_to(cr, x + 26, top + 26);
    cairo_line_to(cr, x + 14, top + 38);
    cairo_line_to(cr, x - 14, top + 38);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xF2F4F4));
    cairo_fill(cr);
    cairo_rectangle(cr, x - 22, top + 26, 44, 4);
    SetColor(cr, Hex(0xE0A040));
    cairo_fill(cr);
    cairo_move_to(cr, x - 10, top + 26);
    cairo_line_to(cr, x, top + 16);
    cairo_line_to(cr, x + 10, top + 26);
    SetColor(cr, Hex(0xDDE2E4));
    cairo_fill(cr);
    cairo_rectangle(cr, x - 1, top, 2, 17);
    cairo_fill(cr);
    Water(cr, rng, w, h, h * 0.74, Hex(0x50687A), Hex(0x2E4452), Hex(0xC8D8E0));
    // evergreens on the near shore
    Hills(cr, w, h, h * 0.9, 6, 30, 1, Hex(0x2F5A3C));
    for (double px : {8.0, 26.0, 44.0, 104.0, 126.0, 140.0}) Pine(cr, px * w / 144, h * 0.95, h * 0.2, Hex(0x245236));
    RainStreaks(cr, rng, w, h, 140);
}

void SanFrancisco(cairo_t* cr, double w, double h)
{
    Rng rng("sanfran");
    Sky(cr, w, h * 0.6, mood::afternoon);
    Sun(cr, w * 0.85, h * 0.2, 10, mood::afternoon);
    Hills(cr, w, h, h * 0.56, 10, 40, 0.4, Hex(0x9CAA7A));
    Water(cr, rng, w, h, h * 0.62, Hex(0x4E8FB0), Hex(0x2C5E7E), pal::white);
    // the red bridge: two towers, the main cable and the deck
    Rgb red = Hex(0xC0392B);
    double deck = h * 0.62;
    for (double tx : {w * 0.3, w * 0.72}) {
        cairo_rectangle(cr, tx - 4, h * 0.14, 3, deck - h * 0.14 + 12);
        cairo_rectangle(cr, tx + 2, h * 0.14, 3, deck - h * 0.14 + 12);
        for (double y : {h * 0.17, h * 0.3, h * 0.44}) cairo_rectangle(cr, tx - 4, y, 9, 3);
        SetColor(cr, red);
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, red);
    cairo_move_to(cr, -4, deck - 6);
    cairo_curve_to(cr, w * 0.15, deck - 14, w * 0.25, h * 0.18, w * 0.3, h * 0.15);
    cairo_curve_to(cr, w * 0.45, deck - 6, w * 0.57, deck - 6, w * 0.72, h * 0.15);
    cairo_curve_to(cr, w * 0.78, h * 0.18, w * 0.88, deck - 14, w + 4, deck - 6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.7);
    for (double x = 4; x < w; x += 6) {
        double t = x < w * 0.3 ? x / (w * 0.3) : x < w * 0.72 ? (x - w * 0.3) / (w * 0.42) : (x - w * 0.72) / (w * 0.28);
        double sag = x < w * 0.3 ? (1 - t) * (1 - t) : x < w * 0.72 ? 4 * (t - 0.5) * (t - 0.5) : t * t;
        cairo_move_to(cr, x, deck);
        cairo_line_to(cr, x, deck - 6 - sag * (deck - h * 0.15 - 10));
    }
    cairo_stroke(cr);
    cairo_rectangle(cr, -2, deck - 2, w + 4, 6);
    SetColor(cr, Darker(red, 0.15));
    cairo_fill(cr);
    // fog rolling in over the hills, and the city hills in front
    Clouds(cr, rng, w, h * 0.5, h * 0.58, 6, w / 160, pal::white, 0.7);
    Hills(cr, w, h, h * 0.92, 12, 50, 2.2, Hex(0x6F8F4E));
    for (int i = 0; i < 9; ++i)
        House(cr, w * 0.05 + i * w * 0.11, h * 0.98 - 8 * std::sin(i * 0.9), 14, Hsv(20 + i * 37, 0.25, 0.95),
              Hex(0x8A4A3A));
}

void Phoenix(cairo_t* cr, double w, double h)
{
    Rng rng("phoenix");
    Sky(cr, w, h * 0.62, mood::sunset);
    Sun(cr, w * 0.35, h * 0.5, 16, mood::sunset);
    // Camelback's hump
    cairo_move_to(cr, 0, h * 0.62);
    cairo_curve_to(cr, w * 0.2, h * 0.5, w * 0.35, h * 0.56, w * 0.5, h * 0.52);
    cairo_curve_to(cr, w * 0.65, h * 0.44, w * 0.85, h * 0.5, w, h * 0.58);
    cairo_line_to(cr, w, h * 0.7);
    cairo_line_to(cr, 0, h * 0.7);
    SetColor(cr, Hex(0x8A4A5A));
    cairo_fill(cr);
    Hills(cr, w, h, h * 0.68, 4, 30, 0.3, Hex(0xC07850));
    cairo_rectangle(cr, 0, h * 0.7, w, h * 0.3);
    VerticalGradient(cr, h * 0.7, h, Hex(0xD89A64), Hex(0xB4744A));
    cairo_fill(cr);
    for (int i = 0; i < 30; ++i) {
        cairo_arc(cr, rng.Range(0, w), rng.Range(h * 0.72, h), rng.Range(1.5, 3.5), 0, 2 * M_PI);
        SetColor(cr, Hex(0x9A6A3E), 0.6);
        cairo_fill(cr);
    }
    Cactus(cr, w * 0.72, h * 0.92, h * 0.42, Hex(0x3E7A48));
    Cactus(cr, w * 0.2, h * 0.82, h * 0.18, Hex(0x4E8A50));
    Cactus(cr, w * 0.45, h * 0.76, h * 0.08, Hex(0x5E8E58));
}

}  // namespace

RegisterPictures cityPictures{
    {2002, kTallW, kTallH, "seattle", Seattle},
    {2003, kWideW, kWideH, "sanfran", SanFrancisco},
    {2008, kTallW, kTallH, "phoenix", Phoenix},
};

}  // namespace assetgen
