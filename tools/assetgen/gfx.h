// Drawing helpers over Cairo: the palette, panels, text in the game's fonts, and the PNG
// writer that turns transparency into the hard magenta colour key.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace assetgen {

struct Rgb {
    double r, g, b;
};
Rgb Hex(uint32_t rgb);
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Lighter(Rgb c, double t);  // towards white
Rgb Darker(Rgb c, double t);   // towards black
Rgb Hsv(double hue, double sat, double val);

// The game's palette: warm, clean, shared by every picture.
namespace pal {
extern const Rgb cream, sand, paper, orange, brick, teal, navy, gold, leaf, sky, plum, ink, white, steel;
}

void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void VerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom);
// A rounded panel: gradient body, soft top highlight, darker rim.
void Panel(cairo_t* cr, double x, double y, double w, double h, double r, Rgb top, Rgb bottom,
           Rgb rim, double rimWidth);
void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn = 0);

enum class Font { Title, Text, TextRegular };
// Text centred on (cx, cy) unless align is -1 (left edge at cx) or +1 (right edge at cx).
// The size shrinks to fit maxWidth when that is above 0. Returns the width drawn.
double Text(cairo_t* cr, const std::string& text, double cx, double cy, double size, Font font,
            Rgb fill, Rgb outline = {0, 0, 0}, double outlineWidth = 0, double maxWidth = 0, int align = 0);
double TextWidth(cairo_t* cr, const std::string& text, double size, Font font);

// Writes a 24-bit PNG. Keyed: pixels under half coverage become exact magenta, the rest keep
// their own colour without blending into the key. Unkeyed: every pixel must be opaque (false
// otherwise, so that a gap in a background cannot slip through as black).
bool WritePng(const std::string& file, cairo_surface_t* surface, bool keyed);

}  // namespace assetgen
